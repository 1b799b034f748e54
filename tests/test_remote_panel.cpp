// The remote panel.
//
// On its records: what PrepareRemote makes of the settings (each setter's
// query, the enabling rules, the eye values truncated, the MIDI kinds and
// their controller fields); the skin cycle with and without a user skin;
// the skin chooser's answer, a path too long refused; the size cycle.
//
// On the test display, as the X server reports it: the launch's size for
// stored sizes -1, 0, 1, 2 and 7 and after each press of the size button,
// top-left corner fixed; real pointer clicks at the rectangles the panel
// records per control; a click in the animation's window over the panel
// reaching no widget; the panel redrawing on its own at about 30 Hz; the
// skin's own colour where no control lies, and the panel's bare ground when
// the user skin's file is gone; a one-colour preview, from the bundle that
// LUMIVEX_BUNDLE names, shown in the preview area within about a second's
// panel frames, frozen in the mini size and taken up again in the full one.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/MediaSource.h"
#include "app/OnScreenMenu.h"
#include "app/PanelPlacement.h"
#include "app/PlaybackSetters.h"
#include "app/RemoteControls.h"
#include "app/RemotePanel.h"
#include "app/RemotePanelDrawing.h"
#include "app/RemotePictures.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "input/AudioFeed.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"
#include "platform/Alert.h"
#include "platform/AppLoop.h"
#include "platform/Bundle.h"
#include "platform/PictureDecoderProcess.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"
#include "support/PumpLoop.h"
#include "support/OverlayState.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "support/XServerTools.h"

namespace {

using testing_support::PumpFor;
using testing_support::PumpUntil;
using testing_support::XFrame;

void ResetRemoteState() {
  InitRemoteControls(&remoteControls);
  platform::SetAlertsHeadless(true);
  testing_support::ResetOverlayState();
  miniRemote = 0;
  skin = 1;
  userSkin[0] = '\0';
  remotePosX = remotePosY = -1;
  mainOriginX = mainOriginY = mainSizeX = mainSizeY = -1;
  midiPortNumber = -1;
  useAlternateTexture = 0;
  pictureCount = 0;
  pictureIndex = -1;
  ResetMidiMapping(currentTheme);
}

// ---- The records ----

class RemoteRecordsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetRemoteState();
  }
  void TearDown() override {
    miniRemote = 0;
    EngineTest::TearDown();
  }
};

