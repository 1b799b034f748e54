// The panel host on the test display: pictures scaled to their box and
// uploaded in the panel's own context (a picture that cannot be decoded, or
// would not fit the context after scaling, keeps the image before); the
// context current before a load or a redraw is current again after it; only
// shown panels are redrawn (with none shown the loop may wait), and
// presented only when their picture changes or the window needs one;
// destroying a panel stops its redraws; clicks, Ctrl+clicks and a slider's
// drag reaching the widgets alike however many of their events fall between
// two frames (more than the queue holds losing some, but leaving no button
// held), a pop-up's item chosen by a press one frame long, and a press in
// another window counting for nothing.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <imgui.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppLoop.h"
#include "platform/Panel.h"
#include "platform/PngReduce.h"
#include "platform/SdlEvents.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/PanelInputSteps.h"
#include "support/PumpLoop.h"

namespace {

void CountFrame(platform::Panel*, void* user) { ++*static_cast<int*>(user); }

// A window showing one line of text the test changes.
void ShowText(platform::Panel*, void* user) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::Begin("text", nullptr, ImGuiWindowFlags_NoDecoration);
  ImGui::TextUnformatted(static_cast<const std::string*>(user)->c_str());
  ImGui::End();
}

// Two buttons that log their clicks, Ctrl held or not, a slider, and a
// pop-up whose items log their choice.
struct Widgets {
  std::string log;
  int slider = 0;
  int item = 0;
  float itemMiddle[2] = {-1, -1};  // of the pop-up's item 2, while it is open
  bool popupOpen = false;           // in the last frame
  char field[16] = "";
};
constexpr float kField[2] = {155, 130};  // its middle
const char* const kItems[] = {"zero", "one", "two", "three"};
constexpr float kButtonA[2] = {40, 25}, kButtonB[2] = {140, 25};  // their middles
constexpr float kSliderY = 90, kSliderLeft = 10, kSliderWidth = 180;

void DrawWidgets(platform::Panel*, void* user) {
  Widgets* widgets = static_cast<Widgets*>(user);
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
  for (const char* name : {"A", "B"}) {
    const float* middle = name[0] == 'A' ? kButtonA : kButtonB;
    ImGui::SetCursorPos(ImVec2(middle[0] - 30, middle[1] - 15));
    if (ImGui::Button(name, ImVec2(60, 30)))
      widgets->log += std::string(ImGui::GetIO().KeyCtrl ? "ctrl-" : "") + name + " ";
  }
  ImGui::SetCursorPos(ImVec2(kSliderLeft, kSliderY - 10));
  ImGui::SetNextItemWidth(kSliderWidth);
  ImGui::SliderInt("##slider", &widgets->slider, 0, 100);
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) widgets->log += "esc ";
  ImGui::SetCursorPos(ImVec2(kSliderLeft, 120));
  ImGui::SetNextItemWidth(100);
  widgets->popupOpen = false;
  if (ImGui::BeginCombo("##popup", kItems[widgets->item])) {
    widgets->popupOpen = true;
    for (int i = 0; i < 4; i++) {
      if (ImGui::Selectable(kItems[i], i == widgets->item)) {
        widgets->item = i;
        widgets->log += std::string(kItems[i]) + " ";
      }
      ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
      if (i == 2) widgets->itemMiddle[0] = (min.x + max.x) / 2, widgets->itemMiddle[1] = (min.y + max.y) / 2;
    }
    ImGui::EndCombo();
  }
  ImGui::SetCursorPos(ImVec2(kField[0] - 40, kField[1] - 10));
  ImGui::SetNextItemWidth(80);
  ImGui::InputText("##field", widgets->field, sizeof widgets->field);
  ImGui::End();
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = testing_support::OpenGLTestWindow(64, 48);
    ASSERT_NE(window, nullptr) << "no display: the tests run under Xvfb";
    // A clear colour no panel uses tells whose context is current.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    folder = testing_support::MakeScratchFolder();
    panel = MakePanel("Test panel", CountFrame, &draws);
    ASSERT_NE(panel, nullptr);
  }
  // A hidden 200 x 150 panel drawn by draw, away from the middle of the
  // screen, where the display's own pointer rests and would send it moves.
  static platform::Panel* MakePanel(const char* title, platform::PanelDrawFn draw, void* user) {
    platform::PanelSpec spec;
    spec.window.title = title;
    spec.window.x = 10;
    spec.window.y = 10;
    spec.window.width = 200;
    spec.window.height = 150;
    spec.draw = draw;
    spec.user = user;
    return platform::CreatePanel(spec);
  }
  void TearDown() override {
    if (panel) platform::DestroyPanel(panel);
    if (!folder.empty()) testing_support::RemoveFolder(folder);
    if (window) testing_support::CloseGLTestWindow(window);
  }
  // True while the test window's context is the current one.
  bool IsMainContextCurrent() {
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    return clear[0] == 0.25f && clear[1] == 0.5f && clear[2] == 0.75f;
  }
  platform::Window* window = nullptr;
  platform::Panel* panel = nullptr;
  std::string folder;
  int draws = 0;
};

