// The panel host on the test display: pictures scaled to their box and
// uploaded in the panel's own context (a picture that cannot be decoded, or
// would not fit the context after scaling, keeps the image before); the
// context current before a load or a redraw is current again after it; only
// shown panels are redrawn; destroying a panel stops its redraws.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/AppLoop.h"
#include "platform/Panel.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"

namespace {

void CountFrame(platform::Panel*, void* user) { ++*static_cast<int*>(user); }

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = testing_support::OpenGLTestWindow(64, 48);
    ASSERT_NE(window, nullptr) << "no display: the tests run under Xvfb";
    // A clear colour no panel uses tells whose context is current.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    folder = testing_support::MakeScratchFolder();
    platform::PanelSpec spec;
    spec.window.title = "Test panel";
    spec.window.width = 200;
    spec.window.height = 150;
    spec.draw = CountFrame;
    spec.user = &draws;
    panel = platform::CreatePanel(spec);
    ASSERT_NE(panel, nullptr);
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

TEST_F(PanelTest, OnlyShownPanelsAreRedrawnAndTheContextBeforeStaysCurrent) {
  platform::DrawPanels();
  EXPECT_EQ(draws, 0) << "a hidden panel was drawn";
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

}  // namespace
