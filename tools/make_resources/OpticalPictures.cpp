// The op-art sets of the tunnel themes, one per variant (1 spiral, 2
// rainbow, 3 geometric, 4 hypnotic, 5 optical, 6 psychedelic):
//   "optical<n>"       the tube pattern: u around a tube, v along it, tiling
//                      both ways because it is scrolled and repeats twice
//                      around and eight times along;
//   "optical<n>back"   the backdrop: one radial design centred on the
//                      picture, since the backdrops turn about their centre,
//                      fading to black before the edge;
//   "optical<n>p<k>"   five particle sprites, glows on black.
// Six tubes are added on top of each other in random colours, so the
// patterns are mostly dark with bright lines and nearly neutral; those of
// Optical and Woodstock are darker still, because those two never grey
// their tubes down and Optical keeps 0.6 of every frame in the next; the
// sprites are white or lightly tinted because the particle colours are
// multiplied in.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr int kSide = 512;

float Frac(float v) { return v - std::floor(v); }

void Hue(float h, float rgb[3]) {
  h = Frac(h) * 6;
  for (int c = 0; c < 3; ++c) {
    float k = std::fmod(h + (c == 0 ? 0.0f : c == 1 ? 4.0f : 2.0f), 6.0f);
    rgb[c] = 1 - std::max(0.0f, std::min(std::min(k, 4 - k), 1.0f));
  }
}

// A soft stripe: 1 on the crest of cos(phase), falling to 0 at `width`
// (0..1 of the half period) from it.
float Stripe(float phase, float width) {
  float d = std::fabs(std::remainder(phase, kTwoPi)) / kPi;
  return 1 - SmoothStep(width * 0.6f, width, d);
}

using Shader = std::function<void(float u, float v, float rgb[3])>;

// Renders a shader over u, v in 0..1 at 2x2 samples a pixel.
Image Render(const Shader& shade) {
  Image image = MakeImage(kSide, kSide, 3);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      float sum[3] = {0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        float c[3];
        shade((x + 0.25f + 0.5f * (s % 2)) / kSide, (y + 0.25f + 0.5f * (s / 2)) / kSide, c);
        for (int k = 0; k < 3; ++k) sum[k] += c[k];
      }
      uint8_t* p = PixelAt(image, x, y);
      for (int k = 0; k < 3; ++k) p[k] = ToByte(sum[k] / 4);
    }
  }
  return image;
}

void Grey(float value, const float tint[3], float rgb[3]) {
  for (int k = 0; k < 3; ++k) rgb[k] = value * tint[k];
}

// Tube patterns. Every phase uses whole numbers of periods across the
// picture, so the pattern meets itself at every edge.

void SpiralTube(float u, float v, float rgb[3]) {
  // Two helices of different pitch, a bold one and a thin one between. The
  // bold one stays narrow: with sound every tube is coloured white, and six
  // of them added together turn a wider one into a white screen.
  float bold = Stripe(kTwoPi * (2 * u + 3 * v), 0.2f);
  float thin = Stripe(kTwoPi * (2 * u + 3 * v) + kPi, 0.08f);
  const float tint[3] = {0.9f, 0.95f, 1};
  Grey(0.03f + 0.7f * bold + 0.35f * thin, tint, rgb);
}

void RainbowTube(float u, float v, float rgb[3]) {
  // Colour bands along the tube, bent by a wave around it, with dark gaps.
  float bend = 0.06f * std::sin(kTwoPi * 2 * u);
  float band = Stripe(kTwoPi * 6 * (v + bend), 0.55f);
  Hue(v * 2 + bend + 0.15f * std::sin(kTwoPi * u), rgb);
  for (int k = 0; k < 3; ++k) rgb[k] = 0.03f + rgb[k] * 0.8f * band;
}