TEST_F(PanelTest, PicturesAreScaledToTheirBoxAndAFailedLoadKeepsTheImageBefore) {
  ASSERT_TRUE(IsMainContextCurrent()) << "creating the panel left its own context current";
  std::string picture = folder + "wide.png";
  ASSERT_TRUE(testing_support::SaveGradient(picture, 400, 100, FIF_PNG));
  platform::PanelImage image;
  ASSERT_EQ(platform::LoadPanelImage(panel, picture.c_str(), 160, 120, platform::kImageFit, &image), 1);
  EXPECT_NE(image.texture, 0u);
  EXPECT_EQ(image.width, 160);  // the proportions kept inside the box
  EXPECT_EQ(image.height, 40);
  EXPECT_TRUE(IsMainContextCurrent());

  platform::PanelImage filled;
  ASSERT_EQ(platform::LoadPanelImage(panel, picture.c_str(), 78, 60, platform::kImageFill, &filled), 1);
  EXPECT_EQ(filled.width, 78);
  EXPECT_EQ(filled.height, 60);

  std::string broken = folder + "broken.png";
  const char bytes[] = "\x89PNG\r\n\x1a\n not a picture after all";
  ASSERT_TRUE(testing_support::WriteBytes(broken, bytes, sizeof bytes));
  const platform::PanelImage before = image;
  const struct {
    const char* what;
    std::string path;
    int boxWidth, boxHeight;
    platform::ImageFit fit;
  } refused[] = {
      {"a file that does not decode", broken, 160, 120, platform::kImageFit},
      {"a missing file", folder + "missing.png", 160, 120, platform::kImageFit},
      {"a box wider than any texture", picture, 100000, 2, platform::kImageFill},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(platform::LoadPanelImage(panel, r.path.c_str(), r.boxWidth, r.boxHeight, r.fit, &image), 0);
    EXPECT_EQ(image.texture, before.texture);
    EXPECT_EQ(image.width, before.width);
    EXPECT_EQ(image.height, before.height);
    EXPECT_TRUE(IsMainContextCurrent());
  }
  platform::ClearPanelImage(panel, &image);
  platform::ClearPanelImage(panel, &filled);
  EXPECT_EQ(image.texture, 0u);
}

