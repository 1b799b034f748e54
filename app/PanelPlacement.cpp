// A panel's place is chosen among a few candidates: the four places beside
// the main window, then the corners of a grid made of the screen's edges
// and every window's edges. The overlap of the panel with one window, as the
// panel moves along one axis, changes slope only where an edge of the panel
// meets an edge of that window, and the overlap is the product of the two
// axes', so over each cell of that grid it is bilinear and its least value
// lies on a corner: the grid holds the least-covering place.
#include "app/PanelPlacement.h"

#include <algorithm>
#include <initializer_list>

using platform::WindowFrame;

namespace {

// The main window and at most three others; each gives four lines per axis,
// the screen two more.
constexpr int kMaxObstacles = 4;
constexpr int kMaxLines = 2 + 4 * kMaxObstacles;
constexpr int kMaxCandidates = 4 + kMaxLines * kMaxLines;

// The frame with its title bar.
WindowFrame AddTitleBar(const WindowFrame& f) { return {f.x, f.y - kTitleBarRoom, f.width, f.height + kTitleBarRoom}; }

// A position of the panel's frame (title bar included), held to the screen
// from its low end, so a panel larger than the screen starts at its corner.
int HoldWithin(int value, int low, int high) {
  if (value > high) value = high;
  return value < low ? low : value;
}

void AddUnique(int* values, int* count, int value) {
  for (int i = 0; i < *count; i++)
    if (values[i] == value) return;
  values[(*count)++] = value;
}

}  // namespace

WindowFrame PlaceFirstMainFrame(const WindowFrame& screen, const WindowFrame& main, int panelWidth) {
  int pair = main.width + kPanelGap + panelWidth;
  if (pair > screen.width) return main;
  return {screen.x + (screen.width - pair) / 2, main.y, main.width, main.height};
}

WindowFrame PlacePanel(const WindowFrame& screen, const WindowFrame& main, int width, int height,
                       const WindowFrame* others, int otherCount) {
  int w = width, h = height + kTitleBarRoom;
  int left = screen.x, top = screen.y;
  int right = screen.x + screen.width - w, bottom = screen.y + screen.height - h;
  WindowFrame obstacles[kMaxObstacles];
  int obstacleCount = 0;
  obstacles[obstacleCount++] = AddTitleBar(main);
  for (int i = 0; i < otherCount && obstacleCount < kMaxObstacles; i++)
    obstacles[obstacleCount++] = AddTitleBar(others[i]);
  const WindowFrame& m = obstacles[0];

  struct Candidate {
    int x, y;
  } candidates[kMaxCandidates];
  int count = 0;
  int inLineY = HoldWithin(m.y, top, bottom), inLineX = HoldWithin(m.x, left, right);
  candidates[count++] = {m.x + m.width + kPanelGap, inLineY};
  candidates[count++] = {m.x - kPanelGap - w, inLineY};
  candidates[count++] = {inLineX, m.y + m.height + kPanelGap};
  candidates[count++] = {inLineX, m.y - kPanelGap - h};
  int beside = count;
  // The grid: the screen's far edges first, so that among equal places the
  // panel keeps to the right and the top, where it was placed before.
  int xs[kMaxLines], ys[kMaxLines], xCount = 0, yCount = 0;
  AddUnique(xs, &xCount, HoldWithin(right, left, right));
  AddUnique(xs, &xCount, left);
  AddUnique(ys, &yCount, top);
  AddUnique(ys, &yCount, HoldWithin(bottom, top, bottom));
  for (int i = 0; i < obstacleCount; i++) {
    const WindowFrame& o = obstacles[i];
    for (int x : {o.x + o.width + kPanelGap, o.x - kPanelGap - w, o.x, o.x + o.width - w})
      AddUnique(xs, &xCount, HoldWithin(x, left, right));
    for (int y : {o.y + o.height + kPanelGap, o.y - kPanelGap - h, o.y, o.y + o.height - h})
      AddUnique(ys, &yCount, HoldWithin(y, top, bottom));
  }
  for (int i = 0; i < xCount; i++)
    for (int j = 0; j < yCount; j++) candidates[count++] = {xs[i], ys[j]};

  int best = -1;
  long long bestMain = 0, bestOthers = 0;
  for (int c = 0; c < count; c++) {
    const Candidate& p = candidates[c];
    // A place beside the main window counts only where the screen holds it whole.
    if (c < beside && (p.x < left || p.x > right || p.y < top || p.y > bottom)) continue;
    WindowFrame frame = {p.x, p.y, w, h};
    long long onMain = CountSharedArea(frame, m), onOthers = 0;
    for (int i = 1; i < obstacleCount; i++) onOthers += CountSharedArea(frame, obstacles[i]);
    if (best < 0 || onMain < bestMain || (onMain == bestMain && onOthers < bestOthers)) {
      best = c;
      bestMain = onMain;
      bestOthers = onOthers;
    }
  }
  return {candidates[best].x, candidates[best].y + kTitleBarRoom, width, height};
}

WindowFrame KeepPanelOnScreen(const WindowFrame& screen, const WindowFrame& panel) {
  int w = panel.width, h = panel.height + kTitleBarRoom;
  int x = HoldWithin(panel.x, screen.x, screen.x + screen.width - w);
  int y = HoldWithin(panel.y - kTitleBarRoom, screen.y, screen.y + screen.height - h);
  return {x, y + kTitleBarRoom, panel.width, panel.height};
}

bool IsPointOnScreens(int x, int y, const WindowFrame* screens, int screenCount) {
  for (int i = 0; i < screenCount; i++) {
    const WindowFrame& s = screens[i];
    if (x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height) return true;
  }
  return false;
}

long long CountSharedArea(const WindowFrame& a, const WindowFrame& b) {
  long long left = a.x > b.x ? a.x : b.x, top = a.y > b.y ? a.y : b.y;
  long long right = std::min((long long)a.x + a.width, (long long)b.x + b.width);
  long long bottom = std::min((long long)a.y + a.height, (long long)b.y + b.height);
  return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}
