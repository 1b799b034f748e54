// The desktop's scale and the panels at it.
//
// The readings of GDK_SCALE and of the resource database's Xft.dpi: which
// wins, the range they are held to, what is passed over.
//
// On a 3840x2160 display of its own whose resource database says
// "Xft.dpi: 192", as xrdb leaves it on a desktop at twice the size: the
// remote panel's three sizes and the theme browser at twice their points,
// at the origins saved in pixels; real clicks at the rectangles the panels
// record reaching their controls; and the text drawn twice as tall as on a
// desktop at scale 1 (GDK_SCALE=1, which wins over the database).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/AppDelegate.h"
#include "app/OnScreenMenu.h"
#include "app/RemoteControls.h"
#include "app/RemotePanel.h"
#include "app/RemotePanelDrawing.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "app/ThemesPanel.h"
#include "platform/AppLoop.h"
#include "platform/DesktopScale.h"
#include "platform/Panel.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"
#include "support/EngineTestContext.h"
#include "support/PumpLoop.h"
#include "support/TestEnvironment.h"
#include "support/XServerTools.h"

// After the tests' own headers: Xlib's macros (None, Bool) would rename theirs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using testing_support::PumpUntil;

TEST(DesktopScale, ReadsGdkScaleElseXftDpiHeldToOneToFour) {
  const struct {
    const char* gdkScale;   // null: unset
    const char* resources;  // null: no database
    float scale;
  } rows[] = {
      {"2", nullptr, 2},
      {nullptr, "Xft.dpi:\t192\n", 2},
      {nullptr, "Xft.dpi: 144\n", 1.5f},
      {nullptr, nullptr, 1},
      {nullptr, "", 1},
      // As xrdb -query lists a desktop's database.
      {nullptr, "Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 1.25f},
      {nullptr, "Xft*dpi: 192\n", 2},
      {nullptr, "Xft.dpi: 144.0\n", 1.5f},
      {nullptr, "! Xft.dpi: 192\n", 1},
      // GDK_SCALE wins, as in the toolkits; a value it cannot be is passed over.
      {"2", "Xft.dpi: 96\n", 2},
      {"1", "Xft.dpi: 192\n", 1},
      {"two", "Xft.dpi: 144\n", 1.5f},
      {"", "Xft.dpi: 144\n", 1.5f},
      {"2.5", nullptr, 1},
      {"-2", nullptr, 1},
      {nullptr, "Xft.dpi: lots\n", 1},
      {nullptr, "Xft.dpi: 192dpi\n", 1},
      {nullptr, "Xft.dpi: 1,5\n", 1},
      // Held to 1..4.
      {"0", "Xft.dpi: 192\n", 1},
      {"9", nullptr, 4},
      {nullptr, "Xft.dpi: 72\n", 1},
      {nullptr, "Xft.dpi: 960\n", 4},
      {"99999999999999999999", nullptr, 4},
  };
  for (const auto& row : rows) {
    EXPECT_FLOAT_EQ(platform::ReadDesktopScale(row.gdkScale, row.resources), row.scale)
        << "GDK_SCALE " << (row.gdkScale ? row.gdkScale : "unset") << ", resources \""
        << (row.resources ? row.resources : "none") << "\"";
  }
}

// The resource database of the display's first screen, written and taken
// away as xrdb does; false when the display cannot be reached.
bool WriteResources(const char* text) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
  ::Window root = RootWindow(display, 0);
  if (text) {
    XChangeProperty(display, root, property, XA_STRING, 8, PropModeReplace, (const unsigned char*)text,
                    (int)std::strlen(text));
  } else {
    XDeleteProperty(display, root, property);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Rows of the rectangle that hold text: a light pixel, as the panels' text
// is and nothing else around it (the ground, the buttons, the outlines).
int CountTextRows(const testing_support::XImage8& shot, const ControlRect& r) {
  int rows = 0;
  for (int y = (int)r.y; y < (int)(r.y + r.height) && y < shot.height; y++) {
    bool text = false;
    for (int x = (int)r.x; x < (int)(r.x + r.width) && x < shot.width && !text; x++) {
      const uint8_t* p = shot.At(x, y);
      text = p[0] >= 110 && p[1] >= 110 && p[2] >= 110;
    }
    rows += text ? 1 : 0;
  }
  return rows;
}

class ScaledPanelsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    std::string missing;
    LUMIVEX_NEED_TOOL(testing_support::HasXServerTools(&missing), "missing " + missing);
    const char* before = std::getenv("GDK_SCALE");
    hadGdkScale = before != nullptr;
    savedGdkScale = before ? before : "";
    unsetenv("GDK_SCALE");
    ASSERT_TRUE(WriteResources("Xft.antialias:\t1\nXft.dpi:\t192\n"));
    platform::WindowFrame screen;
    ASSERT_TRUE(platform::GetScreenFrame(0, &screen));
    ASSERT_GE(screen.width, 1600) << "the display cannot hold the panels at twice their size";
    ASSERT_GE(screen.height, 1250) << "the display cannot hold the panels at twice their size";
    InitRemoteControls(&remoteControls);
    miniRemote = 0;
    // No skin: the panel's dark ground behind its text.
    skin = kUserSkin;
    userSkin[0] = '\0';
    remotePosX = 40;
    remotePosY = 50;
    themesPosX = 60;
    themesPosY = 70;
    mainWindow = window;
    platform::SetWindowFrame(window, 3000, 1800, width, height);
    for (ThemeEntry& entry : themeTable) entry.enabled = 1;
    ResetThemeOrder();
    savedCurrent = currentTheme;
    savedLoaded = loadedTheme;
  }
  void TearDown() override {
    DestroyRemotePanel();
    DestroyThemesPanel();
    WriteResources(nullptr);
    if (hadGdkScale) {
      setenv("GDK_SCALE", savedGdkScale.c_str(), 1);
    } else {
      unsetenv("GDK_SCALE");
    }
    mainWindow = nullptr;
    miniRemote = 0;
    menuLocked = 0;
    skin = 0;
    for (ThemeEntry& entry : themeTable) entry.enabled = 1;
    ResetThemeOrder();
    nextTheme = -1;
    currentTheme = savedCurrent;
    loadedTheme = savedLoaded;
    EngineTest::TearDown();
  }
  unsigned long RemoteId() { return platform::GetNativeWindowId(remotePanel); }
  unsigned long ThemesId() { return platform::GetNativeWindowId(themesPanel); }
  bool FrameIs(unsigned long id, int x, int y, int w, int h) {
    testing_support::XFrame f;
    return testing_support::ReadXFrame(id, &f) && f.viewable && f.x == x && f.y == y && f.width == w &&
           f.height == h;
  }
  std::string FrameText(unsigned long id) {
    testing_support::XFrame f;
    testing_support::ReadXFrame(id, &f);
    return std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
           std::to_string(f.height) + (f.viewable ? "" : " unmapped");
  }
  void PumpFrames(platform::Panel* panel, long frames) {
    long until = platform::CountPanelFrames(panel) + frames;
    ASSERT_TRUE(PumpUntil([&] { return platform::CountPanelFrames(panel) >= until; }));
  }
  ControlRect WaitForRect(const char* name) {
    ControlRect r = {};
    EXPECT_TRUE(PumpUntil([&] { return FindRemoteControlRect(name, -1, &r); })) << name;
    return r;
  }
  // The remote, made anew as at a launch, shown at the full size.
  void LaunchRemote() {
    DestroyRemotePanel();
    ASSERT_TRUE(CreateRemotePanel());
    ApplicationDidFinishLaunching();
    ASSERT_TRUE(PumpUntil([&] { return platform::IsWindowVisible(remotePanel); }));
  }
  // The rows of the size button's text once the server shows the panel at
  // width x height.
  int RemoteTextRows(int width, int height) {
    ControlRect r = WaitForRect("MiniPlayer");
    testing_support::XImage8 shot;
    int rows = 0;
    PumpUntil([&] {
      rows = testing_support::CaptureXWindow(RemoteId(), &shot) && shot.width == width && shot.height == height
                 ? CountTextRows(shot, r)
                 : 0;
      return rows > 0;
    }, 20);
    return rows;
  }
  bool hadGdkScale = false;
  std::string savedGdkScale;
  int savedCurrent = -1, savedLoaded = -2;
};

