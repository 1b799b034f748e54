// The sides of a picture from its header. The library's readers of several
// formats take no header alone: they allocate the bitmap their header claims
// and only then read (or fail to read) its pixels, so a file of a few dozen
// bytes costs what its header says. Those headers are read here instead.
// Where a format's data size follows from its sides (DDS), or is bounded by
// them (GIF's LZW codes, each of at least 2 bits, stand for at most 4096
// pixels), a file that could not hold its pixels is refused as well: the
// library would fill the missing rows, at the claimed size, with nothing.
#include "platform/PictureFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace platform {
namespace {

uint32_t ReadLe16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
uint32_t ReadLe32(const uint8_t* p) { return ReadLe16(p) | ReadLe16(p + 2) << 16; }
uint32_t ReadBe16(const uint8_t* p) { return (uint32_t)p[0] << 8 | (uint32_t)p[1]; }
uint32_t ReadBe32(const uint8_t* p) { return ReadBe16(p) << 16 | ReadBe16(p + 2); }

// The image library's reader of the portable any-map formats (P1..P6) takes
// the header's numbers unchecked: a width with too many digits wraps, the
// bitmap it allocates is far smaller than the rows it then writes, and the
// program crashes on a damaged file. So the header is read here first, and a
// file whose header is not plain numbers of sane size is refused.
constexpr long kLargestAnyMapSide = 65535;
constexpr long kLargestAnyMapPixels = 256L * 1024 * 1024;

// Reads the next header number at text[*at]: white space and '#' comments
// first, then 1 to 6 digits ending in white space. -1 when there is none.
long ReadAnyMapNumber(const uint8_t* text, size_t length, size_t* at) {
  size_t i = *at;
  while (i < length) {
    char c = (char)text[i];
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
  char end = (char)text[i];
  if (end != ' ' && end != '\t' && end != '\n' && end != '\r' && end != '\v' && end != '\f') return -1;
  *at = i;
  return value;
}

// True when the any-map header holds a width, a height and (but for the
// bitmaps) a largest sample value within the bounds above.
bool AnyMapHeaderIsSound(const uint8_t* text, size_t size) {
  size_t length = size < 4096 ? size : 4096;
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

PictureSides Claim(unsigned w, unsigned h, unsigned* width, unsigned* height) {
  *width = w;
  *height = h;
  return w > 0 && h > 0 ? kSidesRead : kSidesDamaged;
}

// Skips GIF data sub-blocks from *at, adding their bytes to *data; false
// when the file ends before the terminating empty block.
bool SkipGifSubBlocks(const uint8_t* bytes, size_t size, size_t* at, unsigned long long* data) {
  while (*at < size) {
    size_t length = bytes[(*at)++];
    if (length == 0) return true;
    *at += length;
    if (data) *data += length;
  }
  return false;
}

// The logical screen and the first image, whichever is larger on each side:
// the library allocates one or the other, by its flags. The first image's
// data must be able to stand for its pixels. A file cut inside the data
// still counts the bytes it has: the library shows what is there.
PictureSides ReadGifSides(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  if (size < 13 || std::memcmp(bytes, "GIF", 3) != 0) return kSidesDamaged;
  unsigned screenW = ReadLe16(bytes + 6), screenH = ReadLe16(bytes + 8);
  size_t at = 13;
  if (bytes[10] & 0x80) at += 3u << ((bytes[10] & 7) + 1);
  while (at < size) {
    uint8_t kind = bytes[at++];
    if (kind == 0x21) {
      if (++at > size || !SkipGifSubBlocks(bytes, size, &at, nullptr)) return kSidesDamaged;
    } else if (kind == 0x2C) {
      if (at + 9 > size) return kSidesDamaged;
      unsigned right = ReadLe16(bytes + at) + ReadLe16(bytes + at + 4);
      unsigned bottom = ReadLe16(bytes + at + 2) + ReadLe16(bytes + at + 6);
      unsigned long long pixels = (unsigned long long)ReadLe16(bytes + at + 4) * ReadLe16(bytes + at + 6);
      uint8_t flags = bytes[at + 8];
      at += 9;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      at++;  // the LZW code size
      unsigned long long data = 0;
      SkipGifSubBlocks(bytes, size, &at, &data);
      PictureSides sides = Claim(right > screenW ? right : screenW, bottom > screenH ? bottom : screenH, width, height);
      return sides == kSidesRead && pixels > (data * 8 / 2 + 1) * 4096 ? kSidesUnfilled : sides;
    } else {
      break;  // the trailer, or a damaged block: no image
    }
  }
  return kSidesDamaged;
}

// The library reads uncompressed DDS surfaces of 8 to 32 bits a pixel and
// the DXT1, DXT3 and DXT5 blocks; its reader takes the sides as signed and
// unchecked, so a side of 2^31 or more is a crash there, never a picture.
PictureSides ReadDdsSides(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  if (size < 128 || std::memcmp(bytes, "DDS ", 4) != 0 || ReadLe32(bytes + 4) != 124) return kSidesDamaged;
  uint32_t h = ReadLe32(bytes + 12), w = ReadLe32(bytes + 16);
  if (w == 0 || h == 0 || w > kLargestPictureSide || h > kLargestPictureSide) return Claim(w, h, width, height);
  uint32_t pixelFlags = ReadLe32(bytes + 80), fourCC = ReadLe32(bytes + 84), bits = ReadLe32(bytes + 88);
  unsigned long long needed = 0;
  if (pixelFlags & 0x4) {  // compressed: 4x4 blocks
    unsigned long long blocks = (unsigned long long)(w / 4) * (h / 4);
    if (fourCC == 0x31545844) needed = blocks * 8;  // "DXT1"
    else if (fourCC == 0x33545844 || fourCC == 0x35545844) needed = blocks * 16;  // "DXT3", "DXT5"
    else return kSidesDamaged;
  } else {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return kSidesDamaged;
    needed = (unsigned long long)(w & ~3u) * (h & ~3u) * (bits / 8);
  }
  Claim(w, h, width, height);
  return needed > size - 128 ? kSidesUnfilled : kSidesRead;
}

// TGA: an 18-byte header with no signature (the library guesses the format
// from its numbers), so every field is checked before its reader sees it:
// one whose numbers are impossible, or whose pixels cannot fit the bytes
// after its colour map (at least a packet byte and a pixel for each 128
// pixels when run-length coded), is never decoded.
PictureSides ReadTgaSides(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  if (size < 18) return kSidesDamaged;
  const unsigned idLength = bytes[0], mapType = bytes[1], type = bytes[2];
  const unsigned mapLength = ReadLe16(bytes + 5), mapBits = bytes[7];
  const unsigned w = ReadLe16(bytes + 12), h = ReadLe16(bytes + 14), depth = bytes[16];
  const bool mapped = type == 1 || type == 9, coded = type >= 9;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return kSidesDamaged;
  if (mapType > 1 || (mapped && (mapType != 1 || mapLength == 0))) return kSidesDamaged;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return kSidesDamaged;
  if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return kSidesDamaged;
  if (w == 0 || h == 0) return kSidesDamaged;
  const unsigned long long map = mapType == 1 ? (unsigned long long)mapLength * ((mapBits + 7) / 8) : 0;
  const unsigned long long pixels = (unsigned long long)w * h, pixelBytes = (depth + 7) / 8;
  const unsigned long long needed =
      18 + idLength + map + (coded ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes);
  Claim(w, h, width, height);
  return needed > size ? kSidesUnfilled : kSidesRead;
}

// SGI: a big-endian header, x and y sizes at 6 and 8.
PictureSides ReadSgiSides(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  if (size < 512 || ReadBe16(bytes) != 474) return kSidesDamaged;
  return Claim(ReadBe16(bytes + 6), ReadBe16(bytes + 8), width, height);
}

// WBMP: a type and a fixed header byte, then the sides as multi-byte
// numbers (seven bits a byte, the top bit saying another byte follows).
bool ReadWbmpNumber(const uint8_t* bytes, size_t size, size_t* at, unsigned* value) {
  *value = 0;
  for (int i = 0; i < 5 && *at < size; i++) {
    uint8_t byte = bytes[(*at)++];
    *value = *value << 7 | (byte & 0x7f);
    if (!(byte & 0x80)) return true;
  }
  return false;
}
PictureSides ReadWbmpSides(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  size_t at = 0;
  unsigned type = 0, w = 0, h = 0;
  if (!ReadWbmpNumber(bytes, size, &at, &type) || type != 0 || at >= size) return kSidesDamaged;
  at++;
  if (!ReadWbmpNumber(bytes, size, &at, &w) || !ReadWbmpNumber(bytes, size, &at, &h)) return kSidesDamaged;
  return Claim(w, h, width, height);
}

// A JPEG 2000 code stream's size marker: the image area less its offset.
PictureSides ReadCodestreamSides(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  if (size < 4 + 38 || ReadBe16(bytes) != 0xFF4F || ReadBe16(bytes + 2) != 0xFF51) return kSidesDamaged;
  uint32_t x = ReadBe32(bytes + 8), y = ReadBe32(bytes + 12);
  uint32_t x0 = ReadBe32(bytes + 16), y0 = ReadBe32(bytes + 20);
  if (x0 >= x || y0 >= y) return kSidesDamaged;
  return Claim(x - x0, y - y0, width, height);
}
// A JP2 file's boxes: the decoder allocates what its code stream box says,
// whatever the image header box claims.
PictureSides ReadJp2Sides(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  size_t at = 0;
  while (at + 8 <= size) {
    unsigned long long length = ReadBe32(bytes + at);
    size_t header = 8;
    if (length == 1) {
      if (at + 16 > size) return kSidesDamaged;
      length = (unsigned long long)ReadBe32(bytes + at + 8) << 32 | ReadBe32(bytes + at + 12);
      header = 16;
    }
    if (std::memcmp(bytes + at + 4, "jp2c", 4) == 0)
      return ReadCodestreamSides(bytes + at + header, size - at - header, width, height);
    if (length == 0 || length < header || length > size - at) return kSidesDamaged;
    at += (size_t)length;
  }
  return kSidesDamaged;
}

// An IFF picture (ILBM, PBM): the bitmap header chunk inside the FORM. The
// library's reader walks the chunks by their lengths and, given one that
// runs past the file, walks on forever: every chunk must lie within the
// FORM, and the FORM within the file, and the pixels' chunk must be there.
PictureSides ReadIffSides(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  if (size < 12 || std::memcmp(bytes, "FORM", 4) != 0) return kSidesDamaged;
  size_t form = ReadBe32(bytes + 4);
  if (form < 4 || form > size - 8) return kSidesDamaged;
  size_t end = 8 + form, at = 12;
  bool header = false, body = false;
  unsigned w = 0, h = 0;
  while (at + 8 <= end) {
    size_t length = ReadBe32(bytes + at + 4);
    if (length > end - at - 8) return kSidesDamaged;
    if (std::memcmp(bytes + at, "BMHD", 4) == 0 && length >= 4) {
      header = true;
      w = ReadBe16(bytes + at + 8);
      h = ReadBe16(bytes + at + 10);
    }
    if (std::memcmp(bytes + at, "BODY", 4) == 0) body = true;
    at += 8 + length + (length & 1);
  }
  if (!header || !body) return kSidesDamaged;
  return Claim(w, h, width, height);
}

// The library's XPM reader copies a colour name into a buffer of its own
// without a bound: a name of some 240 characters writes past it, and the
// reading process ends. The names it looks up are at most 20 characters
// long (X11's), so a colour table whose words are longer than this one is
// refused.
constexpr size_t kLongestXpmWord = 64;

// The next quoted string from text[*at]: its start and length; false when
// there is none.
bool FindXpmString(const uint8_t* text, size_t size, size_t* at, size_t* start, size_t* length) {
  const uint8_t* open = (const uint8_t*)std::memchr(text + *at, '"', size - *at);
  if (!open) return false;
  *start = (size_t)(open - text) + 1;
  const uint8_t* close = (const uint8_t*)std::memchr(text + *start, '"', size - *start);
  if (!close) return false;
  *length = (size_t)(close - text) - *start;
  *at = (size_t)(close - text) + 1;
  return true;
}

// True when no word of the colour table, past each line's pixel key, is
// longer than kLongestXpmWord.
bool XpmColoursAreSound(const uint8_t* text, size_t size) {
  size_t at = 0, start = 0, length = 0;
  if (!FindXpmString(text, size, &at, &start, &length)) return true;  // the library's own refusal
  unsigned long w = 0, h = 0, colours = 0, perPixel = 0;
  std::string values((const char*)text + start, length);
  if (std::sscanf(values.c_str(), "%lu %lu %lu %lu", &w, &h, &colours, &perPixel) != 4) return true;
  for (unsigned long c = 0; c < colours && FindXpmString(text, size, &at, &start, &length); c++) {
    size_t word = 0;
    for (size_t i = perPixel < length ? perPixel : length; i < length; i++) {
      word = (text[start + i] == ' ' || text[start + i] == '\t') ? 0 : word + 1;
      if (word > kLongestXpmWord) return false;
    }
  }
  return true;
}

}  // namespace

FREE_IMAGE_FORMAT FindPictureFormat(const uint8_t* bytes, size_t size, const char* path) {
  if (!bytes || size == 0) return FIF_UNKNOWN;
  // Read only: the library does not write to a stream it only reads.
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(bytes), (DWORD)size);
  if (!memory) return FIF_UNKNOWN;
  FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, (int)size);
  FreeImage_CloseMemory(memory);
  if (format == FIF_UNKNOWN && path) format = FreeImage_GetFIFFromFilename(path);
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return FIF_UNKNOWN;
  if (IsAnyMapFormat(format) && !AnyMapHeaderIsSound(bytes, size)) return FIF_UNKNOWN;
  return format;
}

