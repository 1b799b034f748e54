// The on-screen menu's keys, opening and locking, and the message box's life
// cycle driven frame by frame with the engine clock set by the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/Notices.h"
#include "app/OnScreenMenu.h"
#include "app/PlaybackSetters.h"
#include "app/ThemeDispatch.h"
#include "app/ThemeRegistry.h"
#include "support/EngineTestContext.h"
#include "support/OverlayState.h"

namespace {

using testing_support::EngineTest;
using testing_support::ResetOverlayState;

class MenuKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetOverlayState(); }
};

TEST_F(MenuKeysTest, HiddenMenuConsumesNoKey) {
  for (auto keys : {std::pair<int, int>{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {666, 666}}) {
    EXPECT_FALSE(HandleMenuKey(keys.first, keys.second));
  }
  EXPECT_EQ(menuRow, 0);
  EXPECT_EQ(onScreenMenu[0].current, 0);
  EXPECT_EQ(wantedFPS, 60);
}

TEST_F(MenuKeysTest, RowsWrapAndChoicesClamp) {
  ToggleOnScreenMenu();
  // Every row holds choice 1 before each case, except the starting row.
  const struct {
    int startRow, startChoice, rowDelta, choiceDelta, row, choice;
  } cases[] = {
      {0, 0, -1, 0, 5, 1},   // up from the first row: the last
      {5, 0, +1, 0, 0, 1},   // down from the last: the first
      {2, 0, +1, 0, 3, 1},   // plain move; the new row keeps its choice
      {3, 0, 0, -1, 3, 0},   // left on the first choice stays
      {3, 2, 0, +1, 3, 2},   // right on the last choice stays
      {0, 1, 0, +1, 0, 1},   // the two-choice row stops at its second
      {1, 0, 0, +1, 1, 1},
      {4, 1, 0, +3, 4, 2},   // a bigger step clamps too
      {4, 2, 0, -7, 4, 0},
      {3, 45, 0, -1, 3, 2},  // a raw setting is clamped by the next key
      {2, 0, +1, +1, 3, 2},  // both at once: the row moves first
  };
  for (const auto& c : cases) {
    for (MenuRow& row : onScreenMenu) row.current = 1;
    menuRow = c.startRow;
    onScreenMenu[c.startRow].current = c.startChoice;
    EXPECT_TRUE(HandleMenuKey(c.rowDelta, c.choiceDelta));
    EXPECT_EQ(menuRow, c.row) << "from row " << c.startRow;
    EXPECT_EQ(onScreenMenu[c.row].current, c.choice) << "from row " << c.startRow;
  }
}

TEST_F(MenuKeysTest, ReturnAppliesTheSelectedRowThroughItsSetter) {
  ToggleOnScreenMenu();
  struct Apply {
    int row, choice;
    int32_t* setting;
    int32_t expected;
  };
  const Apply cases[] = {
      {1, 2, &changeSceneMode, 1},   {1, 1, &changeSceneMode, 0},
      {1, 0, &changeSceneMode, -1},  {2, 2, &transition, 2},
      {2, 0, &transition, 0},        {3, 0, &wantedFPS, 30},
      {3, 2, &wantedFPS, 1000},      {3, 1, &wantedFPS, 60},
      {4, 2, &useAlternateTexture, 2}, {4, 0, &useAlternateTexture, 0},
      {5, 2, &mediaRate, 2000},      {5, 1, &mediaRate, 6000},
      {5, 0, &mediaRate, 12000},     {3, 45, &wantedFPS, 60} /* raw: kept */,
  };
  for (const Apply& c : cases) {
    menuRow = c.row;
    onScreenMenu[c.row].current = c.choice;
    EXPECT_TRUE(HandleMenuKey(666, 666));
    EXPECT_EQ(*c.setting, c.expected) << "row " << c.row << " choice " << c.choice;
    EXPECT_EQ(menuRow, c.row);
  }
  // Only both at 666 apply; one alone is a plain (huge) move.
  menuRow = 3;
  onScreenMenu[3].current = 0;
  EXPECT_TRUE(HandleMenuKey(0, 666));
  EXPECT_EQ(onScreenMenu[3].current, 2);
  EXPECT_EQ(wantedFPS, 60);
}

TEST_F(MenuKeysTest, OpeningReadsTheLiveSettings) {
  const struct {
    int32_t mode, transition, fps, source, rate;
    int32_t rows[6];
  } cases[] = {
      {-1, 2, 15, 1, 12000, {1, 0, 2, 0, 1, 0}},
      {0, 0, 30, 2, 6000, {1, 1, 0, 0, 2, 1}},
      {1, 1, 60, 0, 2000, {1, 2, 1, 1, 0, 2}},
      {1, 1, 1000, 0, 2000, {1, 2, 1, 2, 0, 2}},
      {0, 1, 45, 0, 5000, {1, 1, 1, 45, 0, 5000}},  // raw values are shown raw
  };
  for (const auto& c : cases) {
    ResetOverlayState();
    onScreenMenu[0].current = 1;
    menuRow = 4;
    overlaySlide = 50;
    changeSceneMode = c.mode;
    transition = c.transition;
    wantedFPS = c.fps;
    useAlternateTexture = c.source;
    mediaRate = c.rate;
    ToggleOnScreenMenu();
    ASSERT_EQ(menuVisible, 1);
    EXPECT_EQ(overlaySlide, 0);
    EXPECT_EQ(menuRow, 4);
    for (int r = 0; r < 6; r++) EXPECT_EQ(onScreenMenu[r].current, c.rows[r]) << "fps " << c.fps << " row " << r;
    // A media period the menu cannot show asks for a refresh.
    EXPECT_EQ(mediaRefresh, c.rate == 5000 ? 1 : 0);

    ToggleOnScreenMenu();
    EXPECT_EQ(menuVisible, 0);
  }
}

TEST_F(MenuKeysTest, LockClosesAndKeepsTheMenuShut) {
  ToggleOnScreenMenu();
  overlaySlide = 120;
  SetMenuLock(true);
  EXPECT_EQ(menuVisible, 0);
  EXPECT_EQ(menuLocked, 1);
  EXPECT_EQ(overlaySlide, 0);
  ToggleOnScreenMenu();
  EXPECT_EQ(menuVisible, 0);
  EXPECT_FALSE(HandleMenuKey(0, 1));
  SetMenuLock(false);
  EXPECT_EQ(menuVisible, 0);  // unlocking does not reopen
  ToggleOnScreenMenu();
  EXPECT_EQ(menuVisible, 1);
}

TEST_F(MenuKeysTest, MessageLinesAreCopiedAndCut) {
  overlaySlide = 37;
  ShowMessage("Welcome", "second line");
  EXPECT_STREQ(messageTitle, "Welcome");
  EXPECT_STREQ(messageText, "second line");
  EXPECT_EQ(messageAlpha, 1.0f);
  EXPECT_EQ(messageScroll, 0);
  EXPECT_EQ(overlaySlide, 37);  // the slide is the frames' business

  std::string longLine(3000, 'x');
  ShowMessage(longLine.c_str(), longLine.c_str());
  EXPECT_EQ(std::strlen(messageTitle), 1023u);
  EXPECT_EQ(std::strlen(messageText), 1023u);
  ShowMessage(messageTitle, "again");  // its own line back in
  EXPECT_EQ(std::strlen(messageTitle), 1023u);

  messageAlpha = 0.5f;
  ShowMessage(nullptr, "x");
  ShowMessage("x", nullptr);
  EXPECT_EQ(messageAlpha, 0.5f);
  EXPECT_STREQ(messageText, "again");
  ToggleOnScreenMenu();
  ShowMessage("menu", "shown");
  EXPECT_STREQ(messageText, "again");
}

TEST_F(MenuKeysTest, NoticesWaitForAFreeBoxAndComeOneAfterAnother) {
  ShowMessage("Welcome", "second line");
  testing::internal::CaptureStdout();
  PostNotice("No sound input", "the server went away");
  PostNotice("Frame sharing is off", "the daemon went away");
  PostNotice("No sound input", "the server went away");  // already waiting: printed only
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "No sound input: the server went away\nFrame sharing is off: the daemon went away\n"
            "No sound input: the server went away\n");
  EXPECT_EQ(CountPendingNotices(), 2);
  ShowPendingNotice();
  EXPECT_STREQ(messageTitle, "Welcome");  // a running message is not cut short
  messageAlpha = 0;
  ToggleOnScreenMenu();
  ShowPendingNotice();
  EXPECT_EQ(CountPendingNotices(), 2);  // nor lost behind the menu
  ToggleOnScreenMenu();
  ShowPendingNotice();
  EXPECT_STREQ(messageTitle, "No sound input");
  EXPECT_STREQ(messageText, "the server went away");
  EXPECT_EQ(messageAlpha, 1.0f);
  ShowPendingNotice();
  EXPECT_STREQ(messageTitle, "No sound input");
  messageAlpha = 0;
  ShowPendingNotice();
  EXPECT_STREQ(messageTitle, "Frame sharing is off");
  EXPECT_EQ(CountPendingNotices(), 0);

  testing::internal::CaptureStdout();
  const char* const titles[] = {"one", "two", "three", "four", "five"};
  for (const char* title : titles) PostNotice(title, "text");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("five: text\n"), std::string::npos);
  EXPECT_EQ(CountPendingNotices(), kMaxPendingNotices);
  std::string text;
  EXPECT_TRUE(TakePendingNotice("two", &text));
  EXPECT_EQ(text, "text");
  EXPECT_FALSE(TakePendingNotice("five", &text));
  messageAlpha = 0;
  for (const char* title : {"one", "three", "four"}) {
    messageAlpha = 0;
    ShowPendingNotice();
    EXPECT_STREQ(messageTitle, title);
  }
  EXPECT_EQ(CountPendingNotices(), 0);
}

