#include "platform/PanelPicture.h"

#include <FreeImage.h>

#include <cstring>

#include "platform/PictureFile.h"
#include "platform/PictureFormat.h"
#include "platform/PngReduce.h"

namespace platform {
namespace {

// Below this a picture is decoded whole and scaled with the bicubic filter
// (a camera photo takes some 100 MB that way); above it a PNG is reduced
// while it is decoded.
constexpr unsigned long long kPixelsDecodedWhole = 16ull << 20;

void GetScaledSize(int width, int height, int boxWidth, int boxHeight, ImageFit fit, int* outWidth,
                   int* outHeight) {
  if (fit == kImageFill || width < 1 || height < 1) {
    *outWidth = boxWidth;
    *outHeight = boxHeight;
    return;
  }
  double sx = (double)boxWidth / width, sy = (double)boxHeight / height;
  double s = sx < sy ? sx : sy;
  *outWidth = (int)(width * s + 0.5);
  *outHeight = (int)(height * s + 0.5);
  if (*outWidth < 1) *outWidth = 1;
  if (*outHeight < 1) *outHeight = 1;
}

// Brings the bitmap to width x height at 32 bits a pixel, unloading what it
// replaces; null when a step fails. A bitmap of 24 or 32 bits is scaled
// first, so the widening copy is made at the shown size, not the decoded one.
FIBITMAP* ScaleToShownLayout(FIBITMAP* bitmap, int width, int height) {
  bool scaleFirst = FreeImage_GetImageType(bitmap) == FIT_BITMAP &&
                    (FreeImage_GetBPP(bitmap) == 24 || FreeImage_GetBPP(bitmap) == 32);
  for (int step = 0; step < 2 && bitmap; step++) {
    FIBITMAP* next = bitmap;
    if (scaleFirst == (step == 0)) {
      if ((int)FreeImage_GetWidth(bitmap) != width || (int)FreeImage_GetHeight(bitmap) != height)
        next = FreeImage_Rescale(bitmap, width, height, FILTER_BICUBIC);
    } else if (FreeImage_GetBPP(bitmap) != 32 || FreeImage_GetImageType(bitmap) != FIT_BITMAP) {
      next = FreeImage_ConvertTo32Bits(bitmap);
    }
    if (next != bitmap) FreeImage_Unload(bitmap);
    bitmap = next;
  }
  return bitmap;
}

bool DecodeScaled(const char* path, int boxWidth, int boxHeight, ImageFit fit, PanelPixels* pixels) {
  PictureFile file;
  if (!OpenPictureFile(path, &file)) return false;
  int width = 0, height = 0;
  GetScaledSize((int)file.width, (int)file.height, boxWidth, boxHeight, fit, &width, &height);
  // Checked before decoding, so a box no texture could hold costs nothing.
  if (width > (int)kLargestPictureSide || height > (int)kLargestPictureSide) return false;
  // A large PNG is decoded straight to its shown size, a row at a time.
  if (file.format == FIF_PNG && (unsigned long long)file.width * file.height > kPixelsDecodedWhole &&
      (unsigned)width <= file.width && (unsigned)height <= file.height) {
    pixels->rows.resize((size_t)width * height * 4);
    if (DecodePngReduced(file.bytes.data(), file.bytes.size(), width, height, FI_RGBA_RED == 2, pixels->rows.data())) {
      pixels->width = width;
      pixels->height = height;
      return true;
    }
    // An interlaced or damaged one: the image library's decode, which shows
    // what a damaged file holds.
    std::vector<uint8_t>().swap(pixels->rows);
  }
  bool reduced = false;
  FIBITMAP* bitmap = DecodePictureFile(path, file, width, height, &reduced);
  if (!bitmap) return false;
  std::vector<uint8_t>().swap(file.bytes);
  // A reader's own reading of the sides wins over the header's.
  if (!reduced)
    GetScaledSize((int)FreeImage_GetWidth(bitmap), (int)FreeImage_GetHeight(bitmap), boxWidth, boxHeight, fit,
                  &width, &height);
  bitmap = ScaleToShownLayout(bitmap, width, height);
  if (!bitmap) return false;
  int pitch = (int)FreeImage_GetPitch(bitmap);
  const uint8_t* bits = FreeImage_GetBits(bitmap);
  pixels->rows.resize((size_t)width * height * 4);
  for (int y = 0; y < height; y++)
    std::memcpy(&pixels->rows[(size_t)y * width * 4], bits + (size_t)(height - 1 - y) * pitch, (size_t)width * 4);
  pixels->width = width;
  pixels->height = height;
  FreeImage_Unload(bitmap);
  return true;
}

}  // namespace

bool DecodePanelPicture(const char* path, int boxWidth, int boxHeight, ImageFit fit, PanelPixels* pixels) {
  *pixels = PanelPixels();
  if (!path || boxWidth < 1 || boxHeight < 1) return false;
  bool done = false;
  if (!RunImageLibrary(path, [&] { done = DecodeScaled(path, boxWidth, boxHeight, fit, pixels); })) done = false;
  if (!done) *pixels = PanelPixels();
  return done;
}

}  // namespace platform
