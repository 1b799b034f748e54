// Private to the platform layer: the run loop hands SDL's window events to the
// window table, and the window-mode code reaches the SDL window behind ours.
#pragma once
#include <SDL.h>

struct _XDisplay;

namespace platform {

// Routes a window or key event to the window it belongs to; returns true when
// the event was one of a window's.
bool DispatchWindowEvent(const SDL_Event& event);

struct Window;
SDL_Window* GetSdlWindow(Window* window);
// SDL's own display connection and the window's X11 id; false when the
// window is not an X11 window.
bool GetX11Handles(Window* window, _XDisplay** display, unsigned long* xwindow);
// SDL's display connection, through any of our windows; null while there is
// no X11 window.
_XDisplay* FindX11Display();

// Sees every event of the window (window, key, text and mouse events) before
// the window's own callbacks do; a panel feeds its widgets from it.
typedef void (*WindowEventHook)(void* user, const SDL_Event& event);
void SetWindowEventHook(Window* window, WindowEventHook hook, void* user);

}  // namespace platform