// The message box and the menu over frames, on a real engine whose clock the
// test sets: the slide follows frames, scroll and fade follow the clock.
class OverlayFramesTest : public testing_support::OverlayTest {
 protected:
  // One frame, the clock having moved on by ms.
  void Frame(int64_t ms) {
    e->nowMs += ms;
    DrawOverlay(e);
  }
};

TEST_F(OverlayFramesTest, MessageSlidesScrollsFadesAndEnds) {
  std::string text(100, 'a');
  ShowMessage("Title", text.c_str());
  // Without the clock moving only the slide advances, 2 pixels a frame.
  e->nowMs = 0;
  overlayNextStep = 0;
  for (int f = 1; f <= 60; f++) {
    Frame(0);
    EXPECT_EQ(overlaySlide, f <= 50 ? 2.0f * f : 100.0f);
  }
  EXPECT_EQ(messageScroll, 0);

  // Steps come only more than 20 ms apart.
  Frame(11);
  EXPECT_EQ(messageScroll, 5);
  Frame(20);
  EXPECT_EQ(messageScroll, 5);
  Frame(1);
  EXPECT_EQ(messageScroll, 10);

  // 100 characters: the fade starts at 900 pixels of scroll.
  while (messageScroll < 895) Frame(21);
  EXPECT_EQ(messageAlpha, 1.0f);
  Frame(21);
  EXPECT_EQ(messageScroll, 900);
  EXPECT_FLOAT_EQ(messageAlpha, 1.0f - 0.0075f);

  int steps = 1;
  while (messageAlpha > 0 && steps < 1000) {
    Frame(21);
    steps++;
  }
  EXPECT_EQ(steps, 134);
  EXPECT_EQ(messageAlpha, 0);
  EXPECT_EQ(overlaySlide, 0);

  // Nothing shown: every frame keeps the overlay at rest.
  overlaySlide = 30;
  Frame(21);
  EXPECT_EQ(overlaySlide, 0);
  EXPECT_EQ(overlayNextStep, 0);
}