void GeometricTube(float u, float v, float rgb[3]) {
  // Diamonds: two line families at plus and minus 45 degrees, alternate
  // cells filled dimly, each cell holding a smaller diamond outline.
  float a = 4 * (u + v), b = 4 * (u - v);
  float fa = Frac(a), fb = Frac(b);
  float edge = std::min(std::min(fa, 1 - fa), std::min(fb, 1 - fb));
  float lines = 1 - SmoothStep(0.015f, 0.04f, edge);
  float inner = 1 - SmoothStep(0.015f, 0.035f, std::fabs(edge - 0.22f));
  bool odd = ((int)std::floor(a) + (int)std::floor(b)) % 2 != 0;
  float fill = odd ? 0.16f : 0.03f;
  float value = std::max(fill, std::max(lines, 0.6f * inner));
  const float tintA[3] = {0.85f, 1, 1}, tintB[3] = {1, 0.85f, 1};
  Grey(value, odd ? tintA : tintB, rgb);
}

void HypnoTube(float u, float v, float rgb[3]) {
  // Rings along the tube that wobble around it, bold black and white.
  float phase = kTwoPi * 10 * v + 1.2f * std::sin(kTwoPi * 2 * u) + 0.5f * std::sin(kTwoPi * (3 * u + v));
  float ring = Stripe(phase, 0.22f);
  const float tint[3] = {1, 0.9f, 1};
  Grey(0.03f + 0.8f * ring, tint, rgb);
}

void OpticalTube(float u, float v, float rgb[3]) {
  // A checkerboard whose rows and columns bulge, drawn as bright edges on
  // dim and dark squares, the classic swelling grid.
  float x = 8 * u + 0.35f * std::sin(kTwoPi * 2 * v);
  float y = 8 * v + 0.35f * std::sin(kTwoPi * 2 * u);
  float fx = Frac(x), fy = Frac(y);
  bool light = ((int)std::floor(x) + (int)std::floor(y)) % 2 == 0;
  float edge = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
  float line = 1 - SmoothStep(0.015f, 0.045f, edge);
  float value = std::max(light ? 0.04f : 0.0f, 0.32f * line);
  const float tint[3] = {1, 1, 1};
  Grey(value, tint, rgb);
}

ValueNoise& WoodstockNoise() {
  static ValueNoise noise(4, 606);
  return noise;
}

// Orange, magenta, yellow, green and violet in turn.
void WarmPalette(float t, float rgb[3]) {
  static const float stops[5][3] = {
      {1, 0.45f, 0.05f}, {0.95f, 0.1f, 0.6f}, {1, 0.85f, 0.1f}, {0.3f, 0.9f, 0.2f}, {0.55f, 0.2f, 1}};
  t = Frac(t) * 5;
  int i = (int)t % 5, j = (i + 1) % 5;
  float f = SmoothStep(0, 1, t - std::floor(t));
  for (int k = 0; k < 3; ++k) rgb[k] = stops[i][k] * (1 - f) + stops[j][k] * f;
}

void WoodstockTube(float u, float v, float rgb[3]) {
  // Flowing contour bands of a tiling noise, coloured along the palette.
  float n = WoodstockNoise().Fractal(u * 4, v * 4, 3);
  float f = n * 3 + 0.15f * std::sin(kTwoPi * (u + 2 * v));
  float band = Stripe(kTwoPi * 4 * f, 0.3f);
  WarmPalette(f, rgb);
  for (int k = 0; k < 3; ++k) rgb[k] = 0.01f + rgb[k] * 0.5f * band;
}

// Backdrops: x, y in -1..1 around the centre, dark well before the edge.

float EdgeFade(float r) { return 1 - SmoothStep(0.7f, 0.97f, r); }

Shader Backdrop(const std::function<void(float r, float angle, float x, float y, float rgb[3])>& design) {
  return [design](float u, float v, float rgb[3]) {
    float x = 2 * u - 1, y = 2 * v - 1;
    float r = std::sqrt(x * x + y * y), angle = std::atan2(y, x);
    design(r, angle, x, y, rgb);
    float fade = EdgeFade(r);
    for (int k = 0; k < 3; ++k) rgb[k] *= fade;
  };
}

