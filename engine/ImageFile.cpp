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
// Touches no engine state: the user's pictures are decoded here inside the
// picture decoder's own process (engine/PictureDecoding.h), the bundle's
// files in the program.
//
// The file is read, its format and claimed size checked, and decoded from
// memory through the picture-file boundary (platform/PictureFile.h), which
// refuses with a line a picture beyond the picture bound, a format whose
// size is known only once decoded, and a file that is not a regular one;
// everything here runs inside that boundary, so what the image library
// throws becomes a refused picture. A JPEG is decoded straight at the
// smallest of the reductions the JPEG decoder offers (a half, a quarter, an
// eighth) that still covers the size it is scaled to afterwards: a camera
// photo for a 1024-pixel picture then costs a quarter of its full decode or
// less, and the result is scaled exactly as a full decode would be. A PNG
// above 16 megapixels is reduced row by row as it is decoded
// (platform/PngReduce.h), each texel the mean of the pixels it covers.
#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/PixelBytes.h"
#include "engine/Texture.h"
#include "engine/TextureSizes.h"
#include "platform/PictureFile.h"
#include "platform/PngReduce.h"

namespace {

// Below this a picture is decoded whole and scaled with the bicubic filter;
// above it a PNG is reduced while it is decoded.
constexpr unsigned long long kPixelsDecodedWhole = 16ull << 20;

// The size a picture of side n is scaled to: a side of the texture table,
// within the caller's limit.
int FitImageSide(int n, int maxSize) {
  int side = FloorTextureSize(n);
  return maxSize > 0 && side > maxSize ? maxSize : side;
}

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

}  // namespace

namespace {

// What LoadImageFile does, run inside the image library's boundary.
uint8_t* DecodeImageFile(const char* path, int* width, int* height, int* bytesPerPixel, int maxSize) {
  platform::PictureFile file;
  if (!platform::OpenPictureFile(path, &file)) return nullptr;
  int fullW = (int)file.width, fullH = (int)file.height;
  // A large PNG is reduced to its texture size as it is decoded, a row at a
  // time, rather than decoded whole first.
  int fitW = FitImageSide(fullW, maxSize), fitH = FitImageSide(fullH, maxSize);
  if (file.format == FIF_PNG && (unsigned long long)fullW * fullH > kPixelsDecodedWhole && fitW <= fullW &&
      fitH <= fullH) {
    size_t rowBytes = (size_t)fitW * 4;
    uint8_t* pixels = (uint8_t*)malloc(rowBytes * fitH);
    uint8_t* row = (uint8_t*)malloc(rowBytes);
    bool done = pixels && row &&
                platform::DecodePngReduced(file.bytes.data(), file.bytes.size(), fitW, fitH, false, pixels);
    if (done) {
      // Top row first from the reduction; the uploads take the bottom row first.
      for (int y = 0; y < fitH / 2; y++) {
        memcpy(row, pixels + rowBytes * y, rowBytes);
        memcpy(pixels + rowBytes * y, pixels + rowBytes * (fitH - 1 - y), rowBytes);
        memcpy(pixels + rowBytes * (fitH - 1 - y), row, rowBytes);
      }
      free(row);
      *width = fitW;
      *height = fitH;
      *bytesPerPixel = 4;
      return pixels;
    }
    free(row);
    free(pixels);
  }
  bool reduced = false;
  FIBITMAP* bitmap =
      platform::DecodePictureFile(path, file, FitImageSide(fullW, maxSize), FitImageSide(fullH, maxSize), &reduced);
  if (!bitmap) return nullptr;
  // The encoded bytes are no longer needed while the pixels are converted.
  std::vector<uint8_t>().swap(file.bytes);
  if (!ConvertToUploadLayout(&bitmap)) {
    FreeImage_Unload(bitmap);
    return nullptr;
  }

  int w = (int)FreeImage_GetWidth(bitmap), h = (int)FreeImage_GetHeight(bitmap);
  // A reduced decode is scaled to what its full size gives.
  if (!reduced) fullW = w, fullH = h;
  int targetW = FitImageSide(fullW, maxSize), targetH = FitImageSide(fullH, maxSize);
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

}  // namespace

uint8_t* LoadImageFile(const char* path, int* width, int* height, int* bytesPerPixel, int maxSize) {
  if (!path) return nullptr;
  uint8_t* pixels = nullptr;
  if (!platform::RunImageLibrary(path, [&] { pixels = DecodeImageFile(path, width, height, bytesPerPixel, maxSize); }))
    return nullptr;
  return pixels;
}

uint8_t* PackPixelRows(const uint8_t* rows, int width, int height, int bytesPerPixel, int pitch) {
  size_t rowBytes = (size_t)width * bytesPerPixel;
  uint8_t* pixels = (uint8_t*)malloc(rowBytes * height);
  if (!pixels) return nullptr;
  for (int y = 0; y < height; ++y) memcpy(pixels + rowBytes * y, rows + (size_t)pitch * y, rowBytes);
  return pixels;
}
