// The browser's handlers. SelectionChanged is the one place the enabled
// flags are rebuilt; every other handler either changes the selection and
// lets it run, or leaves the selection as it was. Each handler pauses the
// timer for its own span only and then gives back the pause it found, so
// the user's own pause survives a click in the browser and no path through
// an unchanged selection leaves the timer stopped.
#include "app/ThemeBrowser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/LumivexView.h"

ThemeBrowser themeBrowser;

namespace {

void SelectEnabledThemes(const ThemeBrowser* browser, bool* selection) {
  for (int p = 0; p < kThemeCount; p++) {
    int theme = p < browser->itemCount ? GetItemTheme(browser->items[p]) : -1;
    selection[p] = IsThemeIndex(theme) && themeTable[theme].enabled;
  }
}

// The view reports a selection only when it differs from the one shown.
void ApplySelection(ThemeBrowser* browser, const bool* selection) {
  if (std::memcmp(selection, browser->selected, sizeof browser->selected) == 0) return;
  std::memcpy(browser->selected, selection, sizeof browser->selected);
  SelectionChanged(browser);
}

}  // namespace

int GetItemTheme(const BrowserItem& item) { return std::atoi(item.uid); }

void LoadPreviews(ThemeBrowser* browser, const char* resourceFolder) {
  browser->itemCount = 0;
  for (int p = 0; p < kThemeCount; p++) {
    BrowserItem& item = browser->items[browser->itemCount++];
    std::snprintf(item.path, sizeof item.path, "%spreview%d.jpg", resourceFolder, themeOrder[p] + 1);
    std::snprintf(item.uid, sizeof item.uid, "%d", themeOrder[p]);
  }
  browser->anchor = -1;
  // The flags are already what the selection would rebuild them to; a
  // reported change would only cancel the start theme for the first cell's.
  SelectEnabledThemes(browser, browser->selected);
}

bool MoveItems(ThemeBrowser* browser, const int* positions, int count, int destination) {
  int n = browser->itemCount;
  if (count < 1 || count > n || destination < 0 || destination > n) return false;
  bool moving[kThemeCount] = {};
  for (int i = 0; i < count; i++) {
    if (positions[i] < 0 || positions[i] >= n || moving[positions[i]]) return false;
    moving[positions[i]] = true;
  }
  // Taken out from the highest position down, so the positions still to
  // take stay valid; the destination shifts with every cell taken before it.
  BrowserItem taken[kThemeCount];
  int takenCount = 0;
  for (int p = n - 1; p >= 0; p--) {
    if (!moving[p]) continue;
    if (p < destination) destination--;
    taken[takenCount++] = browser->items[p];
    std::memmove(&browser->items[p], &browser->items[p + 1], sizeof(BrowserItem) * (size_t)(n - 1 - p));
  }
  // Each insertion at the same place pushes the one before it on, so the
  // list taken highest first comes out lowest first.
  int kept = n - takenCount;
  for (int i = 0; i < takenCount; i++) {
    std::memmove(&browser->items[destination + 1], &browser->items[destination],
                 sizeof(BrowserItem) * (size_t)(kept - destination));
    browser->items[destination] = taken[i];
    kept++;
  }
  for (int p = 0; p < n; p++) themeOrder[p] = GetItemTheme(browser->items[p]);
  // The selection travels with its cells.
  SelectEnabledThemes(browser, browser->selected);
  browser->anchor = -1;
  return true;
}

void SelectionChanged(ThemeBrowser* browser) {
  uint8_t before = paused;
  paused = 1;
  nextTheme = -1;
  currentTheme = -1;
  for (ThemeEntry& entry : themeTable) entry.enabled = 0;
  for (int p = 0; p < browser->itemCount; p++) {
    if (!browser->selected[p]) continue;
    int theme = GetItemTheme(browser->items[p]);
    if (!IsThemeIndex(theme)) continue;
    themeTable[theme].enabled = 1;
    if (nextTheme < 0) nextTheme = theme;
  }
  paused = before;
}

void FixSelection(ThemeBrowser* browser) {
  uint8_t before = paused;
  paused = 1;
  nextTheme = -1;
  bool any = false;
  for (const ThemeEntry& entry : themeTable) any = any || entry.enabled;
  if (!any) currentTheme = -1;
  bool selection[kThemeCount];
  SelectEnabledThemes(browser, selection);
  ApplySelection(browser, selection);
  paused = before;
}

void ClickItem(ThemeBrowser* browser, int position, int modifiers) {
  if (position < 0 || position >= browser->itemCount) return;
  bool selection[kThemeCount];
  std::memcpy(selection, browser->selected, sizeof selection);
  if (modifiers & kBrowserExtend) {
    int from = browser->anchor >= 0 ? browser->anchor : position;
    if (!(modifiers & kBrowserToggle)) std::memset(selection, 0, sizeof selection);
    int low = from < position ? from : position, high = from < position ? position : from;
    for (int p = low; p <= high; p++) selection[p] = true;
    if (browser->anchor < 0) browser->anchor = position;
  } else if (modifiers & kBrowserToggle) {
    selection[position] = !selection[position];
    browser->anchor = position;
  } else {
    std::memset(selection, 0, sizeof selection);
    selection[position] = true;
    browser->anchor = position;
  }
  if (std::memcmp(selection, browser->selected, sizeof selection) == 0) return;
  std::memcpy(browser->selected, selection, sizeof selection);
  SelectionChanged(browser);
}

void RightClickItem(const ThemeBrowser* browser, int position) {
  if (position < 0 || position >= browser->itemCount) return;
  SelectTheme(themeOrder[position]);
}

void SelectAllThemes(ThemeBrowser* browser) {
  bool selection[kThemeCount];
  for (int p = 0; p < kThemeCount; p++) selection[p] = p < browser->itemCount;
  ApplySelection(browser, selection);
}

void InvertThemes(ThemeBrowser* browser) {
  for (ThemeEntry& entry : themeTable) entry.enabled = entry.enabled ? 0 : 1;
  FixSelection(browser);
}

void SelectNoThemes(ThemeBrowser* browser) {
  for (ThemeEntry& entry : themeTable) entry.enabled = 0;
  FixSelection(browser);
}

void SetBrowserZoom(ThemeBrowser* browser, float zoom) {
  browser->zoom = zoom < 0 ? 0 : zoom > 1 ? 1 : zoom;
}