// A skin picture whose header claims more than a picture may hold is refused
// from its header: under a limit far below what its pixels would take, the
// refusal is what comes back, with a line saying why.
TEST_F(PanelTest, APictureTooLargeIsRefusedFromItsHeader) {
  const std::string path = folder + "claims.png", output = folder + "output.txt";
  const std::string png = testing_support::ClaimingPng(30000, 30000);
  ASSERT_TRUE(testing_support::WriteBytes(path, png.data(), png.size()));
  platform::PanelImage image;
  int status = testing_support::RunWithAddressLimit(64u << 20, output, [&] {
    return platform::LoadPanelImage(panel, path.c_str(), 160, 120, platform::kImageFit, &image) == 0 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  std::vector<uint8_t> printed = testing_support::ReadBytes(output);
  EXPECT_NE(std::string(printed.begin(), printed.end()).find("30000 x 30000 pixels"), std::string::npos);
}

// The remote's pictures are decoded apart from their upload, on any thread:
// a DDS under a JPEG's name that made the image library throw, a GIF
// claiming what its 35 bytes cannot hold and a named pipe are refused with a
// line (in a child held far below the claims, ended if it waits), and a
// large JPEG is decoded reduced to its box, within a limit its full decode
// exceeds.
TEST_F(PanelTest, PanelPicturesAreRefusedWithALineOrDecodedReducedOffTheMainThread) {
  ASSERT_EQ(mkfifo((folder + "pipe.jpg").c_str(), 0600), 0);
  ASSERT_TRUE(testing_support::SaveGradient(folder + "large.jpg", 4096, 4096, FIF_JPEG));
  const struct {
    const char* name;
    std::string bytes;
    const char* said;  // null: decodes
  } cases[] = {
      {"holiday.jpg", testing_support::CraftedDds(0xfffffff8u, 4), "4294967288 x 4 pixels"},
      {"claims.gif", testing_support::CraftedGif(32768, 8192), "claiming 32768 x 8192 pixels"},
      {"pipe.jpg", "", "not a regular file"},
      {"large.jpg", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + c.name, output = folder + "output.txt";
    if (!c.bytes.empty()) {
      ASSERT_TRUE(testing_support::WriteBytes(path, c.bytes.data(), c.bytes.size()));
    }
    int status = testing_support::RunWithAddressLimit(32u << 20, output, [&] {
      alarm(20);
      platform::PanelPixels pixels;
      bool decoded = false;
      std::thread decoder([&] { decoded = platform::DecodePanelPicture(path.c_str(), 160, 120, platform::kImageFit, &pixels); });
      decoder.join();
      return decoded && pixels.width == 120 && pixels.height == 120 && pixels.rows.size() == 120u * 120 * 4 ? 1 : 0;
    });
    std::vector<uint8_t> printed = testing_support::ReadBytes(output);
    std::string line(printed.begin(), printed.end());
    EXPECT_EQ(status, c.said ? 0 : 1) << line;
    if (c.said) {
      EXPECT_NE(line.find(c.said), std::string::npos) << line;
    }
  }
}

// A large PNG is reduced as it is decoded: each shown pixel is the mean of
// the picture's pixels it covers, top row first, for every PNG layout; and a
// picture above 16 megapixels reaches its box within an address limit below
// its full decode.
TEST_F(PanelTest, LargePngsAreReducedRowByRowToTheirBox) {
  // 8 x 4 blocks of 8 x 8 pixels, block (bx, by) of colour (bx * 30, by * 60, 200).
  FIBITMAP* blocks = FreeImage_Allocate(64, 32, 24);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) {
      RGBQUAD c = {200, (BYTE)(y / 8 * 60), (BYTE)(x / 8 * 30), 0};  // blue, green, red
      FreeImage_SetPixelColor(blocks, x, 31 - y, &c);
    }
  const struct {
    const char* name;
    FIBITMAP* (*convert)(FIBITMAP*);
  } layouts[] = {{"rgb", nullptr}, {"rgba", FreeImage_ConvertTo32Bits}, {"grey", FreeImage_ConvertToGreyscale}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    FIBITMAP* picture = layout.convert ? layout.convert(blocks) : FreeImage_Clone(blocks);
    FIBITMAP* expected = FreeImage_ConvertTo24Bits(picture);  // what each block holds in this layout
    ASSERT_TRUE(testing_support::SaveAndUnload(picture, folder + "blocks.png", FIF_PNG));
    std::vector<uint8_t> png = testing_support::ReadBytes(folder + "blocks.png");
    std::vector<uint8_t> rows(8 * 4 * 4);
    ASSERT_TRUE(platform::DecodePngReduced(png.data(), png.size(), 8, 4, false, rows.data()));
    for (int by = 0; by < 4; by++)
      for (int bx = 0; bx < 8; bx++) {
        const uint8_t* p = &rows[(by * 8 + bx) * 4];
        RGBQUAD want;
        FreeImage_GetPixelColor(expected, bx * 8, 31 - by * 8, &want);
        int r = want.rgbRed, g = want.rgbGreen, b = want.rgbBlue;
        EXPECT_NEAR(p[0], r, 2) << bx << "," << by;
        EXPECT_NEAR(p[1], g, 2) << bx << "," << by;
        EXPECT_NEAR(p[2], b, 2) << bx << "," << by;
        EXPECT_EQ(p[3], 255);
      }
    EXPECT_FALSE(platform::DecodePngReduced(png.data(), png.size() / 2, 8, 4, false, rows.data()));
    EXPECT_FALSE(platform::DecodePngReduced(png.data(), png.size(), 65, 4, false, rows.data()));
    FreeImage_Unload(expected);
  }
  FreeImage_Unload(blocks);

  const std::string large = folder + "large.png", output = folder + "output.txt";
  ASSERT_TRUE(testing_support::SaveAndUnload(FreeImage_Allocate(4100, 4100, 24), large, FIF_PNG));
  int status = testing_support::RunWithAddressLimit(40u << 20, output, [&] {
    platform::PanelPixels pixels;
    return platform::DecodePanelPicture(large.c_str(), 160, 120, platform::kImageFit, &pixels) &&
                   pixels.width == 120 && pixels.height == 120
               ? 0
               : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PanelTest, OnlyShownPanelsAreRedrawnAndTheContextBeforeStaysCurrent) {
  platform::DrawPanels();
  EXPECT_EQ(draws, 0) << "a hidden panel was drawn";
  // With every panel hidden the redraws give the loop nothing to turn for:
  // it may wait longer than a redraw's interval.
  const int redrawMs = (int)(platform::kPanelTickSeconds * 1000) + 1;
  EXPECT_TRUE(testing_support::PumpUntil([&] { return platform::GetLoopWaitMs() > redrawMs; }, 10));
  platform::ShowWindow(platform::GetPanelWindow(panel));
  platform::DrawPanels();
  platform::DrawPanels();
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(platform::CountPanelFrames(panel), 2);
  EXPECT_TRUE(IsMainContextCurrent());
  // The loop's own tick redraws it too, at most once a tick.
  for (int i = 0; i < 1000 && draws < 4; i++) {
    platform::PumpApplication();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GE(draws, 4);
  EXPECT_LE(platform::GetLoopWaitMs(), redrawMs);
  EXPECT_TRUE(IsMainContextCurrent());
  platform::DestroyPanel(panel);
  panel = nullptr;
  int after = draws;
  for (int i = 0; i < 50; i++) {
    platform::PumpApplication();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(draws, after) << "a destroyed panel was still drawn";
}

void DoNothing(void*) {}

// With nothing else turning the loop (the animation paused), a shown panel
// rests once nothing has reached the program for a short while: the loop may
// wait longer than a redraw's interval. Any event, in whichever window, or a
// posted callback wakes it: its widgets run again, a tick at a time. A tick
// that turns the loop anyway (the animation drawing) keeps it lively.
TEST_F(PanelTest, AShownPanelRestsWhileNothingHappensAndWakesAtAnyEvent) {
  const int redrawMs = (int)(platform::kPanelTickSeconds * 1000) + 1;
  auto rests = [&] { return platform::GetLoopWaitMs() > redrawMs; };
  auto runsEveryTick = [&] { return platform::GetLoopWaitMs() <= redrawMs; };
  platform::ShowWindow(platform::GetPanelWindow(panel));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return draws > 0; }, 10));
  EXPECT_TRUE(runsEveryTick()) << "a panel just shown rests before it settled";
  ASSERT_TRUE(testing_support::PumpUntil(rests, 10)) << "a shown panel keeps the loop turning with nothing to do";

  uint32_t mainWindow = SDL_GetWindowID(platform::GetSdlWindow(window));
  const struct {
    const char* what;
    void (*wake)(uint32_t window);
  } wakes[] = {
      {"a key in another window",
       [](uint32_t window) {
         SDL_Event event = {};
         event.type = SDL_KEYDOWN;
         event.key.windowID = window;
         event.key.keysym.sym = SDLK_a;
         SDL_PushEvent(&event);
       }},
      {"a posted callback", [](uint32_t) { platform::PostToMainThread(DoNothing, nullptr); }},
  };
  for (const auto& w : wakes) {
    SCOPED_TRACE(w.what);
    int before = draws;
    w.wake(mainWindow);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return draws > before && runsEveryTick(); }, 10));
    EXPECT_TRUE(testing_support::PumpUntil(rests, 10));
  }

  int spinning = platform::AddRepeatingTick(0, DoNothing, nullptr);
  // Longer than the panel stays lively after an event.
  testing_support::PumpFor(700);
  platform::RemoveRepeatingTick(spinning);
  EXPECT_TRUE(runsEveryTick()) << "the panel rested while the loop turned anyway";
}

