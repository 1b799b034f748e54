// The gauge art: the round "gauge" face (tinted by the dial colour), the
// vintage "meter" face and its "metera" needle, and the "gridt" grid the
// level traces scroll over.
//
// The dials' quads put texture v 1 at the top and the needle's pivot at the
// centre; a needle at rest points to 12 o'clock and turns clockwise, and its
// tip reaches 40% of the half-width, so the scales sit at that radius.
#include <cmath>
#include <cstdio>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

const float kPi = 3.14159265f;

// Coverage of a line segment of the given half-thickness at (x, y), with a
// one-pixel soft edge.
float SegmentCoverage(float x, float y, float x0, float y0, float x1, float y1, float halfWidth) {
  float dx = x1 - x0, dy = y1 - y0;
  float length2 = dx * dx + dy * dy;
  float t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0;
  t = Clamp01(t);
  float px = x0 + t * dx - x, py = y0 + t * dy - y;
  return Clamp01(halfWidth + 0.5f - std::sqrt(px * px + py * py));
}

void Blend(uint8_t* p, const float colour[3], float coverage) {
  for (int c = 0; c < 3; ++c) p[c] = ToByte((p[c] / 255.0f) * (1 - coverage) + colour[c] * coverage);
}

// Tick marks between radii r0 and r1 (pixels from the centre) at the angle,
// measured clockwise from 12 o'clock in degrees.
void DrawTick(Image& image, float cx, float cy, float degrees, float r0, float r1, float halfWidth,
              const float colour[3]) {
  float a = degrees * kPi / 180;
  float sx = std::sin(a), sy = -std::cos(a);
  float x0 = cx + sx * r0, y0 = cy + sy * r0, x1 = cx + sx * r1, y1 = cy + sy * r1;
  int left = (int)std::floor(std::fmin(x0, x1) - halfWidth - 2), right = (int)std::ceil(std::fmax(x0, x1) + halfWidth + 2);
  int top = (int)std::floor(std::fmin(y0, y1) - halfWidth - 2), bottom = (int)std::ceil(std::fmax(y0, y1) + halfWidth + 2);
  for (int y = std::max(top, 0); y <= std::min(bottom, image.height - 1); ++y) {
    for (int x = std::max(left, 0); x <= std::min(right, image.width - 1); ++x) {
      float k = SegmentCoverage(x + 0.5f, y + 0.5f, x0, y0, x1, y1, halfWidth);
      if (k > 0) Blend(PixelAt(image, x, y), colour, k);
    }
  }
}

void DrawDisc(Image& image, float cx, float cy, float radius, const float colour[3]) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      float k = Clamp01(radius + 0.5f - d);
      if (k > 0) Blend(PixelAt(image, x, y), colour, k);
    }
  }
}

// A round face of the given colour with a darker bezel, on black, its
// brightness falling off a little toward the rim.
Image DialFace(int side, const float face[3], const float bezel[3]) {
  Image image = MakeImage(side, side, 3);
  const float c = side * 0.5f;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float r = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
      uint8_t* p = PixelAt(image, x, y);
      float shade = 1 - 0.12f * r * r;
      float rim = Clamp01((0.97f - r) * c);
      float inner = Clamp01((0.9f - r) * c);
      for (int k = 0; k < 3; ++k) p[k] = ToByte(rim * (inner * face[k] * shade + (1 - inner) * bezel[k]));
    }
  }
  return image;
}

