// The delegate's windows on a real window of the test display (no window
// manager there): desktop mode and back with its frame rates, the modes
// excluding each other so only the normal frame is ever saved, Reset Windows
// from full screen, the close path in a mode, hiding and showing a panel,
// a panel never shown keeping its saved origin, panels that do not exist, a
// saved frame on no screen or larger than its screen, the first places of
// the panels on one screen or several, and the rule for floating panels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"
#include "app/OnScreenMenu.h"
#include "app/PanelPlacement.h"
#include "app/RemoteControls.h"
#include "app/Settings.h"
#include "platform/SettingsStore.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"
#include "platform/SdlEvents.h"
#include "support/EngineTestContext.h"
#include "support/OverlayState.h"
#include "support/PumpLoop.h"
#include "support/WaitFor.h"

#include <X11/Xlib.h>

namespace {

using platform::WindowFrame;

std::string FrameText(int x, int y, int w, int h) {
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

std::string WindowFrameText(platform::Window* window) {
  int x, y, w, h;
  platform::GetWindowFrame(window, &x, &y, &w, &h);
  return FrameText(x, y, w, h);
}

std::string Text(const WindowFrame& f) { return FrameText(f.x, f.y, f.width, f.height); }

std::string SavedFrameText() { return FrameText(mainOriginX, mainOriginY, mainSizeX, mainSizeY); }

class DelegateTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testing_support::ResetOverlayState();
    InitRemoteControls(&remoteControls);
    mainWindow = window;
    fullscreen = 0;
    desktopMode = 0;
    mainOriginX = mainOriginY = mainSizeX = mainSizeY = -1;
    remotePosX = remotePosY = themesPosX = themesPosY = -1;
    platform::GetScreenFrame(0, &screen);
    platform::SetWindowFrame(window, 100, 80, 300, 200);
  }
  void TearDown() override {
    mainWindow = nullptr;
    remotePanel = themesPanel = nullptr;
    if (panel) platform::DestroyWindow(panel);
    if (store.path.size()) {
      userDefaults = nullptr;
      CloseSettingsStore(&store);
      EXPECT_EQ(std::system(("rm -rf '" + storeFolder + "'").c_str()), 0);
    }
    EngineTest::TearDown();
  }
  void UseTemporaryStore() {
    char tmpl[] = "/tmp/lumivex-delegate-XXXXXX";
    storeFolder = mkdtemp(tmpl);
    ASSERT_TRUE(platform::OpenSettingsStore(&store, storeFolder + "/settings.json"));
    userDefaults = &store;
  }
  platform::Window* OpenPanel(int x, int y, int flags = 0) {
    platform::WindowSpec spec;
    spec.title = "Lumivex panel";
    spec.x = x;
    spec.y = y;
    spec.width = 120;
    spec.height = 90;
    spec.flags = flags;
    panel = platform::CreateGLWindow(spec);
    platform::MakeContextCurrent(platform::GetGLContext(window));
    return panel;
  }

  WindowFrame screen;
  platform::Window* panel = nullptr;
  platform::SettingsStore store;
  std::string storeFolder;
};

TEST_F(DelegateTest, DesktopModeCoversTheScreenAtLowRateAndLeavingRestoresAll) {
  SwitchDesktop();
  EXPECT_EQ(desktopMode, 1);
  EXPECT_EQ(wantedFPS, 15);
  EXPECT_EQ(e->wantedFps, 15);
  EXPECT_EQ(remoteControls.FPSSelector.selected, 0);  // Low
  EXPECT_EQ(e->screenMode, 1);
  EXPECT_EQ(SavedFrameText(), "100 80 300 200");
  EXPECT_EQ(WindowFrameText(window), FrameText(screen.x, screen.y, screen.width, screen.height));
  EXPECT_TRUE(platform::IsWindowVisible(window));

  SwitchDesktop();
  EXPECT_EQ(desktopMode, 0);
  EXPECT_EQ(wantedFPS, 60);
  EXPECT_EQ(remoteControls.FPSSelector.selected, 1);  // Screen
  EXPECT_EQ(WindowFrameText(window), "100 80 300 200");
}

