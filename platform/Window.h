// Windows with an OpenGL compatibility context.
//
// A window owns one GL context: double buffered, RGB 8/8/8 with no alpha in
// the visual, depth of at least 16 bits, stencil 8, and no demand for an
// accelerated visual, so Mesa's software renderer is accepted. The engine only
// ever sees the opaque GLContext handle.
#pragma once

namespace platform {

struct Window;
struct GLContext;

enum WindowFlags {
  kWindowResizable = 1,
  kWindowHidden = 2,
  kWindowBorderless = 4,
};

struct WindowSpec {
  const char* title = "Lumivex";
  int x = -1;  // -1: centred
  int y = -1;
  int width = 800;
  int height = 600;
  int flags = kWindowResizable;
};

// The modifier keys held with a key, as a set of these bits.
enum KeyModifiers {
  kModifierShift = 1,
  kModifierControl = 2,
  kModifierAlt = 4,
};

// Callbacks arrive on the main thread from the run loop.
struct WindowCallbacks {
  void (*resized)(void* user, int drawableWidth, int drawableHeight) = nullptr;
  // keyCode is the virtual key code of KeyCodes.h; repeats of a held key
  // are delivered too, marked as such.
  void (*keyDown)(void* user, int keyCode, int modifiers, bool repeat) = nullptr;
  // The user asked to close the window (title bar button, window manager).
  void (*closeRequested)(void* user) = nullptr;
  // The window became the focused window.
  void (*focused)(void* user) = nullptr;
  void* user = nullptr;
};

// Creates the window and its GL context and makes the context current.
// Returns null, with a line on standard error, when either cannot be made.
Window* CreateGLWindow(const WindowSpec& spec);
void DestroyWindow(Window* window);

void SetWindowCallbacks(Window* window, const WindowCallbacks& callbacks);
GLContext* GetGLContext(Window* window);
Window* GetContextWindow(GLContext* context);

void ShowWindow(Window* window);
void HideWindow(Window* window);
// Whether the window has been shown since it was made: one never shown
// still stands where it was made.
bool WasWindowShown(Window* window);
void RaiseWindow(Window* window);
void SetWindowTitle(Window* window, const char* title);
// The content's place on the screen (root coordinates) and its size, from
// the server while it answers.
void GetWindowFrame(Window* window, int* x, int* y, int* width, int* height);
// The same as the server last told it (the window's last geometry event) or
// as the program last set it, whichever came later; the server is not asked,
// so a server that is slow to answer or gone cannot hold up its reader.
void GetKnownWindowFrame(Window* window, int* x, int* y, int* width, int* height);
// Asks the window manager to keep the window's content, not its frame, at
// the position the program gives, so a frame read back and set again lands
// in the same place. Call it while the window has never been shown.
void KeepContentInPlace(Window* window);
void SetWindowFrame(Window* window, int x, int y, int width, int height);
void GetDrawableSize(Window* window, int* width, int* height);
// The largest drawable the window's GL context can render into (its
// maximum viewport); 0 each when it cannot tell.
void GetLargestDrawableSize(Window* window, int* width, int* height);
// The native X11 window id, for the window-mode code that talks to the
// window manager directly; 0 when there is none.
unsigned long GetNativeWindowId(Window* window);

// Later GL calls of this thread go to the context.
bool MakeContextCurrent(GLContext* context);
// Presents the back buffer.
void PresentContext(GLContext* context);
// 1: presentation waits for the display's refresh; 0: it does not. Failure is
// ignored (Xvfb refuses it), the return value only tells.
bool SetSwapInterval(GLContext* context, int interval);
// Serialises threads that draw into or read from the context.
void LockContext(GLContext* context);
void UnlockContext(GLContext* context);

}  // namespace platform
