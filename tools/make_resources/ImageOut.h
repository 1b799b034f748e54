// What every resource writer shares: an 8-bit image held top row first, the
// PNG writer, a seeded random source and the small shaping functions the
// procedural pictures are built from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace resources {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;  // 1 grey, 3 RGB, 4 RGBA
  std::vector<uint8_t> pixels;  // top row first, tightly packed
};

Image MakeImage(int width, int height, int channels);
uint8_t* PixelAt(Image& image, int x, int y);

// Writes <folder>/<fileName> as a PNG (8 bits per channel, never palettised).
bool SavePng(const std::string& folder, const std::string& fileName, const Image& image);

// A picture and the file it goes to.
struct NamedImage {
  const char* file;
  Image image;
};
// Writes every picture, saying on standard error which could not be
// written; false when any could not.
bool SaveNamedImages(const std::string& folder, const NamedImage* images, int count);

// A small deterministic generator, so every build writes the same files.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next();
  float Unit();  // 0 <= value < 1
};

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);
uint8_t ToByte(float v);  // 0..1 to 0..255, rounded and clamped
// Writes an RGB colour of 0..1 channels into the first three bytes of a pixel.
void PutRgb(Image& image, int x, int y, const float c[3]);

// Smooth value noise on a grid that repeats every `period` cells, so textures
// built from it tile.
struct ValueNoise {
  int period;
  std::vector<float> lattice;
  ValueNoise(int period, uint64_t seed);
  float At(float x, float y) const;
  // Sum of octaves, each twice the frequency and half the weight; 0..1.
  float Fractal(float x, float y, int octaves) const;
};

}  // namespace resources
