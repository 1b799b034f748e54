/*
 * Pictures are drawn in a flat byte array and become FreeImage bitmaps only while being saved, so
 * row flipping and channel reordering stay in one place. Drawing code takes a zeroed picture,
 * writes pixels through pointers or as 0..1 colours, then saves it. The noise fills its lattice
 * from the seeded generator once, at construction; sampling changes no state, so the order of
 * lookups cannot alter a texture.
 */
#include "tools/make_resources/ImageOut.h"

#include <FreeImage.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace resources {

// Pixels start at zero: black, and with four channels also fully transparent until alpha is
// written.
Image MakeImage(int width, int height, int channels) {
  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign((size_t)width * height * channels, 0);
  return image;
}

// No bounds check: callers clip or wrap x and y first. The pointer lasts only until the pixel
// vector is resized.
uint8_t* PixelAt(Image& image, int x, int y) {
  return &image.pixels[((size_t)y * image.width + x) * image.channels];
}

bool SavePng(const std::string& folder, const std::string& fileName, const Image& image) {
  FIBITMAP* bitmap = FreeImage_Allocate(image.width, image.height, image.channels * 8);
  if (!bitmap) return false;
  if (image.channels == 1) {
    // An 8-bit bitmap is palettised unless its palette is the grey ramp; with
    // the ramp FreeImage writes a plain grey PNG.
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    for (int i = 0; i < 256; ++i) {
      palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = (BYTE)i;
      palette[i].rgbReserved = 0;
    }
  }
  for (int y = 0; y < image.height; ++y) {
    // FreeImage keeps the bottom row first and its colour pixels in BGR(A).
    BYTE* row = FreeImage_GetScanLine(bitmap, image.height - 1 - y);
    const uint8_t* src = &image.pixels[(size_t)y * image.width * image.channels];
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = src + x * image.channels;
      BYTE* d = row + x * image.channels;
      if (image.channels == 1) {
        d[0] = p[0];
        continue;
      }
      d[FI_RGBA_RED] = p[0];
      d[FI_RGBA_GREEN] = p[1];
      d[FI_RGBA_BLUE] = p[2];
      if (image.channels == 4) d[FI_RGBA_ALPHA] = p[3];
    }
  }
  std::string path = folder + "/" + fileName;
  bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_BEST_SPEED);
  FreeImage_Unload(bitmap);
  return saved;
}

// A zero state would stay zero forever; the constructor's + 1 makes seed 0 start at 1.
uint32_t Random::Next() {
  // xorshift64*: plenty for textures, and the same on every machine.
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return (uint32_t)((state * 0x2545F4914F6CDD1Dull) >> 32);
}

// Keeps 24 bits, which a float holds exactly, so the largest result is 16777215/16777216 and
// scaling by 512 truncates to at most 511.
float Random::Unit() { return (Next() >> 8) * (1.0f / 16777216.0f); }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The edges must differ, or this divides by zero. With edges 0.4 and 0.8, 0.5 gives t = 0.25 and
// returns about 0.156.
float SmoothStep(float edge0, float edge1, float v) {
  float t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

uint8_t ToByte(float v) { return (uint8_t)std::lround(Clamp01(v) * 255.0f); }

void PutRgb(Image& image, int x, int y, const float c[3]) {
  uint8_t* p = PixelAt(image, x, y);
  for (int k = 0; k < 3; ++k) p[k] = ToByte(c[k]);
}

ValueNoise::ValueNoise(int period, uint64_t seed) : period(period), lattice((size_t)period * period) {
  Random random(seed);
  for (float& v : lattice) v = random.Unit();
}

float ValueNoise::At(float x, float y) const {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = (int)fx, iy = (int)fy;
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int i, int j) {
    // The remainder of a negative index is negative, hence the second wrap: with period 4, -1
    // becomes 3.
    i = ((i % period) + period) % period;
    j = ((j % period) + period) % period;
    return lattice[(size_t)j * period + i];
  };
  float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Needs at least one octave, or the division is 0/0. Three octaves weigh 0.875 in total, and
// dividing by that restores the 0..1 range. Doubling the scale keeps the tiling, since a shift by
// one period becomes a whole number of periods.
float ValueNoise::Fractal(float x, float y, int octaves) const {
  float sum = 0, weight = 0.5f, total = 0, scale = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += At(x * scale, y * scale) * weight;
    total += weight;
    weight *= 0.5f;
    scale *= 2;
  }
  return sum / total;
}

// Carries on after a failure, so one run reports every picture that could not be saved.
bool SaveNamedImages(const std::string& folder, const NamedImage* images, int count) {
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    if (!SavePng(folder, images[i].file, images[i].image)) {
      std::fprintf(stderr, "make_resources: cannot write %s\n", images[i].file);
      ok = false;
    }
  }
  return ok;
}

}  // namespace resources
