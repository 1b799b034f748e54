// Where the panels go when the user has not put them anywhere yet, or put
// them on a screen that is gone: beside the animation, never over it where
// its screen, or another one, has room.
//
// Frames are X11 root coordinates of the content, top-left origin, as the
// delegate keeps them. Room is kept above every window's content for the
// title bar a window manager adds, so no bar lands off the screen or on
// another window. Pure functions of the frames they are given.
#pragma once

#include "platform/WindowModes.h"

constexpr int kPanelGap = 8;        // between a panel and the window beside it
constexpr int kTitleBarRoom = 32;   // kept above each window's content

// The main window's frame at a first launch, when it is at its first place
// (main) and a panel of panelWidth is to show beside it: when the two fit
// side by side on the screen they are centred on it together, the main
// window on the left at its own height; else the main window stays.
platform::WindowFrame PlaceFirstMainFrame(const platform::WindowFrame& screen, const platform::WindowFrame& main,
                                          int panelWidth);

// A panel of width x height on the screen: beside the main window where it
// fits there whole (right of it, left, below, above, in that order; the
// shared edge kept in line with the main window's as far as the screen
// allows), else the place on the screen that covers the least of the main
// window. Of places that cover the main window alike, the one covering the
// least of the others (the panels shown) wins, then the first in that order.
platform::WindowFrame PlacePanel(const platform::WindowFrame& screen, const platform::WindowFrame& main, int width,
                                 int height, const platform::WindowFrame* others, int otherCount);

// A panel of width x height over the screens, the main window on
// screens[mainScreen]: as PlacePanel places it there where that covers
// neither the main window nor the others; else on another screen that holds
// it whole without covering them, as near the main window as it can be (on
// the side toward that screen), its shared edge in line with the main
// window's as far as that screen allows; where none does, as PlacePanel
// places it on the main window's screen.
platform::WindowFrame PlacePanelOnScreens(const platform::WindowFrame* screens, int screenCount, int mainScreen,
                                          const platform::WindowFrame& main, int width, int height,
                                          const platform::WindowFrame* others, int otherCount);

// A panel's frame moved as little as it must to lie whole on the screen,
// with room for its title bar, after it grew or the screen shrank; one
// larger than the screen keeps to the screen's top-left corner.
platform::WindowFrame KeepPanelOnScreen(const platform::WindowFrame& screen, const platform::WindowFrame& panel);

// The area two frames share, 0 when they do not meet; in 64 bits, since a
// hand-edited frame may reach past the end of an int.
long long CountSharedArea(const platform::WindowFrame& a, const platform::WindowFrame& b);

// Whether the point lies on one of the screens.
bool IsPointOnScreens(int x, int y, const platform::WindowFrame* screens, int screenCount);