TEST_F(PanelTest, APanelPresentsOnlyWhenItsPictureChangesOrItIsShownAgain) {
  std::string text = "first";
  platform::Panel* shown = MakePanel("Text panel", ShowText, &text);
  ASSERT_NE(shown, nullptr);
  platform::ShowWindow(platform::GetPanelWindow(shown));
  // A new window takes its size in its first frames, and a window just
  // shown presents for a while whatever it shows (the server may map it
  // after the first picture): wait until a tick no longer presents.
  long settled = -1;
  for (int i = 0; i < 100 && settled != platform::CountPanelPresents(shown); i++) {
    settled = platform::CountPanelPresents(shown);
    platform::DrawPanels();
  }
  ASSERT_EQ(settled, platform::CountPanelPresents(shown)) << "the panel never stopped presenting";
  EXPECT_GE(settled, 1);
  // Every step runs the widgets; what differs is whether it presents.
  const struct {
    const char* what;
    const char* text;
    bool hideFirst;
    long presents;  // since the picture settled
  } steps[] = {
      {"the same picture again", "first", false, 0},
      {"another text", "second", false, 1},
      {"the same again", "second", false, 1},
      {"shown again after hiding", "second", true, 2},
  };
  long frames = platform::CountPanelFrames(shown);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    text = step.text;
    if (step.hideFirst) {
      platform::HideWindow(platform::GetPanelWindow(shown));
      platform::DrawPanels();
      platform::ShowWindow(platform::GetPanelWindow(shown));
    }
    platform::DrawPanels();
    EXPECT_EQ(platform::CountPanelFrames(shown), ++frames);
    EXPECT_EQ(platform::CountPanelPresents(shown) - settled, step.presents);
    EXPECT_TRUE(IsMainContextCurrent());
  }
  platform::DestroyPanel(shown);
}

