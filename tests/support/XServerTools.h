// What the X server itself says about a window, through the desktop's own
// tools: its frame (xwininfo), its pixels (xwd) and real pointer clicks
// (xdotool, through the server's test extension, as a user's would come).
// The caller pumps the program's loop while it waits for what a click did.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The tools these need; tests check for them with LUMIVEX_NEED_TOOL.
bool HasXServerTools(std::string* missing);

struct XFrame {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};
// False when xwininfo knows no such window.
bool ReadXFrame(unsigned long window, XFrame* frame);

struct XImage8 {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
  const uint8_t* At(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};
// The window's pixels as xwd dumps them; false when it cannot.
bool CaptureXWindow(unsigned long window, XImage8* image);

// Moves the pointer to (x, y) of the window, or of the screen for window 0,
// and clicks the left button.
bool ClickAt(unsigned long window, int x, int y);
// Gives the window the keyboard focus.
bool FocusXWindow(unsigned long window);
// Gives the window the keyboard focus and types the keys (xdotool's names,
// such as "Escape" or "ctrl+r") through the server, as a keyboard would.
bool TypeKeys(unsigned long window, const char* keys);

}  // namespace testing_support
