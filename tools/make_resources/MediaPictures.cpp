// The pictures the themes name as their default media texture: "rgb",
// "cdcover", "hexapicture", "sala2", "space", "space2", "terrain1" and
// "cornert"; "cdtex", the disc's label; "skytex", the sky the shiny
// models reflect; "nebula", a dim sky to be seen from inside a sphere; and
// "planet", a banded planet's surface. Opaque RGB, 256 or 512 square. The ones themes scroll, tile
// or wrap round a model ("rgb", "space", "space2", "terrain1", "skytex") are
// built from tiling noise so their edges meet.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

constexpr float kPi = 3.14159265f;

// Hue 0..1 at full saturation, value v.
void Hue(float h, float v, float out[3]) {
  for (int k = 0; k < 3; ++k) {
    float t = h + k / 3.0f;
    t -= std::floor(t);
    out[k] = v * Clamp01(std::fabs(t * 6 - 3) - 1);
  }
}

// Colour swirls of two tiling noises: every hue, seamless both ways. Its
// value stays below full and reaches down to a third, about as bright as a
// photograph: themes lay it over what they have drawn with blending that
// multiplies the colour below (dst x src + dst) and keep it in their
// feedback, where a picture at full value turns every pixel white.
Image RgbImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  ValueNoise hue(8, 11), light(16, 12);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float u = x * 8.0f / side, v = y * 8.0f / side;
      float c[3];
      Hue(hue.Fractal(u, v, 4) * 2.2f, 0.3f + 0.5f * light.Fractal(u * 2, v * 2, 3), c);
      PutRgb(image, x, y, c);
    }
  }
  return image;
}

// A deep-space field: tiling nebula clouds with stars.
Image SpaceImage(uint64_t seed, const float tint[3]) {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  ValueNoise cloud(8, seed);
  Random random(seed + 1);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float n = cloud.Fractal(x * 8.0f / side, y * 8.0f / side, 5);
      float k = SmoothStep(0.35f, 0.85f, n);
      float c[3];
      for (int i = 0; i < 3; ++i) c[i] = 0.02f + tint[i] * k * k;
      PutRgb(image, x, y, c);
    }
  }
  for (int i = 0; i < 900; ++i) {
    int x = (int)(random.Unit() * side), y = (int)(random.Unit() * side);
    float b = 0.4f + 0.6f * random.Unit();
    float c[3] = {b, b, b * 0.95f + 0.05f};
    PutRgb(image, x, y, c);
  }
  return image;
}

// Warm belts that wander with a tiling noise, for a sphere: the belts repeat
// once down the picture and the noise tiles, so no seam shows.
Image PlanetImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  ValueNoise turbulence(8, 41), shade(4, 42);
  const float rust[3] = {0.42f, 0.2f, 0.09f}, cream[3] = {0.96f, 0.82f, 0.58f};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float u = x * 8.0f / side, v = y * 8.0f / side;
      float w = turbulence.Fractal(u, v, 4);
      float t = 0.5f + 0.5f * std::sin(2 * kPi * (6.0f * y / side) + w * 3.5f);
      float light = 0.7f + 0.3f * shade.Fractal(u * 0.5f, v * 0.5f, 3);
      float c[3];
      for (int i = 0; i < 3; ++i) c[i] = light * (rust[i] + (cream[i] - rust[i]) * t);
      PutRgb(image, x, y, c);
    }
  }
  return image;
}