void SpiralBack(float r, float angle, float, float, float rgb[3]) {
  // Five logarithmic arms winding out of a bright core.
  float arms = Stripe(5 * angle + 9 * std::log(r + 0.02f), 0.45f);
  float core = std::exp(-r * r / 0.01f);
  const float tint[3] = {0.75f, 0.85f, 1};
  Grey(0.03f + 0.7f * arms * SmoothStep(0.02f, 0.2f, r) + core, tint, rgb);
}

void RainbowBack(float r, float angle, float, float, float rgb[3]) {
  // Rays coloured by their angle, crossed by dark rings.
  float rays = Stripe(12 * angle, 0.6f);
  float rings = 0.4f + 0.6f * Stripe(kTwoPi * 6 * r, 0.7f);
  Hue(angle / kTwoPi, rgb);
  for (int k = 0; k < 3; ++k) rgb[k] = 0.03f + rgb[k] * 0.8f * rays * rings * SmoothStep(0.03f, 0.15f, r);
}

void GeometricBack(float r, float angle, float x, float y, float rgb[3]) {
  // Nested hexagons, each ring a bright outline, turned a little per ring.
  float hex = 0;
  for (int k = 0; k < 3; ++k) {
    float a = angle + kPi / 6 + k * kTwoPi / 3;
    hex = std::max(hex, std::fabs(std::cos(a)) * r);
  }
  (void)x;
  (void)y;
  float rings = Stripe(kTwoPi * 9 * hex, 0.2f);
  float cells = Stripe(6 * angle, 0.06f) * SmoothStep(0.1f, 0.3f, r);
  const float tint[3] = {0.8f, 1, 0.95f};
  Grey(0.03f + 0.85f * rings + 0.4f * cells, tint, rgb);
}

void HypnoBack(float r, float angle, float, float, float rgb[3]) {
  // An Archimedean spiral of black and white, violet towards the rim.
  float spiral = Stripe(angle + kTwoPi * 7 * r, 0.5f);
  float rim = SmoothStep(0.2f, 0.8f, r);
  const float tint[3] = {1 - 0.2f * rim, 0.9f - 0.5f * rim, 1};
  Grey(0.03f + 0.85f * spiral, tint, rgb);
}

void OpticalBack(float, float, float x, float y, float rgb[3]) {
  // Two sets of fine rings around centres a little apart: their moire
  // fringes swing as the backdrop turns.
  float r1 = std::sqrt((x - 0.08f) * (x - 0.08f) + y * y);
  float r2 = std::sqrt((x + 0.08f) * (x + 0.08f) + y * y);
  float a = Stripe(kTwoPi * 28 * r1, 0.5f), b = Stripe(kTwoPi * 28 * r2, 0.5f);
  const float tint[3] = {1, 1, 1};
  Grey(0.02f + 0.85f * a * b, tint, rgb);
}

void WoodstockBack(float r, float angle, float, float, float rgb[3]) {
  // A mandala: petals in three rings, in the warm palette by ring.
  float petals = 0;
  float shade = 0;
  const int counts[3] = {6, 10, 16};
  for (int ring = 0; ring < 3; ++ring) {
    float centre = 0.18f + 0.24f * ring, width = 0.12f + 0.02f * ring;
    float along = (r - centre) / width;
    float around = std::cos(counts[ring] * angle + ring * 0.5f);
    float petal = std::max(0.0f, 1 - along * along) * SmoothStep(0.2f, 0.8f, around);
    if (petal > petals) {
      petals = petal;
      shade = ring / 3.0f + 0.1f * around;
    }
  }
  float core = std::exp(-r * r / 0.004f);
  WarmPalette(shade + r, rgb);
  for (int k = 0; k < 3; ++k) rgb[k] = 0.03f + rgb[k] * 0.85f * petals + core;
}

