// Screenshots: the frame just drawn, from the back buffer, as a PNG that
// decodes to what was drawn, for any viewport width.
#include <FreeImage.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"
#include "support/TestPattern.h"

namespace {

class ScreenshotTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    width = 203;
    height = 64;
    EngineTest::SetUp();
    folder = testing_support::MakeScratchFolder();
  }
  void TearDown() override {
    testing_support::RemoveFolder(folder);
    EngineTest::TearDown();
  }
  void DrawPattern(int w, int h) { testing_support::DrawTestPattern(w, h); }
  std::string folder;
};

TEST_F(ScreenshotTest, AnOddWidthViewportDecodesToThePatternDrawn) {
  for (int w : {201, 200, 199, 197}) {
    SCOPED_TRACE(w);
    const int h = 61;
    DrawPattern(w, h);
    // Saved before the frame is presented, as the controller does.
    std::string path = folder + "shot" + std::to_string(w) + ".png";
    ASSERT_EQ(e->SaveScreenshot(path.c_str()), 1);
    testing_support::ExpectTestPattern(path, w, h);
  }
}

TEST_F(ScreenshotTest, ReportsAFileThatWasNotWritten) {
  DrawPattern(100, 50);
  EXPECT_EQ(e->SaveScreenshot((folder + "no/such/folder/shot.png").c_str()), 0);
  glViewport(0, 0, 0, 0);
  EXPECT_EQ(e->SaveScreenshot((folder + "empty.png").c_str()), 0);
}

TEST_F(ScreenshotTest, WithoutAPathTheFirstFreeNumberInTheResourceFolder) {
  std::string bundle = folder + "bundle";
  std::filesystem::create_directories(bundle + "/Contents/Resources");
  ASSERT_EQ(e->SetResourcePaths(bundle.c_str()), 1);
  DrawPattern(64, 32);
  ASSERT_TRUE(testing_support::WriteBytes(bundle + "/Contents/Resources/screen1.png", "x", 1));
  EXPECT_EQ(e->SaveScreenshot(nullptr), 1);
  EXPECT_TRUE(std::filesystem::exists(bundle + "/Contents/Resources/screen2.png"));
}

}  // namespace
