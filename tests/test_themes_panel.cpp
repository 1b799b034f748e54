// The "Themes" panel on the test display: shown and hidden through the
// Window menu's action, drawing without GL errors; cells in the user's
// order with their previews, a cell whose preview is missing keeping its
// place with no picture; the yellow outline of selected cells; a real
// pointer click selecting one cell and requesting its theme; a drag with the
// real pointer moving a cell, and a right click switching to a cell's theme;
// a Ctrl+click, and a click followed by a click on another cell, selecting
// the same cells when all their events fall between two panel frames as
// when they are spread over frames.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/OnScreenMenu.h"
#include "app/Settings.h"
#include "app/ThemesPanel.h"
#include "platform/AppLoop.h"
#include "platform/Panel.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"
#include "support/PanelInputSteps.h"
#include "support/PumpLoop.h"
#include "support/TestEnvironment.h"
#include "support/XServerTools.h"

namespace {

using testing_support::PumpFor;
using testing_support::PumpUntil;

bool SavePlainPreview(const std::string& path, int r, int g, int b) {
  FIBITMAP* bitmap = FreeImage_Allocate(320, 240, 24);
  RGBQUAD colour = {(BYTE)b, (BYTE)g, (BYTE)r, 0};
  FreeImage_FillBackground(bitmap, &colour, 0);
  return testing_support::SaveAndUnload(bitmap, path, FIF_JPEG, JPEG_QUALITYSUPERB);
}

class ThemesPanelTest : public testing_support::ScratchResourcesTest {
 protected:
  void SetUp() override {
    ScratchResourcesTest::SetUp();
    if (HasFatalFailure()) return;
    std::string missing;
    LUMIVEX_NEED_TOOL(testing_support::HasXServerTools(&missing), "missing " + missing);
    // Theme 0 red, theme 2 green, theme 1's preview missing; the order
    // puts theme 2 first.
    ASSERT_TRUE(SavePlainPreview(resources + "preview1.jpg", 220, 30, 30));
    ASSERT_TRUE(SavePlainPreview(resources + "preview3.jpg", 30, 220, 30));
    for (ThemeEntry& entry : themeTable) entry.enabled = 1;
    ResetThemeOrder();
    std::swap(themeOrder[0], themeOrder[2]);  // 2, 1, 0, 3, ...
    paused = 0;
    nextTheme = -1;
    savedCurrent = currentTheme;
    savedLoaded = loadedTheme;
    themesPosX = 30;
    themesPosY = 40;
    mainWindow = window;
    platform::SetWindowFrame(window, 1100, 900, width, height);
    ASSERT_TRUE(CreateThemesPanel());
    ASSERT_NE(themesPanel, nullptr);
  }
  void TearDown() override {
    DestroyThemesPanel();
    EXPECT_EQ(themesPanel, nullptr);
    mainWindow = nullptr;
    for (ThemeEntry& entry : themeTable) entry.enabled = 1;
    ResetThemeOrder();
    nextTheme = -1;
    currentTheme = savedCurrent;
    loadedTheme = savedLoaded;
    ScratchResourcesTest::TearDown();
  }
  int savedCurrent = -1, savedLoaded = -2;
  void PumpFrames(long frames) {
    long until = platform::CountPanelFrames(themesOutlets.panel) + frames;
    ASSERT_TRUE(PumpUntil([&] { return platform::CountPanelFrames(themesOutlets.panel) >= until; }));
  }
  unsigned long PanelId() { return platform::GetNativeWindowId(themesPanel); }
  ControlRect Cell(int position) {
    ControlRect r = {};
    EXPECT_TRUE(FindThemeCellRect(position, &r)) << "cell " << position;
    return r;
  }
  // The pointer's own road, through the server's test extension.
  bool Pointer(const std::string& actions) {
    std::string command = "xdotool " + actions + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  std::string MoveTo(float x, float y) {
    return "mousemove --window " + std::to_string(PanelId()) + " " + std::to_string((int)x) + " " +
           std::to_string((int)y);
  }
  static bool Near(const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
  }
  // The middle of a cell's picture, and a point on its outline.
  bool PictureIs(const testing_support::XImage8& shot, int position, int r, int g, int b) {
    ControlRect c = Cell(position);
    return Near(shot.At((int)(c.x + c.width / 2), (int)(c.y + c.width * 3 / 8)), r, g, b);
  }
  bool OutlinedYellow(const testing_support::XImage8& shot, int position) {
    ControlRect c = Cell(position);
    return Near(shot.At((int)c.x, (int)(c.y + c.height / 2)), 255, 255, 0);
  }
};

TEST_F(ThemesPanelTest, ShowsThePreviewsInOrderAndAClickSelectsOneCell) {
  EXPECT_FALSE(platform::IsWindowVisible(themesPanel));
  ViewThemes();
  ASSERT_TRUE(PumpUntil([&] { return platform::IsWindowVisible(themesPanel); }));
  PumpFrames(6);
  EXPECT_EQ(themesOutlets.lastGlError, 0u);
  EXPECT_TRUE(themesOutlets.previewsLoaded);
  EXPECT_STREQ(themeBrowser.items[0].uid, "2");

  testing_support::XImage8 shot;
  ASSERT_TRUE(testing_support::CaptureXWindow(PanelId(), &shot));
  EXPECT_TRUE(PictureIs(shot, 0, 30, 220, 30));
  EXPECT_TRUE(PictureIs(shot, 2, 220, 30, 30));
  // No picture: the panel's dark ground shows through.
  const uint8_t* empty = shot.At((int)(Cell(1).x + Cell(1).width / 2), (int)(Cell(1).y + Cell(1).width * 3 / 8));
  EXPECT_LT(empty[0] + empty[1] + empty[2], 60);
  for (int p : {0, 1, 2, 3}) EXPECT_TRUE(OutlinedYellow(shot, p)) << "cell " << p;

  ControlRect c = Cell(1);
  ASSERT_TRUE(testing_support::ClickAt(PanelId(), (int)(c.x + c.width / 2), (int)(c.y + c.height / 2)));
  ASSERT_TRUE(PumpUntil([&] { return nextTheme == 1; }, 20)) << "next theme " << nextTheme;
  for (int t = 0; t < kThemeCount; t++) ASSERT_EQ(themeTable[t].enabled, t == 1) << "theme " << t;
  PumpFrames(4);
  ASSERT_TRUE(testing_support::CaptureXWindow(PanelId(), &shot));
  EXPECT_TRUE(OutlinedYellow(shot, 1));
  EXPECT_FALSE(OutlinedYellow(shot, 0));
  EXPECT_EQ(themesOutlets.lastGlError, 0u);

  // Its close button only hides it, as the menu's entry does.
  EXPECT_FALSE(WindowShouldClose(themesPanel));
  EXPECT_FALSE(platform::IsWindowVisible(themesPanel));
  ViewThemes();
  EXPECT_TRUE(platform::IsWindowVisible(themesPanel));
  ViewThemes();
  EXPECT_FALSE(platform::IsWindowVisible(themesPanel));
}

// With no text field in it, keys typed into the panel are the animation's.
TEST_F(ThemesPanelTest, KeysTypedIntoThePanelReachTheAnimation) {
  ViewThemes();
  ASSERT_TRUE(PumpUntil([&] { return platform::IsWindowVisible(themesPanel); }));
  escapePressed = 0;
  menuLocked = 0;
  menuVisible = 0;
  ASSERT_TRUE(testing_support::TypeKeys(PanelId(), "Escape"));
  EXPECT_TRUE(PumpUntil([] { return escapePressed == 1; })) << "Escape typed into the panel did not reach the view";
  ASSERT_TRUE(testing_support::TypeKeys(PanelId(), "space"));
  EXPECT_TRUE(PumpUntil([] { return menuVisible == 1; })) << "Space typed into the panel did not open the menu";
  escapePressed = 0;
  menuVisible = 0;
}

TEST_F(ThemesPanelTest, ADragMovesACellAndARightClickSwitchesToItsTheme) {
  ViewThemes();
  ASSERT_TRUE(PumpUntil([&] { return platform::IsWindowVisible(themesPanel); }));
  PumpFrames(4);
  // The cell at position 3 (theme 3) onto the left half of the first cell;
  // with every cell selected it goes alone.
  ControlRect from = Cell(3), to = Cell(0);
  float y = from.y + from.height / 2;
  ASSERT_TRUE(Pointer(MoveTo(from.x + from.width / 2, y) + " mousedown 1"));
  PumpFor(150);
  for (int step = 1; step <= 8; step++) {
    float x = from.x + from.width / 2 + (to.x + 4 - from.x - from.width / 2) * step / 8;
    ASSERT_TRUE(Pointer(MoveTo(x, y)));
    PumpFor(60);
  }
  ASSERT_TRUE(Pointer("mouseup 1"));
  ASSERT_TRUE(PumpUntil([&] { return themeOrder[0] == 3; }, 20)) << "first " << themeOrder[0];
  EXPECT_EQ(std::vector<int>(themeOrder, themeOrder + 5), (std::vector<int>{3, 2, 1, 0, 4}));
  EXPECT_STREQ(themeBrowser.items[0].uid, "3");
  // A drag is no click: the selection is as it was.
  for (int t = 0; t < kThemeCount; t++) ASSERT_EQ(themeTable[t].enabled, 1) << "theme " << t;

  // The theme whose scene is built, so the switch needs no Init here.
  loadedTheme = 4;
  currentTheme = 0;
  ControlRect c = Cell(4);
  PumpFrames(2);
  ASSERT_TRUE(Pointer(MoveTo(c.x + c.width / 2, c.y + c.height / 2) + " click 3"));
  EXPECT_TRUE(PumpUntil([&] { return currentTheme == 4; }, 20)) << "current " << currentTheme;
  EXPECT_EQ(themesOutlets.lastGlError, 0u);
}

TEST_F(ThemesPanelTest, ClicksFallingInOneFrameSelectAsWhenSpreadOverFrames) {
  // The display's own pointer out of the panel's way, so that it sends none
  // of its own moves.
  ASSERT_TRUE(Pointer("mousemove 1270 1010"));
  ViewThemes();
  ASSERT_TRUE(PumpUntil([&] { return platform::IsWindowVisible(themesPanel); }));
  PumpFrames(4);
  using testing_support::PanelInputStep;
  auto on = [&](testing_support::PanelInputKind kind, int position) {
    ControlRect c = Cell(position);
    return PanelInputStep{kind, c.x + c.width / 2, c.y + c.height / 2};
  };
  const PanelInputStep ctrlDown = {testing_support::kCtrlDown}, ctrlUp = {testing_support::kCtrlUp};
  const PanelInputStep later = {testing_support::kLaterFrames};
  using testing_support::kPress;
  using testing_support::kRelease;
  const struct {
    const char* what;
    std::vector<PanelInputStep> steps;
    std::vector<int> selected;  // positions
  } cases[] = {
      {"a click, then a Ctrl+click on another cell",
       {on(kPress, 1), on(kRelease, 1), ctrlDown, on(kPress, 3), on(kRelease, 3), ctrlUp},
       {1, 3}},
      {"a press seen by a frame, then its release and a click on another cell",
       {on(kPress, 0), later, on(kRelease, 0), on(kPress, 2), on(kRelease, 2)},
       {2}},
  };
  const std::vector<int> order(themeOrder, themeOrder + kThemeCount);
  for (const auto& c : cases) {
    for (bool together : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (together ? ", within one frame" : ", spread over frames"));
      SelectAllThemes(&themeBrowser);
      testing_support::DeliverPanelInput(themesOutlets.panel, c.steps.data(), (int)c.steps.size(), together);
      std::vector<int> selected;
      for (int p = 0; p < kThemeCount; p++)
        if (themeBrowser.selected[p]) selected.push_back(p);
      EXPECT_EQ(selected, c.selected);
      for (int p = 0; p < kThemeCount; p++) EXPECT_EQ(themeTable[themeOrder[p]].enabled != 0, themeBrowser.selected[p]);
      EXPECT_EQ(std::vector<int>(themeOrder, themeOrder + kThemeCount), order) << "a click moved a cell";
    }
  }
  EXPECT_EQ(themesOutlets.lastGlError, 0u);
}

}  // namespace
