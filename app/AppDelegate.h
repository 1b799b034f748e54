// The application delegate: the windows, their modes, and the actions of the
// menus and the remote panel's controls.
//
// The program runs in one of three window modes: a normal window, full
// screen, or the desktop background; none is restored at launch. The modes
// exclude each other: entering one leaves the other first, so the frame
// saved on entering (mainOriginX .. mainSizeY, X11 top-left coordinates of
// the content) is always the normal window's, and leaving puts it back.
// Entering the desktop drops the frame rate to 15, leaving it sets 60.
//
// The remote and theme panels are only ever hidden, and are kept above the
// main window in every mode; a panel that does not exist (null) is skipped,
// and what it would have stored stays as it was.
// Closing the main window (or any other way the program is asked to end)
// records the frames, saves the settings, stops frame sharing and ends the
// run loop; the view then tears the engine down.
//
// Main thread only.
#pragma once
#include <cstdint>

namespace platform {
struct Window;
struct WindowFrame;
}

extern uint8_t desktopMode;  // never saved
extern platform::Window* mainWindow;
extern platform::Window* remotePanel;  // null until the panel exists
extern platform::Window* themesPanel;  // null until the panel exists

// After the view has started the engine: the saved frame (placed as
// PlaceSavedFrame says; at a first launch, room beside it for the remote
// panel), the normal mode, the window shown, the remote panel at its stored
// size, prepared and shown, and the one-second preview tick.
void ApplicationDidFinishLaunching();
// Enters full screen, or leaves it when it is on. Leaves desktop mode first.
void SwitchFullscreen();
// Enters desktop mode, or leaves it when it is on. Leaves full screen first.
void SwitchDesktop();
// Leaves either mode and centres the windows on the first screen.
void ResetWindows();
// Shows the panel when it is hidden, brings it to the front when it is
// shown under another window, else stores its origin and hides it.
void ViewRemote();
// Before a panel shows: at its saved origin while that lies on a screen;
// with none saved, beside the animation (PlacePanelOnScreens, the animation's
// screen first); saved on a screen that is gone, beside it on the first
// screen, the new origin then saved.
void PlacePanelWindow(platform::Window* panel, int32_t* savedX, int32_t* savedY);
// A later launch asked this copy to come to the front: the main window
// comes, shown and activated. In desktop mode the animation is the desktop's
// background and stays below every other window, as the user put it there;
// the remote panel, the program's face then, comes forward in its place
// (shown when it was hidden).
void ComeToFront();
// Stores the remote panel's origin, hides it and unlocks the on-screen menu.
void HideRemotePanel();
// The same for the theme panel.
void ViewThemes();
// False for a panel, which is hidden instead (its origin stored, the
// on-screen menu unlocked); true for the main window.
bool WindowShouldClose(platform::Window* window);
// Records the origins of the panels shown in this run (one never shown
// keeps its saved origin), the main window's frame unless a mode is on,
// then saves the settings. closingMainWindow also stops frame sharing and
// a running update check, finishes the screenshots being saved and frees
// the screenshot sound.
void WindowWillClose(bool closingMainWindow);
// The close path's, once the close has saved and let another launch start:
// the shots the main window's close could not save, in an alert; nothing
// when it lost none.
void TellLostScreenshotsAfterClose();
// The close path's save, marked as such for the run loop: a close hurried
// by a second signal ends right after it, with a status that says whether
// it succeeded.
void SaveSettingsOnClose();

// The saved frame as the launch applies it: no larger than the GL can draw
// (largestWidth, largestHeight; 0 for no bound) nor than the screens it lies
// on taken together (the box around them), a side that had to be cut moved
// into that box; the frame centred on the first screen when it meets none of
// them. A frame that fits, across screens or not, stays as saved.
platform::WindowFrame PlaceSavedFrame(const platform::WindowFrame& saved, const platform::WindowFrame* screens,
                                      int screenCount, int largestWidth, int largestHeight);
// Panels float over a full-screen window only on the first screen: on any
// other the user's other windows stay usable beside it.
bool PanelsFloatInFullscreen(int windowScreen);
