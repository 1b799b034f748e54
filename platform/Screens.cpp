// The screens, as the server joins them. SDL 2.26 reads them from RandR
// alone, and a server that joins its screens with Xinerama (Xephyr or Xdmx
// with +xinerama, some drivers' own multi-head) shows RandR one screen of
// the first one's size, or none but the root: a window on the second screen
// would be judged by the first. Xinerama's heads are the screens wherever
// the server has them (a RandR server lists its monitors there too, the
// primary first), SDL's displays where it has none. A screen's usable part
// is the screen less what the desktop's work area leaves out, as SDL has it.
#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>

#include "platform/DisplayLoss.h"
#include "platform/SdlEvents.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"

namespace platform {
namespace {

constexpr int kMaxHeads = 16;

struct Heads {
  WindowFrame frames[kMaxHeads];
  int count;
};

// False when the server joins no screens by Xinerama (or there is no X
// display to ask), so SDL's displays stand.
bool ReadXineramaHeads(Heads* heads) {
  heads->count = 0;
  Display* display = FindX11Display();
  int event = 0, error = 0;
  if (!display || IsDisplayLost() || !XineramaQueryExtension(display, &event, &error) || !XineramaIsActive(display))
    return false;
  int count = 0;
  XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
  if (!screens) return false;
  for (int i = 0; i < count && heads->count < kMaxHeads; i++)
    heads->frames[heads->count++] = {screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height};
  XFree(screens);
  return heads->count > 0;
}

// The desktop's work area (_NET_WORKAREA of the current desktop); false
// when the desktop gives none.
bool ReadWorkArea(WindowFrame* area) {
  Display* display = FindX11Display();
  if (!display || IsDisplayLost()) return false;
  ::Window root = DefaultRootWindow(display);
  long desktop = 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1)
    desktop = ((long*)data)[0];
  if (data) XFree(data);
  data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False), 0, 4 * (desktop + 1), False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count >= 4) {
    unsigned long first = count >= 4 * (unsigned long)(desktop + 1) ? 4 * (unsigned long)desktop : 0;
    long* values = (long*)data + first;
    *area = {(int)values[0], (int)values[1], (int)values[2], (int)values[3]};
    found = area->width > 0 && area->height > 0;
  }
  if (data) XFree(data);
  return found;
}

bool ReadSdlScreen(int index, int (*read)(int, SDL_Rect*), WindowFrame* frame) {
  SDL_Rect rect = {0, 0, 0, 0};
  int count = SDL_GetNumVideoDisplays();
  bool found = index >= 0 && index < count && read(index, &rect) == 0;
  if (!found) rect = {0, 0, 0, 0};
  *frame = {rect.x, rect.y, rect.w, rect.h};
  return found;
}

}  // namespace

int CountScreens() {
  Heads heads;
  if (ReadXineramaHeads(&heads)) return heads.count;
  int count = SDL_GetNumVideoDisplays();
  return count < 0 ? 0 : count;
}

bool GetScreenFrame(int index, WindowFrame* frame) {
  Heads heads;
  if (!ReadXineramaHeads(&heads)) return ReadSdlScreen(index, SDL_GetDisplayBounds, frame);
  bool found = index >= 0 && index < heads.count;
  *frame = found ? heads.frames[index] : WindowFrame{0, 0, 0, 0};
  return found;
}

bool GetScreenUsableFrame(int index, WindowFrame* frame) {
  Heads heads;
  if (!ReadXineramaHeads(&heads)) return ReadSdlScreen(index, SDL_GetDisplayUsableBounds, frame);
  if (!GetScreenFrame(index, frame)) return false;
  WindowFrame area;
  if (!ReadWorkArea(&area)) return true;
  // A work area that misses the screen (a desktop that measures one screen
  // only) leaves it whole, as SDL does.
  int left = std::max(frame->x, area.x), top = std::max(frame->y, area.y);
  int right = std::min(frame->x + frame->width, area.x + area.width);
  int bottom = std::min(frame->y + frame->height, area.y + area.height);
  if (right > left && bottom > top) *frame = {left, top, right - left, bottom - top};
  return true;
}

int GetWindowScreen(Window* window) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  if (!sdlWindow) return -1;
  Heads heads;
  if (!ReadXineramaHeads(&heads)) return SDL_GetWindowDisplayIndex(sdlWindow);
  int x = 0, y = 0, width = 0, height = 0;
  GetWindowFrame(window, &x, &y, &width, &height);
  // The screen holding most of it; one it misses wholly is none.
  int best = -1;
  long long bestArea = 0;
  for (int i = 0; i < heads.count; i++) {
    const WindowFrame& s = heads.frames[i];
    long long w = (long long)std::min(x + width, s.x + s.width) - std::max(x, s.x);
    long long h = (long long)std::min(y + height, s.y + s.height) - std::max(y, s.y);
    if (w > 0 && h > 0 && w * h > bestArea) {
      best = i;
      bestArea = w * h;
    }
  }
  return best < 0 ? 0 : best;
}

}  // namespace platform
