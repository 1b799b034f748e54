// The cut-out sprites of the alpha-blended particle wall: a spoked wheel
// "twheel", two different stars "tstar2" and "tstar", a rosette "tcory" and
// a ring "tcircle".
//
// Unlike the additive glows these are drawn with plain alpha blending, so the
// shape lives in the alpha channel alone: the colour is white everywhere
// (the particle colour tints it, and white under the clear pixels leaves no
// dark fringe where the filter mixes them in), the edges are antialiased and
// the alpha is 0 well inside the border. They show about 160 px wide on a
// 720-line screen, so the shapes stay bold: thin strokes would shimmer.
#include <cmath>
#include <functional>
#include <vector>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

const float kPi = 3.14159265f;
const int kSide = 128;
// Subsamples per pixel side: enough for a smooth edge at this size.
const int kSubsamples = 6;

struct Point {
  float x, y;
};

// Even-odd point-in-polygon test.
bool InsidePolygon(const std::vector<Point>& polygon, float x, float y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// A star of `points` points, alternating between the outer radius (and,
// every other point, the second outer radius) and the inner one, the first
// point straight up.
std::vector<Point> StarPolygon(int points, float outer, float secondOuter, float inner) {
  std::vector<Point> polygon;
  for (int k = 0; k < 2 * points; ++k) {
    float angle = -kPi / 2 + kPi * k / points;
    float r = k % 2 ? inner : (k / 2 % 2 ? secondOuter : outer);
    polygon.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return polygon;
}

// Distance from the point to the line through the centre at `angle`.
float FromSpoke(float x, float y, float angle) { return std::fabs(x * std::sin(angle) - y * std::cos(angle)); }

bool InWheel(float x, float y) {
  float r = std::sqrt(x * x + y * y);
  if (r >= 0.64f && r <= 0.8f) return true;  // rim
  if (r <= 0.2f) return r >= 0.07f;          // hub, with its axle hole
  if (r > 0.66f) return false;
  for (int k = 0; k < 4; ++k) {
    if (FromSpoke(x, y, kPi * k / 4 + kPi / 8) <= 0.05f) return true;
  }
  return false;
}

bool InRosette(float x, float y) {
  float r = std::sqrt(x * x + y * y);
  if (r <= 0.27f) return r >= 0.09f;  // the heart, pierced
  for (int k = 0; k < 8; ++k) {
    float angle = kPi * k / 4;
    float dx = x - 0.58f * std::cos(angle), dy = y - 0.58f * std::sin(angle);
    if (dx * dx + dy * dy <= 0.23f * 0.23f) return true;
  }
  return false;
}

bool InRing(float x, float y) {
  float r = std::sqrt(x * x + y * y);
  return r >= 0.56f && r <= 0.8f;
}

// Coverage of `inside` over each pixel as its alpha, on white.
Image RenderCutout(const std::function<bool(float, float)>& inside) {
  Image image = MakeImage(kSide, kSide, 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      int covered = 0;
      for (int sy = 0; sy < kSubsamples; ++sy) {
        for (int sx = 0; sx < kSubsamples; ++sx) {
          float u = (x + (sx + 0.5f) / kSubsamples) / kSide * 2 - 1;
          float v = (y + (sy + 0.5f) / kSubsamples) / kSide * 2 - 1;
          if (inside(u, v)) ++covered;
        }
      }
      uint8_t* p = PixelAt(image, x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = ToByte((float)covered / (kSubsamples * kSubsamples));
    }
  }
  return image;
}

}  // namespace

bool WriteCutoutSprites(const std::string& folder) {
  const std::vector<Point> fivePoints = StarPolygon(5, 0.82f, 0.82f, 0.34f);
  // A compass star: four long points and four short ones between them.
  const std::vector<Point> compass = StarPolygon(8, 0.82f, 0.55f, 0.24f);
  const NamedImage cutouts[] = {
      {"twheel.png", RenderCutout(InWheel)},
      {"tstar2.png", RenderCutout([&fivePoints](float x, float y) { return InsidePolygon(fivePoints, x, y); })},
      {"tstar.png", RenderCutout([&compass](float x, float y) { return InsidePolygon(compass, x, y); })},
      {"tcory.png", RenderCutout(InRosette)},
      {"tcircle.png", RenderCutout(InRing)},
  };
  return SaveNamedImages(folder, cutouts, (int)(sizeof cutouts / sizeof cutouts[0]));
}

}  // namespace resources
