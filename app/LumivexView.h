// The view: the main window's OpenGL surface. It creates the context and the
// engine, runs the controller's start-up, drives every frame from a repeating
// tick, passes size changes to the engine and keys to the controller, and
// tears the engine down at the end.
//
// Main thread only. Depends on platform/Window, platform/AppLoop, the engine
// and the controller.
#pragma once
#include <cstdint>

namespace platform {
struct Window;
struct GLContext;
struct Panel;
}

extern uint8_t paused;         // while set, ticks do nothing
extern uint8_t escapePressed;  // set by Escape; the window-mode code clears it

struct LumivexView {
  platform::Window* window;
  platform::GLContext* glContext;
  int timer;  // the frame tick's id, -1 none
};

// Creates the view on a new, still hidden main window: InitOpenGL, then the
// frame tick. The delegate's launch shows the window.
// Null when no window or context could be made.
LumivexView* CreateLumivexView(int width, int height);
// Context and engine, GL state, StartController, ready, the frame tick.
void InitOpenGL(LumivexView* view);
// The size of the drawable, truncated to whole pixels, goes to the engine.
void ResizeView(LumivexView* view, float width, float height);
// Ctrl-keys go to the menu bar's shortcuts (once for a held key), other keys
// to the key table (repeating while held).
void HandleKeyDown(LumivexView* view, int keyCode, int modifiers = 0, bool repeat = false);
// A key typed into a panel: the menu bar's shortcuts, and the key table as
// in the animation's window unless a text field of the panel has the
// keyboard (the remote panel, shown, locks the on-screen menu, so Space
// then does nothing).
void HandlePanelKeyDown(platform::Panel* panel, int keyCode, int modifiers, bool repeat);
// One frame tick: program change, scheduler, frame. A tick with no frame to
// draw (paused, the window minimised or hidden and the frames not shared)
// does nothing and marks the frame tick idle, so the loop waits for events.
void RenderTimer(LumivexView* view);
// Closes MIDI, shuts the engine down and frees it, then the window and its
// context.
void DestroyLumivexView(LumivexView* view);