TEST_F(DelegateTest, TheModesExcludeEachOtherSoOnlyTheNormalFrameIsSaved) {
  SwitchDesktop();
  SwitchFullscreen();  // leaves the desktop first
  EXPECT_EQ(desktopMode, 0);
  EXPECT_EQ(fullscreen, 1);
  EXPECT_EQ(wantedFPS, 60);
  EXPECT_TRUE(platform::IsWindowFullscreen(window));
  EXPECT_EQ(remoteControls.GoFullscreen.state, 1);
  EXPECT_EQ(SavedFrameText(), "100 80 300 200");

  SwitchDesktop();  // leaves full screen first
  EXPECT_EQ(fullscreen, 0);
  EXPECT_EQ(desktopMode, 1);
  EXPECT_FALSE(platform::IsWindowFullscreen(window));
  EXPECT_EQ(remoteControls.GoFullscreen.state, 0);
  EXPECT_EQ(SavedFrameText(), "100 80 300 200");

  SwitchDesktop();
  EXPECT_EQ(WindowFrameText(window), "100 80 300 200");
  EXPECT_EQ(e->screenMode, 1);
}

TEST_F(DelegateTest, ResetWindowsFromFullScreenLeavesItAndCentresTheWindow) {
  SwitchFullscreen();
  ASSERT_EQ(fullscreen, 1);
  ResetWindows();
  EXPECT_EQ(fullscreen, 0);
  EXPECT_FALSE(platform::IsWindowFullscreen(window));
  EXPECT_EQ(e->screenMode, 0);
  EXPECT_EQ(WindowFrameText(window), FrameText(screen.x + (screen.width - 300) / 2,
                                               screen.y + (screen.height - 200) / 2, 300, 200));
}

TEST_F(DelegateTest, ClosingInAModeSavesTheNormalFrameAndThePanelsOrigins) {
  UseTemporaryStore();
  themesPanel = OpenPanel(40, 50);
  SwitchDesktop();
  WindowWillClose(true);
  EXPECT_EQ(platform::GetSettingInteger(&store, "mainOriginX"), 100);
  EXPECT_EQ(platform::GetSettingInteger(&store, "mainOriginY"), 80);
  EXPECT_EQ(platform::GetSettingInteger(&store, "mainSizeX"), 300);
  EXPECT_EQ(platform::GetSettingInteger(&store, "mainSizeY"), 200);
  EXPECT_EQ(platform::GetSettingInteger(&store, "themesPosX"), 40);
  EXPECT_EQ(platform::GetSettingInteger(&store, "themesPosY"), 50);
  // No remote panel: its origin is left as it was.
  EXPECT_EQ(platform::GetSettingInteger(&store, "remotePosX"), -1);
}

// A window manager moves the windows and tells of it the way some do (a
// made-up ConfigureNotify giving the place inside its own decoration, which
// SDL takes for the place on the screen); then the server stops answering,
// held here by another client's grab as a stopped server holds it. The
// close saves the places on the screen the server last gave, and saves them
// without it. Were the close to wait for the server, the grab would be let
// go only when the test gave up on it.
TEST_F(DelegateTest, TheCloseSavesTheWindowsPlacesOnTheScreenWithoutAskingTheServer) {
  UseTemporaryStore();
  themesPanel = OpenPanel(40, 50);
  Display* manager = XOpenDisplay(nullptr);
  ASSERT_NE(manager, nullptr);
  const struct {
    platform::Window* window;
    int x, y;
  } moves[] = {{window, 260, 190}, {themesPanel, 620, 410}};
  for (const auto& m : moves) {
    ::Window id = platform::GetNativeWindowId(m.window);
    XMoveWindow(manager, id, m.x, m.y);
    XEvent told = {};
    told.xconfigure.type = ConfigureNotify;
    told.xconfigure.event = told.xconfigure.window = id;
    told.xconfigure.x = told.xconfigure.y = 32;
    told.xconfigure.width = 1;  // unchanged sizes would tell SDL of no move at all
    told.xconfigure.height = 1;
    XSendEvent(manager, id, False, StructureNotifyMask, &told);
  }
  XSync(manager, False);
  auto misled = [&] {
    for (const auto& m : moves) {
      int x = 0, y = 0;
      SDL_GetWindowPosition(platform::GetSdlWindow(m.window), &x, &y);
      if (x != 32 || y != 32) return false;
    }
    return true;
  };
  ASSERT_TRUE(testing_support::PumpUntil(misled, 30)) << "the made-up events did not arrive";

  XGrabServer(manager);
  XSync(manager, False);
  bool waited = testing_support::WaitedForTheHold([] { WindowWillClose(true); },
                                                  [&] {
                                                    XUngrabServer(manager);
                                                    XSync(manager, False);
                                                  });
  EXPECT_FALSE(waited) << "the close waited for the server";

  for (const auto& m : moves) {
    ::Window id = platform::GetNativeWindowId(m.window), child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(manager, id, DefaultRootWindow(manager), 0, 0, &x, &y, &child);
    EXPECT_EQ(FrameText(x, y, 0, 0), FrameText(m.x, m.y, 0, 0)) << "the server's place";
  }
  EXPECT_EQ(FrameText(platform::GetSettingInteger(&store, "mainOriginX"), platform::GetSettingInteger(&store, "mainOriginY"),
                      platform::GetSettingInteger(&store, "mainSizeX"), platform::GetSettingInteger(&store, "mainSizeY")),
            "260 190 300 200");
  EXPECT_EQ(platform::GetSettingInteger(&store, "themesPosX"), 620);
  EXPECT_EQ(platform::GetSettingInteger(&store, "themesPosY"), 410);
  XCloseDisplay(manager);
}

