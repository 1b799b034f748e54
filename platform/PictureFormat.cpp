#include "platform/PictureFormat.h"

#include <cstddef>
#include <cstdio>

namespace platform {
namespace {

// The image library's reader of the portable any-map formats (P1..P6) takes
// the header's numbers unchecked: a width with too many digits wraps, the
// bitmap it allocates is far smaller than the rows it then writes, and the
// program crashes on a damaged file. So the header is read here first, and a
// file whose header is not plain numbers of sane size is refused.
constexpr long kLargestAnyMapSide = 65535;
constexpr long kLargestAnyMapPixels = 256L * 1024 * 1024;

// Reads the next header number at text[*at]: white space and '#' comments
// first, then 1 to 6 digits ending in white space. -1 when there is none.
long ReadAnyMapNumber(const char* text, size_t length, size_t* at) {
  size_t i = *at;
  while (i < length) {
    char c = text[i];
    if (c == '#') {
      while (i < length && text[i] != '\n' && text[i] != '\r') ++i;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      ++i;
    } else {
      break;
    }
  }
  long value = 0;
  int digits = 0;
  while (i < length && text[i] >= '0' && text[i] <= '9') {
    if (++digits > 6) return -1;
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (digits == 0 || i >= length) return -1;
  char end = text[i];
  if (end != ' ' && end != '\t' && end != '\n' && end != '\r' && end != '\v' && end != '\f') return -1;
  *at = i;
  return value;
}

// True when the file's any-map header holds a width, a height and (but for
// the bitmaps) a largest sample value within the bounds above.
bool AnyMapHeaderIsSound(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  char text[4096];
  size_t length = fread(text, 1, sizeof text, file);
  fclose(file);
  if (length < 3 || text[0] != 'P' || text[1] < '1' || text[1] > '6') return false;
  bool bitmap = text[1] == '1' || text[1] == '4';
  size_t at = 2;
  long width = ReadAnyMapNumber(text, length, &at);
  long height = width < 0 ? -1 : ReadAnyMapNumber(text, length, &at);
  if (width < 1 || height < 1 || width > kLargestAnyMapSide || height > kLargestAnyMapSide) return false;
  if (width * height > kLargestAnyMapPixels) return false;
  if (bitmap) return true;
  long largest = ReadAnyMapNumber(text, length, &at);
  return largest >= 1 && largest <= 65535;
}

bool IsAnyMapFormat(FREE_IMAGE_FORMAT format) {
  return format == FIF_PBM || format == FIF_PBMRAW || format == FIF_PGM || format == FIF_PGMRAW ||
         format == FIF_PPM || format == FIF_PPMRAW;
}

}  // namespace

FREE_IMAGE_FORMAT FindReadablePictureFormat(const char* path) {
  if (!path) return FIF_UNKNOWN;
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path);
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return FIF_UNKNOWN;
  if (IsAnyMapFormat(format) && !AnyMapHeaderIsSound(path)) return FIF_UNKNOWN;
  return format;
}

bool IsPictureSizeDecodable(unsigned width, unsigned height) {
  return width <= kLargestPictureSide && height <= kLargestPictureSide &&
         (unsigned long long)width * height <= kLargestPicturePixels;
}

int ReadPictureHeaderSize(FREE_IMAGE_FORMAT format, const char* path, unsigned* width, unsigned* height) {
  *width = *height = 0;
  if (!FreeImage_FIFSupportsNoPixels(format)) return 0;
  FIBITMAP* header = FreeImage_Load(format, path, FIF_LOAD_NOPIXELS);
  if (!header) return -1;
  *width = FreeImage_GetWidth(header);
  *height = FreeImage_GetHeight(header);
  FreeImage_Unload(header);
  return 1;
}

}  // namespace platform
