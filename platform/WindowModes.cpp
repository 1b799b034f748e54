// The modes on SDL2 with Xlib beside it. The X requests go through SDL's own
// display connection, so they reach the server in order with SDL's.
#include "platform/WindowModes.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

#include "platform/SdlEvents.h"
#include "platform/Window.h"

namespace platform {
namespace {

struct X11Window {
  Display* display;
  ::Window window;
};

bool GetX11Window(Window* window, X11Window* out) {
  unsigned long xwindow = 0;
  if (!GetX11Handles(window, &out->display, &xwindow)) return false;
  out->window = (::Window)xwindow;
  return true;
}

Atom GetAtom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// A window manager manages a window until it has seen it withdrawn; it drops
// WM_STATE (or sets it to withdrawn) then. Only after that may a client write
// the states itself. Without a window manager there is no WM_STATE at all.
bool IsWithdrawn(const X11Window& x) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x.display, x.window, &attributes) || attributes.map_state != IsUnmapped) return false;
  Atom wmState = GetAtom(x.display, "WM_STATE");
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x.display, x.window, wmState, 0, 2, False, wmState, &type, &format, &count, &after,
                         &data) != Success)
    return true;
  bool withdrawn = type == None || count == 0 || format != 32 || ((long*)data)[0] == WithdrawnState;
  if (data) XFree(data);
  return withdrawn;
}

// Hides the window and waits, for a bounded time, until the window manager
// has let go of it.
void WithdrawWindow(SDL_Window* sdlWindow, const X11Window& x) {
  SDL_HideWindow(sdlWindow);
  Uint64 deadline = SDL_GetTicks64() + 2000;
  for (;;) {
    XSync(x.display, False);
    if (IsWithdrawn(x) || SDL_GetTicks64() >= deadline) break;
    SDL_Delay(5);
  }
}

void SetWindowType(const X11Window& x, const char* typeName) {
  Atom type = GetAtom(x.display, typeName);
  XChangeProperty(x.display, x.window, GetAtom(x.display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  (unsigned char*)&type, 1);
}

// The window was the one typed in when the mode changed, and the next key
// (Escape) must reach it again; the unmap took the keyboard away from it.
// Only a viewable window may take the focus.
void KeepKeyboard(const X11Window& x) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x.display, x.window, &attributes) && attributes.map_state == IsViewable)
    XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
  XSync(x.display, False);
}

}  // namespace

bool EnterFullscreen(Window* window) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  return sdlWindow && SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool LeaveFullscreen(Window* window) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  return sdlWindow && SDL_SetWindowFullscreen(sdlWindow, 0) == 0;
}

bool IsWindowFullscreen(Window* window) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  return sdlWindow && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool EnterDesktopMode(Window* window, const WindowFrame& screen) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  X11Window x;
  if (!sdlWindow || !GetX11Window(window, &x)) return false;
  WithdrawWindow(sdlWindow, x);
  SDL_SetWindowBordered(sdlWindow, SDL_FALSE);
  SetWindowType(x, "_NET_WM_WINDOW_TYPE_DESKTOP");
  Atom states[4] = {GetAtom(x.display, "_NET_WM_STATE_BELOW"), GetAtom(x.display, "_NET_WM_STATE_STICKY"),
                    GetAtom(x.display, "_NET_WM_STATE_SKIP_TASKBAR"), GetAtom(x.display, "_NET_WM_STATE_SKIP_PAGER")};
  XChangeProperty(x.display, x.window, GetAtom(x.display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  (unsigned char*)states, 4);
  SetWindowFrame(window, screen.x, screen.y, screen.width, screen.height);
  XSync(x.display, False);
  SDL_ShowWindow(sdlWindow);
  XLowerWindow(x.display, x.window);
  KeepKeyboard(x);
  return true;
}

bool LeaveDesktopMode(Window* window, const WindowFrame& frame) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  X11Window x;
  if (!sdlWindow || !GetX11Window(window, &x)) return false;
  WithdrawWindow(sdlWindow, x);
  SetWindowType(x, "_NET_WM_WINDOW_TYPE_NORMAL");
  XDeleteProperty(x.display, x.window, GetAtom(x.display, "_NET_WM_STATE"));
  SDL_SetWindowBordered(sdlWindow, SDL_TRUE);
  SetWindowFrame(window, frame.x, frame.y, frame.width, frame.height);
  XSync(x.display, False);
  SDL_ShowWindow(sdlWindow);
  SDL_RaiseWindow(sdlWindow);
  KeepKeyboard(x);
  return true;
}