// Light grey face with a ring of ticks where the needle tip reaches, a hub
// at the pivot and a lamp at UV (0.16, 0.12), under the dial's flare.
Image GaugeImage() {
  const int side = 256;
  const float face[3] = {0.82f, 0.82f, 0.8f}, bezel[3] = {0.35f, 0.35f, 0.37f};
  const float ink[3] = {0.12f, 0.12f, 0.14f}, hub[3] = {0.25f, 0.25f, 0.27f};
  const float lamp[3] = {1, 0.85f, 0.4f}, lampRim[3] = {0.3f, 0.25f, 0.15f};
  Image image = DialFace(side, face, bezel);
  const float c = side * 0.5f, tip = 0.4f * c;
  for (int t = 0; t < 60; ++t) {
    bool major = t % 5 == 0;
    DrawTick(image, c, c, t * 6.0f, tip - (major ? 14 : 7), tip + 3, major ? 1.6f : 0.8f, ink);
  }
  // A second scale outside the first, for the look of a real instrument.
  for (int t = 0; t < 12; ++t) DrawTick(image, c, c, t * 30.0f + 15, 0.62f * c, 0.74f * c, 1.2f, ink);
  DrawDisc(image, c, c, 7, hub);
  DrawDisc(image, 0.16f * side, (1 - 0.12f) * side, 11, lampRim);
  DrawDisc(image, 0.16f * side, (1 - 0.12f) * side, 8, lamp);
  return image;
}

// Cream face with an arc from -140 degrees (8 o'clock) clockwise to +140
// (4 o'clock) at the needle tip's radius, its last sixth in red.
Image MeterImage() {
  const int side = 256;
  const float face[3] = {0.95f, 0.9f, 0.74f}, bezel[3] = {0.3f, 0.22f, 0.12f};
  const float ink[3] = {0.15f, 0.12f, 0.1f}, red[3] = {0.75f, 0.1f, 0.08f};
  Image image = DialFace(side, face, bezel);
  const float c = side * 0.5f, tip = 0.4f * c;
  for (int d = -140; d < 140; d += 1) {
    const float* colour = d >= 93 ? red : ink;
    DrawTick(image, c, c, (float)d, tip, tip, 1.4f, colour);
    DrawTick(image, c, c, d + 0.5f, tip, tip, 1.4f, colour);
  }
  for (int t = 0; t <= 28; ++t) {
    float d = -140.0f + 10 * t;
    bool major = t % 4 == 0;
    DrawTick(image, c, c, d, tip, tip + (major ? 14 : 7), major ? 1.5f : 0.8f, d >= 93 ? red : ink);
  }
  DrawDisc(image, c, c, 6, ink);
  return image;
}

// The vintage needle filling its quad: u runs along it with the tip at u 0,
// v across it. A black blade with a lighter spine and a red tip.
Image MeterNeedleImage() {
  const int width = 256, height = 64;
  Image image = MakeImage(width, height, 3);
  for (int y = 0; y < height; ++y) {
    float across = std::fabs((y + 0.5f) / height * 2 - 1);
    for (int x = 0; x < width; ++x) {
      float along = (x + 0.5f) / width;
      uint8_t* p = PixelAt(image, x, y);
      float spine = 0.1f + 0.25f * (1 - across);
      float r = spine, g = spine, b = spine * 1.05f;
      if (along < 0.18f) {
        r = 0.8f - 0.3f * across;
        g = b = 0.12f;
      }
      p[0] = ToByte(r);
      p[1] = ToByte(g);
      p[2] = ToByte(b);
    }
  }
  return image;
}

// White 2-pixel lines on black, 8 x 8 cells; the lines sit on the texture's
// first columns and rows, so copies side by side join without a seam.
Image GridImage() {
  const int side = 256, cell = side / 8;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      bool line = x % cell < 2 || y % cell < 2;
      uint8_t* p = PixelAt(image, x, y);
      p[0] = p[1] = p[2] = line ? 255 : 0;
    }
  }
  return image;
}

}  // namespace

bool WriteGaugePictures(const std::string& folder) {
  const NamedImage entries[] = {
      {"gauge.png", GaugeImage()},
      {"meter.png", MeterImage()},
      {"metera.png", MeterNeedleImage()},
      {"gridt.png", GridImage()},
  };
  return SaveNamedImages(folder, entries, (int)(sizeof entries / sizeof entries[0]));
}

}  // namespace resources
