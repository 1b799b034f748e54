// Windows and GL contexts on SDL2. The context is created with the window and
// lives as long as it; the table below maps SDL's window ids back to ours so
// the run loop can deliver events.
#include "platform/Window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <mutex>

#include "platform/DisplayLoss.h"
#include "platform/KeyCodes.h"
#include "platform/SdlEvents.h"

namespace platform {

struct GLContext {
  SDL_GLContext sdlContext = nullptr;
  Window* window = nullptr;
  std::recursive_mutex lock;
};

// A window's place on the screen (its content's, in root coordinates) and
// size.
struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Window {
  SDL_Window* sdlWindow = nullptr;
  GLContext context;
  WindowCallbacks callbacks;
  bool contentInPlace = false;  // static gravity: positions are the content's
  bool everShown = false;
  // As the server last gave it, or as the program last asked: the close
  // saves it without asking the server again.
  Frame knownFrame;
  WindowEventHook eventHook = nullptr;
  void* eventHookUser = nullptr;
};

namespace {

constexpr int kMaxWindows = 8;
Window* windows[kMaxWindows];

Window* FindWindow(uint32_t sdlId) {
  for (Window* w : windows)
    if (w && SDL_GetWindowID(w->sdlWindow) == sdlId) return w;
  return nullptr;
}

// SDL takes a new keyboard focus only a moment after the server moved it,
// so a key typed right after a window is shown again (leaving a mode) comes
// with no window; the server's focus says whose it is.
Window* FindXFocusWindow() {
  for (Window* w : windows) {
    Display* display = nullptr;
    unsigned long xwindow = 0;
    if (!w || IsDisplayLost() || !GetX11Handles(w, &display, &xwindow)) continue;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    for (Window* candidate : windows) {
      unsigned long id = 0;
      if (candidate && GetX11Handles(candidate, &display, &id) && id == focus) return candidate;
    }
    return nullptr;
  }
  return nullptr;
}

// The window an input event belongs to, by SDL's window id; 0 for an event
// that names none.
uint32_t GetInputEventWindowId(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    case SDL_TEXTINPUT:
      return event.text.windowID;
    case SDL_TEXTEDITING:
      return event.edit.windowID;
    case SDL_KEYUP:
      return event.key.windowID;
    default:
      return 0;
  }
}

void CallEventHook(Window* w, const SDL_Event& event) {
  if (w && w->eventHook) w->eventHook(w->eventHookUser, event);
}

void NotifyResized(Window* w) {
  if (!w->callbacks.resized) return;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w->sdlWindow, &width, &height);
  w->callbacks.resized(w->callbacks.user, width, height);
}

// The frame from the server: SDL learns of a move only when its events are
// read, and takes a window manager's word for where a frame went, which
// some give relative to their own decoration. false without a server.
bool ReadServerFrame(Window* window, Frame* frame) {
  Display* display = nullptr;
  unsigned long xwindow = 0;
  XWindowAttributes attributes;
  if (IsDisplayLost() || !GetX11Handles(window, &display, &xwindow) ||
      !XGetWindowAttributes(display, xwindow, &attributes))
    return false;
  ::Window child = 0;
  XTranslateCoordinates(display, xwindow, attributes.root, 0, 0, &frame->x, &frame->y, &child);
  frame->width = attributes.width;
  frame->height = attributes.height;
  return true;
}

// The events that tell of a change of the window's place or size, its own
// and its window manager's (a frame moved sends a made-up ConfigureNotify,
// a window taken into a frame a ReparentNotify). The server is asked at
// once, while it answers, so the frame is known when it no longer does.
void NoteGeometryEvent(const SDL_Event& event) {
  if (event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  ::Window about = 0;
  switch (x.type) {
    case ConfigureNotify:
      about = x.xconfigure.window;
      break;
    case ReparentNotify:
      about = x.xreparent.window;
      break;
    case MapNotify:
      about = x.xmap.window;
      break;
    case GravityNotify:
      about = x.xgravity.window;
      break;
    default:
      return;
  }
  for (Window* w : windows) {
    Display* display = nullptr;
    unsigned long xwindow = 0;
    if (w && GetX11Handles(w, &display, &xwindow) && xwindow == about) {
      ReadServerFrame(w, &w->knownFrame);
      return;
    }
  }
}

}  // namespace

bool GetX11Handles(Window* window, Display** display, unsigned long* xwindow) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *xwindow = (unsigned long)info.info.x11.window;
  return *display && *xwindow;
}

