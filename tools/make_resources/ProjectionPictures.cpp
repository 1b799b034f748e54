// "sky": the night sky the space themes put on the inside of a cube around
// the camera, faint over their planets, asteroids and galaxies, and the
// projection themes' sky box. Opaque RGB, 512 square. Their other box and the
// mirror polyhedra take "optical1", which comes with the op-art pictures.
#include <algorithm>
#include <cmath>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

// A deep blue-black with faint nebulae and stars. Each face of the cube shows
// the whole picture, and an edge of one face meets an edge of the next in any
// of their turns, so only black reaches the border: the nebulae fade out
// before it and every star lies whole inside.
Image SkyImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  ValueNoise cloud(8, 41), detail(16, 42), hue(4, 43);
  const float violet[3] = {0.32f, 0.12f, 0.4f}, teal[3] = {0.08f, 0.22f, 0.36f};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float s = (x + 0.5f) / side, t = (y + 0.5f) / side;
      float edge = std::min(std::min(s, 1 - s), std::min(t, 1 - t));
      float n = 0.7f * cloud.Fractal(s * 8, t * 8, 5) + 0.3f * detail.Fractal(s * 16, t * 16, 3);
      float k = SmoothStep(0.42f, 0.8f, n) * SmoothStep(0.03f, 0.2f, edge);
      float h = SmoothStep(0.3f, 0.7f, hue.Fractal(s * 4, t * 4, 2));
      float c[3];
      for (int i = 0; i < 3; ++i) c[i] = 0.006f + 0.004f * i + 0.8f * k * k * (violet[i] + (teal[i] - violet[i]) * h);
      PutRgb(image, x, y, c);
    }
  }
  // Mostly faint stars, a few bright ones with a little cross of light.
  Random random(44);
  for (int i = 0; i < 1400; ++i) {
    int x = 3 + (int)(random.Unit() * (side - 6)), y = 3 + (int)(random.Unit() * (side - 6));
    float u = random.Unit();
    float b = 0.2f + 0.8f * u * u * u;
    float warm = random.Unit() - 0.5f;
    float star[3] = {b * (1 + 0.15f * warm), b, b * (1 - 0.15f * warm)};
    uint8_t* p = PixelAt(image, x, y);
    for (int k = 0; k < 3; ++k) p[k] = std::max(p[k], ToByte(star[k]));
    if (b < 0.6f) continue;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int d = 0; d < 4; ++d) {
      uint8_t* q = PixelAt(image, x + dx[d], y + dy[d]);
      for (int k = 0; k < 3; ++k) q[k] = std::max(q[k], ToByte(0.35f * star[k]));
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
