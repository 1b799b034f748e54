// The program's icon, as the desktop's menus and task switchers show it: a
// ring of spectrum bars round a glowing core on a dark rounded square, drawn
// at each size of the icon theme rather than scaled from one, so the small
// sizes keep fewer, wider bars that still read as bars.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/make_resources/Writers.h"

namespace resources {
namespace {

constexpr float kPi = 3.14159265f;
// The icon theme's usual fixed sizes.
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Samples per pixel side: the edges are smoothed by averaging them.
constexpr int kSamples = 4;

struct Rgba {
  float r, g, b, a;
};

// Alpha of a rounded square of half-size h and corner radius c at (x, y),
// smoothed over `edge` units.
float RoundedSquare(float x, float y, float h, float c, float edge) {
  float qx = std::fabs(x) - (h - c), qy = std::fabs(y) - (h - c);
  float outside = std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f)) + std::fmin(std::fmax(qx, qy), 0.0f) - c;
  return 1.0f - SmoothStep(-edge, edge, outside);
}

// The bar lengths: a made-up spectrum, loud low down, with a few peaks.
float BarLength(int k, int bars) {
  float t = (float)k / bars;
  float shape = 0.55f + 0.25f * std::sin(2 * kPi * (3 * t + 0.1f)) + 0.2f * std::cos(2 * kPi * (5 * t + 0.3f));
  return 0.12f + 0.36f * Clamp01(shape);
}

// One sample in the icon's own units, -1..1 with y down.
Rgba Sample(float x, float y, int bars, float edge) {
  Rgba c = {0, 0, 0, RoundedSquare(x, y, 0.94f, 0.3f, edge)};
  if (c.a <= 0) return c;
  // A deep violet above to a near-black blue below.
  float down = 0.5f + 0.5f * y;
  c.r = 0.16f - 0.13f * down;
  c.g = 0.06f - 0.03f * down;
  c.b = 0.34f - 0.24f * down;

  float r = std::hypot(x, y);
  float angle = std::atan2(y, x) + kPi / 2;  // 0 at the top, clockwise
  if (angle < 0) angle += 2 * kPi;
  float slot = angle / (2 * kPi) * bars;
  int k = (int)slot % bars;
  // The distance from the bar's middle line along the circle; bars keep the
  // width they have at the inner radius all the way out.
  float inner = 0.3f, outer = inner + BarLength(k, bars);
  float across = std::fabs(slot - std::floor(slot) - 0.5f) * 2 * kPi * r / bars;
  float halfWidth = 0.32f * 2 * kPi * inner / bars;
  float bar = (1 - SmoothStep(halfWidth - edge, halfWidth + edge, across)) *
              SmoothStep(inner - edge, inner + edge, r) * (1 - SmoothStep(outer - edge, outer + edge, r));
  // Cyan at the top, through blue to magenta round the ring, brighter at the tips.
  float hue = 0.5f - 0.5f * std::cos(angle);
  float tip = 0.75f + 0.25f * SmoothStep(inner, outer, r);
  float barColour[3] = {(0.15f + 0.85f * hue) * tip, (0.9f - 0.6f * hue) * tip, (1.0f - 0.1f * hue) * tip};
  // A soft glow round the bars and the core.
  float glow = 0.35f * std::exp(-std::fmax(0.0f, r - outer) * 9.0f) * SmoothStep(0.1f, inner, r) *
               std::exp(-across * 30.0f);
  float core = std::exp(-r * r / 0.02f);
  float ring = std::exp(-(r - 0.2f) * (r - 0.2f) / 0.0015f) * 0.8f;
  float light[3];
  for (int i = 0; i < 3; ++i) light[i] = barColour[i] * (bar + glow);
  light[0] += core * 1.0f + ring * 0.3f;
  light[1] += core * 1.0f + ring * 0.9f;
  light[2] += core * 1.0f + ring * 1.0f;
  float keep = 1 - bar;
  c.r = c.r * keep + light[0];
  c.g = c.g * keep + light[1];
  c.b = c.b * keep + light[2];
  return c;
}

Image DrawIcon(int size) {
  Image image = MakeImage(size, size, 4);
  // Fewer bars where a pixel is a large share of the icon.
  int bars = size <= 24 ? 8 : (size <= 48 ? 16 : 24);
  float edge = 1.0f / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          float u = ((x + (sx + 0.5f) / kSamples) / size) * 2 - 1;
          float v = ((y + (sy + 0.5f) / kSamples) / size) * 2 - 1;
          Rgba c = Sample(u, v, bars, edge);
          // Colours are averaged weighted by their cover, so the rim does
          // not darken toward the transparent outside.
          sum[0] += c.r * c.a;
          sum[1] += c.g * c.a;
          sum[2] += c.b * c.a;
          sum[3] += c.a;
        }
      }
      uint8_t* p = PixelAt(image, x, y);
      float cover = sum[3] / (kSamples * kSamples);
      for (int i = 0; i < 3; ++i) p[i] = ToByte(sum[3] > 0 ? sum[i] / sum[3] : 0);
      p[3] = ToByte(cover);
    }
  }
  return image;
}

bool MakeFolder(const std::string& folder) {
  for (size_t pos = 1; pos != std::string::npos;) {
    pos = folder.find('/', pos + 1);
    if (mkdir(folder.substr(0, pos).c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

bool WriteAppIcons(const std::string& themeFolder) {
  bool ok = true;
  for (int size : kIconSizes) {
    std::string folder = themeFolder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    if (!MakeFolder(folder) || !SavePng(folder, "lumivex.png", DrawIcon(size))) {
      std::fprintf(stderr, "make_resources: cannot write %s/lumivex.png: %s\n", folder.c_str(), std::strerror(errno));
      ok = false;
    }
  }
  return ok;
}

}  // namespace resources
