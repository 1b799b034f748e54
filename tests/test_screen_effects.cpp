// The feedback and glow screen effects on a real context: the capture
// texture's size, the tint and scale of the copy drawn back, the capture
// interval, the bright pass, the glow around a bright square in both modes,
// and the glow refused where the texture combine modes are missing.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"
#include "support/FinishedFrame.h"

extern char** environ;

namespace {

using testing_support::EngineTest;
using testing_support::FakeClock;

using testing_support::FinishedFrame;

class ScreenEffectTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    e->overlayHook = FinishedFrame::Read;
  }
  // An untextured square of the given colour, half-size in world units, at
  // distance 50 in front of the camera; 1000 covers the whole view.
  ParticleSystem* AddSquare(float x, float y, float halfSize, float grey) {
    ParticleSystem* s = e->GetParticleSystem(e->AddParticleSystem());
    s->SetCount(1);
    s->SetPosition(x, y, 50);
    s->SetSize(halfSize);
    s->SetTexture(0);
    s->SetBlendMode(0);
    s->SetLifeDecrement(0);
    // Placed and coloured by the test, so a new colour holds at once.
    s->manualParticles = 1;
    s->particles[0].position[0] = x;
    s->particles[0].position[1] = y;
    s->particles[0].position[2] = -50;
    s->SetStartColor(grey, grey, grey, 1);
    s->SetActive(1);
    return s;
  }
  // One drawn frame; `background` is the back buffer right after the clear
  // and the feedback draw, before the scene.
  void Frame() {
    FakeClock::now += 20;
    ASSERT_EQ(e->BeginFrame(), 1);
    background.assign((size_t)e->viewportWidth * e->viewportHeight * 4, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, e->viewportWidth, e->viewportHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 background.data());
    e->DrawWorld();
    e->EndFrame();
  }
  int Red(const std::vector<unsigned char>& p, int x, int y) {
    return p[((size_t)y * e->viewportWidth + x) * 4];
  }
  int Final(int x, int y) { return Red(FinishedFrame::pixels, x, y); }
  FeedbackEffect* MakeFeedback(float tint, float scale, int interval) {
    EXPECT_TRUE(e->CreateFeedbackEffect());
    FeedbackEffect* f = e->GetFeedbackEffect();
    f->SetColor(tint, tint, tint, 1);
    f->SetScale(scale);
    f->SetInterval(interval);
    f->SetEnabled(1);
    return f;
  }
  std::vector<unsigned char> background;
};

class FeedbackSizes : public ScreenEffectTest {
 protected:
  FeedbackSizes() {
    width = 800;
    height = 600;
  }
};

