// How much of a theme's objects a frame shows: the mean contrast of the
// edges in its luminance on a coarse grid, in percent, less what its
// blown-out parts hide.
//
// The grid has 80 cells across whatever the frame's size (each cell the mean
// of the pixels it covers), so a frame rendered small and the same frame
// rendered large measure about alike, and the pixel noise of sprites and
// dithering averages out. Each cell's edge is its luminance gradient over
// the luminance around it (Weber's contrast): a step of 20 levels is a clear
// edge on a dark ground and next to nothing in a pale haze. The 32 added to
// the ground keeps the faint noise of near-black from counting as contrast.
// So every flat area counts for nothing, the black a theme starts from as
// much as a blown-out blob, a haze's slow shading over a bright ground
// counts for little, and what counts is the outlines of the objects against
// what is around them. The rim of a blown-out blob would still count as an
// outline, so the sum is scaled by the square of the share of pixels that
// are not white (every channel above 250): a frame a third white keeps
// under half its measure.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

constexpr int kDetailColumns = 80;

// The detail of a frame of BGR pixels, rows `pitch` bytes apart.
inline double MeasureDetail(const uint8_t* pixels, int width, int height, int pitch) {
  const int columns = width < kDetailColumns ? width : kDetailColumns;
  int rows = (int)std::lround((double)columns * height / width);
  if (rows < 1) rows = 1;
  if (rows > height) rows = height;
  if (columns < 3 || rows < 3) return 0;
  std::vector<double> sum((size_t)columns * rows, 0.0);
  std::vector<int> count((size_t)columns * rows, 0);
  int64_t white = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + (size_t)y * pitch;
    const int cy = (int)((int64_t)y * rows / height);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + 3 * x;
      const int cell = cy * columns + (int)((int64_t)x * columns / width);
      sum[cell] += 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
      ++count[cell];
      white += p[0] > 250 && p[1] > 250 && p[2] > 250;
    }
  }
  for (size_t i = 0; i < sum.size(); ++i) sum[i] /= count[i];
  auto at = [&](int x, int y) { return sum[(size_t)y * columns + x]; };
  double total = 0;
  for (int y = 1; y + 1 < rows; ++y) {
    for (int x = 1; x + 1 < columns; ++x) {
      const double dx = (at(x + 1, y) - at(x - 1, y)) / 2;
      const double dy = (at(x, y + 1) - at(x, y - 1)) / 2;
      const double ground = (at(x + 1, y) + at(x - 1, y) + at(x, y + 1) + at(x, y - 1)) / 4;
      total += std::sqrt(dx * dx + dy * dy) / (ground + 32);
    }
  }
  const double shown = 1 - (double)white / ((double)width * height);
  return 100 * total / ((double)(columns - 2) * (rows - 2)) * shown * shown;
}

}  // namespace bench
