// The remote panel's skins "lumivex_surface0.png" .. "lumivex_surface10.png":
// 780x600 opaque RGB, the full panel's size, so the panel shows them pixel
// for pixel. Every design stays dark (mean luminance well under a quarter of
// full light) and low in contrast, since the panel's light text and widgets
// are drawn straight over it. Skin 1 is the one a first launch shows.
#include <cmath>
#include <cstdio>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

constexpr int kWidth = 780, kHeight = 600;
constexpr float kPi = 3.14159265f;

struct Colour {
  float r, g, b;
};

Colour Mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k}; }

typedef Colour (*SkinShader)(float x, float y, uint64_t seed);

// Brushed steel: long horizontal streaks.
Colour Brushed(float x, float y, uint64_t seed) {
  static const ValueNoise streaks(64, seed);
  float n = streaks.Fractal(x / 90.0f, y / 1.5f, 4);
  float v = 0.10f + 0.08f * n - 0.03f * (y / kHeight);
  return {v, v * 1.02f, v * 1.08f};
}

// A deep blue nebula with faint stars.
Colour Nebula(float x, float y, uint64_t seed) {
  static const ValueNoise cloud(16, seed), stars(512, seed + 1);
  float n = SmoothStep(0.35f, 0.9f, cloud.Fractal(x / 120.0f, y / 120.0f, 5));
  Colour c = Mix({0.02f, 0.03f, 0.08f}, {0.10f, 0.16f, 0.36f}, n);
  float s = stars.At(x * 0.7f, y * 0.7f);
  if (s > 0.93f) c = Mix(c, {0.6f, 0.65f, 0.8f}, (s - 0.93f) * 8);
  return c;
}

// Carbon fibre: a fine diagonal weave.
Colour Carbon(float x, float y, uint64_t) {
  int cx = (int)(x / 8), cy = (int)(y / 8);
  float fx = x / 8 - cx, fy = y / 8 - cy;
  bool across = ((cx + cy) & 1) == 0;
  float t = across ? std::sin(fy * kPi) : std::sin(fx * kPi);
  float v = 0.05f + 0.07f * t;
  return {v, v, v * 1.1f};
}

// Dark wood grain.
Colour Wood(float x, float y, uint64_t seed) {
  static const ValueNoise warp(16, seed);
  float w = warp.Fractal(x / 200.0f, y / 60.0f, 4);
  float ring = 0.5f + 0.5f * std::sin((y / 14.0f + w * 9.0f) * kPi);
  return Mix({0.09f, 0.05f, 0.02f}, {0.20f, 0.11f, 0.05f}, ring * (0.6f + 0.4f * w));
}

// Violet dusk with soft out-of-focus circles.
Colour Bokeh(float x, float y, uint64_t seed) {
  static float circles[24][4];
  static bool made = false;
  if (!made) {
    Random random(seed);
    for (auto& c : circles) {
      c[0] = random.Unit() * kWidth;
      c[1] = random.Unit() * kHeight;
      c[2] = 20 + random.Unit() * 60;
      c[3] = 0.04f + random.Unit() * 0.08f;
    }
    made = true;
  }
  Colour c = Mix({0.10f, 0.03f, 0.14f}, {0.03f, 0.02f, 0.07f}, y / kHeight);
  for (const auto& k : circles) {
    float d = std::hypot(x - k[0], y - k[1]) / k[2];
    if (d < 1) c = Mix(c, {0.45f, 0.25f, 0.55f}, k[3] * SmoothStep(1.0f, 0.7f, d));
  }
  return c;
}

// A dark green honeycomb.
Colour Honeycomb(float x, float y, uint64_t) {
  const float size = 22;
  float qx = x / (size * 1.5f), qy = y / (size * 1.7320508f) - 0.5f * ((int)std::floor(qx) & 1);
  float fx = qx - std::floor(qx), fy = qy - std::floor(qy);
  float edge = std::fmin(std::fmin(fx, 1 - fx) * 1.5f, std::fmin(fy, 1 - fy));
  float line = SmoothStep(0.08f, 0.0f, edge);
  return Mix({0.02f, 0.07f, 0.05f}, {0.08f, 0.26f, 0.16f}, line);
}

// Midnight blue with wide diagonal stripes.
Colour Stripes(float x, float y, uint64_t) {
  float t = 0.5f + 0.5f * std::sin((x + y) / 40.0f * kPi);
  return Mix({0.03f, 0.04f, 0.10f}, {0.07f, 0.09f, 0.18f}, t);
}

// Oxblood leather.
Colour Leather(float x, float y, uint64_t seed) {
  static const ValueNoise grain(128, seed);
  float n = grain.Fractal(x / 6.0f, y / 6.0f, 3);
  float v = 0.7f + 0.6f * n;
  return Scale({0.16f, 0.03f, 0.04f}, v);
}

// Teal waves.
Colour Waves(float x, float y, uint64_t) {
  float wave = std::sin(y / 30.0f + std::sin(x / 90.0f) * 2.0f);
  float t = 0.5f + 0.5f * wave;
  return Mix({0.01f, 0.06f, 0.07f}, {0.04f, 0.20f, 0.22f}, t * t);
}

// Charcoal with a scatter of stars.
Colour StarField(float x, float y, uint64_t seed) {
  static const ValueNoise stars(780, seed), haze(8, seed + 3);
  float h = haze.Fractal(x / 200.0f, y / 200.0f, 3);
  Colour c = {0.05f + 0.04f * h, 0.05f + 0.04f * h, 0.06f + 0.05f * h};
  float s = stars.At(x, y);
  if (s > 0.96f) c = Mix(c, {0.9f, 0.9f, 0.85f}, (s - 0.96f) * 20);
  return c;
}

// An amber glow rising from the bottom-left into black.
Colour Amber(float x, float y, uint64_t) {
  float d = std::hypot(x - 0.15f * kWidth, y - 1.1f * kHeight) / kWidth;
  float t = SmoothStep(1.1f, 0.0f, d);
  return Mix({0.02f, 0.015f, 0.01f}, {0.38f, 0.18f, 0.04f}, t * t);
}

}  // namespace

bool WriteRemoteSkins(const std::string& folder) {
  static const SkinShader shaders[11] = {Brushed, Nebula,   Carbon, Wood,      Bokeh, Honeycomb,
                                         Stripes, Leather, Waves,  StarField, Amber};
  bool ok = true;
  for (int i = 0; i < 11; i++) {
    Image image = MakeImage(kWidth, kHeight, 3);
    for (int y = 0; y < kHeight; y++) {
      for (int x = 0; x < kWidth; x++) {
        Colour c = shaders[i]((float)x, (float)y, 100 + (uint64_t)i);
        uint8_t* p = PixelAt(image, x, y);
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
      }
    }
    char name[32];
    std::snprintf(name, sizeof name, "lumivex_surface%d.png", i);
    ok = SavePng(folder, name, image) && ok;
  }
  return ok;
}

}  // namespace resources
