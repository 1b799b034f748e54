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
  // Red left of x = 50, green right of it, a blue bottom row, in a viewport
  // of w x h pixels.
  void DrawPattern(int w, int h) {
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto rect = [](float x0, float y0, float x1, float y1, float r, float g, float b) {
      glColor3f(r, g, b);
      glBegin(GL_QUADS);
      glVertex2f(x0, y0);
      glVertex2f(x1, y0);
      glVertex2f(x1, y1);
      glVertex2f(x0, y1);
      glEnd();
    };
    rect(0, 0, 50, (float)h, 1, 0, 0);
    rect(50, 0, (float)w, (float)h, 0, 1, 0);
    rect(0, 0, (float)w, 1, 0, 0, 1);
  }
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
    FIBITMAP* b = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((int)FreeImage_GetWidth(b), w);
    EXPECT_EQ((int)FreeImage_GetHeight(b), h);
    struct Probe {
      int x, yFromBottom, r, g, b;
    } probes[] = {{10, 30, 255, 0, 0}, {49, h - 1, 255, 0, 0}, {50, 30, 0, 255, 0},
                  {w - 1, h - 1, 0, 255, 0}, {w - 1, 0, 0, 0, 255}, {0, 0, 0, 0, 255}};
    for (const Probe& p : probes) {
      RGBQUAD c;
      ASSERT_TRUE(FreeImage_GetPixelColor(b, p.x, p.yFromBottom, &c));  // FreeImage's rows count from the bottom
      EXPECT_EQ(c.rgbRed, p.r) << p.x << "," << p.yFromBottom;
      EXPECT_EQ(c.rgbGreen, p.g) << p.x << "," << p.yFromBottom;
      EXPECT_EQ(c.rgbBlue, p.b) << p.x << "," << p.yFromBottom;
    }
    FreeImage_Unload(b);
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
