// Window modes on X11: screens, full screen and the desktop background.
//
// Full screen is SDL's borderless full screen on the window's own display;
// the window manager does the work, so without one the X window keeps its
// size. The desktop background is a normal window turned into a desktop
// window: while it is unmapped it loses its border, takes the desktop type
// and the below, sticky, skip-taskbar and skip-pager states (a window manager
// reads them only when a window is mapped, so they are written while it is
// not), covers the first screen, and is shown and lowered under every other
// window. Leaving undoes each step the same way.
//
// Frames are X11 root coordinates of the window's content, top-left origin.
// There is no counterpart of a see-through window: the GL visual has no
// alpha.
//
// Main thread only. Depends on SDL2 and Xlib.
#pragma once

namespace platform {

struct Window;

struct WindowFrame {
  int x, y, width, height;
};

// The screens are the server's Xinerama heads where it has them, else SDL's
// displays (see Screens.cpp for why).
//
// Number of screens (displays), 0 when none is known.
int CountScreens();
// The frame of screen index; false (frame all zero) when there is none.
bool GetScreenFrame(int index, WindowFrame* frame);
// The part of screen index that windows may use: the whole screen less the
// panels and docks a desktop reserves; false (frame all zero) when there is
// no such screen.
bool GetScreenUsableFrame(int index, WindowFrame* frame);
// The index of the screen that holds most of the window; -1 when unknown.
int GetWindowScreen(Window* window);

// Borderless full screen on the window's own screen, and back.
bool EnterFullscreen(Window* window);
bool LeaveFullscreen(Window* window);
bool IsWindowFullscreen(Window* window);

// Turns the window into the desktop background covering screen, then shows
// it at the bottom of the stack. False when the window is not an X11 window.
bool EnterDesktopMode(Window* window, const WindowFrame& screen);
// Turns it back into a normal window with a border at frame, shown in front.
bool LeaveDesktopMode(Window* window, const WindowFrame& frame);

// Keeps a panel above normal windows (the floating level), or not.
void SetWindowFloating(Window* window, bool floating);
// Makes the window transient for parent (WM_TRANSIENT_FOR), which window
// managers keep stacked above it in every mode. A focused full-screen
// window is otherwise stacked above even floating ones, so a click on the
// animation would hide the panels behind it. The hint is read again
// whenever it is written, so writing it after the parent was withdrawn and
// mapped again (the desktop mode) ties the two again.
void SetWindowTransientFor(Window* window, Window* parent);
// Shows and raises the window and asks the window manager to activate it,
// as pagers do (source 2: taken as the user's own wish, where an
// application's request may be refused as focus stealing); that also
// shows a minimised window.
void BringWindowToFront(Window* window);
bool IsWindowVisible(Window* window);
// Shown and not minimised: its picture can be seen (or read back).
bool IsWindowShown(Window* window);
// Whether another window that is shown lies over any part of this one, by
// the server's stacking order of the top-level windows (the window
// manager's frames where there is one), counting only windows a raise of
// this one can pass: not a dock, an "always on top" window (unless this one
// is also on top) or one no window manager stacks. False for a window not
// shown.
bool IsWindowCovered(Window* window);

}  // namespace platform
