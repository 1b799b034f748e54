// The sprites of particle systems and lens flares: soft glows on black.
//
// They are drawn additively and loaded with both clamp and repeat, so every
// one of them must reach pure black well inside its border; otherwise a
// repeating sprite shows the edge of its neighbour as a thin frame. Each glow
// is a radial intensity shaped by `Fade`, which is exactly zero from 86% of the
// half-width outwards. They are white or only lightly tinted, because the
// particle and flare colours are multiplied in. The glows that themes blow up
// past the screen's size (particles, flares) keep their skirts faint: drawn
// so large, what shows is the sprite's middle, and a wide bright skirt there
// fills the screen white.
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

const float kPi = 3.14159265f;

float Fade(float r) { return 1.0f - SmoothStep(0.62f, 0.86f, r); }
float Glow(float r, float width) { return std::exp(-(r / width) * (r / width)); }
// A disc at full brightness to half its radius, then falling to nothing at
// it. Stars are often drawn two to four pixels wide, where mip-mapping shows
// the average of a quarter or all of the sprite: only a core that carries
// light of its own keeps such a star a bright point, where a narrow peak
// averages to black.
float Core(float r, float radius) { return 1.0f - SmoothStep(0.5f * radius, radius, r); }
// A star's light without the disc: a pinpoint in a glow with a faint skirt.
// Drawn a few pixels wide it still averages to a bright point; drawn large
// (beam tips, flares on a sphere, a sphere map) it reads as a sparkle, where
// a core at full white to a fifth of the width reads as a coin. `middle` is
// its value at the centre.
float Sparkle(float r, float middle) { return middle * (0.15f * Glow(r, 0.04f) + 0.85f * Glow(r, 0.24f)); }

// Rays: `lines` lines through the centre at `phase` radians, each `width` wide
// (as a fraction of the half-width) and falling off over `length`.
float Rays(float r, float angle, int lines, float phase, float width, float length) {
  float best = 0;
  for (int k = 0; k < lines; ++k) {
    float theta = phase + kPi * k / lines;
    float across = std::fabs(r * std::sin(angle - theta));
    // Narrower towards the tip, like light streaks.
    float w = width * (1.0f - 0.6f * Clamp01(r / length));
    float v = std::exp(-(across / w) * (across / w));
    best = std::max(best, v);
  }
  return best * std::exp(-r / (0.35f * length));
}

// Rays that start from the glow rather than through the centre, so they add
// nothing to the middle.
float RaysFromGlow(float r, float angle, int lines, float phase, float width, float length) {
  return SmoothStep(0.04f, 0.3f, r) * Rays(r, angle, lines, phase, width, length);
}

struct Tint {
  float r, g, b;
};
const Tint kWhite = {1, 1, 1};

// Renders intensity(x, y) (x, y in -1..1, y down) at 3x3 samples a pixel.
Image RenderSprite(int size, const std::function<float(float, float)>& intensity, Tint tint) {
  Image image = MakeImage(size, size, 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float sum = 0;
      for (int sy = 0; sy < 3; ++sy) {
        for (int sx = 0; sx < 3; ++sx) {
          float u = ((x + (sx + 0.5f) / 3) / size) * 2 - 1;
          float v = ((y + (sy + 0.5f) / 3) / size) * 2 - 1;
          float r = std::sqrt(u * u + v * v);
          sum += Clamp01(intensity(u, v)) * Fade(r);
        }
      }
      float value = sum / 9;
      uint8_t* p = PixelAt(image, x, y);
      p[0] = ToByte(value * tint.r);
      p[1] = ToByte(value * tint.g);
      p[2] = ToByte(value * tint.b);
    }
  }
  return image;
}

struct Polar {
  float r, angle;
};
Polar ToPolar(float u, float v) { return {std::sqrt(u * u + v * v), std::atan2(v, u)}; }

// One lens flare; the frames "flare1".."flare4" turn its rays and breathe its
// halo a little, so that played in turn they shimmer. Ships' flares swell to
// a few screens across with the music, over trails that keep adding up the
// frames: what shows then is the middle, so the skirt and rays stay faint and
// thin. The light a flare drawn a few pixels wide averages to sits in a small
// disc at the centre and in the ring, out past the part a blown-up flare shows.
float Flare(float u, float v, float turn, float halo) {
  Polar p = ToPolar(u, v);
  float core = Core(p.r, 0.12f) + Glow(p.r, 0.07f) + 0.07f * Glow(p.r, 0.22f);
  float ring = (0.1f + 0.08f * halo) * std::exp(-((p.r - 0.46f) / 0.05f) * ((p.r - 0.46f) / 0.05f));
  float rays = 0.3f * Rays(p.r, p.angle, 3, turn, 0.02f, 0.9f);
  return core + ring + rays;
}

