// The actions over the model of the remote panel's controls, and the menu
// bar's shortcuts: what each action hands on and what the other controls show
// afterwards; Ctrl-keys reaching the shortcut table and never the plain keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "app/DelegateActions.h"
#include "app/LumivexView.h"
#include "app/MenuBar.h"
#include "app/OnScreenMenu.h"
#include "app/PlaybackSetters.h"
#include "app/SyphonOutput.h"
#include "input/AudioFeed.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"
#include "support/OverlayState.h"

namespace {

// Each test writes a value into the RemoteControls model, calls the matching action on it, and
// checks both the program's globals or engine fields and the other controls the action touches.
// The last two tests go through the menu table instead, first reading its keys and then sending
// key presses. Because much of the state is global, SetUp puts it at known values before a test,
// and TearDown stops frame sharing before it restores the environment and removes the scratch
// folder.
class ActionsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testing_support::ResetOverlayState();
    InitRemoteControls(&c);
    paused = 0;
    syphonEnabled = 0;
    // No frame-sharing daemon in an empty runtime folder: turning sharing on
    // fails, whatever the machine runs.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    savedRuntime = runtime ? runtime : "";
    // Kept apart from the string so that TearDown can tell an unset variable from one set to
    // empty.
    hadRuntime = runtime != nullptr;
    emptyRuntime = testing_support::MakeScratchFolder();
    setenv("XDG_RUNTIME_DIR", emptyRuntime.c_str(), 1);
  }
  void TearDown() override {
    paused = 0;
    StopSyphonOutput();
    if (hadRuntime) {
      setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    testing_support::RemoveFolder(emptyRuntime);
    EngineTest::TearDown();
  }
  RemoteControls c;
  std::string savedRuntime, emptyRuntime;
  bool hadRuntime = false;
};

TEST_F(ActionsTest, TheMediaSourceEnablesItsSpeedAndThePictureButton) {
  const struct {
    int segment;
    bool speed, pictures;
  } cases[] = {{1, true, false}, {2, true, true}, {0, false, false}};
  // Segment 0 comes last, so both controls must go from enabled back to disabled rather than
  // merely start that way.
  for (const auto& k : cases) {
    c.MediaSource.selected = k.segment;
    SetMedia(&c);
    EXPECT_EQ(useAlternateTexture, k.segment);
    EXPECT_EQ(c.MediaSpeed.enabled, k.speed) << k.segment;
    EXPECT_EQ(c.OpenPictureButton.enabled, k.pictures) << k.segment;
  }
}

TEST_F(ActionsTest, TheTimerModeEnablesThePopUpAtTheCurrentDelay) {
  c.SceneMode.selected = 2;  // Timer
  SetSceneMode(&c);
  EXPECT_EQ(changeSceneMode, 1);
  EXPECT_TRUE(c.SceneModeTimer.enabled);
  // A selection of -1 means no item, so this must hold before the value indexes titles.
  ASSERT_GE(c.SceneModeTimer.selected, 0);
  char expected[16];
  // Passing -1 reads the current delay in the unit the titles show; title 30 corresponds to 30000
  // in changeSceneDelay.
  snprintf(expected, sizeof expected, "%d", SetSceneTimer(-1));
  EXPECT_STREQ(c.SceneModeTimer.titles[c.SceneModeTimer.selected], expected);

  // The item is found by its text, so the test does not depend on its place in the list.
  for (int i = 0; i < c.SceneModeTimer.count; i++)
    if (std::strcmp(c.SceneModeTimer.titles[i], "30") == 0) c.SceneModeTimer.selected = i;
  SceneTimer(&c);
  EXPECT_EQ(changeSceneDelay, 30000);

  c.SceneMode.selected = 1;  // Manual
  SetSceneMode(&c);
  EXPECT_FALSE(c.SceneModeTimer.enabled);

  // A delay no item shows selects none.
  changeSceneDelay = 7000;
  SelectSceneTimerItem(&c, SetSceneTimer(-1));
  EXPECT_EQ(c.SceneModeTimer.selected, -1);
}