TEST_F(PanelTest, ClicksAndModifiersReachTheWidgetsInTheirOrderHoweverManyFallInOneFrame) {
  Widgets widgets;
  platform::Panel* shown = MakePanel("Widgets panel", DrawWidgets, &widgets);
  ASSERT_NE(shown, nullptr);
  platform::ShowWindow(platform::GetPanelWindow(shown));
  for (int i = 0; i < 1000 && !platform::IsWindowVisible(platform::GetPanelWindow(shown)); i++) {
    platform::PumpApplication();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(platform::IsWindowVisible(platform::GetPanelWindow(shown)));
  // A pointer is over a widget only once its window has been laid out.
  platform::DrawPanels();
  platform::DrawPanels();
  using testing_support::PanelInputStep;
  const PanelInputStep pressA = {testing_support::kPress, kButtonA[0], kButtonA[1]};
  const PanelInputStep releaseA = {testing_support::kRelease, kButtonA[0], kButtonA[1]};
  const PanelInputStep pressB = {testing_support::kPress, kButtonB[0], kButtonB[1]};
  const PanelInputStep releaseB = {testing_support::kRelease, kButtonB[0], kButtonB[1]};
  const PanelInputStep ctrlDown = {testing_support::kCtrlDown}, ctrlUp = {testing_support::kCtrlUp};
  const PanelInputStep later = {testing_support::kLaterFrames};
  const float sliderEnd = kSliderLeft + kSliderWidth + 20;
  const struct {
    const char* what;
    std::vector<PanelInputStep> steps;
    const char* log;
    int slider;
  } cases[] = {
      {"a press and its release", {pressA, releaseA}, "A ", 0},
      {"two clicks on one button", {pressA, releaseA, pressA, releaseA}, "A A ", 0},
      {"a click, then a click on the other button", {pressA, releaseA, pressB, releaseB}, "A B ", 0},
      {"a Ctrl+click, then a plain click", {ctrlDown, pressA, releaseA, ctrlUp, pressA, releaseA}, "ctrl-A A ", 0},
      {"a press in another window, released over a button",
       {{testing_support::kPress, kButtonA[0], kButtonA[1], window}, releaseA},
       "",
       0},
      // The drag's last move comes with its release.
      {"a slider held, then dragged past its end and let go",
       {{testing_support::kPress, kSliderLeft + 2, kSliderY},
        later,
        {testing_support::kPointerTo, kSliderLeft + kSliderWidth / 2, kSliderY},
        {testing_support::kPointerTo, sliderEnd, kSliderY},
        {testing_support::kRelease, sliderEnd, kSliderY}},
       "",
       100},
  };
  for (const auto& c : cases) {
    for (bool together : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (together ? ", within one frame" : ", spread over frames"));
      widgets = Widgets();
      testing_support::DeliverPanelInput(shown, c.steps.data(), (int)c.steps.size(), together);
      EXPECT_EQ(widgets.log, c.log);
      EXPECT_EQ(widgets.slider, c.slider);
    }
  }

  // More clicks in one frame than the queue holds lose some of them, but
  // leave no button held: the next click counts.
  widgets = Widgets();
  std::vector<PanelInputStep> burst;
  for (int i = 0; i < 50; i++) burst.insert(burst.end(), {pressA, releaseA});
  testing_support::DeliverPanelInput(shown, burst.data(), (int)burst.size(), true);
  const PanelInputStep clickB[] = {pressB, releaseB};
  testing_support::DeliverPanelInput(shown, clickB, 2, false);
  ASSERT_GE(widgets.log.size(), 4u);
  EXPECT_EQ(widgets.log.substr(widgets.log.size() - 4), "A B ");

  // A press held for one frame only still chooses an item of a pop-up.
  widgets.log.clear();
  const PanelInputStep openPopup[] = {{testing_support::kPress, kSliderLeft + 20, 130},
                                      {testing_support::kRelease, kSliderLeft + 20, 130}};
  testing_support::DeliverPanelInput(shown, openPopup, 2, false);
  ASSERT_GE(widgets.itemMiddle[1], 0) << "the pop-up did not open";
  const PanelInputStep chooseItem[] = {{testing_support::kPress, widgets.itemMiddle[0], widgets.itemMiddle[1]},
                                       {testing_support::kRelease, widgets.itemMiddle[0], widgets.itemMiddle[1]}};
  testing_support::DeliverPanelInput(shown, chooseItem, 2, true);
  EXPECT_EQ(widgets.log, "two ");
  platform::DestroyPanel(shown);
}