TEST_F(DelegateTest, APanelIsOnlyHiddenAndComesBackWhereItWas) {
  themesPanel = OpenPanel(40, 50);
  menuLocked = 1;
  EXPECT_FALSE(WindowShouldClose(themesPanel));
  EXPECT_FALSE(platform::IsWindowVisible(themesPanel));
  EXPECT_EQ(menuLocked, 0);
  EXPECT_TRUE(WindowShouldClose(window));

  ViewThemes();  // hidden: shown
  EXPECT_TRUE(platform::IsWindowVisible(themesPanel));
  platform::SetWindowFrame(themesPanel, 70, 60, 120, 90);
  ViewThemes();  // shown: its origin is stored and it is hidden
  EXPECT_FALSE(platform::IsWindowVisible(themesPanel));
  EXPECT_EQ(themesPosX, 70);
  EXPECT_EQ(themesPosY, 60);
  platform::SetWindowFrame(themesPanel, 0, 0, 120, 90);
  ViewThemes();
  EXPECT_EQ(WindowFrameText(themesPanel), "70 60 120 90");
}

// A panel's hidden window is made at a place of no one's choosing: a run
// that never shows the panel keeps the origin saved before. One shown in the
// run is saved where it is, even when something other than the program hid
// it (a window manager's minimising along with the animation).
TEST_F(DelegateTest, APanelNeverShownKeepsItsSavedOriginAtTheClose) {
  UseTemporaryStore();
  const struct {
    const char* what;
    bool remote, shown;
    const char* keptX;
    int savedX, savedY;
  } cases[] = {
      {"the browser, never shown", false, false, "themesPosX", 162, 292},
      {"the remote, never shown", true, false, "remotePosX", 162, 292},
      {"the browser, shown and moved", false, true, "themesPosX", 300, 310},
      {"the remote, shown and moved", true, true, "remotePosX", 300, 310},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (panel) platform::DestroyWindow(panel);
    OpenPanel(630, 280, platform::kWindowHidden);
    remotePanel = c.remote ? panel : nullptr;
    themesPanel = c.remote ? nullptr : panel;
    int32_t* x = c.remote ? &remotePosX : &themesPosX;
    int32_t* y = c.remote ? &remotePosY : &themesPosY;
    *x = 162;
    *y = 292;
    if (c.shown) {
      PlacePanelWindow(panel, x, y);  // as a panel is shown
      platform::ShowWindow(panel);
      platform::SetWindowFrame(panel, 300, 310, 120, 90);
      platform::HideWindow(panel);
    }
    WindowWillClose(false);
    EXPECT_EQ(platform::GetSettingInteger(&store, c.keptX), c.savedX);
    EXPECT_EQ(*x, c.savedX);
    EXPECT_EQ(*y, c.savedY);
  }
}

