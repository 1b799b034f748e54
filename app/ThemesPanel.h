// The "Themes" panel: the theme browser's grid of previews in the user's
// order, each cell titled with its theme's index and outlined in yellow
// while selected. A click selects (Ctrl toggles, Shift extends), dragging
// cells moves them, a right click switches to the cell's theme; All, Invert
// and None change the whole set, and a slider zooms the cells.
//
// The panel is shown and hidden from the Window menu and its close button
// only hides it; keys typed into it are the animation's. What a gesture asks for runs after the panel's frame, with
// the animation's context current again, because a switch builds a scene.
// Previews are loaded the first time the panel draws; a missing one leaves
// its cell without a picture, with its title and place kept.
//
// Main thread only. Depends on platform/Panel, the browser model and the
// delegate.
#pragma once

#include "app/RemotePanelDrawing.h"
#include "app/ThemeBrowser.h"
#include "platform/Panel.h"

struct ThemesOutlets {
  platform::Panel* panel = nullptr;
  platform::PanelImage previews[kThemeCount];  // by theme index
  bool previewsLoaded = false;
  // The GL error the panel's last frame left, 0 none: a panel draws in a
  // context of its own, where nothing else would look.
  unsigned lastGlError = 0;
};
extern ThemesOutlets themesOutlets;

// The box each preview is scaled into once, in points; cells draw it smaller.
constexpr int kBrowserPreviewWidth = 320, kBrowserPreviewHeight = 240;

// Makes the panel's window, hidden, fills the grid from the registry and
// sets themesPanel. False when no window could be made.
bool CreateThemesPanel();
// The previews, the panel's contexts, then its window; themesPanel is null after.
void DestroyThemesPanel();
// Window coordinates of the cell at a display position in the last frame;
// false when it was not drawn (scrolled out or the panel hidden).
bool FindThemeCellRect(int position, ControlRect* rect);
