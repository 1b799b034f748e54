// The on-screen menu and the message box: what the keyboard changes while the
// animation fills the screen, and the two-line message that slides in at the
// bottom of the picture, scrolls its second line away and fades out.
//
// The menu has six rows (theme, theme change, transitions, frame rate, media
// source, media speed), each with two or three choices. Keys move the row
// (wrapping) and the choice (clamped); Return applies the selected row through
// the controller's setters. The overlay state below is all main-thread state;
// DrawOverlay, the engine's overlay hook, draws it at the end of each frame.
//
// Depends on the engine (clock, viewport, text), the theme registry and the
// playback setters.
#pragma once
#include <cstdint>

struct Engine;

struct MenuRow {
  char title[16];
  int32_t count;    // choices, 2 or 3
  int32_t current;  // chosen choice; a raw setting outside 0..count-1 highlights none
  char choice[4][16];
};

constexpr int kMenuRowCount = 6;
constexpr int kMessageSize = 1024;
// HandleMenuKey's pair of arguments that applies the selected row.
constexpr int32_t kMenuApply = 666;

extern MenuRow onScreenMenu[kMenuRowCount];

extern uint8_t menuVisible;
extern uint8_t menuLocked;  // set while the remote panel is shown
extern int32_t menuRow;
// Slide-in done so far, in pixels: the menu's up to 200, the message's up to 100.
extern float overlaySlide;
// Engine clock of the last timed overlay step plus 10. A whole 64-bit clock,
// so steps keep coming however long the machine has been up.
extern int64_t overlayNextStep;
extern char messageTitle[kMessageSize];
extern char messageText[kMessageSize];
extern float messageAlpha;  // 0: no message
extern float messageScroll;

// Opens or closes the menu (nothing while it is locked); opening reads the
// live settings into rows 1 to 5.
void ToggleOnScreenMenu();
// Moves the selection, or applies the selected row when both deltas are
// kMenuApply. False when the menu is hidden: the key is not consumed.
bool HandleMenuKey(int32_t rowDelta, int32_t choiceDelta);
// Locking also closes the menu.
void SetMenuLock(bool locked);
// Starts the message box; ignored for a null line or while the menu is shown.
// Lines are cut to 1023 characters.
void ShowMessage(const char* title, const char* text);
// Draws the message box or the menu and advances their animation.
void DrawOverlay(Engine* engine);
