// The pictures of the projection themes' sky boxes and mirror polyhedra:
// "optical1", an op-art tile of warped black and white checks over a slow
// wash of colour, and "sky", a cloudy sky. Opaque RGB, 512 square, seamless
// both ways: "optical1" is also the polyhedra's repeated environment map.
#include <cmath>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

constexpr float kTwoPi = 6.28318531f;

void Put(Image& image, int x, int y, const float c[3]) {
  uint8_t* p = PixelAt(image, x, y);
  for (int k = 0; k < 3; ++k) p[k] = ToByte(c[k]);
}

// Every term repeats a whole number of times across the side, so the tile
// meets itself at every edge.
Image OpticalImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float s = (float)x / side, t = (float)y / side;
      // Checks of 16 a side, bent into waves that swell towards the middle.
      float u = s * 16 + 0.9f * std::sin(kTwoPi * (2 * t + s));
      float v = t * 16 + 0.9f * std::sin(kTwoPi * (3 * s - t));
      float cu = std::sin(kTwoPi * 0.5f * u), cv = std::sin(kTwoPi * 0.5f * v);
      // Soft edges keep the mip levels from shimmering.
      float check = 0.5f + 0.5f * std::tanh(cu * cv * 6);
      float hue = s + t;
      float wash[3];
      for (int k = 0; k < 3; ++k) wash[k] = 0.55f + 0.45f * std::cos(kTwoPi * (hue + k / 3.0f));
      float c[3];
      for (int k = 0; k < 3; ++k) c[k] = check * (0.35f + 0.65f * wash[k]) + (1 - check) * 0.03f;
      Put(image, x, y, c);
    }
  }
  return image;
}

// Blue deepening towards the top with tiling white clouds.
Image SkyImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  ValueNoise cloud(8, 41), detail(16, 42);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float s = x * 8.0f / side, t = y * 8.0f / side;
      float n = 0.7f * cloud.Fractal(s, t, 5) + 0.3f * detail.Fractal(s * 2, t * 2, 3);
      float k = SmoothStep(0.45f, 0.75f, n);
      float height = (float)y / side;
      const float deep[3] = {0.12f, 0.3f, 0.72f}, pale[3] = {0.55f, 0.72f, 0.95f};
      float c[3];
      for (int i = 0; i < 3; ++i) {
        float blue = deep[i] + (pale[i] - deep[i]) * (0.5f + 0.5f * std::cos(kTwoPi * height));
        c[i] = blue + (0.97f - blue) * k;
      }
      Put(image, x, y, c);
    }
  }
  return image;
}

}  // namespace

bool WriteProjectionPictures(const std::string& folder) {
  const NamedImage entries[] = {{"optical1.png", OpticalImage()}, {"sky.png", SkyImage()}};
  return SaveNamedImages(folder, entries, (int)(sizeof entries / sizeof entries[0]));
}

}  // namespace resources
