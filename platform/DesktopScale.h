// The desktop's scale factor: how many pixels make one point of the panels'
// designed sizes, as the toolkits of the user's other programs read it, so
// the panels and their text come out as large as every other window's.
//
// GDK_SCALE, a whole number, wins when it is set; else the X resource
// database's Xft.dpi (as xrdb loads it into the RESOURCE_MANAGER property of
// the first screen's root window) over 96. The scale is held to 1..4; a
// value that is no number (or, for GDK_SCALE, no whole number) is passed
// over, and without either the scale is 1.
//
// Main thread only. Depends on Xlib.
#pragma once

namespace platform {

struct Window;

constexpr float kLeastDesktopScale = 1.0f;
constexpr float kGreatestDesktopScale = 4.0f;
constexpr float kPointsPerInch = 96.0f;

// The scale the two sources give: gdkScale the variable's value and
// resources the resource database's text, each null when there is none.
float ReadDesktopScale(const char* gdkScale, const char* resources);
// The scale of the desktop the window is shown on: the environment's
// GDK_SCALE, and the resources as the X server holds them now. 1 when the
// window is not on an X server and GDK_SCALE says nothing.
float GetDesktopScale(Window* window);

}  // namespace platform