void SetWindowFloating(Window* window, bool floating) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  if (sdlWindow) SDL_SetWindowAlwaysOnTop(sdlWindow, floating ? SDL_TRUE : SDL_FALSE);
}

void SetWindowTransientFor(Window* window, Window* parent) {
  X11Window x, p;
  if (!GetX11Window(window, &x) || !GetX11Window(parent, &p)) return;
  XSetTransientForHint(x.display, x.window, p.window);
  XFlush(x.display);
}

void BringWindowToFront(Window* window) {
  ShowWindow(window);
  RaiseWindow(window);
  X11Window x;
  if (!GetX11Window(window, &x)) return;
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = x.window;
  e.xclient.message_type = GetAtom(x.display, "_NET_ACTIVE_WINDOW");
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(x.display);
}

bool IsWindowVisible(Window* window) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  return sdlWindow && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN) != 0;
}

bool IsWindowShown(Window* window) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  if (!sdlWindow) return false;
  Uint32 flags = SDL_GetWindowFlags(sdlWindow);
  return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

namespace {

// The root's child that holds the window: the window manager's frame around
// it, or the window itself where nothing reparented it.
bool FindTopLevel(const X11Window& x, ::Window* root, ::Window* top) {
  ::Window current = x.window;
  for (;;) {
    ::Window parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x.display, current, root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == *root || parent == 0) break;
    current = parent;
  }
  *top = current;
  return true;
}

bool ReadShownRect(Display* display, ::Window window, XRectangle* rect) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable || a.c_class != InputOutput) return false;
  *rect = {(short)a.x, (short)a.y, (unsigned short)(a.width + 2 * a.border_width),
           (unsigned short)(a.height + 2 * a.border_width)};
  return true;
}

bool DoRectsMeet(const XRectangle& a, const XRectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether the window's atom-list property holds the atom.
bool HasAtom(Display* display, ::Window window, const char* property, const char* atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, GetAtom(display, property), 0, 32, False, XA_ATOM, &type, &format, &count,
                         &after, &data) != Success)
    return false;
  Atom wanted = GetAtom(display, atom);
  bool found = false;
  for (unsigned long i = 0; data && format == 32 && i < count && !found; i++) found = ((Atom*)data)[i] == wanted;
  if (data) XFree(data);
  return found;
}

// The window that carries a top-level's client properties: the top-level
// itself, or the window a window manager's frame holds (the one with
// WM_STATE), a few levels down at most.
::Window FindClientWindow(Display* display, ::Window top, int depth = 3) {
  Atom wmState = GetAtom(display, "WM_STATE"), type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, top, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success) {
    if (data) XFree(data);
    if (type != None) return top;
  }
  if (depth == 0) return 0;
  ::Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned childCount = 0;
  if (!XQueryTree(display, top, &root, &parent, &children, &childCount)) return 0;
  for (unsigned i = 0; i < childCount && !found; i++) found = FindClientWindow(display, children[i], depth - 1);
  if (children) XFree(children);
  return found;
}

// A raise takes a window above the others of its layer only: it never
// passes a dock, an "always on top" window (unless the panel is one too),
// nor a window no window manager stacks (a pop-up menu, a tooltip). Such a
// window over the panel is one the user put there to stay.
bool CanRaisePass(Display* display, ::Window other, bool panelOnTop) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, other, &a) || a.override_redirect) return false;
  ::Window client = FindClientWindow(display, other);
  if (!client) client = other;
  if (HasAtom(display, client, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK")) return false;
  return panelOnTop || !HasAtom(display, client, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
}

}  // namespace

bool IsWindowCovered(Window* window) {
  X11Window x;
  ::Window root = 0, top = 0;
  if (!GetX11Window(window, &x) || !FindTopLevel(x, &root, &top)) return false;
  XRectangle mine;
  if (!ReadShownRect(x.display, top, &mine)) return false;
  ::Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x.display, root, &rootReturn, &parent, &children, &count)) return false;
  bool onTop = HasAtom(x.display, x.window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
  // Children come bottom first: only those after this window lie above it.
  bool above = false, covered = false;
  for (unsigned i = 0; i < count && !covered; i++) {
    if (children[i] == top) {
      above = true;
      continue;
    }
    XRectangle other;
    covered = above && ReadShownRect(x.display, children[i], &other) && DoRectsMeet(mine, other) &&
              CanRaisePass(x.display, children[i], onTop);
  }
  if (children) XFree(children);
  return covered;
}

}  // namespace platform
