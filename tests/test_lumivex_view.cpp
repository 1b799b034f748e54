// The view and the start-up on a real window: the start theme from a stored
// order, the engine's state after start-up, the key table with the on-screen
// menu hidden and shown, resizing, the paused and the unseen tick and the
// loop's wait they allow, a screenshot taken while paused, a MIDI program
// change through the frame tick, the close path's save, and the media
// threads ended before the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/MediaSource.h"
#include "app/OnScreenMenu.h"
#include "app/PictureLoader.h"
#include "app/Screenshot.h"
#include "app/Settings.h"
#include "app/StartController.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "engine/Clock.h"
#include "engine/FilePaths.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "input/VideoCapture.h"
#include "platform/AppLoop.h"
#include "platform/KeyCodes.h"
#include "platform/SettingsStore.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"
#include "support/GLTestContext.h"
#include "support/PumpLoop.h"
#include "support/TestEnvironment.h"
#include "support/TestPattern.h"

namespace {

using namespace platform;

std::string Key(const char* format, int n) {
  char key[32];
  snprintf(key, sizeof key, format, n);
  return key;
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lumivex-view-XXXXXX";
    folder = mkdtemp(tmpl);
    path = folder + "/settings.json";
    ASSERT_TRUE(OpenSettingsStore(&store, path));
    userDefaults = &store;
    // The test window brings up the application layer and keeps the GL
    // driver loaded; the view opens its own window beside it.
    anchor = testing_support::OpenGLTestWindow(64, 64);
    ASSERT_NE(anchor, nullptr) << "no display: the tests run under Xvfb";
  }
  void TearDown() override {
    DestroyLumivexView(view);
    view = nullptr;
    mainWindow = nullptr;
    // The feed lives as long as the process, as in the program.
    if (anchor) testing_support::CloseGLTestWindow(anchor);
    userDefaults = nullptr;
    CloseSettingsStore(&store);
    std::string cmd = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // The view on its window, shown as the launch shows it.
  void Launch() {
    view = CreateLumivexView(320, 240);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(engine, nullptr);
    mainWindow = view->window;
    ShowWindow(view->window);
  }
  // A store written by an earlier run with the order 12, 0, 1, 2, ... and
  // theme 12 disabled.
  void StoreOrderStartingWith12() {
    SetSettingBool(&store, "first_time", true);
    SetSettingInteger(&store, "midiPortNumber", -1);
    SetSettingInteger(&store, "totThemes", 92);
    int order[92];
    order[0] = 12;
    for (int p = 1; p < 92; p++) order[p] = p <= 12 ? p - 1 : p;
    for (int p = 0; p < 92; p++) {
      SetSettingInteger(&store, Key("Sort%d", p).c_str(), order[p]);
      SetSettingBool(&store, Key("theme%d", p).c_str(), p != 12);
    }
  }

  std::string folder, path;
  SettingsStore store;
  Window* anchor = nullptr;
  LumivexView* view = nullptr;
};

TEST_F(ViewTest, FirstLaunchStartsOnTheFirstThemeReadyAndTicking) {
  Launch();
  EXPECT_EQ(currentTheme, 0);
  EXPECT_EQ(loadedTheme, 0);
  EXPECT_EQ(nextTheme, -1);
  EXPECT_EQ(engine->ready, 1);
  EXPECT_EQ(engine->wantedFps, 60);
  EXPECT_EQ(engine->verticalSync, 1);
  EXPECT_EQ(engine->overlayHook, DrawOverlay);
  EXPECT_NE(engine->presentHook, nullptr);
  EXPECT_NE(audioFeed, nullptr);
  EXPECT_STREQ(messageTitle, "Welcome to Lumivex PRO v221");
  EXPECT_STREQ(messageText, "      In Fullscreen press SPACE for menu");
  EXPECT_TRUE(GetSettingBool(&store, "first_time"));
  EXPECT_EQ(charset, 0);  // a first launch loads nothing
  EXPECT_GT(view->timer, -1);
  EXPECT_EQ(engine->viewportWidth, 320);
  EXPECT_EQ(engine->viewportHeight, 240);

  int64_t before = engine->nowMs;
  for (int i = 0; i < 5; i++) RenderTimer(view);
  // The ticks read the clock: it moves on within a few more of them.
  int64_t deadline = GetTimeMs() + 10000;
  while (engine->nowMs == before && GetTimeMs() < deadline) RenderTimer(view);
  EXPECT_GT(engine->nowMs, before);
  EXPECT_EQ(mediaRefresh, 0);  // the start's change tick was taken by an Update
}

TEST_F(ViewTest, TheStartThemeIsTheFirstEnabledOfTheOrder) {
  StoreOrderStartingWith12();
  SetSettingBool(&store, "theme0", false);  // loads enabled all the same
  Launch();
  EXPECT_EQ(currentTheme, 0);
  EXPECT_EQ(themeTable[12].enabled, 0);
  EXPECT_EQ(themeTable[0].enabled, 1);
  EXPECT_EQ(charset, 2);
}

TEST_F(ViewTest, NoEnabledThemeEnablesTheFirstOfTheOrder) {
  SetStartupValues();
  for (auto& t : themeTable) t.enabled = 0;
  for (int p = 0; p < 92; p++) themeOrder[p] = 91 - p;
  EXPECT_EQ(ChooseStartTheme(), 91);
  EXPECT_EQ(themeTable[91].enabled, 1);
}

TEST_F(ViewTest, TheStoredFrameRateIsAppliedWithVerticalSyncUpTo1000) {
  // A rate no choice gives loads as the nearest rate, so all are at most 1000.
  const struct {
    int64_t stored;
    int applied;
    int verticalSync;
  } cases[] = {{30, 30, 1}, {1000, 1000, 1}, {1001, 1000, 1}, {0, 15, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ClearSettings(&store);
    SetSettingBool(&store, "first_time", true);
    SetSettingInteger(&store, "midiPortNumber", -1);
    SetSettingInteger(&store, "totThemes", 0);
    SetSettingInteger(&store, "wantedFPS", c.stored);
    Launch();
    EXPECT_EQ(engine->wantedFps, c.applied);
    EXPECT_EQ(engine->verticalSync, c.verticalSync);
    DestroyLumivexView(view);
    view = nullptr;
    mainWindow = nullptr;
  }
}

TEST_F(ViewTest, TheViewGivesTheEngineTheCameraAndEndsThePictureTaskBeforeTheEngine) {
  ClearSettings(&store);
  SetSettingBool(&store, "first_time", true);
  SetSettingInteger(&store, "midiPortNumber", -1);
  SetSettingInteger(&store, "useAlternateTexture", 2);
  SetSettingInteger(&store, "totPictures", 1);
  SetSettingString(&store, "userPicture0", testing_support::PathThatCannotExist("picture.png").c_str());
  Launch();
  EXPECT_EQ(engine->videoCapture, CameraVideoHooks());
  EXPECT_EQ(useAlternateTexture, 2);
  EXPECT_TRUE(IsPictureTaskRunning()) << "the stored Pictures source starts the task";
  DestroyLumivexView(view);
  view = nullptr;
  mainWindow = nullptr;
  EXPECT_FALSE(IsPictureTaskRunning());
  SetMediaSource(0);
}

TEST_F(ViewTest, KeysStepThemesOrDriveTheMenu) {
  Launch();
  const struct {
    const char* what;
    int key;
    bool menuShown;
    int themeAfter;  // starting from theme 10
    bool escape;
  } cases[] = {
      {"P", kKeyP, false, 9, false},
      {"keypad 4", kKeyKeypad4, false, 9, false},
      {"left arrow", kKeyLeftArrow, false, 9, false},
      {"N", kKeyN, false, 11, false},
      {"keypad 6", kKeyKeypad6, false, 11, false},
      {"right arrow", kKeyRightArrow, false, 11, false},
      {"P with the menu shown", kKeyP, true, 10, false},
      {"N with the menu shown", kKeyN, true, 10, false},
      {"Return with the menu hidden", kKeyReturn, false, 10, false},
      {"keypad Enter with the menu hidden", kKeyKeypadEnter, false, 10, false},
      {"down arrow", kKeyDownArrow, false, 10, false},
      {"up arrow", kKeyUpArrow, false, 10, false},
      {"Escape", kKeyEscape, false, 10, true},
      {"an unused key", kKeyQ, false, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectTheme(10);
    if (menuVisible) ToggleOnScreenMenu();
    if (c.menuShown) ToggleOnScreenMenu();
    ASSERT_EQ(menuVisible, c.menuShown);
    escapePressed = 0;
    HandleKeyDown(view, c.key);
    EXPECT_EQ(currentTheme, c.themeAfter);
    EXPECT_EQ(escapePressed, c.escape);
  }
  // With the menu shown, down and up move the selected row, not the theme.
  SelectTheme(10);
  if (!menuVisible) ToggleOnScreenMenu();
  menuRow = 0;
  const struct {
    int key;
    int rowAfter;
  } rows[] = {{kKeyDownArrow, 1}, {kKeyKeypad2, 2}, {kKeyUpArrow, 1}, {kKeyKeypad8, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    HandleKeyDown(view, r.key);
    EXPECT_EQ(menuRow, r.rowAfter);
    EXPECT_EQ(currentTheme, 10);
  }
  if (menuVisible) ToggleOnScreenMenu();
  HandleKeyDown(view, kKeySpace);
  EXPECT_EQ(menuVisible, 1);
  HandleKeyDown(view, kKeySpace);
  EXPECT_EQ(menuVisible, 0);
}

TEST_F(ViewTest, ResizeTruncatesToWholePixels) {
  Launch();
  ResizeView(view, 800.7f, 600.2f);
  EXPECT_EQ(engine->viewportWidth, 800);
  EXPECT_EQ(engine->viewportHeight, 600);
}

// A tick that runs nothing lets the loop wait for events (no other tick is
// due in this test); one that draws keeps it turning.
TEST_F(ViewTest, APausedOrUnseenTickRunsNothingAndLetsTheLoopWait) {
  Launch();
  paused = 1;
  nextTheme = 5;
  int32_t frames = engine->frameCount;
  RenderTimer(view);
  EXPECT_EQ(nextTheme, 5);
  EXPECT_EQ(engine->frameCount, frames);
  EXPECT_GT(GetLoopWaitMs(), 0);
  paused = 0;
  RenderTimer(view);
  EXPECT_EQ(nextTheme, -1);
  EXPECT_EQ(currentTheme, 5);
  EXPECT_EQ(GetLoopWaitMs(), 0);

  HideWindow(view->window);
  nextTheme = 6;
  RenderTimer(view);
  EXPECT_EQ(nextTheme, 6);
  EXPECT_GT(GetLoopWaitMs(), 0);
  ShowWindow(view->window);
  RenderTimer(view);
  EXPECT_EQ(currentTheme, 6);
  EXPECT_EQ(GetLoopWaitMs(), 0);
}

// The frames the view presented, read as its present hook sees them.
std::vector<uint8_t> presentedFrame;
void (*viewPresentHook)(Engine*) = nullptr;
void RecordPresentedFrame(Engine* e) {
  presentedFrame = testing_support::ReadFrameRgb(e->viewportWidth, e->viewportHeight);
  viewPresentHook(e);
}

// No frame comes while paused: S saves the one on the screen at once.
TEST_F(ViewTest, TheScreenshotKeyWhilePausedSavesTheFrameShownAtOnce) {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string savedHome = home ? home : "", savedConfig = config ? config : "";
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  Launch();
  viewPresentHook = engine->presentHook;
  engine->presentHook = RecordPresentedFrame;
  // The governor may refuse a tick or two.
  int32_t frames = engine->frameCount;
  int64_t deadline = GetTimeMs() + 60000;
  while (engine->frameCount < frames + 3 && GetTimeMs() < deadline) RenderTimer(view);
  ASSERT_GE(engine->frameCount, frames + 3);

  std::string shot = folder + "/Desktop/Lumivex1.png";
  paused = 1;
  frames = engine->frameCount;
  engine->fadeActive = 0;  // the start theme's own
  HandleKeyDown(view, kKeyS);
  EXPECT_TRUE(testing_support::PumpUntil([] { return CountScreenshotsSaving() == 0; }));
  EXPECT_TRUE(FileExists(shot.c_str()));
  int width = 0, height = 0;
  std::vector<uint8_t> saved = testing_support::ReadPngRgb(shot, &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_EQ(testing_support::LargestChannelDifference(saved, presentedFrame), 0);
  EXPECT_EQ(engine->frameCount, frames);
  // No frame would show the flash; it would come at the resume instead.
  EXPECT_EQ(engine->fadeActive, 0);
  paused = 0;
  engine->presentHook = viewPresentHook;
  if (home) setenv("HOME", savedHome.c_str(), 1);
  if (!home) unsetenv("HOME");
  if (config) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  if (!config) unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ViewTest, AProgramChangeIsServedByTheNextTick) {
  Launch();
  useMidi.store(1);
  midiProgramRequest.store(100);
  RenderTimer(view);
  EXPECT_EQ(currentTheme, 64);
  EXPECT_EQ(midiProgramRequest.load(), -1);
  // Without MIDI the request waits untouched.
  useMidi.store(0);
  midiProgramRequest.store(7);
  RenderTimer(view);
  EXPECT_EQ(currentTheme, 64);
  EXPECT_EQ(midiProgramRequest.load(), 7);
  midiProgramRequest.store(-1);
}

// What the program's own choices give for a saved key: a range, or a set.
struct SavedRange {
  std::string key;
  double lowest, highest;
  std::vector<double> set;
  bool Holds(double v) const {
    if (set.empty()) return v >= lowest && v <= highest;
    return std::find(set.begin(), set.end(), v) != set.end();
  }
};

std::vector<SavedRange> GetSavedRanges(const WindowFrame& screen) {
  const std::vector<double> kinds = {144, 1442, 208, 224, 176};
  std::vector<SavedRange> ranges = {
      {"changeSceneMode", -1, 1, {}},        {"changeSceneDelay", 1000, 300000, {}},
      {"wantedFPS", 0, 0, {15, 30, 60, 1000}}, {"charset", 0, 0, {2}},
      {"useAlternateTexture", 0, 2, {}},     {"transition", 0, 2, {}},
      {"mediaRate", 0, 2, {}},               {"grabRate", 0, 0, {1000, 200, 35}},
      {"remotePosX", -32768, 32767, {}},     {"remotePosY", -32768, 32767, {}},
      {"themesPosX", -32768, 32767, {}},     {"themesPosY", -32768, 32767, {}},
      {"mainOriginX", -32768, 32767, {}},    {"mainOriginY", -32768, 32767, {}},
      {"mainSizeX", 1, (double)screen.width, {}}, {"mainSizeY", 1, (double)screen.height, {}},
      {"totThemes", 0, 0, {92}},             {"totPictures", 0, 99, {}},
      {"skin", 0, 11, {}},                   {"miniRemote", 0, 2, {}},
      {"audioSource", 0, 0, {0}},            {"audioSensitivity", 1, 1024, {}},
      {"eyeAngle", 0, 10, {}},               {"eyeDistance", 0, 10, {}},
      {"useMidi", 0, 0, {0}},                {"midiPortNumber", -1, 62, {}},
      {"midiControlCode0", 0, 0, kinds},     {"midiControlCode1", 0, 0, kinds},
      {"midiControlCode2", 0, 0, kinds},     {"midiSensitivity", 0, 200, {}},
  };
  for (int p = 0; p < 92; p++) ranges.push_back({Key("Sort%d", p), 0, 91, {}});
  return ranges;
}

TEST_F(ViewTest, ExtremeStoredNumbersStartDrawAndSaveValuesTheChoicesGive) {
  // Every number the store holds, each extreme in turn in all of them at
  // once, through the launch's own paths: the load, the start-up, the
  // window's frame, the remote panel's preparation, frames drawn, the save.
  const char* const extremes[] = {"-2147483648", "-1", "0", "2147483647", "1e300", "-1e300",
                                  "\"1e300\"", "\"text\"", "true", "null", "[1]"};
  std::vector<std::string> keys;
  for (int i = 0; i < settingRowCount; i++) {
    const SettingRow& row = settingRows[i];
    switch (row.kind) {
      case kSettingInteger:
      case kSettingFloat:
      case kSettingMediaRate:
      case kSettingEngineFloat:
      case kSettingAtomicInteger:
      case kSettingThemeFlags:
      case kSettingPictures: keys.push_back(row.key); break;
      case kSettingThemeOrder:
        for (int p = 0; p < 92; p++) keys.push_back(Key(row.key, p));
        break;
      default: break;
    }
  }
  WindowFrame screen;
  ASSERT_TRUE(GetScreenFrame(0, &screen));
  const std::vector<SavedRange> ranges = GetSavedRanges(screen);
  for (const char* extreme : extremes) {
    SCOPED_TRACE(extreme);
    std::string text = "{\"first_time\": true";
    for (const std::string& key : keys) text += ", \"" + key + "\": " + extreme;
    text += "}";
    CloseSettingsStore(&store);
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
    ASSERT_TRUE(OpenSettingsStore(&store, path));
    Launch();
    ApplicationDidFinishLaunching();
    for (int i = 0; i < 10; i++) RenderTimer(view);
    EXPECT_TRUE(SavedRange({"", 0, 0, {15, 30, 60, 1000}}).Holds(engine->wantedFps)) << engine->wantedFps;
    WindowWillClose(true);
    SettingsStore saved;
    ASSERT_TRUE(OpenSettingsStore(&saved, path));
    for (const SavedRange& range : ranges) {
      double v = GetSettingDouble(&saved, range.key.c_str());
      EXPECT_TRUE(range.Holds(v)) << range.key << " saved as " << v;
    }
    CloseSettingsStore(&saved);
    DestroyLumivexView(view);
    view = nullptr;
    mainWindow = nullptr;
  }
}

TEST_F(ViewTest, ClosingTheMainWindowRecordsItsFrameAndSaves) {
  Launch();
  transition = 2;
  WindowWillClose(true);
  SettingsStore reread;
  ASSERT_TRUE(OpenSettingsStore(&reread, path));
  EXPECT_EQ(GetSettingInteger(&reread, "transition"), 2);
  EXPECT_EQ(GetSettingInteger(&reread, "mainSizeX"), 320);
  EXPECT_EQ(GetSettingInteger(&reread, "mainSizeY"), 240);
  CloseSettingsStore(&reread);

  // In full-screen mode the normal frame stays as it was.
  mainSizeX = 1;
  fullscreen = 1;
  WindowWillClose(true);
  EXPECT_EQ(mainSizeX, 1);
  fullscreen = 0;
}

}  // namespace
