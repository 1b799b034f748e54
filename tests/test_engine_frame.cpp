// The frame pipeline: the governor and its gate, the frame count, the fade,
// side-by-side stereo and the camera setters, on a real context with a clock
// the test moves by hand.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;
using testing_support::FakeClock;

TEST(FrameGovernorTest, DelayMovesOneMillisecondTowardsTheWantedRate) {
  struct Case {
    int wanted;
    int64_t delayIn;
    int64_t elapsed;
    int64_t delayOut;
  };
  const Case cases[] = {
      {60, 5, 10, 6},     // rate 100: too fast
      {60, 5, 25, 4},     // rate 40: too slow
      {60, 0, 25, 0},     // never below 0
      {60, 5, 16, 6},     // rate 62
      {60, 5, 17, 4},     // rate 58
      {60, 3, 0, 2},      // the same millisecond counts as too slow
      {60, 0, 0, 0},
      {50, 5, 20, 5},     // rate 50: equal, unchanged
      {30, 2, 2000, 1},   // above a second: rate 0
      {1, 5, 1000, 5},    // rate 1 exactly
      {1, 5, 1001, 4},
      {99, 4, 1, 5},      // still governed just below 100
      {100, 7, 10, 0},    // off from 100 up
      {1000, 7, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextFrameDelay(c.wanted, c.delayIn, c.elapsed), c.delayOut)
        << "wanted " << c.wanted << " delay " << c.delayIn << " elapsed " << c.elapsed;
  }
}