bool IsPictureSizeDecodable(unsigned width, unsigned height) {
  return width <= kLargestPictureSide && height <= kLargestPictureSide &&
         (unsigned long long)width * height <= kLargestPicturePixels;
}

PictureSides ReadPictureSides(FREE_IMAGE_FORMAT format, const uint8_t* bytes, size_t size, unsigned* width,
                              unsigned* height) {
  *width = *height = 0;
  switch (format) {
    case FIF_GIF: return ReadGifSides(bytes, size, width, height);
    case FIF_DDS: return ReadDdsSides(bytes, size, width, height);
    case FIF_SGI: return ReadSgiSides(bytes, size, width, height);
    case FIF_TARGA: return ReadTgaSides(bytes, size, width, height);
    case FIF_WBMP: return ReadWbmpSides(bytes, size, width, height);
    case FIF_J2K: return ReadCodestreamSides(bytes, size, width, height);
    case FIF_JP2: return ReadJp2Sides(bytes, size, width, height);
    case FIF_IFF: return ReadIffSides(bytes, size, width, height);
    // The library's OpenEXR reader allocates what each header field claims
    // and, on some damaged headers, reads on forever: a thread that decodes
    // one never comes back.
    case FIF_EXR: return kSidesUnsafe;
    // The JPEG XR library asserts on damaged containers, which ends the
    // whole program from inside its header read.
    case FIF_JXR: return kSidesUnsafe;
    case FIF_KOALA: return Claim(320, 200, width, height);  // the one size a Koala picture has
    case FIF_XPM:
      if (!XpmColoursAreSound(bytes, size)) return kSidesDamaged;
      break;
    default: break;
  }
  if (!FreeImage_FIFSupportsNoPixels(format)) return kSidesNone;
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(bytes), (DWORD)size);
  if (!memory) return kSidesDamaged;
  FIBITMAP* header = FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS);
  FreeImage_CloseMemory(memory);
  if (!header) return kSidesDamaged;
  PictureSides sides = Claim(FreeImage_GetWidth(header), FreeImage_GetHeight(header), width, height);
  FreeImage_Unload(header);
  return sides;
}

}  // namespace platform