TEST_F(RemoteRecordsTest, PrepareRemoteShowsEverySettingAndItsEnablingRules) {
  const struct {
    int32_t fps, scene, delay, media, rate, transition, audio, sensitivity;
    bool sbs;
    float eyeAngle, eyeDistance;
    // What the controls then show.
    int fpsItem, sceneItem, timerItem, rateItem;
    bool timerEnabled, speedEnabled, pictureEnabled;
    int eyeAngleValue, eyeDistanceValue;
  } cases[] = {
      {30, -1, 5000, 0, 12000, 0, 512, 50, false, 0.3f, 0.4f, 0, 0, 0, 0, false, false, false, 3, 4},
      {60, 0, 10000, 1, 6000, 1, 100, 80, true, 0.39f, 1.27f, 1, 1, 1, 1, false, true, false, 3, 12},
      {1000, 1, 30000, 2, 2000, 2, 1024, 0, true, 2.99f, 0.05f, 2, 2, 4, 2, true, true, true, 29, 0},
      // A delay that is no item's title selects none.
      {15, 1, 7000, 0, 6000, 2, 3, 200, false, -0.15f, 0.0f, 0, 2, -1, 1, true, false, false, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fps " << c.fps << " scene " << c.scene << " media " << c.media);
    wantedFPS = c.fps;
    changeSceneMode = c.scene;
    changeSceneDelay = c.delay;
    useAlternateTexture = c.media;
    mediaRate = c.rate;
    transition = c.transition;
    SetAudioSensitivity(c.audio);
    SetMidiSensitivity(c.sensitivity);
    e->useSBS = c.sbs;
    e->eyeAngle = c.eyeAngle;
    e->eyeDistance = c.eyeDistance;
    InitRemoteControls(&remoteControls);
    currTheme = currPicture = 7;
    PrepareRemote();
    const RemoteControls& rc = remoteControls;
    EXPECT_EQ(rc.FPSSelector.selected, c.fpsItem);
    EXPECT_EQ(rc.InputSelector.selected, SetAudioSource(-1));
    EXPECT_EQ(rc.MediaSource.selected, c.media);
    EXPECT_EQ(rc.MediaSpeed.selected, c.rateItem);
    EXPECT_EQ(rc.SceneMode.selected, c.sceneItem);
    EXPECT_EQ(rc.SceneModeTimer.selected, c.timerItem);
    EXPECT_EQ(rc.Transition.selected, c.transition);
    EXPECT_EQ(rc.SceneModeTimer.enabled, c.timerEnabled);
    EXPECT_EQ(rc.MediaSpeed.enabled, c.speedEnabled);
    EXPECT_EQ(rc.OpenPictureButton.enabled, c.pictureEnabled);
    EXPECT_EQ(rc.AudioSensitivity.value, c.audio);
    EXPECT_EQ(rc.MIDISensitivity.value, c.sensitivity);
    EXPECT_EQ(rc.SBSStereoCheck.state, c.sbs ? 1 : 0);
    EXPECT_EQ(rc.SBSEyeAngle.enabled, c.sbs);
    EXPECT_EQ(rc.SBSEyeSeparation.enabled, c.sbs);
    EXPECT_EQ(rc.SBSEyeAngle.value, c.eyeAngleValue);
    EXPECT_EQ(rc.SBSEyeSeparation.value, c.eyeDistanceValue);
    EXPECT_EQ(currTheme, -1);
    EXPECT_EQ(currPicture, -1);
    EXPECT_STREQ(rc.midi.inputMenu.titles[0], "None");
    // No panel: nothing to close again, so nothing is locked.
    EXPECT_EQ(menuLocked, 0);
  }
}

TEST_F(RemoteRecordsTest, TheKindMenusShowTheSavedKindsAndOnlyAChosenPortEnablesThem) {
  const struct {
    int code;
    int item;
  } kinds[] = {{144, 0}, {1442, 1}, {208, 2}, {224, 3}, {176, 4}, {999, -1}};
  for (int port : {-1, 0}) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(testing::Message() << "port " << port << " code " << k.code);
      midiPortNumber = port;
      MidiControls controls;
      std::memset(&controls, 0, sizeof controls);
      controls.keyValueField[1].enabled = true;
      for (int i = 0; i < 3; i++) {
        midiControlCode[i] = i == 1 ? k.code : 144;
        midiKeyValue[i] = 40 + i;
        midiControlNumber[i].store(21 + i);
      }
      PrepareRemoteMidiControls(&controls);
      const MidiPopupMenu& menu = controls.controlCodeMenu[1];
      ASSERT_EQ(menu.count, 5);
      EXPECT_STREQ(menu.titles[0], "Note On");
      EXPECT_STREQ(menu.titles[1], "Velocity On");
      EXPECT_STREQ(menu.titles[2], "AfterTouch");
      EXPECT_STREQ(menu.titles[3], "Pitch/Bend");
      EXPECT_STREQ(menu.titles[4], "Control Change");
      EXPECT_EQ(menu.selected, k.item);
      EXPECT_EQ(menu.enabled, port >= 0);
      EXPECT_EQ(controls.sensitivityEnabled, port >= 0);
      bool controlChange = k.code == 176;
      // A closed port still shows the controller number, in a disabled field.
      EXPECT_EQ(controls.keyValueField[1].enabled, controlChange && port >= 0);
      EXPECT_EQ(controls.keyValueField[1].value, controlChange ? 41 : 0);
      EXPECT_EQ(midiControlNumber[1].load(), controlChange ? 41 : 22);
      EXPECT_FALSE(controls.keyValueField[0].enabled);
      EXPECT_EQ(midiControlNumber[0].load(), 21);
    }
  }
}