class FrameTest : public EngineTest {
 protected:
  // Fills the back buffer with a marker colour the clear of a drawn frame
  // would replace.
  void MarkBackBuffer() {
    glDrawBuffer(GL_BACK);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void ReadBackPixel(unsigned char rgba[4]) {
    glReadBuffer(GL_BACK);
    glReadPixels(width / 4, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
};

struct OverlayProbe {
  static int calls;
  static unsigned char pixel[4];
  static int viewport[4];
  static void Record(Engine* e) {
    ++calls;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glReadBuffer(GL_BACK);
    glReadPixels(e->viewportWidth / 4, e->viewportHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixel);
  }
  static void Reset() { calls = 0; }
};
int OverlayProbe::calls = 0;
unsigned char OverlayProbe::pixel[4];
int OverlayProbe::viewport[4];

TEST_F(FrameTest, GateRefusesAnEarlyTickButTheSceneStillAdvances) {
  OverlayProbe::Reset();
  e->overlayHook = OverlayProbe::Record;
  e->SetWantedFps(30);
  e->lastFrameTime = FakeClock::now;
  e->frameDelay = 20;
  e->lastFpsTime = FakeClock::now;  // a running fps window
  const int framesBefore = e->frameCount;

  FakeClock::now += 5;
  MarkBackBuffer();
  e->SetClearColor(1, 0, 0, 1);
  e->RenderFrame();
  EXPECT_EQ(FakeClock::sleeps, 1);
  EXPECT_EQ(FakeClock::sleptMs, 10);
  EXPECT_EQ(e->nowMs, FakeClock::now);
  EXPECT_EQ(e->lastPhysicsStepMs, (double)FakeClock::now);  // physics stepped
  EXPECT_EQ(OverlayProbe::calls, 0);
  EXPECT_EQ(e->frameCount, framesBefore);  // nothing presented or counted
  unsigned char rgba[4];
  ReadBackPixel(rgba);
  EXPECT_EQ(rgba[1], 255) << "a refused tick must not clear";
  EXPECT_EQ(rgba[0], 0);

  // Due once the delay has passed since the last drawn frame.
  FakeClock::now += 15;
  e->RenderFrame();
  EXPECT_EQ(FakeClock::sleeps, 1);
  EXPECT_EQ(OverlayProbe::calls, 1);
  EXPECT_EQ(OverlayProbe::pixel[0], 255);  // cleared to the clear colour
  EXPECT_EQ(OverlayProbe::pixel[1], 0);
  EXPECT_EQ(e->frameCount, framesBefore + 1);
  EXPECT_EQ(e->lastFrameTime, FakeClock::now);
  EXPECT_EQ(e->frameDelay, 21);  // rate 50 > 30: one more millisecond
}

TEST_F(FrameTest, NotReadyOrNoContextOnlyReadsTheClock) {
  for (int pass = 0; pass < 2; ++pass) {
    platform::GLContext* context = e->glContext;
    if (pass == 0) e->ready = 0;
    if (pass == 1) e->glContext = nullptr;
    const double stepped = e->lastPhysicsStepMs;
    FakeClock::now += 7;
    EXPECT_EQ(e->BeginFrame(), 0);
    EXPECT_EQ(e->nowMs, FakeClock::now);
    EXPECT_EQ(e->lastPhysicsStepMs, stepped);
    EXPECT_EQ(FakeClock::sleeps, 0);
    e->ready = 1;
    e->glContext = context;
  }
}

TEST_F(FrameTest, GovernorOffForcesNoDelayAndKeepsTheLastFrameTime) {
  e->lastFrameTime = FakeClock::now - 3;
  const int64_t kept = e->lastFrameTime;
  e->frameDelay = 2;  // short enough for the gate to pass
  for (int i = 0; i < 3; ++i) {
    FakeClock::now += 1;
    e->RenderFrame();
    EXPECT_EQ(e->frameDelay, 0);
    EXPECT_EQ(e->lastFrameTime, kept);
  }
  // Switching the governor on measures from that old value: a long gap, too
  // slow, and the delay stays at 0.
  e->SetWantedFps(60);
  FakeClock::now += 2000;
  e->RenderFrame();
  EXPECT_EQ(e->frameDelay, 0);
  EXPECT_EQ(e->lastFrameTime, FakeClock::now);
}

TEST_F(FrameTest, FpsIsTheCountOfTheLastClosedWindow) {
  const int64_t start = FakeClock::now;
  e->RenderFrame();  // closes the window that began at 0
  EXPECT_EQ(e->fps, 0);
  EXPECT_EQ(e->frameCount, 0);
  EXPECT_EQ(e->lastFpsTime, start);
  for (int k = 1; k <= 100; ++k) {
    FakeClock::now = start + 10 * k;
    e->RenderFrame();
  }
  EXPECT_EQ(e->frameCount, 100);
  EXPECT_EQ(e->fps, 0);
  FakeClock::now = start + 1010;
  e->RenderFrame();
  // The closing frame is not counted and starts the next window at 0.
  EXPECT_EQ(e->fps, 100);
  EXPECT_EQ(e->frameCount, 0);
  EXPECT_EQ(e->lastFpsTime, start + 1010);

  e->SetWantedFps(60);
  EXPECT_EQ(e->fps, 0);
  EXPECT_EQ(e->frameCount, 0);
  EXPECT_EQ(e->frameDelay, 0);
}

TEST_F(FrameTest, FadeStepsItsAlphaAtMostEveryTwentyOneMilliseconds) {
  e->Fade(0, 0, 0, 1, -0.05f);
  EXPECT_TRUE(e->fadeActive);
  EXPECT_EQ(e->fadeColor[3], 1.0f);
  e->Fade(1, 1, 1, 0.5f, 0.1f);  // a second request while one runs only draws
  EXPECT_EQ(e->fadeColor[0], 0.0f);

  e->SetWantedFps(1000);
  std::vector<float> drawnAlphas;
  std::vector<int64_t> stepTimes;
  int frames = 0;
  e->fadeActive = 0;
  e->Fade(1, 1, 1, 1, -0.05f);
  while (e->fadeActive && frames < 2000) {
    float before = e->fadeColor[3];
    FakeClock::now += 1;
    e->RenderFrame();
    if (e->fadeColor[3] != before) {
      drawnAlphas.push_back(before);
      stepTimes.push_back(FakeClock::now);
    }
    ++frames;
  }
  ASSERT_FALSE(e->fadeActive);
  ASSERT_GE(drawnAlphas.size(), 3u);
  EXPECT_EQ(drawnAlphas[0], 1.0f);  // the first end of frame draws alpha 1
  EXPECT_NEAR(drawnAlphas[1], 0.95f, 1e-6);
  EXPECT_NEAR(drawnAlphas[2], 0.90f, 1e-6);
  for (size_t i = 1; i < stepTimes.size(); ++i) EXPECT_EQ(stepTimes[i] - stepTimes[i - 1], 21);
  EXPECT_GE(stepTimes.size(), 20u);
  EXPECT_LE(stepTimes.size(), 21u);
  EXPECT_LE(e->fadeColor[3], 0.0f);
}

TEST_F(FrameTest, AFullWhiteFadeCoversTheViewport) {
  e->Fade(1, 1, 1, 1, -0.05f);
  glDrawBuffer(GL_BACK);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  e->nowMs = FakeClock::now;
  e->Fade(0, 0, 0, 0, 0);
  std::vector<unsigned char> pixels(width * height * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (int i = 0; i < width * height; ++i) {
    ASSERT_EQ(pixels[i * 4 + 0], 255) << "pixel " << i;
    ASSERT_EQ(pixels[i * 4 + 1], 255) << "pixel " << i;
    ASSERT_EQ(pixels[i * 4 + 2], 255) << "pixel " << i;
  }
  // The next draw, one step down, blends 0.95 white over black.
  glClear(GL_COLOR_BUFFER_BIT);
  e->Fade(0, 0, 0, 0, 0);
  unsigned char rgba[4];
  glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  EXPECT_NEAR(rgba[0], 242, 1);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(FrameTest, StereoAdvancesOnceAndDrawsTheRightEyeFirst) {
  OverlayProbe::Reset();
  e->overlayHook = OverlayProbe::Record;
  e->useSBS = 1;
  e->SetCameraPosition(1, 2, 3);
  FakeClock::reads = 0;
  e->lastFpsTime = FakeClock::now;
  const int framesBefore = e->frameCount;
  FakeClock::now += 16;
  e->RenderStereoFrame();
  // One clock reading for the frame and one for the physics step.
  EXPECT_EQ(FakeClock::reads, 2);
  EXPECT_EQ(e->frameCount, framesBefore + 1);
  EXPECT_EQ(OverlayProbe::calls, 1);
  // The overlay sees the left eye's viewport: the last view drawn.
  const int half = width / 2;
  EXPECT_EQ(OverlayProbe::viewport[0], 0);
  EXPECT_EQ(OverlayProbe::viewport[2], half);
  EXPECT_EQ(e->viewport[0], 0);
  EXPECT_EQ(e->viewport[2], half);
  // The full viewport is back after the overlay.
  GLint full[4];
  glGetIntegerv(GL_VIEWPORT, full);
  EXPECT_EQ(full[2], width);

  // The two eyes: half-width viewports side by side and mirrored offsets.
  e->ApplyRightEyeView();
  EXPECT_EQ(e->viewport[0], half);
  EXPECT_EQ(e->viewport[2], half);
  float right[16];
  for (int i = 0; i < 16; ++i) right[i] = e->modelviewMatrix[i];
  e->ApplyLeftEyeView();
  float left[16];
  for (int i = 0; i < 16; ++i) left[i] = e->modelviewMatrix[i];
  EXPECT_NE(right[12], left[12]);
  e->ApplyMonoView();
  float mono[16];
  for (int i = 0; i < 16; ++i) mono[i] = e->modelviewMatrix[i];
  // Without eye turn or offset the camera translation shows as is.
  EXPECT_NEAR(mono[12], -1, 1e-5);
  EXPECT_NEAR(mono[13], -2, 1e-5);
  EXPECT_NEAR(mono[14], 3, 1e-5);
  EXPECT_NEAR((right[12] + left[12]) / 2, mono[12], 0.05);
}

TEST_F(FrameTest, CameraSettersStoreTheAppliedNegationsAndInvalidateModels) {
  struct Case {
    float in[3];
    float position[3];
    float rotation[3];
  };
  const Case cases[] = {
      {{1, 2, 3}, {-1, -2, 3}, {-1, 2, 3}},
      {{-4, 0, -5}, {4, 0, -5}, {4, 0, -5}},
      {{10, 20, 30}, {-10, -20, 30}, {-10, 20, 30}},
  };
  e->AddModel("a", false);
  e->AddModel("b", false);
  for (const Case& c : cases) {
    e->GetModel(0)->dirty = 0;
    e->GetModel(1)->dirty = 0;
    e->SetCameraPosition(c.in[0], c.in[1], c.in[2]);
    EXPECT_TRUE(e->GetModel(0)->dirty && e->GetModel(1)->dirty);
    e->GetModel(0)->dirty = 0;
    e->SetCameraRotation(c.in[0], c.in[1], c.in[2]);
    EXPECT_TRUE(e->GetModel(0)->dirty);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(e->cameraPosition[i], c.position[i]);
      EXPECT_EQ(e->cameraRotation[i], c.rotation[i]);
    }
  }
}

TEST_F(FrameTest, ClearAndPresentShowsAnEmptyFrame) {
  MarkBackBuffer();
  e->SetClearColor(0, 0, 1, 1);
  e->ClearAndPresent();
  // The software renderer presents by copying, so the back buffer still
  // holds the frame that was shown.
  unsigned char rgba[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  EXPECT_EQ(rgba[0], 0);
  EXPECT_EQ(rgba[1], 0);
  EXPECT_EQ(rgba[2], 255);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