TEST_F(OverlayFramesTest, StepsKeepComingPastA32BitClock) {
  ShowMessage("Title", "text");
  overlaySlide = 100;
  e->nowMs = (int64_t(1) << 32) + 1000;
  Frame(0);
  EXPECT_EQ(messageScroll, 5);
  EXPECT_EQ(overlayNextStep, e->nowMs + 10);
  // Had the step time been cut to 32 bits, every frame would be a step.
  Frame(5);
  EXPECT_EQ(messageScroll, 5);
  Frame(16);
  EXPECT_EQ(messageScroll, 10);
}

TEST_F(OverlayFramesTest, OpeningTheMenuEndsTheMessageAndSlidesTheMenuIn) {
  ShowMessage("Title", "text");
  Frame(21);
  ToggleOnScreenMenu();
  Frame(21);
  EXPECT_EQ(messageAlpha, 0);
  EXPECT_EQ(messageScroll, 0);
  EXPECT_EQ(overlaySlide, 10);
  Frame(5);
  EXPECT_EQ(overlaySlide, 10);
  for (int f = 0; f < 30; f++) Frame(21);
  EXPECT_EQ(overlaySlide, 200);

  ToggleOnScreenMenu();
  EXPECT_EQ(overlaySlide, 0);
  Frame(21);
  EXPECT_EQ(overlayNextStep, 0);
}