// Shown with no origin saved, or one saved on a screen that is gone, a panel
// goes beside the animation; a lost origin is replaced by the new one, an
// origin on a screen is kept as it was.
TEST_F(DelegateTest, APanelWithNoPlaceOnTheScreensShowsBesideTheAnimation) {
  themesPanel = OpenPanel(40, 50);
  const WindowFrame beside = {408, 80, 120, 90};  // right of the 300 x 200 window at 100, 80
  const struct {
    const char* what;
    int savedX, savedY;
    WindowFrame shown;
    int keptX;
  } cases[] = {
      {"none saved", -1, -1, beside, -1},
      {"saved on a screen that is gone", screen.x + screen.width + 500, 40, beside, beside.x},
      {"saved above the screen", 200, -400, beside, beside.x},
      {"saved on the screen", 30, 20, {30, 20, 120, 90}, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::HideWindow(themesPanel);
    platform::SetWindowFrame(themesPanel, 700, 500, 120, 90);
    themesPosX = c.savedX;
    themesPosY = c.savedY;
    ViewThemes();
    EXPECT_TRUE(platform::IsWindowVisible(themesPanel));
    EXPECT_EQ(WindowFrameText(themesPanel), Text(c.shown));
    EXPECT_EQ(themesPosX, c.keptX);
  }
}

// A panel shown but under another window is out of sight already: the
// toggle brings it up. Only one in sight is hidden, or one under a window a
// raise cannot pass ("always on top"), which would otherwise be raised at
// every toggle and never hidden.
TEST_F(DelegateTest, TheToggleRaisesACoveredPanelAndHidesOneInSight) {
  themesPanel = OpenPanel(40, 50);
  const struct {
    const char* what;
    int mainX, mainY;
    bool onTop;  // the animation's window always on top
    bool shownAfter;
  } cases[] = {
      {"the animation over it", 100, 80, false, true},
      {"the animation above it in the stack, beside it", 600, 500, false, false},
      {"the animation always on top, over it", 100, 80, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is the server's to read only from a window's mapping on.
    platform::HideWindow(window);
    platform::SetWindowFloating(window, c.onTop);
    platform::ShowWindow(window);
    platform::ShowWindow(themesPanel);
    platform::SetWindowFrame(themesPanel, 40, 50, 120, 90);
    platform::SetWindowFrame(window, c.mainX, c.mainY, 300, 200);
    platform::RaiseWindow(window);
    EXPECT_EQ(platform::IsWindowCovered(themesPanel), c.shownAfter);
    ViewThemes();
    EXPECT_EQ(platform::IsWindowVisible(themesPanel), c.shownAfter);
    if (!c.shownAfter) continue;
    EXPECT_FALSE(platform::IsWindowCovered(themesPanel));
    ViewThemes();  // now in sight
    EXPECT_FALSE(platform::IsWindowVisible(themesPanel));
  }
}

TEST_F(DelegateTest, MissingPanelsAreSkipped) {
  menuLocked = 1;
  ViewRemote();
  ViewThemes();
  EXPECT_EQ(menuLocked, 1);
  EXPECT_EQ(remotePosX, -1);
  EXPECT_EQ(themesPosX, -1);
}

TEST_F(DelegateTest, TheLaunchPutsTheSavedFrameOnAScreenAndNoLargerThanIt) {
  const struct {
    WindowFrame saved;
    WindowFrame shown;
  } cases[] = {
      {{screen.x + screen.width + 500, 40, 320, 240},
       {screen.x + (screen.width - 320) / 2, screen.y + (screen.height - 240) / 2, 320, 240}},
      {{screen.x, screen.y, 100000, 100000}, screen},
  };
  for (const auto& c : cases) {
    mainOriginX = c.saved.x;
    mainOriginY = c.saved.y;
    mainSizeX = c.saved.width;
    mainSizeY = c.saved.height;
    fullscreen = 1;  // a stored full screen is not restored
    ApplicationDidFinishLaunching();
    EXPECT_EQ(fullscreen, 0);
    EXPECT_TRUE(platform::IsWindowVisible(window));
    EXPECT_EQ(WindowFrameText(window), FrameText(c.shown.x, c.shown.y, c.shown.width, c.shown.height));
  }
}

TEST(WindowPlacementTest, ASavedFrameIsCutToTheScreensItLiesOnAndTheGLAndCentredWhenOnNone) {
  const WindowFrame screens[2] = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
  const struct {
    WindowFrame saved;
    int screenCount;
    int largest;  // the GL's largest viewport side
    WindowFrame placed;
  } cases[] = {
      {{100, 80, 300, 200}, 2, 16384, {100, 80, 300, 200}},
      {{-250, -150, 300, 200}, 2, 16384, {-250, -150, 300, 200}},  // a corner still on the screen
      {{2000, 500, 300, 200}, 2, 16384, {2000, 500, 300, 200}},    // on the second screen
      {{1270, 80, 300, 200}, 2, 16384, {1270, 80, 300, 200}},      // across both, and fits
      {{3300, 80, 300, 200}, 2, 16384, {490, 412, 300, 200}},
      {{-300, 80, 300, 200}, 2, 16384, {490, 412, 300, 200}},      // touching the edge is not on it
      {{2000, 500, 300, 200}, 1, 16384, {490, 412, 300, 200}},  // that screen is gone
      {{3300, 80, 300, 200}, 0, 16384, {3300, 80, 300, 200}},      // no screen known: as saved
      // Larger than one screen but on the screens together: as saved.
      {{1400, 100, 1600, 900}, 2, 16384, {1400, 100, 1600, 900}},  // wider than the first screen
      {{0, 0, 3200, 1024}, 2, 16384, {0, 0, 3200, 1024}},          // over both
      {{0, 0, 3200, 1080}, 2, 16384, {0, 0, 3200, 1080}},          // both, to the taller one's foot
      // Larger than the screens it lies on: cut to them and on them.
      {{0, 0, 32767, 32767}, 1, 16384, {0, 0, 1280, 1024}},
      {{0, 0, 100000, 100000}, 2, 16384, {0, 0, 3200, 1080}},
      {{-50000, 100, 100000, 200}, 2, 16384, {0, 100, 3200, 200}},
      {{0, 0, 4000, 1024}, 2, 16384, {0, 0, 3200, 1024}},
      {{100, 80, 300, 2000}, 2, 16384, {100, 0, 300, 1024}},        // on the first screen only
      {{1300, 0, 3000, 500}, 2, 16384, {1280, 0, 1920, 500}},       // on the second screen only
      // On no screen and larger than the first: cut and centred.
      {{8192, 8192, 8192, 8192}, 2, 16384, {0, 0, 1280, 1024}},
      {{2000000000, 2000000000, 2000000000, 2000000000}, 2, 16384, {0, 0, 1280, 1024}},
      {{-2000000000, -2000000000, 2000000000, 2000000000}, 2, 16384, {0, 0, 1280, 1024}},
      // The GL's bound holds with no screen known, below a screen's size and
      // across screens.
      {{3300, 80, 40000, 300}, 0, 16384, {3300, 80, 16384, 300}},
      {{100, 80, 1200, 200}, 1, 1000, {100, 80, 1000, 200}},
      {{0, 0, 3200, 1024}, 2, 2048, {0, 0, 2048, 1024}},
      {{100, 80, 1200, 200}, 1, 0, {100, 80, 1200, 200}},  // 0: no bound known
  };
  for (const auto& c : cases) {
    WindowFrame p = PlaceSavedFrame(c.saved, screens, c.screenCount, c.largest, c.largest);
    EXPECT_EQ(FrameText(p.x, p.y, p.width, p.height),
              FrameText(c.placed.x, c.placed.y, c.placed.width, c.placed.height))
        << FrameText(c.saved.x, c.saved.y, c.saved.width, c.saved.height) << " on " << c.screenCount;
  }
}

// At a first launch the animation and the remote panel are centred together
// where they fit side by side; elsewhere the animation stays centred.
TEST(WindowPlacementTest, AFirstLaunchMakesRoomForTheRemoteWhereBothFit) {
  const struct {
    WindowFrame screen, main;
    int panelWidth;
    WindowFrame placed;
  } cases[] = {
      {{0, 0, 1920, 1080}, {560, 240, 800, 600}, 780, {166, 240, 800, 600}},
      {{0, 0, 2560, 1440}, {880, 420, 800, 600}, 780, {486, 420, 800, 600}},
      {{0, 0, 1588, 1000}, {394, 200, 800, 600}, 780, {0, 200, 800, 600}},      // just fits
      {{0, 0, 1587, 1000}, {393, 200, 800, 600}, 780, {393, 200, 800, 600}},    // one pixel short
      {{0, 0, 1280, 1024}, {240, 212, 800, 600}, 780, {240, 212, 800, 600}},
      {{0, 0, 1920, 1080}, {560, 240, 800, 600}, 280, {416, 240, 800, 600}},    // the smallest remote
      {{1280, 0, 1920, 1080}, {1840, 240, 800, 600}, 780, {1446, 240, 800, 600}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(PlaceFirstMainFrame(c.screen, c.main, c.panelWidth)), Text(c.placed))
        << "screen " << Text(c.screen) << " main " << Text(c.main);
}

// Beside the animation where the screen holds the panel whole, with room
// for title bars; else where it covers the least of the animation, then of
// the other panel.
TEST(WindowPlacementTest, APanelGoesBesideTheAnimationElseWhereItCoversLeast) {
  const WindowFrame remote = {974, 240, 780, 600};
  const struct {
    const char* what;
    WindowFrame screen, main;
    int width, height;
    const WindowFrame* other;
    WindowFrame placed;
  } cases[] = {
      {"right", {0, 0, 1920, 1080}, {166, 240, 800, 600}, 780, 600, nullptr, {974, 240, 780, 600}},
      {"right, on a second screen", {1280, 0, 1920, 1080}, {1300, 100, 800, 600}, 780, 600, nullptr,
       {2108, 100, 780, 600}},
      {"right, held to the screen's bottom", {0, 0, 1920, 1080}, {100, 700, 800, 300}, 780, 600, nullptr,
       {908, 480, 780, 600}},
      {"left", {0, 0, 1920, 1080}, {1000, 100, 800, 600}, 780, 600, nullptr, {212, 100, 780, 600}},
      {"below, under the title bar's room", {0, 0, 1280, 1600}, {240, 100, 800, 600}, 780, 600, nullptr,
       {240, 740, 780, 600}},
      {"above", {0, 0, 1280, 1600}, {240, 900, 800, 600}, 780, 600, nullptr, {240, 260, 780, 600}},
      // No room beside: the corner that covers the least (540 x 388 of the
      // animation, where the panel's old place covered 540 x 600).
      {"no room", {0, 0, 1280, 1024}, {240, 212, 800, 600}, 780, 600, nullptr, {500, 424, 780, 600}},
      {"larger than the screen", {0, 0, 640, 480}, {0, 0, 640, 480}, 780, 600, nullptr, {0, 32, 780, 600}},
      // The themes panel with the remote beside the animation: it keeps off
      // the animation and covers the least of the remote.
      {"beside the remote", {0, 0, 1920, 1080}, {166, 240, 800, 600}, 660, 520, &remote, {1260, 560, 660, 520}},
      {"where the remote is not", {0, 0, 2560, 1440}, {166, 240, 800, 600}, 660, 520, &remote,
       {166, 880, 660, 520}},
  };
  for (const auto& c : cases) {
    WindowFrame placed = PlacePanel(c.screen, c.main, c.width, c.height, c.other, c.other ? 1 : 0);
    EXPECT_EQ(Text(placed), Text(c.placed)) << c.what;
  }
}

// Where the animation's screen has no room beside it, a panel goes beside it
// on another screen that holds it, on the side toward that screen, in line
// with it; where none does, it stays on the animation's screen covering the
// least.
TEST(WindowPlacementTest, APanelGoesToAnotherScreenWhereTheAnimationsHasNoRoom) {
  const WindowFrame first = {0, 0, 1280, 1024}, wide = {0, 0, 1920, 1080}, second = {1280, 0, 1920, 1080};
  const WindowFrame centred = {240, 212, 800, 600}, remoteOnSecond = {1280, 212, 780, 600};
  const struct {
    const char* what;
    WindowFrame screens[2];
    int screenCount, mainScreen;
    WindowFrame main;
    int width, height;
    const WindowFrame* other;
    WindowFrame placed;
  } cases[] = {
      {"one screen that holds both", {wide}, 1, 0, {166, 240, 800, 600}, 780, 600, nullptr, {974, 240, 780, 600}},
      {"one screen too small: the least cover", {first}, 1, 0, centred, 780, 600, nullptr, {500, 424, 780, 600}},
      {"two side by side: the second's near edge", {first, second}, 2, 0, centred, 780, 600, nullptr,
       {1280, 212, 780, 600}},
      {"the second left of the first", {{1920, 0, 1280, 1024}, wide}, 2, 0, {2160, 212, 800, 600}, 780, 600,
       nullptr, {1140, 212, 780, 600}},
      {"the second below the first", {first, {0, 1024, 1920, 1080}}, 2, 0, centred, 780, 600, nullptr,
       {240, 1056, 780, 600}},
      {"the animation on the second, the first holding the panel", {first, second}, 2, 1, {1400, 100, 1700, 900},
       780, 600, nullptr, {500, 100, 780, 600}},
      {"the other screen too small for the panel", {first, {1280, 0, 640, 480}}, 2, 0, centred, 780, 600, nullptr,
       {500, 424, 780, 600}},
      // The theme browser once the remote is on the second screen: beside
      // the remote there, covering neither.
      {"the browser beside the remote", {first, second}, 2, 0, centred, 660, 520, &remoteOnSecond,
       {2068, 212, 660, 520}},
      {"the browser with no room left on the second", {first, {1280, 0, 1280, 1024}}, 2, 0, centred, 660, 520,
       &remoteOnSecond, {620, 504, 660, 520}},
  };
  for (const auto& c : cases) {
    WindowFrame placed = PlacePanelOnScreens(c.screens, c.screenCount, c.mainScreen, c.main, c.width, c.height,
                                             c.other, c.other ? 1 : 0);
    EXPECT_EQ(Text(placed), Text(c.placed)) << c.what;
  }
}

// Grown or on a screen that shrank, a panel moves as little as it must to
// lie whole on the screen, title bar room included.
TEST(WindowPlacementTest, APanelIsKeptWholeOnItsScreen) {
  const WindowFrame second = {1280, 0, 1920, 1080};
  const struct {
    WindowFrame screen, panel, kept;
  } cases[] = {
      {second, {1400, 100, 780, 600}, {1400, 100, 780, 600}},       // already whole
      {second, {2554, 690, 780, 600}, {2420, 480, 780, 600}},       // grown at the corner
      {second, {1300, 10, 780, 600}, {1300, 32, 780, 600}},         // its title bar off the top
      {second, {1200, 100, 780, 600}, {1280, 100, 780, 600}},       // over the screen's left edge
      {{0, 0, 1280, 1024}, {900, 900, 780, 600}, {500, 424, 780, 600}},  // the screen shrank under it
      {{0, 0, 640, 480}, {100, 100, 780, 600}, {0, 32, 780, 600}},  // larger than the screen: its corner
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(KeepPanelOnScreen(c.screen, c.panel)), Text(c.kept)) << Text(c.panel) << " on " << Text(c.screen);
}

TEST(WindowPlacementTest, AnOriginIsOnAScreenOnlyInsideOne) {
  const WindowFrame screens[2] = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
  EXPECT_TRUE(IsPointOnScreens(0, 0, screens, 2));
  EXPECT_TRUE(IsPointOnScreens(1279, 1023, screens, 2));
  EXPECT_TRUE(IsPointOnScreens(3199, 1079, screens, 2));
  EXPECT_FALSE(IsPointOnScreens(-1, 10, screens, 2));
  EXPECT_FALSE(IsPointOnScreens(100, 1024, screens, 2));  // below the first, beside no second
  EXPECT_FALSE(IsPointOnScreens(2000, 500, screens, 1));  // that screen is gone
  EXPECT_FALSE(IsPointOnScreens(3200, 0, screens, 2));
}

TEST(WindowPlacementTest, PanelsFloatOverFullScreenOnTheFirstScreenOnly) {
  EXPECT_TRUE(PanelsFloatInFullscreen(0));
  EXPECT_FALSE(PanelsFloatInFullscreen(1));
  EXPECT_FALSE(PanelsFloatInFullscreen(2));
}

}  // namespace