TEST_F(RemoteRecordsTest, TheSkinCycleTakesTheUserSkinOnlyWhileItExists) {
  std::string folder = testing_support::MakeScratchFolder();
  std::string picture = folder + "mine.png";
  const struct {
    int from;
    bool userSkinExists;
    int to;
  } steps[] = {{0, false, 1}, {9, true, 10}, {10, false, 0}, {10, true, 11}, {11, true, 0}, {11, false, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.from << (s.userSkinExists ? " with" : " without") << " a user skin");
    unlink(picture.c_str());
    if (s.userSkinExists) {
      ASSERT_TRUE(testing_support::SaveGradient(picture, 64, 64, FIF_PNG));
    }
    std::snprintf(userSkin, sizeof userSkin, "%s", picture.c_str());
    skin = s.from;
    SkinSelector();
    EXPECT_EQ(skin, s.to);
  }
  char path[512];
  skin = 11;
  GetSkinPath(path, sizeof path);
  EXPECT_EQ(std::string(path), picture);
  skin = 4;
  GetSkinPath(path, sizeof path);
  EXPECT_EQ(std::string(path), std::string(e->resourceFolder) + "lumivex_surface4.png");
  testing_support::RemoveFolder(folder);
}

TEST_F(RemoteRecordsTest, AChosenSkinPathLongerThanItsFieldIsRefusedNotCut) {
  skin = 3;
  std::string fits(255, 'a');
  fits[0] = '/';
  StoreChosenSkin(fits.c_str());
  EXPECT_EQ(skin, 11);
  EXPECT_EQ(std::string(userSkin), fits);

  skin = 3;
  testing::internal::CaptureStdout();
  StoreChosenSkin((fits + "b").c_str());
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(skin, 3);
  EXPECT_EQ(std::string(userSkin), fits) << "the skin before is kept";
  EXPECT_NE(said.find("longer than 255 bytes"), std::string::npos) << said;
}

TEST_F(RemoteRecordsTest, TheSizeCycleShowsEachSizesControls) {
  const struct {
    int stored;
    int size;
  } cycle[] = {{0, 1}, {1, 2}, {2, 0}, {-4, 0}, {7, 0}};
  for (const auto& c : cycle) {
    SCOPED_TRACE(c.stored);
    miniRemote = c.stored;
    MiniPlayer();
    EXPECT_EQ(miniRemote, c.size);
    const RemoteControls& rc = remoteControls;
    for (const Button* b : {&rc.Remote_Skin1, &rc.Remote_Menu1, &rc.Remote_Next1, &rc.Remote_Prev1, &rc.GoFullscreen,
                            &rc.Remote_Themes1}) {
      EXPECT_EQ(b->hidden, c.size == 2);
      EXPECT_EQ(b->enabled, c.size != 2);
    }
    EXPECT_EQ(rc.Remote_Next2.hidden, c.size != 2);
    EXPECT_EQ(rc.Remote_Prev2.enabled, c.size == 2);
    EXPECT_EQ(rc.midiHidden, c.size != 0);
  }
}

// ---- On the test display ----

class RemotePanelTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    std::string missing;
    LUMIVEX_NEED_TOOL(testing_support::HasXServerTools(&missing), "missing " + missing);
    ResetRemoteState();
    remotePosX = 40;
    remotePosY = 50;
    mainWindow = window;
    // Out of the panel's way, so the server shows the panel whole.
    platform::SetWindowFrame(window, 1100, 900, width, height);
    ASSERT_TRUE(CreateRemotePanel());
    // The animation drawing its frames, as it does unless paused: the panel
    // then runs its widgets at its own rate, event or none.
    drawingTick = platform::AddRepeatingTick(0, DrawNothing, nullptr);
  }
  void TearDown() override {
    platform::RemoveRepeatingTick(drawingTick);
    DestroyRemotePanel();
    EXPECT_EQ(remotePanel, nullptr);
    mainWindow = nullptr;
    miniRemote = 0;
    menuLocked = 0;
    EngineTest::TearDown();
  }
  static void DrawNothing(void*) {}
  int drawingTick = -1;
  unsigned long PanelId() { return platform::GetNativeWindowId(remotePanel); }
  void PumpFrames(long frames) {
    long until = platform::CountPanelFrames(remoteOutlets.panel) + frames;
    ASSERT_TRUE(PumpUntil([&] { return platform::CountPanelFrames(remoteOutlets.panel) >= until; }));
  }
  bool FrameIs(int x, int y, int w, int h) {
    XFrame f;
    return testing_support::ReadXFrame(PanelId(), &f) && f.viewable && f.x == x && f.y == y && f.width == w &&
           f.height == h;
  }
  std::string FrameText() {
    XFrame f;
    testing_support::ReadXFrame(PanelId(), &f);
    return std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
           std::to_string(f.height) + (f.viewable ? "" : " unmapped");
  }
  // The control's rectangle once a frame has drawn it.
  ControlRect WaitForRect(const char* name, int item) {
    ControlRect r = {};
    EXPECT_TRUE(PumpUntil([&] { return FindRemoteControlRect(name, item, &r); })) << name << " " << item;
    return r;
  }
  // After the frames a click before takes (a pop-up menu is laid out, out
  // of sight, in the frame it opens and shown in the next).
  void Click(const char* name, int item) {
    PumpFrames(4);
    ControlRect r = WaitForRect(name, item);
    ASSERT_TRUE(testing_support::ClickAt(PanelId(), (int)(r.x + r.width / 2), (int)(r.y + r.height / 2)));
  }
  void Launch() {
    ApplicationDidFinishLaunching();
    ASSERT_TRUE(PumpUntil([&] { return platform::IsWindowVisible(remotePanel); }));
  }
};

TEST_F(RemotePanelTest, EachStoredSizeAndEachPressGivesItsFrameWithTheTopLeftFixed) {
  const struct {
    int stored;
    int width, height;
  } launches[] = {{-1, 780, 600}, {0, 780, 600}, {1, 680, 225}, {2, 280, 225}, {7, 780, 600}};
  for (const auto& l : launches) {
    SCOPED_TRACE(testing::Message() << "stored size " << l.stored);
    // A fresh panel each time, as at a launch.
    DestroyRemotePanel();
    ASSERT_TRUE(CreateRemotePanel());
    miniRemote = l.stored;
    remotePosX = 40;
    remotePosY = 50;
    Launch();
    EXPECT_TRUE(PumpUntil([&] { return FrameIs(40, 50, l.width, l.height); }, 30)) << FrameText();
    EXPECT_EQ(menuLocked, 1);
  }
  // From the full size, each press of the size button.
  const struct {
    int width, height;
  } presses[] = {{680, 225}, {280, 225}, {780, 600}};
  ASSERT_EQ(miniRemote, 0);
  for (const auto& p : presses) {
    int before = miniRemote;
    Click("MiniPlayer", -1);
    ASSERT_TRUE(PumpUntil([&] { return miniRemote != before; })) << "the click did not reach the size button";
    EXPECT_TRUE(PumpUntil([&] { return FrameIs(40, 50, p.width, p.height); }, 30)) << FrameText();
  }
}

