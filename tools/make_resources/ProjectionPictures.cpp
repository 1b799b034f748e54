// The sky of the projection themes' sky box: "sky", a cloudy sky, opaque
// RGB, 512 square, seamless both ways. Their other box and the mirror
// polyhedra take "optical1", which comes with the op-art pictures.
#include <cmath>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

constexpr float kTwoPi = 6.28318531f;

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
      PutRgb(image, x, y, c);
    }
  }
  return image;
}

}  // namespace

bool WriteProjectionPictures(const std::string& folder) {
  const NamedImage entries[] = {{"sky.png", SkyImage()}};
  return SaveNamedImages(folder, entries, (int)(sizeof entries / sizeof entries[0]));
}

}  // namespace resources
