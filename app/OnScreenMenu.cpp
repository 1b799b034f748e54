/*
 * Holds the state behind the menu and the message box and changes it; DrawOverlay draws from the
 * same globals. Opening the menu copies live settings into the table, key moves then alter only
 * the table, and a setting changes only when the apply pair reaches ApplyMenuRow. Menu and message
 * share overlaySlide, and ShowMessage refuses while the menu is open.
 */
#include "app/OnScreenMenu.h"

#include <cstring>

#include "app/MediaSource.h"
#include "app/PlaybackSetters.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"

MenuRow onScreenMenu[kMenuRowCount] = {
    {"Theme", 2, 0, {"Next", "Prev"}},
    {"Theme Change", 3, 0, {"Random", "Manual", "Timer"}},
    {"Transitions", 3, 1, {"None", "Flash", "Dark"}},
    {"Framerate", 3, 1, {"Low", "Screen", "Overload"}},
    {"Media Source", 3, 0, {"Default", "Live", "Pictures"}},
    {"Media Speed", 3, 0, {"Low", "Medium", "High"}},
};

uint8_t menuVisible = 0;
uint8_t menuLocked = 0;
int32_t menuRow = 0;
float overlaySlide = 0;
int64_t overlayNextStep = 0;
char messageTitle[kMessageSize];
char messageText[kMessageSize];
float messageAlpha = 0;
float messageScroll = 0;

void ToggleOnScreenMenu() {
  if (menuLocked) return;
  menuVisible = !menuVisible;
  // Reset on closing too, so a message shown next starts its own slide from the bottom.
  overlaySlide = 0;
  if (!menuVisible) return;
  // The theme row keeps its choice; the others show what is set now.
  onScreenMenu[1].current = SetSceneChangeMode(-1);
  onScreenMenu[2].current = transition;
  onScreenMenu[3].current = SetFrameRate(-1);
  onScreenMenu[4].current = useAlternateTexture;
  onScreenMenu[5].current = SetMediaRate(-1);
}

namespace {

void ApplyMenuRow(int row, int32_t c) {
  switch (row) {
    case 0: NextTheme(c == 0 ? +1 : -1); break;
    case 1: SetSceneChangeMode(c); break;
    case 2: SetTransitionMode(c); break;
    case 3: SetFrameRate(c); break;
    case 4: SetMediaSource(c); break;
    case 5: SetMediaRate(c); break;
  }
}

}  // namespace

bool HandleMenuKey(int32_t rowDelta, int32_t choiceDelta) {
  if (!menuVisible) return false;
  // Tested before the moves, since 666 would otherwise count as a step.
  if (rowDelta == kMenuApply && choiceDelta == kMenuApply) {
    ApplyMenuRow(menuRow, onScreenMenu[menuRow].current);
    return true;
  }
  if (rowDelta != 0) {
    int32_t r = menuRow + rowDelta;
    // Overshooting lands on the opposite end: from row 5, +1 gives 6 and so 0; from row 0, -1
    // gives 5.
    menuRow = r > kMenuRowCount - 1 ? 0 : (r < 0 ? kMenuRowCount - 1 : r);
  }
  if (choiceDelta != 0) {
    MenuRow& row = onScreenMenu[menuRow];
    int32_t c = row.current + choiceDelta;
    row.current = c < 0 ? 0 : (c > row.count - 1 ? row.count - 1 : c);
  }
  return true;
}

void SetMenuLock(bool locked) {
  menuLocked = locked;
  // Must come before menuVisible is cleared; with no menu open, a message keeps its slide.
  if (locked && menuVisible) overlaySlide = 0;
  if (locked) menuVisible = 0;
}

namespace {

// A longer line is cut so that it still ends inside its buffer. memmove, as a
// caller may show the message line that is already there.
void CopyMessageLine(char* line, const char* text) {
  size_t n = std::strlen(text);
  if (n > kMessageSize - 1) n = kMessageSize - 1;
  std::memmove(line, text, n);
  line[n] = '\0';
}

}  // namespace

void ShowMessage(const char* title, const char* text) {
  if (!title || !text || menuVisible) return;
  CopyMessageLine(messageTitle, title);
  CopyMessageLine(messageText, text);
  // overlaySlide is left alone, so a message replacing a shown one does not slide in again.
  messageAlpha = 1.0f;
  messageScroll = 0;
}