// Grown at the screen's corner, the panel moves as little as it must to
// lie whole on the screen, its title bar's room kept; shrunk again, it
// keeps its new top-left corner.
TEST_F(RemotePanelTest, APanelGrownAtTheScreensCornerStaysWholeOnTheScreen) {
  platform::WindowFrame screen;
  ASSERT_TRUE(platform::GetScreenUsableFrame(0, &screen));
  miniRemote = 2;
  remotePosX = screen.x + screen.width - 290;
  remotePosY = screen.y + screen.height - 235;
  Launch();
  ASSERT_TRUE(PumpUntil([&] { return FrameIs(remotePosX, remotePosY, 280, 225); }, 30)) << FrameText();
  Click("MiniPlayer", -1);
  ASSERT_TRUE(PumpUntil([&] { return miniRemote == 0; })) << "the click did not reach the size button";
  const int x = screen.x + screen.width - 780, y = screen.y + screen.height - 600;
  EXPECT_TRUE(PumpUntil([&] { return FrameIs(x, y, 780, 600); }, 30)) << FrameText();
  Click("MiniPlayer", -1);
  ASSERT_TRUE(PumpUntil([&] { return miniRemote == 1; })) << "the click did not reach the size button";
  EXPECT_TRUE(PumpUntil([&] { return FrameIs(x, y, 680, 225); }, 30)) << FrameText();
}

// Saved on a monitor that is gone, the panel comes back beside the
// animation on the first screen, and that origin is the one kept.
TEST_F(RemotePanelTest, ALaunchBringsAPanelSavedOffTheScreensBackBesideTheAnimation) {
  platform::WindowFrame screen;
  ASSERT_TRUE(platform::GetScreenUsableFrame(0, &screen));
  remotePosX = screen.x + screen.width + 300;
  remotePosY = 50;
  Launch();
  int x, y, w, h;
  platform::GetWindowFrame(window, &x, &y, &w, &h);
  platform::WindowFrame beside = PlacePanel(screen, {x, y, w, h}, 780, 600, nullptr, 0);
  EXPECT_TRUE(PumpUntil([&] { return FrameIs(beside.x, beside.y, 780, 600); }, 30)) << FrameText();
  EXPECT_EQ(remotePosX, beside.x);
  EXPECT_EQ(remotePosY, beside.y);
  EXPECT_TRUE(IsPointOnScreens(beside.x, beside.y, &screen, 1));
}

TEST_F(RemotePanelTest, ClicksAtTheRecordedRectanglesReachTheirActions) {
  wantedFPS = 60;
  changeSceneMode = 0;  // Manual
  Launch();
  Click("FPSSelector", 2);  // Overload
  EXPECT_TRUE(PumpUntil([] { return wantedFPS == 1000; })) << wantedFPS;
  EXPECT_EQ(remoteControls.FPSSelector.selected, 2);

  EXPECT_FALSE(remoteControls.SceneModeTimer.enabled);
  Click("SceneMode", 2);  // Timer
  EXPECT_TRUE(PumpUntil([] { return remoteControls.SceneModeTimer.enabled; }));
  EXPECT_EQ(changeSceneMode, 1);

  // As when a port is chosen: the kind menus can be used.
  remoteControls.midi.controlCodeMenu[0].enabled = true;
  Click("MIDIControlCodeMenu0", -1);
  Click("MIDIControlCodeMenu0", 4);  // "Control Change", in the menu that opened
  EXPECT_TRUE(PumpUntil([] { return midiControlKind[0].load() == 176; })) << midiControlKind[0].load();
  EXPECT_EQ(midiControlCode[0], 176);
}

TEST_F(RemotePanelTest, AClickInTheMainWindowOverThePanelReachesNoWidget) {
  wantedFPS = 60;
  remotePosX = 40;
  remotePosY = 50;
  Launch();
  PumpFrames(2);
  ControlRect r = WaitForRect("FPSSelector", 2);
  int x = 40 + (int)(r.x + r.width / 2), y = 50 + (int)(r.y + r.height / 2);
  // The animation's window over the Overload segment, with the panel keeping
  // the keyboard focus.
  ASSERT_TRUE(testing_support::FocusXWindow(PanelId()));
  platform::SetWindowFrame(window, x - width / 2, y - height / 2, width, height);
  platform::RaiseWindow(window);
  PumpFrames(3);
  ASSERT_TRUE(testing_support::ClickAt(0, x, y));
  PumpFrames(10);
  EXPECT_EQ(wantedFPS, 60) << "the click went through to the panel";
  // The same click with the window out of the way does reach it.
  platform::SetWindowFrame(window, 1100, 900, width, height);
  PumpFrames(3);
  ASSERT_TRUE(testing_support::ClickAt(0, x, y));
  EXPECT_TRUE(PumpUntil([] { return wantedFPS == 1000; }));
}