// Sprites: 64 pixels, exactly black from 86% of the half-width outwards.

float Fade(float r) { return 1.0f - SmoothStep(0.62f, 0.86f, r); }
float Glow(float r, float width) { return std::exp(-(r / width) * (r / width)); }
float Ring(float r, float radius, float width) { return Glow(r - radius, width); }

using SpriteShape = std::function<float(float r, float angle)>;

struct SpriteSpec {
  SpriteShape shape;
  float tint[3];
};

Image RenderSprite(const SpriteSpec& spec) {
  const int size = 64;
  Image image = MakeImage(size, size, 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float sum = 0;
      for (int s = 0; s < 9; ++s) {
        float u = ((x + (s % 3 + 0.5f) / 3) / size) * 2 - 1;
        float v = ((y + (s / 3 + 0.5f) / 3) / size) * 2 - 1;
        float r = std::sqrt(u * u + v * v);
        sum += Clamp01(spec.shape(r, std::atan2(v, u))) * Fade(r);
      }
      uint8_t* p = PixelAt(image, x, y);
      for (int k = 0; k < 3; ++k) p[k] = ToByte(sum / 9 * spec.tint[k]);
    }
  }
  return image;
}

// The distance-like measure of a regular polygon with `sides` sides.
float Polygon(float r, float angle, int sides) {
  float sector = kTwoPi / sides;
  float a = std::remainder(angle + kPi / 2, sector);
  return r * std::cos(a) / std::cos(kPi / sides);
}