TEST_F(ScaledPanelsTest, TheRemotesSizesAndTextAreTwiceTheirPointsAtOriginsKeptInPixels) {
  setenv("GDK_SCALE", "1", 1);
  LaunchRemote();
  ASSERT_FLOAT_EQ(platform::GetPanelScale(remoteOutlets.panel), 1);
  ASSERT_TRUE(PumpUntil([&] { return FrameIs(RemoteId(), 40, 50, 780, 600); }, 30)) << FrameText(RemoteId());
  int rowsAtOne = RemoteTextRows(780, 600);
  ASSERT_GT(rowsAtOne, 6) << "no text found on the size button";

  unsetenv("GDK_SCALE");
  const struct {
    int stored;
    int width, height;
  } launches[] = {{0, 1560, 1200}, {1, 1360, 450}, {2, 560, 450}};
  for (const auto& l : launches) {
    SCOPED_TRACE(testing::Message() << "stored size " << l.stored);
    miniRemote = l.stored;
    LaunchRemote();
    EXPECT_FLOAT_EQ(platform::GetPanelScale(remoteOutlets.panel), 2);
    EXPECT_TRUE(PumpUntil([&] { return FrameIs(RemoteId(), 40, 50, l.width, l.height); }, 30))
        << FrameText(RemoteId());
  }
  // From the smallest size, the size button's presses by the real pointer.
  const struct {
    int size;
    int width, height;
  } presses[] = {{0, 1560, 1200}, {1, 1360, 450}, {2, 560, 450}, {0, 1560, 1200}};
  for (const auto& p : presses) {
    SCOPED_TRACE(testing::Message() << "to size " << p.size);
    PumpFrames(remoteOutlets.panel, 4);
    ControlRect r = WaitForRect("MiniPlayer");
    ASSERT_TRUE(testing_support::ClickAt(RemoteId(), (int)(r.x + r.width / 2), (int)(r.y + r.height / 2)));
    ASSERT_TRUE(PumpUntil([&] { return miniRemote == p.size; })) << "the click did not reach the size button";
    EXPECT_TRUE(PumpUntil([&] { return FrameIs(RemoteId(), 40, 50, p.width, p.height); }, 30))
        << FrameText(RemoteId());
  }
  int rowsAtTwo = RemoteTextRows(1560, 1200);
  EXPECT_NEAR(rowsAtTwo, 2 * rowsAtOne, 2) << "text " << rowsAtOne << " rows tall at scale 1";
  std::printf("remote: the size button's text %d pixels tall at scale 1, %d at scale 2\n", rowsAtOne, rowsAtTwo);
  HideRemotePanel();
  EXPECT_EQ(remotePosX, 40);
  EXPECT_EQ(remotePosY, 50);
}