struct SpriteSpec {
  const char* name;
  int size;
  Tint tint;
  std::function<float(float, float)> intensity;
};

}  // namespace

bool WriteSprites(const std::string& folder) {
  ValueNoise smokeNoise(8, 11), warpNoise(8, 12), blobNoise(6, 23);
  Random sunRandom(5);
  float sunRayLength[12];
  for (float& l : sunRayLength) l = 0.55f + 0.4f * sunRandom.Unit();

  std::vector<SpriteSpec> sprites = {
      {"particle", 64, kWhite,
       [](float u, float v) {
         float r = ToPolar(u, v).r;
         return Glow(r, 0.22f) + 0.2f * Glow(r, 0.4f);
       }},
      {"particle0", 64, kWhite, [](float u, float v) { return Glow(ToPolar(u, v).r, 0.33f); }},
      {"particle1", 64, kWhite,
       [](float u, float v) {
         float r = ToPolar(u, v).r;
         return 0.85f * std::exp(-((r - 0.38f) / 0.11f) * ((r - 0.38f) / 0.11f)) + 0.5f * Glow(r, 0.14f);
       }},
      {"particle2", 64, kWhite,
       [](float u, float v) {
         float r = ToPolar(u, v).r;
         return Glow(r, 0.09f) + 0.5f * Glow(r, 0.3f);
       }},
      {"particle3", 128, kWhite,
       [](float u, float v) {
         Polar p = ToPolar(u, v);
         return Glow(p.r, 0.1f) + 0.3f * Glow(p.r, 0.3f) + 0.9f * Rays(p.r, p.angle, 2, 0, 0.05f, 0.8f);
       }},
      {"particle4", 64, kWhite,
       [&blobNoise](float u, float v) {
         float r = ToPolar(u, v).r;
         return Glow(r, 0.38f) * (0.45f + 0.75f * blobNoise.Fractal(u * 3 + 3, v * 3 + 3, 3));
       }},
      {"star", 128, kWhite,
       [](float u, float v) {
         Polar p = ToPolar(u, v);
         return Core(p.r, 0.38f) + 0.25f * Glow(p.r, 0.3f) + Rays(p.r, p.angle, 2, 0, 0.04f, 0.85f);
       }},
      {"star2", 128, {0.92f, 0.96f, 1.0f},
       [](float u, float v) {
         Polar p = ToPolar(u, v);
         return Sparkle(p.r, 0.65f) + 0.9f * RaysFromGlow(p.r, p.angle, 3, kPi / 2, 0.035f, 0.8f);
       }},
      {"star3", 128, kWhite,
       [](float u, float v) {
         Polar p = ToPolar(u, v);
         float main = Rays(p.r, p.angle, 2, 0, 0.03f, 0.85f);
         float minor = 0.6f * Rays(p.r, p.angle, 2, kPi / 4, 0.025f, 0.45f);
         return Core(p.r, 0.38f) + 0.25f * Glow(p.r, 0.3f) + std::max(main, minor);
       }},
      // Wisps that reach out to the fade: stretched over the faces of a
      // beam, the sprite reads as a sheet of smoke, where one round puff
      // reads as a dot; as a particle it is a ragged cloud.
      {"smoke", 128, {0.85f, 0.85f, 0.85f},
       [&smokeNoise, &warpNoise](float u, float v) {
         float r = ToPolar(u, v).r;
         float wu = u + 0.8f * (warpNoise.Fractal(u * 1.5f + 7, v * 1.5f + 7, 3) - 0.5f);
         float wv = v + 0.8f * (warpNoise.Fractal(u * 1.5f + 2, v * 1.5f + 13, 3) - 0.5f);
         float n = smokeNoise.Fractal(wu * 3 + 4, wv * 3 + 4, 5);
         // Soft bands where the noise crosses its middle: curling wisps
         // over a thinner haze.
         float wisp = 1 - std::fabs(2 * n - 1);
         float density = 0.12f * SmoothStep(0.3f, 0.75f, n) + wisp * wisp * wisp * wisp;
         // A ragged outline inside the fade, so that a puff is no disc.
         float reach = r * (0.8f + 0.4f * warpNoise.Fractal(u * 2 + 21, v * 2 + 5, 3));
         float body = (0.35f + 0.65f * Glow(reach, 0.42f)) * (1 - SmoothStep(0.5f, 0.85f, reach));
         return 0.8f * body * density;
       }},
      {"bubble", 128, {0.9f, 0.97f, 1.0f},
       [](float u, float v) {
         float r = ToPolar(u, v).r;
         float rim = 0.8f * std::exp(-((r - 0.52f) / 0.06f) * ((r - 0.52f) / 0.06f));
         float body = 0.12f * (1 - SmoothStep(0.3f, 0.55f, r)) * r / 0.55f;
         float du = u + 0.2f, dv = v + 0.22f;
         float highlight = 0.9f * Glow(std::sqrt(du * du + dv * dv), 0.09f);
         return rim + body + highlight;
       }},
      {"stargate", 256, {0.85f, 0.92f, 1.0f},
       [](float u, float v) {
         Polar p = ToPolar(u, v);
         float ring = std::exp(-((p.r - 0.45f) / 0.05f) * ((p.r - 0.45f) / 0.05f));
         float swirl = 0.5f + 0.5f * std::sin(6 * p.angle + 14 * p.r);
         float inner = (1 - SmoothStep(0.1f, 0.45f, p.r)) * (0.2f + 0.35f * swirl);
         return ring + inner + 0.25f * Glow(p.r, 0.6f);
       }},
      // Drawn from one to many screens across with the spectrum: the core is a
      // pinpoint and the skirt faint, so the middle that shows stays a glow
      // behind the scene rather than a white field; the halo carries what a
      // small trail spark averages to.
      {"esaflare", 256, {0.88f, 0.93f, 1.0f},
       [](float u, float v) {
         Polar p = ToPolar(u, v);
         float halo = 0.25f * std::exp(-((p.r - 0.45f) / 0.045f) * ((p.r - 0.45f) / 0.045f));
         return Glow(p.r, 0.03f) + 0.05f * Glow(p.r, 0.22f) + halo +
                0.4f * Rays(p.r, p.angle, 4, kPi / 8, 0.015f, 0.9f);
       }},
      {"flare1", 256, kWhite, [](float u, float v) { return Flare(u, v, 0.0f, 1.0f); }},
      {"flare2", 256, kWhite, [](float u, float v) { return Flare(u, v, 0.13f, 0.8f); }},
      {"flare3", 256, kWhite, [](float u, float v) { return Flare(u, v, 0.26f, 0.6f); }},
      {"flare4", 256, kWhite, [](float u, float v) { return Flare(u, v, 0.39f, 0.8f); }},
      {"flare45", 256, kWhite,
       [](float u, float v) {
         Polar p = ToPolar(u, v);
         return Sparkle(p.r, 1.0f) + RaysFromGlow(p.r, p.angle, 2, kPi / 4, 0.03f, 0.9f);
       }},
      {"sunsphere", 256, {1.0f, 0.86f, 0.6f},
       [](float u, float v) {
         float r = ToPolar(u, v).r;
         // A bright disc, darker towards its limb, in a corona.
         float disc = (1 - SmoothStep(0.3f, 0.34f, r)) * (0.75f + 0.25f * std::sqrt(Clamp01(1 - (r / 0.34f) * (r / 0.34f))));
         return disc + 0.55f * Glow(r - 0.3f > 0 ? r - 0.3f : 0, 0.12f) * (r > 0.3f) + 0.2f * Glow(r, 0.5f);
       }},
      {"sunflare", 256, {1.0f, 0.82f, 0.52f},
       [&sunRayLength](float u, float v) {
         Polar p = ToPolar(u, v);
         float rays = 0;
         for (int k = 0; k < 12; ++k) {
           rays = std::max(rays, Rays(p.r, p.angle, 1, kPi * k / 12 + 0.1f, 0.025f, sunRayLength[k]));
         }
         return Glow(p.r, 0.1f) + 0.45f * Glow(p.r, 0.3f) + 0.75f * rays;
       }},
  };
  // "photon0".."photon3": four frames of one pulsing glow with an outgoing ring.
  for (int frame = 0; frame < 4; ++frame) {
    static const char* names[] = {"photon0", "photon1", "photon2", "photon3"};
    float phase = frame / 4.0f;
    sprites.push_back({names[frame], 128, {0.85f, 0.95f, 1.0f}, [phase](float u, float v) {
                         float r = ToPolar(u, v).r;
                         float core = Glow(r, 0.12f + 0.05f * std::sin(2 * kPi * phase));
                         float at = 0.18f + 0.36f * phase;
                         float ring = 0.45f * (1 - phase) * std::exp(-((r - at) / 0.06f) * ((r - at) / 0.06f));
                         return core + ring + 0.2f * Glow(r, 0.35f);
                       }});
  }

  bool ok = true;
  for (const SpriteSpec& s : sprites) {
    if (!SavePng(folder, std::string(s.name) + ".png", RenderSprite(s.size, s.intensity, s.tint))) {
      std::fprintf(stderr, "make_resources: cannot write %s\n", s.name);
      ok = false;
    }
  }
  return ok;
}

}  // namespace resources
