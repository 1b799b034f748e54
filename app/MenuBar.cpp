/*
 * Ties each menu entry to a delegate action and to small query functions that read the program's
 * live flags. Nothing is cached: a check mark or enabled state is worked out when asked for, so a
 * flag changed elsewhere needs no call here. Key presses enter through DispatchMenuShortcut, which
 * searches the table and applies the same IsMenuItemEnabled test that a drawn menu can use.
 */
#include "app/MenuBar.h"

#include "app/AppDelegate.h"
#include "app/DelegateActions.h"
#include "app/LumivexView.h"
#include "app/Settings.h"
#include "app/SyphonOutput.h"
#include "app/UpdateCheck.h"
#include "platform/AppLoop.h"
#include "platform/KeyCodes.h"

namespace {

using namespace platform;

bool IsFullscreen() { return fullscreen != 0; }
bool IsDesktopMode() { return desktopMode != 0; }
bool IsPaused() { return paused != 0; }
bool IsSyphonEnabled() { return syphonEnabled != 0; }
bool HasRemotePanel() { return remotePanel != nullptr; }
bool HasThemesPanel() { return themesPanel != nullptr; }

}  // namespace

// Give each shortcut to one row only, because the search stops at the first match. The last two
// fields are the check mark query and the enabled query, in that order: Remote is greyed without
// its panel, never ticked.
const MenuItem menuBarItems[] = {
    {"File", "Open Pictures...", kKeyO, [] { OpenPictures(&remoteControls); }, nullptr, nullptr},
    {"File", "Sound Settings...", -1, [] { OpenSoundPrefs(&remoteControls); }, nullptr, nullptr},
    {"File", "Take Screenshot", -1, [] { SceneGrab(&remoteControls); }, nullptr, nullptr},
    {"File", "Frame Sharing", kKeyE, [] { SyphonEnabler(&remoteControls); }, IsSyphonEnabled, nullptr},
    // The loop's quit handler is the close path every other ending takes.
    {"File", "Quit", kKeyQ, [] { RequestQuit(); }, nullptr, nullptr},
    {"Play", "Pause", kKeyP, [] { PausePlay(&remoteControls); }, IsPaused, nullptr},
    {"Play", "Previous Theme", -1, [] { PrevTheme(&remoteControls); }, nullptr, nullptr},
    {"Play", "Next Theme", -1, [] { NextTheme(&remoteControls); }, nullptr, nullptr},
    {"Play", "On-Screen Menu", kKeyM, [] { OnScreenMenu(&remoteControls); }, nullptr, nullptr},
    {"Window", "Full Screen", kKeyF, [] { ToggleFullscreen(&remoteControls); }, IsFullscreen, nullptr},
    {"Window", "Desktop Background", kKeyD, [] { Desktop(&remoteControls); }, IsDesktopMode, nullptr},
    {"Window", "Reset Windows", kKey0, [] { ResetWindows(); }, nullptr, nullptr},
    {"Window", "Remote", kKeyR, [] { ViewRemote(); }, nullptr, HasRemotePanel},
    {"Window", "Themes", kKeyT, [] { ViewThemes(); }, nullptr, HasThemesPanel},
    {"Help", "Check for Update", kKeyU, [] { CheckForUpdate(); }, nullptr, [] { return !IsUpdateCheckRunning(); }},
    {"Help", "Support", -1, [] { OpenSupport(); }, nullptr, nullptr},
};

const int menuBarItemCount = (int)(sizeof menuBarItems / sizeof menuBarItems[0]);

// A null query is tested before the call, and the defaults differ: no check mark, but enabled.
bool IsMenuItemChecked(const MenuItem& item) { return item.checked && item.checked(); }
bool IsMenuItemEnabled(const MenuItem& item) { return !item.enabled || item.enabled(); }

bool DispatchMenuShortcut(int keyCode) {
  for (int i = 0; i < menuBarItemCount; i++) {
    const MenuItem& item = menuBarItems[i];
    // The negative test keeps a keyCode of -1 from matching rows that have no shortcut.
    if (item.shortcutKey < 0 || item.shortcutKey != keyCode) continue;
    // A disabled item still consumes its key: Ctrl+R without a remote panel runs nothing and
    // returns true.
    if (IsMenuItemEnabled(item)) item.action();
    return true;
  }
  return false;
}