// Grey rock pitted with craters, tiling both ways, for the asteroids it
// wraps: lumpy ground with bowls and raised rims, shaded as by a light from
// the top left, and a little warmer or cooler from place to place. Mid grey,
// since the asteroids are lit.
Image TerrainImage() {
  const int side = 512;
  ValueNoise lumps(8, 31), grain(64, 32), tone(4, 33);
  struct Crater {
    float x, y, radius;
  };
  std::vector<Crater> craters;
  Random random(34);
  for (int i = 0; i < 70; ++i) {
    float u = random.Unit();
    craters.push_back({random.Unit() * side, random.Unit() * side, 4 + 44 * u * u * u});
  }
  // Heights first, so the light can read their slope.
  std::vector<float> height((size_t)side * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float u = x * 8.0f / side, v = y * 8.0f / side;
      float h = 0.6f * lumps.Fractal(u, v, 5);
      for (const Crater& c : craters) {
        // The nearest copy of the crater across the wrap, so it tiles.
        float dx = std::fabs(x - c.x), dy = std::fabs(y - c.y);
        dx = std::min(dx, side - dx), dy = std::min(dy, side - dy);
        float q = std::sqrt(dx * dx + dy * dy) / c.radius;
        if (q > 1.6f) continue;
        float depth = 0.012f * c.radius;
        if (q < 1) h -= depth * (1 - q * q);
        h += 0.35f * depth * std::exp(-((q - 1) / 0.18f) * ((q - 1) / 0.18f));
      }
      height[(size_t)y * side + x] = h;
    }
  }
  Image image = MakeImage(side, side, 3);
  auto at = [&](int x, int y) { return height[(size_t)((y + side) % side) * side + (x + side) % side]; };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float u = x * 8.0f / side, v = y * 8.0f / side;
      float slope = (at(x - 1, y - 1) - at(x + 1, y + 1)) * 14;
      float shade = Clamp01(0.78f + slope);
      float albedo = 0.42f + 0.14f * lumps.Fractal(u * 2 + 3, v * 2 + 3, 3) + 0.08f * (grain.Fractal(u * 8, v * 8, 2) - 0.5f);
      float warm = tone.Fractal(u * 0.5f, v * 0.5f, 2) - 0.5f;
      float c[3] = {albedo * shade * (1 + 0.08f * warm), albedo * shade, albedo * shade * (1 - 0.08f * warm)};
      PutRgb(image, x, y, c);
    }
  }
  return image;
}

// An album cover: a sunset over stripes, with a title.
Image CoverImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float v = (float)y / side;
      float c[3] = {0.95f - 0.5f * v, 0.35f + 0.3f * v * v, 0.45f + 0.4f * v};
      float dx = x - side * 0.5f, dy = y - side * 0.42f;
      if (dx * dx + dy * dy < 110.0f * 110.0f && ((y / 12) % 2 == 0 || y < side * 0.36f)) {
        c[0] = 1.0f, c[1] = 0.78f - 0.3f * (dy / 110.0f + 1) * 0.5f, c[2] = 0.2f;
      }
      if (y > side * 0.7f) {
        float w = 0.5f + 0.5f * std::sin(x * 0.05f + y * 0.3f);
        c[0] *= 0.3f + 0.2f * w, c[1] *= 0.3f + 0.2f * w, c[2] *= 0.5f + 0.3f * w;
      }
      PutRgb(image, x, y, c);
    }
  }
  const float white[3] = {1, 1, 1};
  StampText(image, "LUMIVEX", "DejaVuSans-Bold.ttf", 64, side / 2, 96, white);
  StampText(image, "live sessions", "DejaVuSans.ttf", 28, side / 2, side - 40, white);
  return image;
}

// The disc's label, laid flat over the disc: a silver face whose grooves
// catch a rainbow sheen, a printed ring with the name, and the clear hub.
Image DiscLabelImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float dx = (x - side / 2.0f) / (side / 2.0f), dy = (y - side / 2.0f) / (side / 2.0f);
      float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      float c[3] = {0.05f, 0.05f, 0.06f};
      if (r < 1 && r > 0.3f) {
        // Silver with two opposite rainbow fans, as a light above sees it;
        // kept below white, since the disc adds a sparkle map on top.
        float sheen = std::pow(std::fabs(std::cos(a - 0.7f)), 6.0f);
        float hue[3];
        Hue(r * 3 + a / (2 * kPi), 1, hue);
        float groove = 0.92f + 0.08f * std::sin(r * 400);
        for (int k = 0; k < 3; ++k) c[k] = (0.46f + 0.16f * r) * groove * (1 - sheen * 0.6f) + hue[k] * sheen * 0.6f;
        if (r > 0.97f) c[0] = c[1] = c[2] = 0.85f;
      } else if (r <= 0.3f && r > 0.12f) {
        // The printed ring round the hub.
        float t = (r - 0.12f) / 0.18f;
        c[0] = 0.1f + 0.2f * t, c[1] = 0.15f + 0.35f * t, c[2] = 0.45f + 0.4f * t;
      } else if (r <= 0.12f) {
        c[0] = c[1] = c[2] = r > 0.09f ? 0.7f : 0.12f;
      }
      PutRgb(image, x, y, c);
    }
  }
  const float white[3] = {1, 1, 1};
  StampText(image, "LUMIVEX", "DejaVuSans-Bold.ttf", 30, side / 2, side / 2 - 52, white);
  StampText(image, "digital audio", "DejaVuSans.ttf", 18, side / 2, side / 2 + 60, white);
  return image;
}