// Typed into the panel, the animation's keys act as in its own window (a
// full-screen switch leaves the panel the keyboard); Space does nothing, as
// the shown panel locks the on-screen menu, and nothing reaches the
// animation while a text field of the panel has the keyboard.
TEST_F(RemotePanelTest, TheAnimationsKeysWorkFromThePanelOutsideItsTextFields) {
  // Shown without the launch's one-second tick, which would take Escape
  // out of escapePressed again.
  PrepareRemote();
  ASSERT_TRUE(PumpUntil([&] { return platform::IsWindowVisible(remotePanel); }));
  escapePressed = 0;
  ASSERT_TRUE(testing_support::TypeKeys(PanelId(), "Escape"));
  EXPECT_TRUE(PumpUntil([] { return escapePressed == 1; })) << "Escape typed into the panel did not reach the view";
  ASSERT_TRUE(testing_support::TypeKeys(PanelId(), "space"));
  PumpFrames(5);
  EXPECT_EQ(menuVisible, 0);

  escapePressed = 0;
  remoteControls.midi.keyValueField[0].enabled = true;
  Click("MIDIKeyValue0", -1);
  ASSERT_TRUE(PumpUntil([] { return platform::IsPanelTakingText(remoteOutlets.panel); }))
      << "the click did not give the field the keyboard";
  ASSERT_TRUE(testing_support::TypeKeys(PanelId(), "7"));
  EXPECT_TRUE(PumpUntil([] {
    int typed = remoteControls.midi.keyValueField[0].value;
    return typed == 7 || typed == 70;
  })) << "the field did not take the key: " << remoteControls.midi.keyValueField[0].value;
  ASSERT_TRUE(testing_support::TypeKeys(PanelId(), "Escape"));
  PumpFrames(5);
  EXPECT_EQ(escapePressed, 0) << "Escape typed into the text field reached the animation";
  escapePressed = 0;
}

TEST_F(RemotePanelTest, ThePanelRunsItsWidgetsByItselfAtAboutThirtyTimesASecond) {
  Launch();
  PumpFrames(2);
  long first = platform::CountPanelFrames(remoteOutlets.panel);
  auto start = std::chrono::steady_clock::now();
  PumpFor(1500);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double rate = (platform::CountPanelFrames(remoteOutlets.panel) - first) / seconds;
  // Never faster than its tick; slower only on a machine too loaded to keep
  // up, and even then it goes on drawing.
  EXPECT_LE(rate, 32.0);
  EXPECT_GE(rate, 5.0);
  std::printf("remote panel: its widgets ran %.1f times a second\n", rate);
}

// A picture of one colour.
bool SavePlainPicture(const std::string& path, int r, int g, int b, FREE_IMAGE_FORMAT format, int flags = 0) {
  FIBITMAP* bitmap = FreeImage_Allocate(320, 240, 24);
  RGBQUAD colour = {(BYTE)b, (BYTE)g, (BYTE)r, 0};
  FreeImage_FillBackground(bitmap, &colour, 0);
  return testing_support::SaveAndUnload(bitmap, path, format, flags);
}

