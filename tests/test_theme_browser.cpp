// The theme browser's model, on the real registry globals: the cells and
// their titles and preview files; moving cells (relative order kept, the
// order rewritten and saved); clicks with and without modifiers and the
// theme they request; All, Invert and None, including the cases where the
// selection does not change; the pause around each handler; right clicks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/LumivexView.h"
#include "app/Settings.h"
#include "app/StartController.h"
#include "app/ThemeBrowser.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "platform/SettingsStore.h"

namespace {

class ThemeBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SelectTheme needs an engine; the loaded theme's path never touches GL.
    record = (Engine*)calloc(1, sizeof(Engine));
    engine = record;
    for (ThemeEntry& entry : themeTable) entry.enabled = 1;
    ResetThemeOrder();
    paused = 0;
    currentTheme = 7;
    loadedTheme = 7;
    nextTheme = -1;
    themeBrowser = ThemeBrowser();
    LoadPreviews(&themeBrowser, "/res/");
  }
  void TearDown() override {
    engine = nullptr;
    free(record);
    for (ThemeEntry& entry : themeTable) entry.enabled = 1;
    ResetThemeOrder();
    paused = 0;
  }
  std::vector<int> Order(int count) { return std::vector<int>(themeOrder, themeOrder + count); }
  // The selection, the enabled flags and the order agree.
  void ExpectAgreement() {
    for (int p = 0; p < kThemeCount; p++) {
      int theme = GetItemTheme(themeBrowser.items[p]);
      ASSERT_EQ(theme, themeOrder[p]) << "position " << p;
      ASSERT_EQ(themeBrowser.selected[p], themeTable[theme].enabled != 0) << "position " << p;
    }
  }
  Engine* record = nullptr;
};

TEST_F(ThemeBrowserTest, CellsFollowTheOrderWithTitlesAndPreviewFiles) {
  EXPECT_EQ(themeBrowser.itemCount, kThemeCount);
  EXPECT_STREQ(themeBrowser.items[0].uid, "0");
  EXPECT_STREQ(themeBrowser.items[0].path, "/res/preview1.jpg");
  EXPECT_STREQ(themeBrowser.items[91].path, "/res/preview92.jpg");
  // A stored order and disabled themes come back as cells and selection.
  std::swap(themeOrder[0], themeOrder[40]);
  themeTable[40].enabled = 0;
  LoadPreviews(&themeBrowser, "/res/");
  // Filling the grid keeps the theme start-up chose.
  EXPECT_EQ(currentTheme, 7);
  EXPECT_EQ(nextTheme, -1);
  EXPECT_STREQ(themeBrowser.items[0].uid, "40");
  EXPECT_STREQ(themeBrowser.items[0].path, "/res/preview41.jpg");
  EXPECT_FALSE(themeBrowser.selected[0]);
  EXPECT_TRUE(themeBrowser.selected[40]);
  ExpectAgreement();
}

TEST_F(ThemeBrowserTest, MovedCellsKeepTheirRelativeOrder) {
  const struct {
    std::vector<int> positions;
    int destination;
    std::vector<int> order;  // the first six positions after the move
  } cases[] = {
      {{1, 3}, 0, {1, 3, 0, 2, 4, 5}},
      {{3, 1}, 0, {1, 3, 0, 2, 4, 5}},  // the order the positions come in is no matter
      {{0, 2}, 5, {1, 3, 4, 0, 2, 5}},  // past cells that move themselves
      {{4}, 4, {0, 1, 2, 3, 4, 5}},     // onto itself
      {{0}, 92, {1, 2, 3, 4, 5, 6}},    // to the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "to " << c.destination);
    ResetThemeOrder();
    LoadPreviews(&themeBrowser, "/res/");
    ASSERT_TRUE(MoveItems(&themeBrowser, c.positions.data(), (int)c.positions.size(), c.destination));
    EXPECT_EQ(Order(6), c.order);
    EXPECT_TRUE(IsThemeOrderValid(themeOrder));
    ExpectAgreement();
  }
  EXPECT_EQ(themeOrder[91], 0);
  // Positions outside the grid or repeated change nothing.
  ResetThemeOrder();
  LoadPreviews(&themeBrowser, "/res/");
  const int bad[][2] = {{1, 92}, {-1, 2}, {3, 3}};
  for (const auto& b : bad) EXPECT_FALSE(MoveItems(&themeBrowser, b, 2, 0));
  const int one = 1;
  EXPECT_FALSE(MoveItems(&themeBrowser, &one, 1, 93));
  EXPECT_EQ(Order(4), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ThemeBrowserTest, TheSelectionMovesWithItsCells) {
  themeTable[3].enabled = 0;
  LoadPreviews(&themeBrowser, "/res/");
  const int moved[] = {3};
  ASSERT_TRUE(MoveItems(&themeBrowser, moved, 1, 0));
  EXPECT_FALSE(themeBrowser.selected[0]);
  EXPECT_TRUE(themeBrowser.selected[3]);
  EXPECT_EQ(themeTable[3].enabled, 0);
  ExpectAgreement();
}

TEST_F(ThemeBrowserTest, TheMovedOrderIsSavedWithTheSettings) {
  char folder[] = "/tmp/lumivex-browser-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  platform::SettingsStore store;
  ASSERT_TRUE(platform::OpenSettingsStore(&store, std::string(folder) + "/settings.json"));
  userDefaults = &store;
  const int moved[] = {1, 3};
  ASSERT_TRUE(MoveItems(&themeBrowser, moved, 2, 0));
  SaveSettings();
  const int expected[] = {1, 3, 0, 2, 4};
  for (int p = 0; p < 5; p++) {
    std::string key = "Sort" + std::to_string(p);
    EXPECT_EQ(platform::GetSettingInteger(&store, key.c_str()), expected[p]) << key;
  }
  userDefaults = nullptr;
  platform::CloseSettingsStore(&store);
  EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
}

TEST_F(ThemeBrowserTest, ClicksSelectAndRequestTheFirstSelectedCell) {
  // A reordered grid shows that positions, not theme numbers, decide.
  const int moved[] = {9};
  ASSERT_TRUE(MoveItems(&themeBrowser, moved, 1, 0));  // 9, 0, 1, 2, ...
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> clicks;  // position, modifiers
    std::vector<int> selected;
    int requested;
  } cases[] = {
      {"5 then Ctrl 2", {{5, 0}, {2, kBrowserToggle}}, {2, 5}, 1},
      {"plain click keeps one", {{5, 0}, {2, 0}}, {2}, 1},
      {"Shift extends from the last", {{6, 0}, {3, kBrowserExtend}}, {3, 4, 5, 6}, 2},
      {"Ctrl-Shift adds a range", {{0, 0}, {4, kBrowserToggle}, {6, kBrowserToggle | kBrowserExtend}}, {0, 4, 5, 6}, 9},
      {"Ctrl off the last one", {{5, 0}, {5, kBrowserToggle}}, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& click : c.clicks) ClickItem(&themeBrowser, click.first, click.second);
    std::vector<int> selected;
    for (int p = 0; p < kThemeCount; p++)
      if (themeBrowser.selected[p]) selected.push_back(p);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(nextTheme, c.requested);
    EXPECT_EQ(currentTheme, -1);
    EXPECT_EQ(paused, 0);
    ExpectAgreement();
  }
}

