// Solid and simple textures: "white", "black", "plain", the "spot" lightmap,
// the live-video placeholder "livehigh" and the six faces of the cube map
// "black".
#include <cmath>
#include <cstdio>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

Image SolidImage(int side, uint8_t value) {
  Image image = MakeImage(side, side, 3);
  std::fill(image.pixels.begin(), image.pixels.end(), value);
  return image;
}

// Light grey with a faint bevel, so lit cubes in random colours still show
// their edges.
Image PlainImage() {
  const int side = 128;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      int edge = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
      float v = 0.86f + 0.1f * SmoothStep(0, 6, (float)edge);
      if (edge < 2) v = 0.7f;
      uint8_t* p = PixelAt(image, x, y);
      p[0] = p[1] = p[2] = ToByte(v);
    }
  }
  return image;
}

// White in the centre to black at the border; used as a lightmap, so it
// falls off smoothly and is black well before the edge.
Image SpotImage() {
  const int side = 256;
  Image image = MakeImage(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float u = (x + 0.5f) / side * 2 - 1, v = (y + 0.5f) / side * 2 - 1;
      float r = std::sqrt(u * u + v * v) / 0.92f;
      float k = Clamp01(1 - r * r);
      uint8_t* p = PixelAt(image, x, y);
      p[0] = p[1] = p[2] = ToByte(k * k);
    }
  }
  return image;
}

// The live-video placeholder: a calm test card, shown on models until the
// first camera frame arrives.
Image LiveImage() {
  const int width = 512, height = 512;
  Image image = MakeImage(width, height, 3);
  const float bars[7][3] = {{0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0}, {0, 0.75f, 0.75f}, {0, 0.75f, 0},
                            {0.75f, 0, 0.75f},     {0.75f, 0, 0},     {0, 0, 0.75f}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float c[3];
      if (y < height * 2 / 3) {
        const float* b = bars[x * 7 / width];
        for (int k = 0; k < 3; ++k) c[k] = b[k];
      } else if (y < height * 3 / 4) {
        for (int k = 0; k < 3; ++k) c[k] = (float)x / (width - 1);
      } else {
        c[0] = 0.05f, c[1] = 0.07f, c[2] = 0.12f;
      }
      // A ring in the middle of the picture.
      float dx = x - width / 2.0f, dy = y - height * 0.36f;
      float d = std::fabs(std::sqrt(dx * dx + dy * dy) - 120.0f);
      float ring = 1 - SmoothStep(3, 5, d);
      uint8_t* p = PixelAt(image, x, y);
      for (int k = 0; k < 3; ++k) p[k] = ToByte(c[k] * (1 - ring) + ring);
    }
  }
  const float white[3] = {1, 1, 1};
  const float dark[3] = {0.05f, 0.05f, 0.08f};
  StampText(image, "LIVE", "DejaVuSans-Bold.ttf", 72, width / 2, (int)(height * 0.36f) + 26, dark);
  StampText(image, "waiting for the camera", "DejaVuSans.ttf", 26, width / 2, height - 48, white);
  return image;
}

}  // namespace

bool WritePlainTextures(const std::string& folder) {
  const NamedImage entries[] = {
      {"white.png", SolidImage(64, 255)},
      {"black.png", SolidImage(64, 0)},
      {"plain.png", PlainImage()},
      {"spot.png", SpotImage()},
      {"livehigh.png", LiveImage()},
  };
  bool ok = SaveNamedImages(folder, entries, (int)(sizeof entries / sizeof entries[0]));
  // The cube map "black": six faces of one size and one channel count.
  const char* faces[] = {"_right", "_left", "_top", "_bottom", "_back", "_front"};
  Image face = SolidImage(256, 0);
  for (const char* suffix : faces) {
    std::string file = std::string("black") + suffix + ".png";
    if (!SavePng(folder, file, face)) {
      std::fprintf(stderr, "make_resources: cannot write %s\n", file.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace resources