TEST_F(RemotePanelTest, TheSkinShowsWhereNoControlLies) {
  std::string folder = testing_support::MakeScratchFolder();
  std::string mine = folder + "mine.png";
  ASSERT_TRUE(SavePlainPicture(mine, 90, 20, 120, FIF_PNG));
  // The panel's own ground, what shows where there is no skin.
  const uint8_t ground[3] = {13, 13, 15};
  const struct {
    const char* what;
    int skin;
    std::string userSkin;
    std::string shown;  // the picture the corner shows; empty for the ground
  } rows[] = {
      {"a skin of the program's", 6, "", std::string(e->resourceFolder) + "lumivex_surface6.png"},
      {"a user skin", 11, mine, mine},
      // Kept as it was designed: no fallback to a skin of the program's, and
      // the one shown before is gone too.
      {"a user skin whose file is gone", 11, folder + "gone.png", ""},
  };
  remotePosX = 40;
  remotePosY = 50;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    skin = row.skin;
    std::snprintf(userSkin, sizeof userSkin, "%s", row.userSkin.c_str());
    // The launch, the first time; its skin step after that.
    if (!platform::IsWindowVisible(remotePanel)) {
      Launch();
    } else {
      PrepareRemote();
    }
    PumpFrames(3);
    EXPECT_EQ(skin, row.skin);
    FIBITMAP* file = nullptr;
    if (!row.shown.empty()) {
      file = FreeImage_Load(FIF_PNG, row.shown.c_str(), 0);
      ASSERT_NE(file, nullptr);
    }
    // The bottom-right corner is the skin's alone.
    auto expectedAt = [&](int x, int y, uint8_t expected[3]) {
      expected[0] = ground[0];
      expected[1] = ground[1];
      expected[2] = ground[2];
      if (!file) return;
      // The skin is stretched over the full size.
      int fx = x * (int)FreeImage_GetWidth(file) / 780, fy = y * (int)FreeImage_GetHeight(file) / 600;
      RGBQUAD colour;
      FreeImage_GetPixelColor(file, fx, (int)FreeImage_GetHeight(file) - 1 - fy, &colour);
      expected[0] = colour.rgbRed;
      expected[1] = colour.rgbGreen;
      expected[2] = colour.rgbBlue;
    };
    auto cornerShows = [&](const testing_support::XImage8& shot) {
      if (shot.width != 780 || shot.height != 600) return false;
      for (int y = 580; y < 600; y += 7)
        for (int x = 760; x < 780; x += 7) {
          uint8_t expected[3];
          expectedAt(x, y, expected);
          for (int c = 0; c < 3; c++)
            if (std::abs(shot.At(x, y)[c] - expected[c]) > 3) return false;
        }
      return true;
    };
    // The server shows a frame some time after the panel drew it, and the
    // panel may still be taking its new size: the capture is repeated, the
    // loop pumped, until the corner shows the skin or the time is up.
    testing_support::XImage8 shot;
    bool captured = false;
    PumpUntil([&] {
      captured = testing_support::CaptureXWindow(PanelId(), &shot);
      return captured && cornerShows(shot);
    }, 10);
    ASSERT_TRUE(captured);
    ASSERT_EQ(shot.width, 780);
    ASSERT_EQ(shot.height, 600);
    for (int y = 580; y < 600; y += 7)
      for (int x = 760; x < 780; x += 7) {
        uint8_t expected[3];
        expectedAt(x, y, expected);
        const uint8_t* p = shot.At(x, y);
        for (int c = 0; c < 3; c++) EXPECT_NEAR(p[c], expected[c], 3) << x << "," << y << " channel " << c;
      }
    if (file) FreeImage_Unload(file);
  }
  testing_support::RemoveFolder(folder);
}

// A user skin whose decoder hangs: the panel's close ends the decoder at
// once, and the skin's request with it.
TEST_F(RemotePanelTest, ClosingThePanelEndsASkinStillDecoding) {
  std::string folder = testing_support::MakeScratchFolder();
  std::string slow = folder + "slow.png";
  ASSERT_TRUE(testing_support::WriteBytes(slow, "sleep", 5));
  platform::SetPictureDecoderProgram(LUMIVEX_BIN_DIR "/stand_in_picture_decoder");
  skin = 11;
  std::snprintf(userSkin, sizeof userSkin, "%s", slow.c_str());
  Launch();
  pid_t decoder = 0;
  ASSERT_TRUE(testing_support::WaitFor([&] {
    std::vector<uint8_t> text = testing_support::ReadBytes(slow + ".pid");
    decoder = std::atoi(std::string(text.begin(), text.end()).c_str());
    return decoder > 0;
  }));
  EXPECT_TRUE(IsRemotePicturePending(kRemoteSkinSlot));
  DestroyRemotePanel();
  EXPECT_TRUE(kill(decoder, 0) != 0 && errno == ESRCH) << "the decoder was ended and reaped";
  EXPECT_FALSE(IsRemotePicturePending(kRemoteSkinSlot));
  platform::SetPictureDecoderProgram(nullptr);
  testing_support::RemoveFolder(folder);
}