TEST_F(OverlayFramesTest, DesktopModeClosesTheMenuOnTheNextFrame) {
  ToggleOnScreenMenu();
  Frame(21);
  EXPECT_EQ(menuVisible, 1);
  desktopMode = 1;
  Frame(21);
  EXPECT_EQ(menuVisible, 0);
  EXPECT_EQ(overlaySlide, 0);
  EXPECT_EQ(overlayNextStep, 0);
}

// The rows that step through the themes, on the real registry with scenes
// that build nothing.
class MenuThemeStepsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetOverlayState();
    std::memcpy(savedFamilies, themeFamilies, sizeof savedFamilies);
    for (ThemeFamily& f : themeFamilies) {
      f.init = [](int) {};
      f.update = [](int) {};
    }
    ResetThemeOrder();
    for (ThemeEntry& t : themeTable) t.enabled = 1;
    themeTable[4].enabled = 0;
    currentTheme = 5;
    loadedTheme = 5;
    e->ready = 1;
    ToggleOnScreenMenu();
  }
  void TearDown() override {
    std::memcpy(themeFamilies, savedFamilies, sizeof savedFamilies);
    for (ThemeEntry& t : themeTable) t.enabled = 1;
    currentTheme = -1;
    EngineTest::TearDown();
  }
  ThemeFamily savedFamilies[kThemeFamilyCount];
};

TEST_F(MenuThemeStepsTest, ThemeRowStepsToTheNextOrPreviousEnabledTheme) {
  menuRow = 0;
  onScreenMenu[0].current = 1;  // Prev: 4 is disabled, so 3
  EXPECT_TRUE(HandleMenuKey(666, 666));
  EXPECT_EQ(currentTheme, 3);
  onScreenMenu[0].current = 0;  // Next
  EXPECT_TRUE(HandleMenuKey(666, 666));
  EXPECT_TRUE(HandleMenuKey(666, 666));
  EXPECT_EQ(currentTheme, 6);
}

TEST_F(MenuThemeStepsTest, NewTransitionIsSeenAtOnce) {
  menuRow = 2;
  onScreenMenu[2].current = 2;  // Dark
  EXPECT_TRUE(HandleMenuKey(666, 666));
  EXPECT_EQ(transition, 2);
  // Out to theme 6 and back, rebuilt with the dark fade under way.
  EXPECT_EQ(currentTheme, 5);
  EXPECT_EQ(loadedTheme, 5);
  EXPECT_EQ(e->fadeActive, 1);
  EXPECT_FLOAT_EQ(e->fadeStep, -0.05f);
  EXPECT_FLOAT_EQ(e->fadeColor[0], 0.0f);
}

}  // namespace
