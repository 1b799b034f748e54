// A panel's place is chosen among a few candidates: the four places beside
// the main window, then the corners of a grid made of the screen's edges
// and every window's edges. The overlap of the panel with one window, as the
// panel moves along one axis, changes slope only where an edge of the panel
// meets an edge of that window, and the overlap is the product of the two
// axes', so over each cell of that grid it is bilinear and its least value
// lies on a corner: the grid holds the least-covering place.
#include "app/PanelPlacement.h"

#include <algorithm>
#include <cstdlib>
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

// The main window and the other windows a panel should not cover, each
// with its title bar, the main window first.
struct Obstacles {
  WindowFrame frames[kMaxObstacles];
  int count;
};

Obstacles ListObstacles(const WindowFrame& main, const WindowFrame* others, int otherCount) {
  Obstacles obstacles;
  obstacles.count = 0;
  obstacles.frames[obstacles.count++] = AddTitleBar(main);
  for (int i = 0; i < otherCount && obstacles.count < kMaxObstacles; i++)
    obstacles.frames[obstacles.count++] = AddTitleBar(others[i]);
  return obstacles;
}

long long CountCoverOfOthers(const WindowFrame& frame, const Obstacles& obstacles) {
  long long cover = 0;
  for (int i = 1; i < obstacles.count; i++) cover += CountSharedArea(frame, obstacles.frames[i]);
  return cover;
}

struct Place {
  int x, y;
};

// The places weighed for a panel of w x h (title bar included) on the
// screen: the four beside the main window, in their order (the first
// `*beside` places, which may lie off the screen), then the grid, every
// place of which lies on the screen as far as the panel fits it.
int ListPlaces(const WindowFrame& screen, const Obstacles& obstacles, int w, int h, Place* places, int* beside) {
  int left = screen.x, top = screen.y;
  int right = screen.x + screen.width - w, bottom = screen.y + screen.height - h;
  const WindowFrame& m = obstacles.frames[0];
  int count = 0;
  int inLineY = HoldWithin(m.y, top, bottom), inLineX = HoldWithin(m.x, left, right);
  places[count++] = {m.x + m.width + kPanelGap, inLineY};
  places[count++] = {m.x - kPanelGap - w, inLineY};
  places[count++] = {inLineX, m.y + m.height + kPanelGap};
  places[count++] = {inLineX, m.y - kPanelGap - h};
  *beside = count;
  // The grid: the screen's far edges first, so that among equal places the
  // panel keeps to the right and the top, where it was placed before.
  int xs[kMaxLines], ys[kMaxLines], xCount = 0, yCount = 0;
  AddUnique(xs, &xCount, HoldWithin(right, left, right));
  AddUnique(xs, &xCount, left);
  AddUnique(ys, &yCount, top);
  AddUnique(ys, &yCount, HoldWithin(bottom, top, bottom));
  for (int i = 0; i < obstacles.count; i++) {
    const WindowFrame& o = obstacles.frames[i];
    for (int x : {o.x + o.width + kPanelGap, o.x - kPanelGap - w, o.x, o.x + o.width - w})
      AddUnique(xs, &xCount, HoldWithin(x, left, right));
    for (int y : {o.y + o.height + kPanelGap, o.y - kPanelGap - h, o.y, o.y + o.height - h})
      AddUnique(ys, &yCount, HoldWithin(y, top, bottom));
  }
  for (int i = 0; i < xCount; i++)
    for (int j = 0; j < yCount; j++) places[count++] = {xs[i], ys[j]};
  return count;
}

// How far apart two frames lie, squared; 0 when they meet.
long long CountDistance(const WindowFrame& a, const WindowFrame& b) {
  long long dx = std::max({0LL, (long long)a.x - b.x - b.width, (long long)b.x - a.x - a.width});
  long long dy = std::max({0LL, (long long)a.y - b.y - b.height, (long long)b.y - a.y - a.height});
  return dx * dx + dy * dy;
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
  Obstacles obstacles = ListObstacles(main, others, otherCount);
  Place places[kMaxCandidates];
  int beside = 0;
  int count = ListPlaces(screen, obstacles, w, h, places, &beside);
  int right = screen.x + screen.width - w, bottom = screen.y + screen.height - h;
  int best = -1;
  long long bestMain = 0, bestOthers = 0;
  for (int c = 0; c < count; c++) {
    const Place& p = places[c];
    // A place beside the main window counts only where the screen holds it whole.
    if (c < beside && (p.x < screen.x || p.x > right || p.y < screen.y || p.y > bottom)) continue;
    WindowFrame frame = {p.x, p.y, w, h};
    long long onMain = CountSharedArea(frame, obstacles.frames[0]), onOthers = CountCoverOfOthers(frame, obstacles);
    if (best < 0 || onMain < bestMain || (onMain == bestMain && onOthers < bestOthers)) {
      best = c;
      bestMain = onMain;
      bestOthers = onOthers;
    }
  }
  return {places[best].x, places[best].y + kTitleBarRoom, width, height};
}

WindowFrame PlacePanelOnScreens(const WindowFrame* screens, int screenCount, int mainScreen, const WindowFrame& main,
                                int width, int height, const WindowFrame* others, int otherCount) {
  WindowFrame home = PlacePanel(screens[mainScreen], main, width, height, others, otherCount);
  Obstacles obstacles = ListObstacles(main, others, otherCount);
  WindowFrame homeFrame = AddTitleBar(home);
  if (CountSharedArea(homeFrame, obstacles.frames[0]) == 0 && CountCoverOfOthers(homeFrame, obstacles) == 0)
    return home;
  int w = width, h = height + kTitleBarRoom;
  const WindowFrame& m = obstacles.frames[0];
  bool found = false;
  Place best = {0, 0};
  long long bestDistance = 0, bestOffset = 0;
  for (int s = 0; s < screenCount; s++) {
    if (s == mainScreen || screens[s].width < w || screens[s].height < h) continue;
    Place places[kMaxCandidates];
    int beside = 0;
    int count = ListPlaces(screens[s], obstacles, w, h, places, &beside);
    // The grid holds the places beside the main window, moved onto this
    // screen, and every place beside the other windows.
    for (int c = beside; c < count; c++) {
      WindowFrame frame = {places[c].x, places[c].y, w, h};
      if (CountSharedArea(frame, m) > 0 || CountCoverOfOthers(frame, obstacles) > 0) continue;
      long long distance = CountDistance(frame, m);
      long long offset = std::abs((long long)frame.x - m.x) + std::abs((long long)frame.y - m.y);
      if (!found || distance < bestDistance || (distance == bestDistance && offset < bestOffset)) {
        found = true;
        best = places[c];
        bestDistance = distance;
        bestOffset = offset;
      }
    }
  }
  return found ? WindowFrame{best.x, best.y + kTitleBarRoom, width, height} : home;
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
