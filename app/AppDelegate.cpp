// The windows and their modes. A mode is left before the other is entered,
// so the frame saved on entering is always the normal window's: leaving the
// desktop for full screen never stores the desktop's frame as the one to go
// back to.
#include "app/AppDelegate.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "app/LumivexView.h"
#include "app/OnScreenMenu.h"
#include "app/PanelPlacement.h"
#include "app/PlaybackSetters.h"
#include "app/RemoteControls.h"
#include "app/RemotePanel.h"
#include "app/Screenshot.h"
#include "app/Settings.h"
#include "app/SyphonOutput.h"
#include "app/UpdateCheck.h"
#include "engine/Engine.h"
#include "platform/AppLoop.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"

uint8_t desktopMode = 0;
platform::Window* mainWindow = nullptr;
platform::Window* remotePanel = nullptr;
platform::Window* themesPanel = nullptr;

namespace {

using platform::WindowFrame;

constexpr int kMaxScreens = 8;

// Why the close's shots were not saved; empty when none was lost.
std::string screenshotsLostAtClose;

WindowFrame GetFirstScreenFrame() {
  WindowFrame screen;
  platform::GetScreenFrame(0, &screen);
  return screen;
}

int ReadScreenFrames(WindowFrame* screens, bool (*read)(int, WindowFrame*) = platform::GetScreenFrame);

// The screens as the last look found them, to tell when they change.
struct SeenScreens {
  WindowFrame frames[kMaxScreens];
  int count = -1;  // not looked at yet
} seenScreens;

// A shown panel stays on the screen it is on when that screen shrinks or
// moves, as it does when the panel grows; one the user left partly off a
// screen that did not change stays where it is.
void KeepPanelsOnChangedScreens() {
  WindowFrame screens[kMaxScreens];
  int count = ReadScreenFrames(screens);
  auto same = [](const WindowFrame& a, const WindowFrame& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  bool changed = seenScreens.count >= 0 &&
                 (count != seenScreens.count || !std::equal(screens, screens + count, seenScreens.frames, same));
  std::copy(screens, screens + count, seenScreens.frames);
  seenScreens.count = count;
  if (!changed) return;
  for (platform::Window* panel : {remotePanel, themesPanel}) {
    if (!panel || !platform::IsWindowVisible(panel)) continue;
    WindowFrame frame = {0, 0, 0, 0}, usable;
    platform::GetWindowFrame(panel, &frame.x, &frame.y, &frame.width, &frame.height);
    int screen = platform::GetWindowScreen(panel);
    if (!platform::GetScreenUsableFrame(screen < 0 ? 0 : screen, &usable)) continue;
    WindowFrame kept = KeepPanelOnScreen(usable, frame);
    if (kept.x != frame.x || kept.y != frame.y)
      platform::SetWindowFrame(panel, kept.x, kept.y, kept.width, kept.height);
  }
}

void OnPreviewTick(void*) {
  UpdateRemotePreview();
  KeepPanelsOnChangedScreens();
}

// Frames are saved as known from the server's last events: the close saves
// them too, and a server that does not answer then must not hold the save.
void SaveMainFrame() {
  int x = 0, y = 0, width = 0, height = 0;
  if (mainWindow) platform::GetKnownWindowFrame(mainWindow, &x, &y, &width, &height);
  mainOriginX = x;
  mainOriginY = y;
  mainSizeX = width;
  mainSizeY = height;
}

WindowFrame GetSavedMainFrame() { return {mainOriginX, mainOriginY, mainSizeX, mainSizeY}; }

bool HasSavedMainFrame() { return mainOriginX != -1 && mainSizeX > 0 && mainSizeY > 0; }

WindowFrame ReadWindowFrame(platform::Window* window) {
  WindowFrame f = {0, 0, 0, 0};
  platform::GetWindowFrame(window, &f.x, &f.y, &f.width, &f.height);
  return f;
}

// The screens whole, or their usable parts; one that cannot be read has no area.
int ReadScreenFrames(WindowFrame* screens, bool (*read)(int, WindowFrame*)) {
  int count = platform::CountScreens();
  if (count > kMaxScreens) count = kMaxScreens;
  for (int i = 0; i < count; i++)
    if (!read(i, &screens[i])) screens[i] = {0, 0, 0, 0};
  return count;
}

int GetMainWindowScreen(int screenCount) {
  int screen = platform::GetWindowScreen(mainWindow);
  return screen < 0 || screen >= screenCount ? 0 : screen;
}

// The frames of the shown panels besides this one, which a panel placed
// beside the animation should not cover either.
int ReadOtherPanelFrames(platform::Window* panel, WindowFrame* frames) {
  int count = 0;
  for (platform::Window* other : {themesPanel, remotePanel})
    if (other && other != panel && platform::IsWindowVisible(other)) frames[count++] = ReadWindowFrame(other);
  return count;
}

// A first launch gives the animation and the remote panel beside it room on
// the animation's screen, when they fit there side by side; where they do
// not, the panel may find its room on another screen (PlacePanelWindow).
void MakeRoomForRemote() {
  if (!remotePanel || remotePosX != -1) return;
  WindowFrame usable;
  if (!platform::GetScreenUsableFrame(GetMainWindowScreen(platform::CountScreens()), &usable)) return;
  WindowFrame main = ReadWindowFrame(mainWindow);
  WindowFrame placed = PlaceFirstMainFrame(usable, main, ReadWindowFrame(remotePanel).width);
  platform::SetWindowFrame(mainWindow, placed.x, placed.y, placed.width, placed.height);
}

// A panel never shown stands where its hidden window was made, a place of
// no one's choosing, and keeps the origin an earlier run saved.
void SavePanelOrigin(platform::Window* panel, int32_t* x, int32_t* y) {
  if (!panel || !platform::WasWindowShown(panel)) return;
  int px = 0, py = 0;
  platform::GetKnownWindowFrame(panel, &px, &py, nullptr, nullptr);
  *x = px;
  *y = py;
}

// A window manager may let go of the tie when the main window is withdrawn
// and mapped again, as the desktop mode does, so each mode change ties the
// panels again.
void TiePanelsToMainWindow() {
  for (platform::Window* panel : {themesPanel, remotePanel})
    if (panel && mainWindow) platform::SetWindowTransientFor(panel, mainWindow);
}

// The theme panel first, then the remote, as they were stacked.
void RaiseVisiblePanels(bool floating) {
  TiePanelsToMainWindow();
  for (platform::Window* panel : {themesPanel, remotePanel}) {
    if (!panel || !platform::IsWindowVisible(panel)) continue;
    platform::SetWindowFloating(panel, floating);
    platform::RaiseWindow(panel);
  }
}

// A paused view draws nothing, so the new surface would show garbage.
void ClearWhenPaused() {
  if (paused && engine) engine->ClearAndPresent();
}

void SetScreenMode(int32_t mode) {
  if (engine) engine->screenMode = mode;
}

bool IsViewFullscreen() { return mainWindow && platform::IsWindowFullscreen(mainWindow); }

void LeaveFullscreenMode() {
  if (mainWindow) {
    platform::LeaveFullscreen(mainWindow);
    if (HasSavedMainFrame())
      platform::SetWindowFrame(mainWindow, mainOriginX, mainOriginY, mainSizeX, mainSizeY);
    platform::RaiseWindow(mainWindow);
  }
  RaiseVisiblePanels(false);
  remoteControls.GoFullscreen.state = 0;
  SetScreenMode(0);
  fullscreen = 0;
}

void LeaveDesktopBackground() {
  if (mainWindow) platform::LeaveDesktopMode(mainWindow, GetSavedMainFrame());
  RaiseVisiblePanels(false);
  SetScreenMode(1);
  desktopMode = 0;
  SetFrameRate(1);
  remoteControls.FPSSelector.selected = SetFrameRate(-1);
}

// Along one axis: a side longer than the room is cut to it, and a side that
// was cut lies in the room, moved no further than it must; a side that fits
// keeps its origin, as the user left it.
void FitSide(int* origin, int* side, int savedSide, int roomOrigin, int roomSide) {
  if (*side > roomSide) *side = roomSide;
  if (*side == savedSide) return;
  *origin = std::clamp(*origin, roomOrigin, roomOrigin + roomSide - *side);
}

}  // namespace

WindowFrame PlaceSavedFrame(const WindowFrame& saved, const WindowFrame* screens, int screenCount, int largestWidth,
                            int largestHeight) {
  WindowFrame placed = saved;
  // Larger than the GL can draw, the window could never show a frame.
  if (largestWidth > 0 && placed.width > largestWidth) placed.width = largestWidth;
  if (largestHeight > 0 && placed.height > largestHeight) placed.height = largestHeight;
  if (screenCount < 1) return placed;
  // The room is every screen the frame lies on, taken together: a window
  // stretched over two screens on purpose stays so. What lies outside it
  // lies on no screen, and only that is cut.
  long long left = 0, top = 0, right = 0, bottom = 0;
  bool met = false;
  for (int i = 0; i < screenCount; i++) {
    const WindowFrame& s = screens[i];
    if (CountSharedArea(saved, s) == 0) continue;
    long long r = (long long)s.x + s.width, b = (long long)s.y + s.height;
    left = met ? std::min(left, (long long)s.x) : s.x;
    top = met ? std::min(top, (long long)s.y) : s.y;
    right = met ? std::max(right, r) : r;
    bottom = met ? std::max(bottom, b) : b;
    met = true;
  }
  if (!met) {
    const WindowFrame& first = screens[0];
    if (first.width > 0) placed.width = std::min(placed.width, first.width);
    if (first.height > 0) placed.height = std::min(placed.height, first.height);
    placed.x = first.x + (first.width - placed.width) / 2;
    placed.y = first.y + (first.height - placed.height) / 2;
    return placed;
  }
  // Screens are at most a few thousand pixels each, so the room fits an int.
  FitSide(&placed.x, &placed.width, saved.width, (int)left, (int)(right - left));
  FitSide(&placed.y, &placed.height, saved.height, (int)top, (int)(bottom - top));
  return placed;
}

void SaveSettingsOnClose() {
  platform::BeginCloseSave();
  platform::EndCloseSave(SaveSettings());
}

bool PanelsFloatInFullscreen(int windowScreen) { return windowScreen <= 0; }

void PlacePanelWindow(platform::Window* panel, int32_t* savedX, int32_t* savedY) {
  if (!panel) return;
  WindowFrame frame = ReadWindowFrame(panel);
  WindowFrame screens[kMaxScreens];
  int count = ReadScreenFrames(screens);
  bool saved = *savedX != -1;
  // With no screen known there is nothing to judge the saved origin by.
  if (saved && (count == 0 || IsPointOnScreens(*savedX, *savedY, screens, count))) {
    platform::SetWindowFrame(panel, *savedX, *savedY, frame.width, frame.height);
    return;
  }
  // Placed for the first time: beside the animation, on its screen or
  // another. Saved on a screen that is gone: back on the first.
  WindowFrame usable[kMaxScreens];
  int usableCount = ReadScreenFrames(usable, platform::GetScreenUsableFrame);
  int screen = saved ? 0 : GetMainWindowScreen(usableCount);
  if (!mainWindow || usableCount == 0 || usable[screen].width <= 0) return;
  WindowFrame others[2];
  int otherCount = ReadOtherPanelFrames(panel, others);
  WindowFrame main = ReadWindowFrame(mainWindow);
  WindowFrame placed =
      saved ? PlacePanel(usable[0], main, frame.width, frame.height, others, otherCount)
            : PlacePanelOnScreens(usable, usableCount, screen, main, frame.width, frame.height, others, otherCount);
  platform::SetWindowFrame(panel, placed.x, placed.y, placed.width, placed.height);
  if (saved) {
    *savedX = placed.x;
    *savedY = placed.y;
  }
}

void ApplicationDidFinishLaunching() {
  InitRemoteControls(&remoteControls);
  if (!mainWindow) return;
  platform::HideWindow(mainWindow);
  // Before the panels are first shown, so the window manager stacks them
  // above the animation from the start.
  TiePanelsToMainWindow();
  // The remote at its stored size first, so a first launch makes room for
  // the panel as it will show.
  if (miniRemote != 0) ResizeRemote();
  // A hand-edited frame with no area would leave no window to see.
  if (HasSavedMainFrame()) {
    WindowFrame screens[kMaxScreens];
    int count = ReadScreenFrames(screens);
    int largestWidth = 0, largestHeight = 0;
    platform::GetLargestDrawableSize(mainWindow, &largestWidth, &largestHeight);
    WindowFrame frame = PlaceSavedFrame(GetSavedMainFrame(), screens, count, largestWidth, largestHeight);
    platform::SetWindowFrame(mainWindow, frame.x, frame.y, frame.width, frame.height);
  } else {
    MakeRoomForRemote();
  }
  fullscreen = 0;
  platform::ShowWindow(mainWindow);
  platform::RaiseWindow(mainWindow);
  PrepareRemote();
  ShowRemoteControlsForSize();
  // The remote panel's preview, which also takes Escape out of the modes.
  platform::AddRepeatingTick(1.0, OnPreviewTick, nullptr);
}

void SwitchFullscreen() {
  if (IsViewFullscreen()) {
    LeaveFullscreenMode();
  } else {
    if (desktopMode) LeaveDesktopBackground();
    SaveMainFrame();
    if (mainWindow) {
      platform::EnterFullscreen(mainWindow);
      platform::RaiseWindow(mainWindow);
    }
    RaiseVisiblePanels(PanelsFloatInFullscreen(platform::GetWindowScreen(mainWindow)));
    remoteControls.GoFullscreen.state = 1;
    SetScreenMode(1);
    fullscreen = 1;
  }
  ClearWhenPaused();
}

void SwitchDesktop() {
  if (desktopMode) {
    LeaveDesktopBackground();
  } else {
    if (IsViewFullscreen()) LeaveFullscreenMode();
    SaveMainFrame();
    if (mainWindow) platform::EnterDesktopMode(mainWindow, GetFirstScreenFrame());
    TiePanelsToMainWindow();
    SetScreenMode(1);
    desktopMode = 1;
    SetFrameRate(0);
    remoteControls.FPSSelector.selected = SetFrameRate(-1);
  }
  ClearWhenPaused();
}

void ResetWindows() {
  WindowFrame screen = GetFirstScreenFrame();
  if (fullscreen) {
    fullscreen = 0;
    // Only a window that is full screen is left; the switch would enter it.
    if (IsViewFullscreen()) SwitchFullscreen();
  }
  if (desktopMode) SwitchDesktop();
  for (platform::Window* window : {mainWindow, themesPanel, remotePanel}) {
    if (!window) continue;
    int width = 0, height = 0;
    platform::GetWindowFrame(window, nullptr, nullptr, &width, &height);
    platform::SetWindowFrame(window, screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2,
                             width, height);
  }
}

void ViewRemote() {
  if (!remotePanel) return;
  if (!platform::IsWindowVisible(remotePanel)) {
    PrepareRemote();
    platform::SetWindowFloating(remotePanel, false);
    platform::RaiseWindow(remotePanel);
  } else if (platform::IsWindowCovered(remotePanel)) {
    // Shown but under another window, it is hidden to the user already:
    // the toggle brings it up instead.
    platform::RaiseWindow(remotePanel);
  } else {
    HideRemotePanel();
  }
}

void ComeToFront() {
  if (!desktopMode) {
    if (mainWindow) platform::BringWindowToFront(mainWindow);
    return;
  }
  if (!remotePanel) return;
  if (!platform::IsWindowVisible(remotePanel)) PrepareRemote();
  platform::BringWindowToFront(remotePanel);
}

void HideRemotePanel() {
  if (!remotePanel) return;
  SavePanelOrigin(remotePanel, &remotePosX, &remotePosY);
  platform::HideWindow(remotePanel);
  SetMenuLock(false);
}

void ViewThemes() {
  if (!themesPanel) return;
  if (!platform::IsWindowVisible(themesPanel)) {
    PlacePanelWindow(themesPanel, &themesPosX, &themesPosY);
    platform::ShowWindow(themesPanel);
    platform::SetWindowFloating(themesPanel, false);
    platform::RaiseWindow(themesPanel);
  } else if (platform::IsWindowCovered(themesPanel)) {
    platform::RaiseWindow(themesPanel);
  } else {
    SavePanelOrigin(themesPanel, &themesPosX, &themesPosY);
    platform::HideWindow(themesPanel);
  }
}

bool WindowShouldClose(platform::Window* window) {
  if (!window || (window != remotePanel && window != themesPanel)) return true;
  // Shown again, a panel goes back to its saved origin: the one it had now.
  if (window == remotePanel) {
    HideRemotePanel();
    return false;
  }
  SavePanelOrigin(themesPanel, &themesPosX, &themesPosY);
  platform::HideWindow(window);
  SetMenuLock(false);
  return false;
}

void WindowWillClose(bool closingMainWindow) {
  SavePanelOrigin(remotePanel, &remotePosX, &remotePosY);
  SavePanelOrigin(themesPanel, &themesPosX, &themesPosY);
  if (!fullscreen && !desktopMode) SaveMainFrame();
  if (!closingMainWindow) {
    SaveSettingsOnClose();
    return;
  }
  // A shot still being written is the user's data as much as the settings
  // are, so it is part of the close's save: a close hurried by a second
  // signal ends right after the save, and the wait for the shot is bounded
  // (FinishScreenshots), so the ending still comes within seconds.
  platform::BeginCloseSave();
  bool saved = SaveSettings();
  std::string lost;
  // Said on standard output already; the alert comes after the close, which
  // a box must not hold up.
  if (!FinishScreenshots(&lost)) screenshotsLostAtClose = lost;
  platform::EndCloseSave(saved);
  StopSyphonOutput();
  StopUpdateCheck();
  FreeScreenshotSound();
}

void TellLostScreenshotsAfterClose() {
  if (screenshotsLostAtClose.empty()) return;
  TellLostScreenshotsInAlert(screenshotsLostAtClose);
  screenshotsLostAtClose.clear();
}
