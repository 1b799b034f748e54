// The application delegate: the main window's modes and its close path.
//
// The program runs in one of three window modes: a normal window, full
// screen, or the desktop background; none is restored at launch. Closing the
// main window (or any other way the program is asked to end) records the
// window's frame, saves the settings, stops frame sharing and ends the run
// loop; the view then tears the engine down.
//
// Main thread only.
#pragma once
#include <cstdint>

namespace platform {
struct Window;
}

extern uint8_t desktopMode;  // never saved
extern platform::Window* mainWindow;

// After the view has started the engine: the saved frame, the normal mode,
// the window shown, and the one-second preview tick.
void ApplicationDidFinishLaunching();
// Records the main window's frame unless a full-screen or desktop mode is
// on, then saves the settings. closingMainWindow also stops frame sharing.
void WindowWillClose(bool closingMainWindow);