TEST_F(ScaledPanelsTest, TheBrowsersSizeCellsAndTextAreTwiceTheirPoints) {
  struct Seen {
    ControlRect cell;
    int titleRows;
  };
  auto showBrowser = [&](int width, int height, Seen* seen) {
    DestroyThemesPanel();
    ASSERT_TRUE(CreateThemesPanel());
    ViewThemes();
    ASSERT_TRUE(PumpUntil([&] { return FrameIs(ThemesId(), 60, 70, width, height); }, 30)) << FrameText(ThemesId());
    PumpFrames(themesOutlets.panel, 4);
    ASSERT_TRUE(FindThemeCellRect(0, &seen->cell));
    // The title's strip under the picture, inside the outline.
    const ControlRect& c = seen->cell;
    float pictureBottom = c.y + (float)(int)(c.width * 3 / 4);
    ControlRect strip = {c.x + 4, pictureBottom + 1, c.width - 8, c.y + c.height - pictureBottom - 2};
    testing_support::XImage8 shot;
    seen->titleRows = 0;
    PumpUntil([&] {
      seen->titleRows = testing_support::CaptureXWindow(ThemesId(), &shot) && shot.width == width &&
                                shot.height == height
                            ? CountTextRows(shot, strip)
                            : 0;
      return seen->titleRows > 0;
    }, 20);
    EXPECT_EQ(themesOutlets.lastGlError, 0u);
  };
  setenv("GDK_SCALE", "1", 1);
  Seen one;
  showBrowser(660, 520, &one);
  if (HasFatalFailure()) return;
  ASSERT_GT(one.titleRows, 6) << "no title found under the first cell";

  unsetenv("GDK_SCALE");
  Seen two;
  showBrowser(1320, 1040, &two);
  if (HasFatalFailure()) return;
  EXPECT_NEAR(two.cell.width, 2 * one.cell.width, 1);
  EXPECT_NEAR(two.cell.height, 2 * one.cell.height, 2);
  EXPECT_NEAR(two.titleRows, 2 * one.titleRows, 2) << "titles " << one.titleRows << " rows tall at scale 1";
  std::printf("browser: cells %.0fx%.0f and titles %d pixels tall at scale 1, %.0fx%.0f and %d at scale 2\n",
              one.cell.width, one.cell.height, one.titleRows, two.cell.width, two.cell.height, two.titleRows);

  // The real pointer on a cell of the second row selects it alone.
  ControlRect target = {};
  int position = -1;
  for (int p = 1; p < kThemeCount && position < 0; p++)
    if (FindThemeCellRect(p, &target) && target.y > two.cell.y + two.cell.height) position = p;
  ASSERT_GE(position, 0) << "no second row drawn";
  ASSERT_TRUE(testing_support::ClickAt(ThemesId(), (int)(target.x + target.width / 2),
                                       (int)(target.y + target.height / 2)));
  ASSERT_TRUE(PumpUntil([&] { return nextTheme == themeOrder[position]; }, 20)) << "next theme " << nextTheme;
  for (int t = 0; t < kThemeCount; t++) EXPECT_EQ(themeTable[t].enabled != 0, t == themeOrder[position]);
}

}  // namespace