std::vector<SpriteSpec> SpriteSet(int n) {
  const SpriteShape dot = [](float r, float) { return Glow(r, 0.3f); };
  switch (n) {
    case 1:
      return {
          {dot, {1, 1, 1}},
          {[](float r, float) { return Ring(r, 0.4f, 0.08f) + 0.5f * Glow(r, 0.12f); }, {1, 1, 1}},
          {[](float r, float a) { return Stripe(3 * a + 14 * r, 0.4f) * Glow(r, 0.45f) + Glow(r, 0.1f); },
           {0.9f, 0.95f, 1}},
          {[](float r, float) { return Ring(r, 0.25f, 0.05f) + Ring(r, 0.5f, 0.05f); }, {1, 1, 1}},
          {[](float r, float a) { return Glow(r, 0.1f) + 0.8f * Stripe(4 * a, 0.1f) * Glow(r, 0.5f); },
           {1, 1, 1}},
      };
    case 2: {
      std::vector<SpriteSpec> set;
      for (int k = 0; k < 5; ++k) {
        SpriteSpec s{[](float r, float) { return Glow(r, 0.16f) + 0.5f * Glow(r, 0.4f); }, {1, 1, 1}};
        float hue[3];
        Hue(k / 5.0f, hue);
        for (int c = 0; c < 3; ++c) s.tint[c] = 0.6f + 0.4f * hue[c];
        set.push_back(s);
      }
      return set;
    }
    case 3:
      return {
          {[](float r, float a) { return Glow(Polygon(r, a, 4) - 0.42f, 0.05f); }, {1, 1, 1}},
          {[](float r, float a) { return Glow(Polygon(r, a, 3) - 0.36f, 0.05f); }, {1, 1, 1}},
          {[](float r, float a) { return Glow(Polygon(r, a + kPi / 4, 4) - 0.4f, 0.05f) + Glow(r, 0.08f); },
           {1, 1, 1}},
          {[](float r, float a) { return Glow(Polygon(r, a, 6) - 0.42f, 0.05f); }, {1, 1, 1}},
          {[](float r, float a) { return Stripe(2 * a, 0.08f) * Glow(r, 0.5f) + Glow(r, 0.1f); }, {1, 1, 1}},
      };
    case 4:
      return {
          {[](float r, float) { return Stripe(kTwoPi * 4 * r, 0.4f) * Glow(r, 0.6f); }, {1, 0.9f, 1}},
          {[](float r, float) { return Ring(r, 0.2f, 0.05f) + Ring(r, 0.45f, 0.05f) + Glow(r, 0.06f); },
           {1, 1, 1}},
          {[](float r, float a) { return Stripe(a + 16 * r, 0.45f) * Glow(r, 0.5f); }, {1, 0.9f, 1}},
          {dot, {1, 1, 1}},
          {[](float r, float) { return Ring(r, 0.35f, 0.1f); }, {0.95f, 0.9f, 1}},
      };
    case 5:
      return {
          {[](float r, float a) {
             // A disc of small checks.
             float x = r * std::cos(a), y = r * std::sin(a);
             bool light = ((int)std::floor(x * 4 + 4) + (int)std::floor(y * 4 + 4)) % 2 != 0;
             return (light ? 1.0f : 0.1f) * Glow(r, 0.5f);
           },
           {1, 1, 1}},
          {[](float r, float a) { return Stripe(kTwoPi * 4 * r * std::cos(a), 0.3f) * Glow(r, 0.45f); }, {1, 1, 1}},
          {dot, {1, 1, 1}},
          {[](float r, float a) { return (Stripe(2 * a, 0.06f) + Stripe(2 * a + kPi, 0.06f)) * Glow(r, 0.5f) + Glow(r, 0.1f); },
           {1, 1, 1}},
          {[](float r, float) { return Ring(r, 0.3f, 0.04f) + Ring(r, 0.5f, 0.04f) + Ring(r, 0.1f, 0.04f); },
           {1, 1, 1}},
      };
    default:
      return {
          {[](float r, float a) { return Glow(r, 0.1f) + SmoothStep(0.3f, 0.9f, std::cos(5 * a)) * Glow(r - 0.3f, 0.18f); },
           {1, 0.85f, 0.6f}},
          {[](float r, float a) { return Glow(r, 0.1f) + SmoothStep(0.2f, 0.9f, std::cos(8 * a)) * Glow(r - 0.35f, 0.15f); },
           {1, 0.7f, 0.9f}},
          {[](float r, float a) {
             // A circle with a centre line and two lower spokes.
             float x = r * std::cos(a), y = r * std::sin(a);
             float spokes = Glow(x, 0.04f) * (y < 0.45f ? 1.0f : 0.0f);
             float lower = y > 0 ? Glow(std::fabs(x) - y * 0.7f, 0.04f) * (r < 0.45f ? 1.0f : 0.0f) : 0.0f;
             return Ring(r, 0.45f, 0.04f) + spokes + lower;
           },
           {1, 1, 0.85f}},
          {[](float r, float a) { return Glow(r, 0.12f) + 0.8f * Stripe(5 * a, 0.2f) * Glow(r, 0.45f); },
           {1, 0.9f, 0.5f}},
          {dot, {0.8f, 1, 0.7f}},
      };
  }
}

}  // namespace

bool WriteOpticalPictures(const std::string& folder) {
  const Shader tubes[6] = {SpiralTube, RainbowTube, GeometricTube, HypnoTube, OpticalTube, WoodstockTube};
  const Shader backs[6] = {Backdrop(SpiralBack),  Backdrop(RainbowBack), Backdrop(GeometricBack),
                           Backdrop(HypnoBack),   Backdrop(OpticalBack), Backdrop(WoodstockBack)};
  bool ok = true;
  for (int n = 1; n <= 6; ++n) {
    std::string stem = "optical" + std::to_string(n);
    ok = SavePng(folder, stem + ".png", Render(tubes[n - 1])) && ok;
    ok = SavePng(folder, stem + "back.png", Render(backs[n - 1])) && ok;
    std::vector<SpriteSpec> sprites = SpriteSet(n);
    for (int k = 1; k <= 5; ++k) {
      ok = SavePng(folder, stem + "p" + std::to_string(k) + ".png", RenderSprite(sprites[k - 1])) && ok;
    }
  }
  return ok;
}

}  // namespace resources