// A picture for the hexagonal frames: rings of colour around the centre.
Image HexaImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float dx = (x - side / 2.0f) / side, dy = (y - side / 2.0f) / side;
      float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      float c[3];
      Hue(r * 2.5f + a / (2 * kPi), 0.6f + 0.4f * std::cos(r * 60), c);
      PutRgb(image, x, y, c);
    }
  }
  return image;
}

// A hall: a chequered floor running to a bright back wall.
Image HallImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float c[3];
      if (y < side / 2) {
        float glow = 1 - (float)y / (side / 2);
        c[0] = 0.35f + 0.5f * glow, c[1] = 0.3f + 0.45f * glow, c[2] = 0.5f + 0.3f * glow;
        if (x % 64 < 4) c[0] *= 0.6f, c[1] *= 0.6f, c[2] *= 0.6f;
      } else {
        float depth = (float)(y - side / 2 + 1) / (side / 2);
        float u = (x - side / 2.0f) / depth / 40.0f, v = 12.0f / depth;
        bool dark = ((int)std::floor(u) + (int)std::floor(v)) % 2 != 0;
        float b = dark ? 0.15f : 0.8f;
        c[0] = b * 0.9f, c[1] = b * 0.85f, c[2] = b * 0.8f;
      }
      PutRgb(image, x, y, c);
    }
  }
  return image;
}

// A deep evening sky: dark blue to mid blue under soft clouds lit from
// below, tiling both ways. Dark on the whole, because the models that
// reflect it add it to their own colour: a bright sky would wash them white.
Image SkyImage() {
  const int side = 512;
  Image image = MakeImage(side, side, 3);
  ValueNoise haze(4, 41), cloud(8, 42), detail(32, 43);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float u = x * 4.0f / side, v = y * 4.0f / side;
      float depth = SmoothStep(0.2f, 0.8f, haze.Fractal(u, v, 3));
      float c[3] = {0.03f + 0.1f * depth, 0.07f + 0.18f * depth, 0.22f + 0.3f * depth};
      float n = cloud.Fractal(u * 2, v * 2, 3) * 0.94f + detail.Fractal(u * 8, v * 8, 1) * 0.06f;
      float k = SmoothStep(0.45f, 0.75f, n);
      float lit = 0.45f + 0.4f * SmoothStep(0.55f, 0.85f, n);
      const float cloudColour[3] = {lit, lit * 0.85f, lit * 0.8f};
      for (int i = 0; i < 3; ++i) c[i] = c[i] * (1 - k) + cloudColour[i] * k;
      PutRgb(image, x, y, c);
    }
  }
  return image;
}

// A bright border on black, for tiles drawn side by side.
Image CornerImage() {
  const int side = 256;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      int edge = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
      float b = 1 - SmoothStep(2, 14, (float)edge);
      float c[3] = {b, b, b};
      PutRgb(image, x, y, c);
    }
  }
  return image;
}

}  // namespace

bool WriteMediaPictures(const std::string& folder) {
  const float blue[3] = {0.35f, 0.45f, 0.95f};
  const float violet[3] = {0.85f, 0.35f, 0.75f};
  // Dim: themes lay it over feedback trails, which add it up several times.
  const float dusk[3] = {0.3f, 0.16f, 0.42f};
  const NamedImage entries[] = {
      {"rgb.png", RgbImage()},          {"cdcover.png", CoverImage()},
      {"hexapicture.png", HexaImage()}, {"sala2.png", HallImage()},
      {"space.png", SpaceImage(21, blue)}, {"space2.png", SpaceImage(22, violet)},
      {"terrain1.png", TerrainImage()}, {"cornert.png", CornerImage()},
      {"skytex.png", SkyImage()},       {"cdtex.png", DiscLabelImage()},
      {"nebula.png", SpaceImage(23, dusk)}, {"planet.png", PlanetImage()},
  };
  return SaveNamedImages(folder, entries, (int)(sizeof entries / sizeof entries[0]));
}

}  // namespace resources
