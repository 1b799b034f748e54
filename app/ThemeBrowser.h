// The theme browser's model: the 92 themes as cells in the user's order,
// which of them take part in playback, and what the browser's gestures do
// to the theme registry.
//
// Cell p shows theme themeOrder[p]: its preview "preview%d.jpg" (theme index
// + 1) and the theme's index as its title. The selection is the set of
// enabled themes, seen by display position; every handler leaves the enabled
// flags, the order and the selection in agreement.
//
// A change of selection rebuilds the enabled flags from it and requests the
// first selected theme in display order; with nothing selected no theme is
// current, so the built scene keeps being drawn but no theme Update runs.
// While the flags are rewritten the frame timer is paused, and every handler
// gives back the pause it found before it returns, whether the selection
// changed or not: a pause left set would stop the animation, and one
// cleared would undo the user's.
//
// Main thread only. Depends on the theme registry and the frame timer's
// paused flag.
#pragma once

#include "app/ThemeRegistry.h"

enum {
  kBrowserPathSize = 300,
  kBrowserUidSize = 8,
};

struct BrowserItem {
  char path[kBrowserPathSize];  // the preview file
  char uid[kBrowserUidSize];    // the theme index in decimal; the cell's title
};

constexpr float kBrowserStartZoom = 0.12f;

struct ThemeBrowser {
  BrowserItem items[kThemeCount] = {};  // by display position
  int itemCount = 0;
  bool selected[kThemeCount] = {};  // by display position
  int anchor = -1;                  // where a Shift-click's range starts; -1 none
  float zoom = kBrowserStartZoom;   // 0 smallest cells .. 1 largest
};

extern ThemeBrowser themeBrowser;

// Click modifiers, as a user of any grid expects: Ctrl toggles one cell,
// Shift extends from the last clicked cell, a plain click selects only one.
enum { kBrowserToggle = 1, kBrowserExtend = 2 };

// The theme a cell shows, read back from its title.
int GetItemTheme(const BrowserItem& item);

// Fills the cells in the user's order from the resource folder (ending in
// '/') and selects the enabled themes, requesting no theme: the grid is
// filled after start-up has chosen one.
void LoadPreviews(ThemeBrowser* browser, const char* resourceFolder);
// Moves the cells at the given positions (any order, no repeats) so that
// they land, in their relative order, where position destination was among
// the cells not moved; themeOrder follows. False, changing nothing, for a
// position or destination outside the grid.
bool MoveItems(ThemeBrowser* browser, const int* positions, int count, int destination);
// The selection became what browser->selected holds: the enabled flags are
// rebuilt from it and its first cell's theme is requested.
void SelectionChanged(ThemeBrowser* browser);
// Makes the selection equal the enabled flags, reporting a change as a
// view does (an unchanged selection reports nothing).
void FixSelection(ThemeBrowser* browser);
// A left click on the cell at position with the modifiers above.
void ClickItem(ThemeBrowser* browser, int position, int modifiers);
// A right click: switches to the cell's theme at once, as SelectTheme
// allows (never to a disabled theme).
void RightClickItem(const ThemeBrowser* browser, int position);
void SelectAllThemes(ThemeBrowser* browser);
void InvertThemes(ThemeBrowser* browser);
void SelectNoThemes(ThemeBrowser* browser);
// Clamped to 0..1.
void SetBrowserZoom(ThemeBrowser* browser, float zoom);