TEST_F(FeedbackSizes, TheCopyTakesThePowersOfTwoThatHoldTheViewport) {
  FeedbackEffect* f = MakeFeedback(1, 1, 0);
  e->ResizeViewport(300, 200, 0);
  Frame();
  ASSERT_GT(f->texture, 0);
  EXPECT_EQ(e->textures[f->texture].width, 512);
  EXPECT_EQ(e->textures[f->texture].height, 256);

  // A grown window gets a new texture at the next capture; a bright square
  // in the top right comes back in the same place, so only the lower-left
  // 800 x 600 of the 1024 x 1024 copy is drawn.
  e->ResizeViewport(800, 600, 0);
  ParticleSystem* square = AddSquare(20, 20, 3, 1);
  Frame();
  EXPECT_EQ(e->textures[f->texture].width, 1024);
  EXPECT_EQ(e->textures[f->texture].height, 1024);
  square->SetActive(0);
  Frame();
  for (int y = 0; y < 600; y += 7) {
    for (int x = 0; x < 800; x += 7) {
      ASSERT_NEAR(Red(background, x, y), Final(x, y), 1) << x << "," << y;
    }
  }
  // 20 units right and up at distance 50, field of view 60, aspect 4:3.
  EXPECT_GT(Final(400 + 208, 300 + 208), 250);
  EXPECT_EQ(Final(400 - 208, 300 - 208), 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ScreenEffectTest, TheTintScalesTheCopyUnderEachNewFrame) {
  FeedbackEffect* f = MakeFeedback(0.5f, 1, 0);
  ParticleSystem* white = AddSquare(0, 0, 1000, 1);
  Frame();
  EXPECT_EQ(Red(background, 64, 48), 0) << "nothing captured before the first frame";
  EXPECT_EQ(Final(64, 48), 255);
  white->SetActive(0);
  Frame();
  for (int x : {0, 40, 127}) EXPECT_NEAR(Red(background, x, 48), 128, 1) << x;
  Frame();
  EXPECT_NEAR(Red(background, 64, 48), 64, 1);

  // A scale of 0.5 draws the copy over the middle half of the view only.
  white->SetActive(1);
  f->SetScale(0.5f);
  Frame();
  white->SetActive(0);
  Frame();
  EXPECT_NEAR(Red(background, 64, 48), 128, 1);
  EXPECT_EQ(Red(background, 5, 5), 0);
  EXPECT_EQ(Red(background, 122, 90), 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ScreenEffectTest, InStereoTheCopyCoversTheWholeWindow) {
  e->useSBS = 1;
  MakeFeedback(0.5f, 1, 0);
  ParticleSystem* white = AddSquare(0, 0, 1000, 1);
  for (int frame = 0; frame < 2; ++frame) {
    FakeClock::now += 20;
    ASSERT_EQ(e->BeginFrame(), 1);
    background.assign((size_t)width * height * 4, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, background.data());
    e->ApplyRightEyeView();
    e->DrawWorld();
    e->ApplyLeftEyeView();
    e->DrawWorld();
    e->EndFrame();
    white->SetActive(0);
  }
  // Both eyes' halves came back at half brightness, each where it was.
  for (int x : {2, 40, 63, 64, 100, 125}) EXPECT_NEAR(Red(background, x, 48), 128, 1) << x;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], width);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ScreenEffectTest, AnIntervalOfThreeCapturesEveryThirdFrame) {
  MakeFeedback(1, 1, 3);
  ParticleSystem* scene = AddSquare(0, 0, 1000, 0);
  std::vector<int> shown;
  for (int k = 1; k <= 8; ++k) {
    scene->SetStartColor(k * 0.1f, k * 0.1f, k * 0.1f, 1);
    Frame();
    shown.push_back(Red(background, 64, 48));
  }
  // Frame k's background is the copy of the last captured frame: 3, then 6.
  int c3 = (int)(0.3f * 255 + 0.5f), c6 = (int)(0.6f * 255 + 0.5f);
  std::vector<int> expected = {0, 0, 0, c3, c3, c3, c6, c6};
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], expected[i], 2) << "frame " << i + 1;
}

TEST_F(ScreenEffectTest, AFeedbackWithoutATextureTurnsOffAndNeverTouchesTheFontSlot) {
  // A stand-in font atlas in slot 0, and every other slot taken.
  GLuint font = 0;
  glGenTextures(1, &font);
  glBindTexture(GL_TEXTURE_2D, font);
  unsigned char texel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  e->textures[0].Release();
  e->textures[0].glName = font;
  e->textures[0].inUse = 1;
  for (int i = 1; i < kTextureSlotCount; ++i) {
    if (!e->textures[i].inUse) e->textures[i].inUse = 1;
  }
  FeedbackEffect* f = MakeFeedback(1, 1, 0);
  AddSquare(0, 0, 1000, 1);
  Frame();
  EXPECT_EQ(f->enabled, 0);
  EXPECT_EQ(f->texture, -1);
  Frame();
  EXPECT_EQ(Red(background, 64, 48), 0) << "no copy drawn back";
  f->Release();
  f->Release();
  EXPECT_TRUE(glIsTexture(font));
  EXPECT_EQ(e->textures[0].glName, font);
  for (int i = 1; i < kTextureSlotCount; ++i) {
    if (e->textures[i].glName == 0) e->textures[i].inUse = 0;
  }
}

GlowEffect* MakeGlow(Engine* e, int taps, int spread, float intensity) {
  EXPECT_TRUE(e->CreateGlowEffect());
  GlowEffect* g = e->GetGlowEffect();
  g->size = 512;
  g->taps = taps;
  g->spread = spread;
  g->intensity = intensity;
  g->SetThreshold(0.5f, 0.5f, 0.5f, 1);
  g->SetEnabled(1);
  return g;
}