class RemotePreviewTest : public RemotePanelTest {
 protected:
  void SetUp() override {
    RemotePanelTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    bundle = testing_support::MakeScratchFolder();
    std::string resources = bundle + "Contents/Resources/";
    ASSERT_EQ(std::system(("mkdir -p '" + resources + "'").c_str()), 0);
    ASSERT_TRUE(SavePlainPicture(resources + "preview1.jpg", 200, 40, 40, FIF_JPEG, JPEG_QUALITYSUPERB));
    ASSERT_TRUE(SavePlainPicture(resources + "preview2.jpg", 40, 200, 40, FIF_JPEG, JPEG_QUALITYSUPERB));
    // The program's own road to its resources: the view starts its engine
    // on the bundle this variable names.
    const char* before = std::getenv("LUMIVEX_BUNDLE");
    hadBundle = before != nullptr;
    savedBundle = before ? before : "";
    setenv("LUMIVEX_BUNDLE", bundle.substr(0, bundle.size() - 1).c_str(), 1);
    ASSERT_EQ(e->SetResourcePaths(platform::GetBundlePath().c_str()), 1);
    ASSERT_EQ(std::string(e->resourceFolder), resources);
  }
  void TearDown() override {
    if (hadBundle) {
      setenv("LUMIVEX_BUNDLE", savedBundle.c_str(), 1);
    } else {
      unsetenv("LUMIVEX_BUNDLE");
    }
    currentTheme = savedTheme;
    if (!bundle.empty()) testing_support::RemoveFolder(bundle);
    RemotePanelTest::TearDown();
  }
  // The colour at the middle of the preview area, on the server.
  bool PreviewShows(int r, int g, int b) {
    ControlRect area;
    testing_support::XImage8 shot;
    if (!FindRemoteControlRect("PreviewArea", -1, &area) || !testing_support::CaptureXWindow(PanelId(), &shot))
      return false;
    const uint8_t* p = shot.At((int)(area.x + area.width / 2), (int)(area.y + area.height / 2));
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
  }
  std::string bundle, savedBundle;
  bool hadBundle = false;
  int savedTheme = currentTheme;
};

// A second and a third of panel frames at the panel's 30 a second.
constexpr long kFramesPastTheTick = 40;

TEST_F(RemotePreviewTest, TheCurrentThemesPreviewShowsAndStandsStillInTheMiniSize) {
  currentTheme = 0;
  Launch();
  // The one-second tick takes it up within a second, so within the frames
  // the panel draws in a little more than that: they come at most 30 a
  // second, fewer on a loaded machine, so 40 always span the tick and the
  // frame that shows what it loaded.
  PumpFrames(kFramesPastTheTick);
  EXPECT_TRUE(PreviewShows(200, 40, 40));
  EXPECT_EQ(currTheme, 0);

  MiniPlayer();
  currentTheme = 1;
  // Two ticks pass without the mini panel taking up the new theme.
  PumpFor(2300);
  EXPECT_EQ(currTheme, 0);
  EXPECT_TRUE(PreviewShows(200, 40, 40));

  MiniPlayer();
  MiniPlayer();
  ASSERT_EQ(miniRemote, 0);
  PumpFrames(kFramesPastTheTick);
  EXPECT_TRUE(PreviewShows(40, 200, 40));
  EXPECT_EQ(currTheme, 1);
}

}  // namespace
