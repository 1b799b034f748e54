// The overlay on screen: the menu box and the message band read back pixel by
// pixel over a white picture, in mono, side by side and on the desktop, and
// the GL state the overlay leaves for the rest of the frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/OnScreenMenu.h"
#include "app/PlaybackSetters.h"
#include "support/EngineTestContext.h"
#include "support/OverlayState.h"

namespace {

using testing_support::ResetOverlayState;

class OverlayPixelsTest : public testing_support::OverlayTest {
 protected:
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
  const unsigned char* At(int x, int y) const { return &pixels[((height - 1 - y) * width + x) * 4]; }
  int RedAt(int x, int y) const { return At(x, y)[0]; }
  // Pixels of the rectangle [x0, x1) x [y0, y1) that pass the test.
  template <typename Test>
  int Count(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
  void ExpectShade(int x, int y, int expected) const {
    EXPECT_NEAR(RedAt(x, y), expected, 1) << "at " << x << ", " << y;
  }
  std::vector<unsigned char> pixels;
};

bool IsYellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 110; }
bool IsBrightGrey(const unsigned char* p) {
  return p[0] > 130 && std::abs(p[0] - p[1]) < 3 && std::abs(p[1] - p[2]) < 3;
}
bool IsGreen(const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 20; }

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

TEST_F(OverlayPixelsTest, MenuTextInItsColours) {
  SetCharset(0);
  ToggleOnScreenMenu();
  menuRow = 3;  // Framerate, showing Screen
  overlaySlide = 200;
  currentTheme = 24;
  DrawOverWhite();
  currentTheme = -1;
  // With x0 = 400 - 370, row 3 at y = 420 + 75; the choices 250 and 180 apart.
  EXPECT_GT(Count(30, 495, 230, 520, IsYellow), 20) << "the selected row's title";
  EXPECT_GT(Count(460, 495, 640, 520, IsYellow), 20) << "its chosen choice, Screen";
  EXPECT_EQ(Count(280, 495, 460, 520, IsYellow), 0) << "Low is not chosen";
  EXPECT_GT(Count(280, 495, 460, 520, IsBrightGrey), 5) << "but shown";
  EXPECT_EQ(Count(30, 420, 230, 445, IsYellow), 0) << "another row's title";
  EXPECT_GT(Count(30, 420, 230, 445, IsBrightGrey), 20);
  EXPECT_GT(Count(30, 575, 400, 595, IsGreen), 20) << "the status line";
  EXPECT_EQ(Count(0, 0, width, 400, IsYellow), 0) << "nothing above the box";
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
    // The title line from x 10, in each eye's half when side by side.
    int brightLeft = Count(0, 523 - c.shift, 200, 548 - c.shift,
                           [](const unsigned char* p) { return p[0] > 200 && p[0] < 255; });
    int brightRight = Count(400, 523 - c.shift, 600, 548 - c.shift,
                            [](const unsigned char* p) { return p[0] > 200 && p[0] < 255; });
    EXPECT_GT(brightLeft, 10);
    if (c.sbs) EXPECT_GT(brightRight, 10);
    else EXPECT_EQ(brightRight, 0);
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