_XDisplay* FindX11Display() {
  for (Window* w : windows) {
    Display* display = nullptr;
    unsigned long xwindow = 0;
    if (w && GetX11Handles(w, &display, &xwindow)) return display;
  }
  return nullptr;
}

// A window manager puts a window's frame where the program asked the window
// to go, so the content lands a title bar lower; only with static gravity
// does the content itself keep the asked position. Frames are saved and
// restored as the content's, so without it they would creep down a title
// bar at every launch. It must be set before the window is first managed.
void KeepContentInPlace(Window* window) {
  Display* display = nullptr;
  unsigned long xwindow = 0;
  if (!GetX11Handles(window, &display, &xwindow)) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  window->contentInPlace = true;
  long supplied = 0;
  XGetWMNormalHints(display, xwindow, hints, &supplied);
  hints->flags |= PWinGravity;
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(display, xwindow, hints);
  XFree(hints);
}

Window* CreateGLWindow(const WindowSpec& spec) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  int slot = -1;
  for (int i = 0; i < kMaxWindows; i++)
    if (!windows[i]) { slot = i; break; }
  if (slot < 0) {
    std::fprintf(stderr, "Lumivex: too many windows\n");
    return nullptr;
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (spec.flags & kWindowResizable) flags |= SDL_WINDOW_RESIZABLE;
  if (spec.flags & kWindowHidden) flags |= SDL_WINDOW_HIDDEN;
  if (spec.flags & kWindowBorderless) flags |= SDL_WINDOW_BORDERLESS;
  int x = spec.x < 0 ? (int)SDL_WINDOWPOS_CENTERED : spec.x;
  int y = spec.y < 0 ? (int)SDL_WINDOWPOS_CENTERED : spec.y;
  SDL_Window* sdlWindow = SDL_CreateWindow(spec.title, x, y, spec.width, spec.height, flags);
  if (!sdlWindow) {
    std::fprintf(stderr, "Lumivex: cannot create a window: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_GLContext sdlContext = SDL_GL_CreateContext(sdlWindow);
  if (!sdlContext) {
    std::fprintf(stderr, "Lumivex: cannot create an OpenGL context: %s\n", SDL_GetError());
    SDL_DestroyWindow(sdlWindow);
    return nullptr;
  }
  Window* window = new Window;
  window->sdlWindow = sdlWindow;
  window->context.sdlContext = sdlContext;
  window->context.window = window;
  window->everShown = !(spec.flags & kWindowHidden);
  windows[slot] = window;
  SDL_GetWindowPosition(sdlWindow, &window->knownFrame.x, &window->knownFrame.y);
  SDL_GetWindowSize(sdlWindow, &window->knownFrame.width, &window->knownFrame.height);
  // The server's own geometry events, which keep the known frame.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_GL_MakeCurrent(sdlWindow, sdlContext);
  return window;
}

void DestroyWindow(Window* window) {
  if (!window) return;
  for (Window*& w : windows)
    if (w == window) w = nullptr;
  if (SDL_GL_GetCurrentContext() == window->context.sdlContext) SDL_GL_MakeCurrent(window->sdlWindow, nullptr);
  SDL_GL_DeleteContext(window->context.sdlContext);
  SDL_DestroyWindow(window->sdlWindow);
  delete window;
}

void SetWindowCallbacks(Window* window, const WindowCallbacks& callbacks) {
  if (window) window->callbacks = callbacks;
}

void SetWindowEventHook(Window* window, WindowEventHook hook, void* user) {
  if (!window) return;
  window->eventHook = hook;
  window->eventHookUser = user;
}

SDL_Window* GetSdlWindow(Window* window) { return window ? window->sdlWindow : nullptr; }

GLContext* GetGLContext(Window* window) { return window ? &window->context : nullptr; }
Window* GetContextWindow(GLContext* context) { return context ? context->window : nullptr; }

void ShowWindow(Window* window) {
  if (!window) return;
  window->everShown = true;
  SDL_ShowWindow(window->sdlWindow);
}
bool WasWindowShown(Window* window) { return window && window->everShown; }
void HideWindow(Window* window) { if (window) SDL_HideWindow(window->sdlWindow); }
void RaiseWindow(Window* window) { if (window) SDL_RaiseWindow(window->sdlWindow); }
void SetWindowTitle(Window* window, const char* title) { if (window) SDL_SetWindowTitle(window->sdlWindow, title); }

namespace {

void TellFrame(const Frame& frame, int* x, int* y, int* width, int* height) {
  if (x) *x = frame.x;
  if (y) *y = frame.y;
  if (width) *width = frame.width;
  if (height) *height = frame.height;
}

}  // namespace

void GetWindowFrame(Window* window, int* x, int* y, int* width, int* height) {
  Frame frame;
  if (window && !ReadServerFrame(window, &frame)) frame = window->knownFrame;
  TellFrame(frame, x, y, width, height);
}

void GetKnownWindowFrame(Window* window, int* x, int* y, int* width, int* height) {
  TellFrame(window ? window->knownFrame : Frame(), x, y, width, height);
}

void SetWindowFrame(Window* window, int x, int y, int width, int height) {
  if (!window) return;
  // Until the server's events say otherwise (a window manager that placed
  // it elsewhere), the window is where it was sent.
  window->knownFrame = {x, y, width, height};
  SDL_SetWindowSize(window->sdlWindow, width, height);
  Display* display = nullptr;
  unsigned long xwindow = 0;
  if (window->contentInPlace && GetX11Handles(window, &display, &xwindow)) {
    // SDL would take its idea of the frame's border off the position, which
    // static gravity already accounts for.
    XMoveWindow(display, xwindow, x, y);
    XSync(display, False);
  } else {
    SDL_SetWindowPosition(window->sdlWindow, x, y);
  }
}

void GetDrawableSize(Window* window, int* width, int* height) {
  int w = 0, h = 0;
  if (window) SDL_GL_GetDrawableSize(window->sdlWindow, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

void GetLargestDrawableSize(Window* window, int* width, int* height) {
  GLint dims[2] = {0, 0};
  if (window) {
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    if (MakeContextCurrent(&window->context)) glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    if (previous && previous != window->context.sdlContext) SDL_GL_MakeCurrent(previousWindow, previous);
  }
  if (width) *width = dims[0];
  if (height) *height = dims[1];
}

unsigned long GetNativeWindowId(Window* window) {
  Display* display = nullptr;
  unsigned long xwindow = 0;
  return GetX11Handles(window, &display, &xwindow) ? xwindow : 0;
}

bool MakeContextCurrent(GLContext* context) {
  if (!context) return false;
  return SDL_GL_MakeCurrent(context->window->sdlWindow, context->sdlContext) == 0;
}

void PresentContext(GLContext* context) {
  if (context) SDL_GL_SwapWindow(context->window->sdlWindow);
}

bool SetSwapInterval(GLContext* context, int interval) {
  if (!context) return false;
  MakeContextCurrent(context);
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void LockContext(GLContext* context) { if (context) context->lock.lock(); }
void UnlockContext(GLContext* context) { if (context) context->lock.unlock(); }

bool DispatchWindowEvent(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT) {
    if (event.syswm.msg) NoteGeometryEvent(event);
    return false;
  }
  if (event.type == SDL_WINDOWEVENT) {
    Window* w = FindWindow(event.window.windowID);
    if (!w) return false;
    CallEventHook(w, event);
    switch (event.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_SHOWN:
        NotifyResized(w);
        break;
      case SDL_WINDOWEVENT_CLOSE:
        if (w->callbacks.closeRequested) w->callbacks.closeRequested(w->callbacks.user);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (w->callbacks.focused) w->callbacks.focused(w->callbacks.user);
        break;
      default:
        break;
    }
    return true;
  }
  if (event.type == SDL_KEYDOWN) {
    Window* w = event.key.windowID ? FindWindow(event.key.windowID) : FindXFocusWindow();
    if (!w) return false;
    CallEventHook(w, event);
    int code = MapScancodeToKeyCode(event.key.keysym.scancode);
    Uint16 mod = event.key.keysym.mod;
    int modifiers = ((mod & KMOD_SHIFT) ? kModifierShift : 0) | ((mod & KMOD_CTRL) ? kModifierControl : 0) |
                    ((mod & KMOD_ALT) ? kModifierAlt : 0);
    if (code >= 0 && w->callbacks.keyDown) w->callbacks.keyDown(w->callbacks.user, code, modifiers, event.key.repeat != 0);
    return true;
  }
  if (uint32_t id = GetInputEventWindowId(event)) {
    Window* w = FindWindow(id);
    CallEventHook(w, event);
    return w != nullptr;
  }
  return false;
}

}  // namespace platform
