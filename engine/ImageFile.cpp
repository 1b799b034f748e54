// Image files: decoding any file FreeImage reads into the tightly packed,
// bottom-row-first 8-bit buffer that the texture uploads take.
//
// The uploads know three layouts only: grey (1 byte a pixel), RGB (3) and
// RGBA (4). Files come in many more: 1- and 4-bit, palettised, 16-bit
// 5-6-5, 16 bits a channel, floating point. Every one of them is converted to
// one of the three here, or refused, so no upload ever sees a buffer of 0, 2
// or 6 bytes a pixel. A palette image keeps its colours (not its palette
// indices) and, when it has transparency, its alpha.
//
// Sides are forced to powers of two between 64 and 4096 (and within the
// caller's limit) so that nothing further needs scaling at upload time.
// Touches no engine state: the picture task calls it from its own thread.
#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/PixelBytes.h"
#include "engine/Texture.h"
#include "engine/TextureSizes.h"

namespace {

// Replaces *bitmap by converted (unloading the old one); false and nothing
// changed when the conversion failed.
bool ReplaceBitmap(FIBITMAP** bitmap, FIBITMAP* converted) {
  if (!converted) return false;
  if (converted != *bitmap) FreeImage_Unload(*bitmap);
  *bitmap = converted;
  return true;
}

FIBITMAP* ConvertPaletteImage(FIBITMAP* bitmap) {
  if (FreeImage_IsTransparent(bitmap)) return FreeImage_ConvertTo32Bits(bitmap);
  FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(bitmap);
  if (colorType == FIC_MINISBLACK || colorType == FIC_MINISWHITE) return FreeImage_ConvertToGreyscale(bitmap);
  return FreeImage_ConvertTo24Bits(bitmap);
}

// Brings any decoded bitmap to 8-bit grey (a grey ramp), 24-bit or 32-bit;
// false when it cannot be.
bool ConvertToUploadLayout(FIBITMAP** bitmap) {
  FREE_IMAGE_TYPE type = FreeImage_GetImageType(*bitmap);
  switch (type) {
    case FIT_BITMAP:
      break;
    case FIT_UINT16:  // 16-bit grey: its high bytes
      if (!ReplaceBitmap(bitmap, FreeImage_ConvertTo8Bits(*bitmap))) return false;
      break;
    case FIT_RGB16:
    case FIT_RGBF:
      if (!ReplaceBitmap(bitmap, FreeImage_ConvertTo24Bits(*bitmap))) return false;
      break;
    case FIT_RGBA16:
    case FIT_RGBAF:
      if (!ReplaceBitmap(bitmap, FreeImage_ConvertTo32Bits(*bitmap))) return false;
      break;
    default:  // other single-channel types, scaled into 0..255
      if (!ReplaceBitmap(bitmap, FreeImage_ConvertToStandardType(*bitmap, TRUE))) return false;
      break;
  }
  if (FreeImage_GetImageType(*bitmap) != FIT_BITMAP) return false;
  unsigned bpp = FreeImage_GetBPP(*bitmap);
  if (bpp <= 8 && FreeImage_GetColorType(*bitmap) != FIC_MINISBLACK) {
    if (!ReplaceBitmap(bitmap, ConvertPaletteImage(*bitmap))) return false;
  } else if (bpp < 8) {
    // 1- and 4-bit grey ramps: widened to 8 bits, the ramp kept.
    if (!ReplaceBitmap(bitmap, FreeImage_ConvertToGreyscale(*bitmap))) return false;
  } else if (bpp == 16) {
    if (!ReplaceBitmap(bitmap, FreeImage_ConvertTo24Bits(*bitmap))) return false;
  }
  bpp = FreeImage_GetBPP(*bitmap);
  if (bpp == 8) return FreeImage_GetColorType(*bitmap) == FIC_MINISBLACK;
  return bpp == 24 || bpp == 32;
}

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

uint8_t* LoadImageFile(const char* path, int* width, int* height, int* bytesPerPixel, int maxSize) {
  if (!path) return nullptr;
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path);
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;
  if (IsAnyMapFormat(format) && !AnyMapHeaderIsSound(path)) return nullptr;
  FIBITMAP* bitmap = FreeImage_Load(format, path, 0);
  if (!bitmap) return nullptr;
  if (!FreeImage_HasPixels(bitmap) || !ConvertToUploadLayout(&bitmap)) {
    FreeImage_Unload(bitmap);
    return nullptr;
  }

  int w = (int)FreeImage_GetWidth(bitmap), h = (int)FreeImage_GetHeight(bitmap);
  int targetW = FloorTextureSize(w), targetH = FloorTextureSize(h);
  if (maxSize > 0) {
    if (targetW > maxSize) targetW = maxSize;
    if (targetH > maxSize) targetH = maxSize;
  }
  FIBITMAP* used = bitmap;
  FIBITMAP* rescaled = nullptr;
  if (targetW != w || targetH != h) {
    rescaled = FreeImage_Rescale(bitmap, targetW, targetH, FILTER_BICUBIC);
    // A failed rescale keeps the unscaled image.
    if (rescaled) used = rescaled;
  }

  int bpp = (int)FreeImage_GetBPP(used) / 8;
  int outW = (int)FreeImage_GetWidth(used), outH = (int)FreeImage_GetHeight(used);
  // The unscaled image of a failed rescale may have any width, and then its
  // rows are padded: they are copied one by one with the bitmap's pitch.
  uint8_t* pixels = PackPixelRows(FreeImage_GetBits(used), outW, outH, bpp, (int)FreeImage_GetPitch(used));
  if (pixels) {
    if (bpp >= 3 && FI_RGBA_RED == 2) SwapRedBlue(pixels, outW * outH * bpp, bpp);
    *width = outW;
    *height = outH;
    *bytesPerPixel = bpp;
  }
  if (rescaled) FreeImage_Unload(rescaled);
  FreeImage_Unload(bitmap);
  return pixels;
}

uint8_t* PackPixelRows(const uint8_t* rows, int width, int height, int bytesPerPixel, int pitch) {
  size_t rowBytes = (size_t)width * bytesPerPixel;
  uint8_t* pixels = (uint8_t*)malloc(rowBytes * height);
  if (!pixels) return nullptr;
  for (int y = 0; y < height; ++y) memcpy(pixels + rowBytes * y, rows + (size_t)pitch * y, rowBytes);
  return pixels;
}
