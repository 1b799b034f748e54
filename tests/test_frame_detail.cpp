// The detail the theme previews are chosen and checked by: flat frames count
// for nothing, and a frame of objects measures above a blown-out blob, a
// pale haze and a near-black one, alike at the search's size and the
// preview's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "bench/FrameDetail.h"

namespace {

// A grey frame of the given size whose luminance at (u, v), both 0..1 across
// the frame, is `shade`.
double DetailOf(int width, int height, const std::function<int(double, double)>& shade) {
  const int pitch = (3 * width + 3) & ~3;
  std::vector<uint8_t> pixels((size_t)pitch * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int value = shade((x + 0.5) / width, (y + 0.5) / height);
      uint8_t* p = &pixels[(size_t)y * pitch + 3 * x];
      p[0] = p[1] = p[2] = (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
    }
  }
  return bench::MeasureDetail(pixels.data(), width, height, pitch);
}

// Twelve by nine squares, lit at 180, on black: a frame of objects.
int Objects(double u, double v) {
  const double cu = u * 12 - std::floor(u * 12), cv = v * 9 - std::floor(v * 9);
  return cu > 0.25 && cu < 0.75 && cv > 0.25 && cv < 0.75 ? 180 : 0;
}

TEST(FrameDetail, ObjectsMeasureAboveWhatHidesThem) {
  const double objects = DetailOf(320, 240, Objects);
  struct Case {
    const char* frame;
    std::function<int(double, double)> shade;
    double most;  // the highest detail it may have
  };
  const Case cases[] = {
      {"black", [](double, double) { return 0; }, 0},
      {"white", [](double, double) { return 255; }, 0},
      {"grey", [](double, double) { return 128; }, 0},
      // A blown-out disc over most of the frame, fading out at its rim.
      {"blown-out blob",
       [](double u, double v) {
         const double r = std::hypot(u - 0.5, (v - 0.5) * 0.75);
         return (int)(255 * 4 * (0.45 - r) + 255);
       },
       objects / 4},
      // The objects under a pale veil that leaves a tenth of their contrast.
      {"haze", [](double u, double v) { return 200 + Objects(u, v) / 10 - 18 * (int)(v * 2); }, objects / 4},
      // The objects at a twentieth of their light, near black.
      {"near black", [](double u, double v) { return Objects(u, v) / 20; }, objects / 4},
  };
  for (const Case& c : cases) {
    EXPECT_LE(DetailOf(320, 240, c.shade), c.most) << c.frame << " (objects " << objects << ")";
  }
}

TEST(FrameDetail, ASmallFrameMeasuresAsTheSameFrameLarge) {
  const double large = DetailOf(320, 240, Objects);
  EXPECT_NEAR(DetailOf(80, 60, Objects), large, 0.15 * large);
}

}  // namespace