TEST_F(ThemeBrowserTest, InvertThenAllStopsThenRequestsTheFirstCell) {
  InvertThemes(&themeBrowser);
  for (const ThemeEntry& entry : themeTable) ASSERT_EQ(entry.enabled, 0);
  EXPECT_EQ(currentTheme, -1);
  EXPECT_EQ(nextTheme, -1);
  EXPECT_EQ(paused, 0);
  ExpectAgreement();
  // No theme update runs without a current theme.
  UpdateController();
  EXPECT_EQ(currentTheme, -1);
  SelectAllThemes(&themeBrowser);
  for (const ThemeEntry& entry : themeTable) ASSERT_EQ(entry.enabled, 1);
  EXPECT_EQ(nextTheme, themeOrder[0]);
  ExpectAgreement();
  // Invert of a partial set.
  ClickItem(&themeBrowser, 4, 0);
  InvertThemes(&themeBrowser);
  EXPECT_FALSE(themeBrowser.selected[4]);
  EXPECT_TRUE(themeBrowser.selected[0]);
  EXPECT_EQ(nextTheme, 0);
  ExpectAgreement();
}

TEST_F(ThemeBrowserTest, AnUnchangedSelectionNeitherStopsTheTimerNorUndoesAPause) {
  const struct {
    const char* what;
    void (*act)(ThemeBrowser*);
  } actions[] = {
      {"None", SelectNoThemes},
      {"None again", SelectNoThemes},  // nothing selected: the selection does not change
      {"All", SelectAllThemes},
      {"All again", SelectAllThemes},
      {"Fix", FixSelection},
  };
  for (uint8_t pausedBefore : {0, 1}) {
    for (const auto& a : actions) {
      SCOPED_TRACE(testing::Message() << a.what << " paused " << (int)pausedBefore);
      paused = pausedBefore;
      a.act(&themeBrowser);
      EXPECT_EQ(paused, pausedBefore);
      ExpectAgreement();
    }
  }
  // With the selection as it was, the current theme runs on.
  currentTheme = 7;
  SelectAllThemes(&themeBrowser);
  EXPECT_EQ(currentTheme, 7);
}

TEST_F(ThemeBrowserTest, RightClickSwitchesOnlyToAnEnabledTheme) {
  const int moved[] = {7};
  ASSERT_TRUE(MoveItems(&themeBrowser, moved, 1, 0));  // theme 7, the loaded one, at position 0
  currentTheme = 3;
  themeTable[7].enabled = 0;
  RightClickItem(&themeBrowser, 0);
  EXPECT_EQ(currentTheme, 3);
  themeTable[7].enabled = 1;
  RightClickItem(&themeBrowser, 0);
  EXPECT_EQ(currentTheme, 7);
  // Nothing is current during a selection: a right click does nothing then.
  currentTheme = -1;
  RightClickItem(&themeBrowser, 0);
  EXPECT_EQ(currentTheme, -1);
  RightClickItem(&themeBrowser, 92);
  EXPECT_EQ(currentTheme, -1);
}

TEST_F(ThemeBrowserTest, ZoomIsClamped) {
  EXPECT_FLOAT_EQ(ThemeBrowser().zoom, kBrowserStartZoom);
  const float cases[][2] = {{0.5f, 0.5f}, {-1, 0}, {3, 1}};
  for (const auto& c : cases) {
    SetBrowserZoom(&themeBrowser, c[0]);
    EXPECT_FLOAT_EQ(themeBrowser.zoom, c[1]);
  }
}

}  // namespace