// A key pressed and released between two frames reaches the widgets, in
// its place among the clicks and the typed text, and Escape so closes an
// open pop-up; keys held when the keyboard goes elsewhere are let go.
TEST_F(PanelTest, KeysReachTheWidgetsInTheirOrderAmongTheClicksHoweverManyFallInOneFrame) {
  Widgets widgets;
  platform::Panel* shown = MakePanel("Keys panel", DrawWidgets, &widgets);
  ASSERT_NE(shown, nullptr);
  platform::ShowWindow(platform::GetPanelWindow(shown));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return platform::IsWindowVisible(platform::GetPanelWindow(shown)); }));
  platform::DrawPanels();
  platform::DrawPanels();
  using testing_support::PanelInputStep;
  const PanelInputStep escDown = {testing_support::kKeyDown, 0, 0, nullptr, SDL_SCANCODE_ESCAPE};
  const PanelInputStep escUp = {testing_support::kKeyUp, 0, 0, nullptr, SDL_SCANCODE_ESCAPE};
  const PanelInputStep clickA[] = {{testing_support::kPress, kButtonA[0], kButtonA[1]},
                                   {testing_support::kRelease, kButtonA[0], kButtonA[1]}};
  const PanelInputStep clickB[] = {{testing_support::kPress, kButtonB[0], kButtonB[1]},
                                   {testing_support::kRelease, kButtonB[0], kButtonB[1]}};
  const PanelInputStep openPopup[] = {{testing_support::kPress, kSliderLeft + 20, 130},
                                      {testing_support::kRelease, kSliderLeft + 20, 130}};
  for (bool together : {false, true}) {
    SCOPED_TRACE(together ? "within one frame" : "spread over frames");
    widgets = Widgets();
    const PanelInputStep steps[] = {escDown, escUp, clickA[0], clickA[1], escDown, escUp, clickB[0], clickB[1]};
    testing_support::DeliverPanelInput(shown, steps, 8, together);
    EXPECT_EQ(widgets.log, "esc A esc B ");

    testing_support::DeliverPanelInput(shown, openPopup, 2, false);
    ASSERT_TRUE(widgets.popupOpen) << "the pop-up did not open";
    const PanelInputStep escape[] = {escDown, escUp};
    testing_support::DeliverPanelInput(shown, escape, 2, together);
    EXPECT_FALSE(widgets.popupOpen) << "Escape left the pop-up open";

    // Letters and a Backspace between them, typed into a field.
    const PanelInputStep focusField[] = {{testing_support::kPress, kField[0], kField[1]},
                                         {testing_support::kRelease, kField[0], kField[1]}};
    testing_support::DeliverPanelInput(shown, focusField, 2, false);
    const PanelInputStep typing[] = {{testing_support::kType, 0, 0, nullptr, SDL_SCANCODE_A},
                                     {testing_support::kType, 0, 0, nullptr, SDL_SCANCODE_B},
                                     {testing_support::kKeyDown, 0, 0, nullptr, SDL_SCANCODE_BACKSPACE},
                                     {testing_support::kKeyUp, 0, 0, nullptr, SDL_SCANCODE_BACKSPACE},
                                     {testing_support::kType, 0, 0, nullptr, SDL_SCANCODE_C}};
    testing_support::DeliverPanelInput(shown, typing, 5, together);
    EXPECT_STREQ(widgets.field, "ac");

    // A key whose release went to another window is let go with the
    // keyboard: its next press counts.
    widgets.log.clear();
    const PanelInputStep handedOn[] = {escDown, {testing_support::kFocusLost}, escDown, escUp};
    testing_support::DeliverPanelInput(shown, handedOn, 4, together);
    EXPECT_EQ(widgets.log, "esc esc ");
  }
  platform::DestroyPanel(shown);
}

}  // namespace
