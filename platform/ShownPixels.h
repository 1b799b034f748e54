// The picture a window shows, read from the display: after a present the GL
// back buffer no longer holds the frame on every driver, and the front
// buffer reads back empty on some (Mesa's software renderer), but the window
// holds what was presented last until something is drawn again. It is read
// as the display has it, so on a display without a compositor a part of the
// window covered by another window reads as the window over it.
//
// Main thread (the display connection is SDL's). Depends on platform/Window.
#pragma once
#include <cstdint>

namespace platform {

struct Window;

// The window's top-left width x height pixels into bgr as blue, green, red
// bytes, rows of pitch bytes, top row first. false when the window is not
// shown on an X11 display, is smaller than that, or the display refuses
// (a window partly off the screen has no picture to read there).
bool ReadShownPixels(Window* window, uint8_t* bgr, int width, int height, int pitch);

}  // namespace platform
