// The galaxy pictures: "m42", a nebula on black for floors seen additively,
// and the tube bands "x_galaxy" (a dark star band crossed by bright
// spiral-arm streaks) and "x_galaxy_vortex" (a swirl). All three tile both
// ways; the bands are mostly dark and neutral to blue-white, because six
// nested tubes add them up.
#include <cmath>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kSide = 512;

void AddStar(Image& image, int x, int y, float b, const float tint[3]) {
  // A star of a few pixels, wrapped at the edges so the picture still tiles.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      float w = (dx == 0 && dy == 0) ? 1.0f : (dx == 0 || dy == 0) ? 0.35f : 0.12f;
      uint8_t* p = PixelAt(image, (x + dx + kSide) % kSide, (y + dy + kSide) % kSide);
      for (int k = 0; k < 3; ++k) p[k] = ToByte(Clamp01(p[k] / 255.0f + b * w * tint[k]));
    }
  }
}

void AddStars(Image& image, int count, uint64_t seed, float bright) {
  Random random(seed);
  for (int i = 0; i < count; ++i) {
    int x = (int)(random.Unit() * kSide), y = (int)(random.Unit() * kSide);
    float b = bright * (0.3f + 0.7f * random.Unit() * random.Unit());
    float blue = random.Unit();
    float tint[3] = {0.85f + 0.15f * (1 - blue), 0.9f, 0.85f + 0.15f * blue};
    AddStar(image, x, y, b, tint);
  }
}

// Glowing gas in rose, orange and a blue-green heart, with dark lanes.
Image NebulaImage() {
  Image image = MakeImage(kSide, kSide, 3);
  ValueNoise gas(4, 71), detail(16, 72), lanes(8, 73), hue(4, 74);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      float u = x * 4.0f / kSide, v = y * 4.0f / kSide;
      float g = gas.Fractal(u, v, 3);
      float d = detail.Fractal(u * 4, v * 4, 3);
      float body = SmoothStep(0.45f, 0.85f, g * 0.75f + d * 0.25f);
      float lane = SmoothStep(0.55f, 0.75f, lanes.Fractal(u * 2, v * 2, 4));
      body *= 1 - 0.8f * lane;
      float core = SmoothStep(0.62f, 0.9f, g);
      float h = hue.Fractal(u, v, 2);
      float c[3] = {
          body * (0.85f + 0.15f * h) * (1 - 0.5f * core) + core * 0.45f,
          body * (0.25f + 0.25f * h) + core * 0.7f,
          body * (0.35f + 0.2f * (1 - h)) + core * 0.8f,
      };
      PutRgb(image, x, y, c);
    }
  }
  AddStars(image, 700, 75, 0.9f);
  return image;
}

// Bands for the tubes: u runs around a tube, v along it. Streaks follow
// lines with whole numbers of turns across the picture so they meet at
// every edge; noise breaks them into arms and knots.
Image TubeBandImage(uint64_t seed, bool swirl) {
  Image image = MakeImage(kSide, kSide, 3);
  ValueNoise warp(4, seed), dust(16, seed + 1), knots(8, seed + 2);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      float u = (float)x / kSide, v = (float)y / kSide;
      float w = warp.Fractal(u * 4, v * 4, 3);
      float phase;
      if (swirl) {
        // Arms winding twice around and three times along, bent by the
        // noise into a whirl.
        phase = kTwoPi * (2 * u + 3 * v) + 5.0f * w + 1.5f * std::sin(kTwoPi * (u - 2 * v));
      } else {
        phase = kTwoPi * (u + 2 * v) + 3.0f * w;
      }
      float arm = 0.5f + 0.5f * std::cos(phase);
      arm = std::pow(arm, swirl ? 6.0f : 10.0f);
      float k = knots.Fractal(u * 8, v * 8, 3);
      float streak = arm * (0.35f + 0.9f * SmoothStep(0.4f, 0.75f, k));
      float band = 0.06f + 0.1f * dust.Fractal(u * 16, v * 16, 4);
      float value = band + streak * 0.85f;
      float c[3] = {value * 0.86f, value * 0.92f, Clamp01(value * 1.05f + 0.015f)};
      PutRgb(image, x, y, c);
    }
  }
  AddStars(image, swirl ? 500 : 900, seed + 3, 0.8f);
  return image;
}

}  // namespace

bool WriteGalaxyPictures(const std::string& folder) {
  bool ok = SavePng(folder, "m42.png", NebulaImage());
  ok = SavePng(folder, "x_galaxy.png", TubeBandImage(81, false)) && ok;
  ok = SavePng(folder, "x_galaxy_vortex.png", TubeBandImage(91, true)) && ok;
  return ok;
}

}  // namespace resources