TEST_F(ActionsTest, SlidersAndSegmentsReachTheirSettings) {
  // Both eye sliders count in tenths: 25 becomes 2.5 and 7 becomes 0.7.
  c.SBSEyeAngle.value = 25;
  SBSEyeAngle(&c);
  EXPECT_FLOAT_EQ(e->eyeAngle, 2.5f);
  c.SBSEyeSeparation.value = 7;
  SBSEyeSeparation(&c);
  EXPECT_FLOAT_EQ(e->eyeDistance, 0.7f);

  c.SBSStereoCheck.state = 1;
  // The starting value is remembered, so the checks need only a change and a return, not a
  // particular value for on.
  uint8_t sbs = e->useSBS;
  SBSEnabled(&c);
  EXPECT_NE(e->useSBS, sbs);
  EXPECT_TRUE(c.SBSEyeAngle.enabled);
  c.SBSStereoCheck.state = 0;
  SBSEnabled(&c);
  EXPECT_EQ(e->useSBS, sbs);
  EXPECT_FALSE(c.SBSEyeSeparation.enabled);

  c.FPSSelector.selected = 0;
  SetFPS(&c);
  EXPECT_EQ(wantedFPS, 30);
  c.AudioSensitivity.value = 300;
  AudioSensLevel(&c);
  EXPECT_EQ(audioSensitivity, 300);
  c.Transition.selected = 2;
  SetTransition(&c);
  EXPECT_EQ(transition, 2);
}

TEST_F(ActionsTest, TogglesShowTheirState) {
  PausePlay(&c);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(c.PausedButton.state, 1);
  PausePlay(&c);
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(c.PausedButton.state, 0);

  // Sharing that cannot start leaves its check mark clear.
  c.SyphonMenu.state = 1;
  SyphonEnabler(&c);
  EXPECT_EQ(syphonEnabled, 0);
  EXPECT_EQ(c.SyphonMenu.state, 0);
}

TEST_F(ActionsTest, TheOnScreenMenuActionUnlocksAndOpensTheMenu) {
  menuLocked = 1;
  menuVisible = 0;
  OnScreenMenu(&c);
  EXPECT_EQ(menuLocked, 0);
  EXPECT_EQ(menuVisible, 1);
}

TEST_F(ActionsTest, EveryShortcutIsInTheTableOnce) {
  using namespace platform;
  // A multiset keeps duplicates, so a key used by two items counts 2. With eleven keys found once
  // each, a total of 11 rules out further shortcuts.
  std::multiset<int> keys;
  for (int i = 0; i < menuBarItemCount; i++)
    if (menuBarItems[i].shortcutKey >= 0) keys.insert(menuBarItems[i].shortcutKey);
  for (int key : {kKeyF, kKeyD, kKey0, kKeyR, kKeyT, kKeyM, kKeyP, kKeyO, kKeyE, kKeyQ, kKeyU})
    EXPECT_EQ(keys.count(key), 1u) << key;
  EXPECT_EQ(keys.size(), 11u);
}

TEST_F(ActionsTest, CtrlKeysRunTheShortcutsAndNeverThePlainKeys) {
  using namespace platform;
  int theme = currentTheme;
  HandleKeyDown(nullptr, kKeyP, kModifierControl);  // pause, not the previous theme
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(currentTheme, theme);
  const MenuItem* pause = nullptr;
  for (int i = 0; i < menuBarItemCount; i++)
    if (menuBarItems[i].shortcutKey == kKeyP) pause = &menuBarItems[i];
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(IsMenuItemChecked(*pause));
  // Pausing is a toggle, so a repeat that got through would bring paused back to 0.
  HandleKeyDown(nullptr, kKeyP, kModifierControl, true);  // held: once only
  EXPECT_EQ(paused, 1);
  HandleKeyDown(nullptr, kKeyP, kModifierControl);
  EXPECT_EQ(paused, 0);

  HandleKeyDown(nullptr, kKeyM, kModifierControl);
  EXPECT_EQ(menuVisible, 1);
  HandleKeyDown(nullptr, kKeySpace, kModifierControl);  // no shortcut: nothing
  EXPECT_EQ(menuVisible, 1);
  // This closes the menu opened by Ctrl-M above, so the order of these presses matters.
  HandleKeyDown(nullptr, kKeySpace, 0, true);  // plain keys repeat
  EXPECT_EQ(menuVisible, 0);

  testing::internal::CaptureStdout();
  EXPECT_TRUE(DispatchMenuShortcut(kKeyE));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Frame sharing is off"), std::string::npos);
  EXPECT_FALSE(DispatchMenuShortcut(kKeyS));
  // The remote panel does not exist: its item cannot be chosen.
  for (int i = 0; i < menuBarItemCount; i++) {
    if (menuBarItems[i].shortcutKey == kKeyR) {
      EXPECT_FALSE(IsMenuItemEnabled(menuBarItems[i]));
    }
  }
  // The result is true although the item is disabled: it tells that the key belongs to a shortcut,
  // not that an action ran.
  EXPECT_TRUE(DispatchMenuShortcut(kKeyR));
}

}  // namespace