TEST_F(ScreenEffectTest, TheBrightPassKeepsWhatIsAboveTheThresholdDoubled) {
  // One tap at full intensity: the glow is the bright pass itself, added
  // over the frame.
  GlowEffect* g = MakeGlow(e, 1, 0, 1);
  ASSERT_EQ(g->enabled, 1);
  ParticleSystem* scene = AddSquare(0, 0, 1000, 0);
  struct Case {
    float grey;
    int expected;
  } cases[] = {{0.4f, 102}, {0.5f, 128}, {0.6f, 204}, {0.7f, 255}, {1.0f, 255}, {0.0f, 0}};
  for (const Case& c : cases) {
    scene->SetStartColor(c.grey, c.grey, c.grey, 1);
    Frame();
    EXPECT_NEAR(Final(64, 48), c.expected, 3) << c.grey;
    EXPECT_NEAR(Final(3, 90), c.expected, 3) << c.grey;
  }
  // The glow texture was made at 512 and rebuilt to fit the 128 x 96 view.
  ASSERT_GT(g->glowTexture, 0);
  EXPECT_EQ(e->textures[g->glowTexture].width, 64);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

class GlowAround : public ScreenEffectTest {
 protected:
  GlowAround() {
    width = 256;
    height = 256;
  }
  // Rows through the middle of a white square of half-size 4 at the centre:
  // its edge lies 4 / (50 tan 30) * 128 = 17.7 pixels from the middle.
  void ExpectGlowJustOutside(const char* what) {
    EXPECT_EQ(Final(128, 128), 255) << what;
    EXPECT_GT(Final(128 + 22, 128), 20) << what << ": glow just right of the square";
    EXPECT_GT(Final(128 - 22, 128), 20) << what << ": glow just left of it";
    EXPECT_GT(Final(128, 128 + 22), 20) << what << ": glow just above it";
    EXPECT_EQ(Final(128 + 80, 128), 0) << what << ": none far from it";
    EXPECT_EQ(Final(10, 10), 0) << what;
  }
  void ExpectNoGlow(const char* what) {
    EXPECT_EQ(Final(128, 128), 255) << what;
    EXPECT_EQ(Final(128 + 22, 128), 0) << what;
    EXPECT_EQ(Final(128, 128 + 22), 0) << what;
  }
};

TEST_F(GlowAround, ModeZeroGlowsAroundABrightSquareOnTheSameFrame) {
  GlowEffect* g = MakeGlow(e, 8, 4, 0.3f);
  AddSquare(0, 0, 4, 1);
  Frame();
  ASSERT_GT(g->glowTexture, 0);
  EXPECT_EQ(e->textures[g->glowTexture].width, 256);
  ExpectGlowJustOutside("mode 0");
  g->SetEnabled(0);
  Frame();
  ExpectNoGlow("disabled");
  EXPECT_TRUE(e->DestroyGlowEffect());
  EXPECT_EQ(e->GetGlowEffect(), nullptr);
  Frame();
  ExpectNoGlow("destroyed");
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlowAround, ModeOneShowsTheGlowOneFrameLate) {
  GlowEffect* g = MakeGlow(e, 8, 4, 0.3f);
  g->mode = 1;
  AddSquare(0, 0, 4, 1);
  Frame();
  ASSERT_GT(g->screenTexture, 0);
  EXPECT_EQ(e->textures[g->screenTexture].width, 256);
  ExpectNoGlow("mode 1, first frame");
  Frame();
  ExpectGlowJustOutside("mode 1, second frame");
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlowAround, AfterTheWindowGrewTheGlowIsAFreshOnes) {
  AddSquare(0, 0, 4, 1);
  for (int mode : {0, 1}) {
    // The first frame of a glow made at 256 x 256.
    GlowEffect* g = MakeGlow(e, 8, 4, 0.3f);
    g->mode = (uint8_t)mode;
    Frame();
    const std::vector<unsigned char> fresh = FinishedFrame::pixels;
    const int freshSide = e->textures[g->glowTexture].width;
    ASSERT_TRUE(e->DestroyGlowEffect());

    // The same frame after two at 128 x 96: mode 1 would add the glow of the
    // small window's last frame, stretched; mode 0 would keep the glow
    // texture fitted to the small window.
    g = MakeGlow(e, 8, 4, 0.3f);
    g->mode = (uint8_t)mode;
    e->ResizeViewport(128, 96, 0);
    Frame();
    Frame();
    e->ResizeViewport(256, 256, 0);
    Frame();
    EXPECT_EQ(e->textures[g->glowTexture].width, freshSide) << "mode " << mode;
    ASSERT_EQ(FinishedFrame::pixels.size(), fresh.size());
    int differ = 0;
    for (size_t i = 0; i < fresh.size(); ++i) differ += std::abs((int)FinishedFrame::pixels[i] - (int)fresh[i]) > 1;
    EXPECT_EQ(differ, 0) << "mode " << mode << ": channels unlike the fresh glow's first frame";
    ASSERT_TRUE(e->DestroyGlowEffect());
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Run in a child process whose driver hides the combine modes.
TEST(GlowWithoutCombine, StaysOffAndDrawsNothing) {
  if (!getenv("LUMIVEX_GLOW_CHILD")) {
    std::string self(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", &self[0], self.size() - 1);
    ASSERT_GT(n, 0);
    self.resize((size_t)n);
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_env_combine", 1);
    setenv("LUMIVEX_GLOW_CHILD", "1", 1);
    // In a sanitizer build the child is checked for memory errors but not for
    // leaks: the leak check at its exit crashes now and then inside the GL
    // driver's threads, and the same code is leak-checked in this process.
    const char* sanitizer = getenv("ASAN_OPTIONS");
    bool hadSanitizerOptions = sanitizer != nullptr;
    std::string parentSanitizer = sanitizer ? sanitizer : "";
    std::string childSanitizer = parentSanitizer;
    childSanitizer += childSanitizer.empty() ? "detect_leaks=0" : ":detect_leaks=0";
    setenv("ASAN_OPTIONS", childSanitizer.c_str(), 1);
    std::string filter = "--gtest_filter=GlowWithoutCombine.*";
    char* argv[] = {&self[0], &filter[0], nullptr};
    pid_t child = fork();
    if (child == 0) {
      execve(self.c_str(), argv, environ);
      _exit(127);
    }
    unsetenv("MESA_EXTENSION_OVERRIDE");
    unsetenv("LUMIVEX_GLOW_CHILD");
    if (hadSanitizerOptions) {
      setenv("ASAN_OPTIONS", parentSanitizer.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed";
    return;
  }
  class Child : public EngineTest {
   public:
    void TestBody() override {}
    void Run() {
      SetUp();
      if (HasFatalFailure()) return;
      ASSERT_FALSE(e->HasGLExtension("GL_ARB_texture_env_combine"));
      e->overlayHook = FinishedFrame::Read;
      ASSERT_TRUE(e->CreateGlowEffect());
      GlowEffect* g = e->GetGlowEffect();
      g->SetThreshold(0.5f, 0.5f, 0.5f, 1);
      g->SetEnabled(1);
      EXPECT_EQ(g->enabled, 0);
      ParticleSystem* s = e->GetParticleSystem(e->AddParticleSystem());
      s->SetCount(1);
      s->SetPosition(0, 0, 50);
      s->SetSize(4);
      s->SetLifeDecrement(0);
      s->SetStartColor(1, 1, 1, 1);
      s->SetActive(1);
      FakeClock::now += 20;
      ASSERT_EQ(e->BeginFrame(), 1);
      e->DrawWorld();
      e->EndFrame();
      EXPECT_EQ(g->glowTexture, 0);
      int w = e->viewportWidth;
      const std::vector<unsigned char>& p = FinishedFrame::pixels;
      EXPECT_EQ(p[((size_t)(e->viewportHeight / 2) * w + w / 2) * 4], 255);
      EXPECT_EQ(p[((size_t)(e->viewportHeight / 2) * w + w / 2 + 20) * 4], 0);
      // The theme may then remove it.
      EXPECT_TRUE(e->DestroyGlowEffect());
      EXPECT_EQ(e->GetGlowEffect(), nullptr);
      TearDown();
    }
  } child;
  child.Run();
}

}  // namespace
