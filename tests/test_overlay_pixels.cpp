// The overlay on screen: the menu box and the message band read back pixel by
// pixel over a white picture, in mono, side by side and on the desktop, and
// the GL state the overlay leaves for the rest of the frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/OnScreenMenu.h"
#include "support/EngineTestContext.h"
#include "support/OverlayState.h"

namespace {

using testing_support::EngineTest;
using testing_support::ResetOverlayState;

class OverlayPixelsTest : public EngineTest {
 protected:
  void SetUp() override {
    width = 800;
    height = 600;
    EngineTest::SetUp();
    ResetOverlayState();
    e->nowMs = 1000;
  }
  // A white picture, the state a frame's end has, then the overlay.
  void DrawOverWhite() {
    glViewport(0, 0, width, height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    if (e->useSBS) glViewport(0, 0, width / 2, height);  // the left eye's, as the frame leaves it
    DrawOverlay(e);
    glFinish();
    pixels.assign(width * height * 4, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  // Red of the pixel at (x, y), y counted from the top as the overlay lays out.
  int RedAt(int x, int y) const { return pixels[((height - 1 - y) * width + x) * 4]; }
  void ExpectShade(int x, int y, int expected) const {
    EXPECT_NEAR(RedAt(x, y), expected, 1) << "at " << x << ", " << y;
  }
  std::vector<unsigned char> pixels;
};

constexpr int kWhite = 255;
constexpr int kUnderBox = 102;   // white under black at alpha 0.6
constexpr int kUnderBand = 128;  // white under black at alpha 0.5

TEST_F(OverlayPixelsTest, MenuBoxCoversTheLowerPicture) {
  ToggleOnScreenMenu();
  overlaySlide = 200;  // fully in
  DrawOverWhite();
  // The box starts 5 pixels above the first row (H - 180) and runs off the bottom.
  ExpectShade(400, 413, kWhite);
  ExpectShade(400, 416, kUnderBox);
  ExpectShade(0, 599, kUnderBox);
  ExpectShade(799, 500, kUnderBox);
  ExpectShade(400, 100, kWhite);
}

TEST_F(OverlayPixelsTest, MenuSlidesUpFromBelow) {
  ToggleOnScreenMenu();
  overlaySlide = 100;
  e->nowMs = 0;  // no step this frame: the box stays 100 pixels down
  DrawOverWhite();
  ExpectShade(400, 513, kWhite);
  ExpectShade(400, 516, kUnderBox);
}

TEST_F(OverlayPixelsTest, MessageBandSpansTheWindow) {
  const struct {
    uint8_t sbs, desktop;
    int shift;  // pixels the band sits higher
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 50}, {1, 1, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "side by side " << int(c.sbs) << ", desktop " << int(c.desktop));
    ResetOverlayState();
    e->useSBS = c.sbs;
    desktopMode = c.desktop;
    ShowMessage("Title", "text");
    overlaySlide = 100;
    DrawOverWhite();
    // From H - 80 to H - 7, across the whole width, the right eye's half too.
    ExpectShade(400, 518 - c.shift, kWhite);
    ExpectShade(0, 522 - c.shift, kUnderBand);
    ExpectShade(799, 590 - c.shift, kUnderBand);
    ExpectShade(600, 550 - c.shift, kUnderBand);
    ExpectShade(400, 595 - c.shift, kWhite);
  }
  e->useSBS = 0;
}

TEST_F(OverlayPixelsTest, MessageBandFadesWithTheMessage) {
  ShowMessage("Title", "text");
  messageAlpha = 0.5f;
  overlaySlide = 100;
  DrawOverWhite();
  ExpectShade(400, 550, 191);  // black at alpha 0.25
}

TEST_F(OverlayPixelsTest, LeavesTheFrameState) {
  GLint modelviewDepth = 0, projectionDepth = 0, viewport[4];
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
  for (int mode = 0; mode < 2; mode++) {
    ResetOverlayState();
    if (mode == 0) ToggleOnScreenMenu();
    else ShowMessage("Title", "text");
    DrawOverWhite();
    SCOPED_TRACE(mode == 0 ? "menu" : "message");
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelviewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projectionDepth);
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }
}

}  // namespace
