// The one texture a model names in its own file: the floor's stone tiles.
// The room of six floors shows it on every wall, so it reads as tiling from
// near and far: 8 x 8 tiles of slightly different stone with grout between,
// seamless so it can repeat.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/make_resources/Models.h"
#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

Image FloorTilesImage() {
  const int side = 512, tiles = 8, cell = side / tiles;
  Image image = MakeImage(side, side, 3);
  ValueNoise grain(32, 77), cloud(8, 78);
  Random random(4242);
  float tint[tiles][tiles][3];
  for (auto& row : tint) {
    for (auto& t : row) {
      float shade = 0.82f + 0.14f * random.Unit();
      t[0] = shade * (0.95f + 0.05f * random.Unit());
      t[1] = shade * 0.9f;
      t[2] = shade * (0.78f + 0.06f * random.Unit());
    }
  }
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      int tx = x / cell, ty = y / cell;
      // Distance to the nearest tile edge, for the grout and a soft bevel.
      int ex = std::min(x % cell, cell - 1 - x % cell), ey = std::min(y % cell, cell - 1 - y % cell);
      float edge = (float)std::min(ex, ey);
      float fx = (float)x / side * 32, fy = (float)y / side * 32;
      float stone = 0.88f + 0.12f * grain.Fractal(fx, fy, 3) + 0.1f * (cloud.Fractal(fx / 4, fy / 4, 2) - 0.5f);
      float bevel = 0.85f + 0.15f * SmoothStep(1.5f, 5, edge);
      float grout = SmoothStep(1.2f, 2.2f, edge);
      uint8_t* p = PixelAt(image, x, y);
      const float groutColour[3] = {0.42f, 0.4f, 0.37f};
      for (int k = 0; k < 3; ++k) {
        float c = tint[ty][tx][k] * stone * bevel;
        p[k] = ToByte(groutColour[k] * (1 - grout) + c * grout);
      }
    }
  }
  return image;
}

}  // namespace

bool WriteModelTextures(const std::string& folder) {
  std::string file = std::string(kFloorTexture) + ".png";
  if (!SavePng(folder, file, FloorTilesImage())) {
    std::fprintf(stderr, "make_resources: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

}  // namespace resources
