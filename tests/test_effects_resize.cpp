// The screen effects after a change of the viewport's size, with every theme
// that draws the last frame back behind the next one: a copy taken at
// another size must leave nothing of its picture in the frames that follow.
// And the themes that render the scene into a texture: after a small window,
// a larger one gets the texture size a fresh start there has.
// Each theme runs twice from the same random sequence and clock at the same
// size: once fresh, once after its copy was made of an all-white frame at a
// smaller or a larger size. The frames after the resize must be the fresh
// run's, pixel for pixel.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "support/FinishedFrame.h"
#include "support/ThemeRuns.h"

namespace {

using namespace testing_support;

// The themes whose Init makes the feedback effect, by their registry names:
// every variant of the 34 families that draw the last frame back.
const char* const kFeedbackThemes[] = {
    "PowerGrid", "LaserShow", "LaserShow:WaveRibbons", "GBalls", "Photons", "TheWave", "TheRing", "MorphoTube",
    "MorphoChaos", "RayTrance", "SoundGear:PaintedCombo", "TripToCentauri", "EventHorizon", "EventHorizon:CoverArt",
    "EventHorizon:Fixed", "Lumivex", "OrbitalMess", "Hyperspace", "Expander", "Expander:Painted", "EnergyStreams",
    "EnergyStreams:ForceField", "DancingFountains", "LightFlower", "LightFlower:Enhanced", "LightFlower:TotalStorm",
    "ZeltoInferno", "ZeltoInferno:Painted", "DanceFloor", "Radial", "Radial3D", "GhostProjection", "MorningStars",
    "CubesInChaos:Painted", "NeonTubes", "NeonTubes:PulpComputer", "ElectroGauges", "ElectroGauges:Shangai",
    "zySpectrum", "zyWaveform", "zyVectorCombo", "SolidWork", "SaturnV:Wave", "SaturnV:Spectrum", "SaturnV:Horizon",
    "Slipstream", "Stargate", "TechnoBubbles", "Laserlayer", "Pulse", "nGauge:Spectrum", "nGauge:Waveform",
    "SolarWinds", "TheVortex", "MessierAlbum", "RockStars", "Sonar", "BlackHole", "StarDust", "EyeSpace",
    "ZeltoLive", "Optical", "HexaLive",
};

int ThemeNamed(const char* name) {
  for (int i = 0; i < kThemeCount; ++i) {
    if (std::string(themeTable[i].name) == name) return i;
  }
  return -1;
}

struct Size {
  int width;
  int height;
};

// The size every run draws at, and the sizes the stale copy is taken at:
// one whose copy the new frame would stretch, one whose copy it would crop.
const Size kDrawn = {96, 64};
const Size kSmaller = {64, 48};
const Size kLarger = {128, 96};
const int kFrames = 4;

class EffectsAfterAResize : public ThemeTest, public testing::WithParamInterface<const char*> {
 protected:
  EffectsAfterAResize() {
    width = kLarger.width;
    height = kLarger.height;
  }
  void SetUp() override {
    ThemeTest::SetUp();
    if (HasFatalFailure()) return;
    e->overlayHook = FinishedFrame::Read;
    start = FakeClock::now;
  }

  // The theme's first frames at kDrawn; when `stale` is given, its feedback
  // copy was last taken of an all-white frame at that size.
  std::vector<std::vector<unsigned char>> RunTheme(int theme, const Size* stale) {
    srand(7);
    FakeClock::now = start;
    e->nowMs = start;
    e->lastFrameTime = 0;
    e->lastPhysicsStepMs = -1;
    FillAudio(200, 60, 180);
    e->ResizeViewport(kDrawn.width, kDrawn.height, 0);
    StartTheme(e, theme);
    FeedbackEffect* feedback = e->GetFeedbackEffect();
    EXPECT_NE(feedback, nullptr) << themeTable[theme].name << " made no feedback effect";
    if (feedback && stale) {
      e->ResizeViewport(stale->width, stale->height, 0);
      GLfloat clear[4];
      glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
      glClearColor(1, 1, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glClearColor(clear[0], clear[1], clear[2], clear[3]);
      // Due now, whatever the theme's capture interval.
      feedback->frameCounter = feedback->interval;
      feedback->Capture();
      EXPECT_GT(feedback->texture, 0) << themeTable[theme].name;
      e->ResizeViewport(kDrawn.width, kDrawn.height, 0);
    }
    std::vector<std::vector<unsigned char>> frames;
    for (int n = 0; n < kFrames; ++n) {
      Tick(theme, n == 0);
      FakeClock::now += 20;
      e->RenderFrame();
      frames.push_back(FinishedFrame::pixels);
    }
    FillAudio(128, 128, 0);
    return frames;
  }

  int64_t start = 0;
};

// The pixels of two frames that differ by more than one level in a channel.
int CountDifferences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return -1;
  int differ = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs((int)a[i + c] - (int)b[i + c]) > 1) {
        ++differ;
        break;
      }
    }
  }
  return differ;
}

TEST_P(EffectsAfterAResize, LeaveNothingOfThePictureAtTheOldSize) {
  const int theme = ThemeNamed(GetParam());
  ASSERT_GE(theme, 0) << GetParam();
  const auto fresh = RunTheme(theme, nullptr);
  struct Case {
    const char* what;
    Size stale;
  } cases[] = {{"grown from", kSmaller}, {"shrunk from", kLarger}};
  for (const Case& c : cases) {
    const auto resized = RunTheme(theme, &c.stale);
    ASSERT_EQ(resized.size(), fresh.size());
    for (size_t n = 0; n < fresh.size(); ++n) {
      EXPECT_EQ(CountDifferences(resized[n], fresh[n]), 0)
          << GetParam() << " " << c.what << " " << c.stale.width << "x" << c.stale.height << ": pixels of frame "
          << n + 1 << " after the resize that a fresh start does not have";
    }
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(EveryFeedbackTheme, EffectsAfterAResize, testing::ValuesIn(kFeedbackThemes));

// The themes whose Init makes a dynamic texture that renders the scene
// into a texture (each of them into a cube map).
const char* const kRenderTargetThemes[] = {"RayTrance", "HAL", "SoundGear", "SoundGear:PaintedCombo", "PowerSurge"};

// The sides of the textures the theme's dynamic textures render into.
std::vector<int> RenderTargetSides(Engine* e) {
  std::vector<int> sides;
  for (int i = 0; i < e->objectCounts[kDynamicTextureCount]; ++i) {
    DynamicTexture* t = e->GetDynamicTexture(i);
    if (!t || !t->renderViewOn) continue;
    int slot = t->DestinationSlot();
    sides.push_back(slot > 0 ? e->textures[slot].width : -1);
  }
  return sides;
}

// A full-screen window: a theme starts in a small viewport or in the full
// one, and after a few frames of the small one the full one's textures are
// the size of a fresh start's there.
class RenderTargetsAfterAResize : public ThemeTest, public testing::WithParamInterface<const char*> {
 protected:
  RenderTargetsAfterAResize() {
    width = 1920;
    height = 1080;
  }
  void Frames(int theme, int count) {
    for (int n = 0; n < count; ++n) {
      Tick(theme, n == 0);
      // Past every theme's render interval, so each frame renders them.
      FakeClock::now += 200;
      e->RenderFrame();
    }
  }
};

TEST_P(RenderTargetsAfterAResize, TakeTheFullWindowsSizeBack) {
  const int theme = ThemeNamed(GetParam());
  ASSERT_GE(theme, 0) << GetParam();
  e->ResizeViewport(width, height, 0);
  StartTheme(e, theme);
  Frames(theme, 2);
  const std::vector<int> fresh = RenderTargetSides(e);
  ASSERT_FALSE(fresh.empty()) << GetParam() << " renders into no texture";
  for (int side : fresh) ASSERT_GT(side, 64) << GetParam() << " has no texture to render into";

  e->ResizeViewport(160, 120, 0);
  StartTheme(e, theme);
  Frames(theme, 2);
  for (int side : RenderTargetSides(e)) EXPECT_EQ(side, 64) << GetParam() << " in a 160 x 120 window";
  e->ResizeViewport(width, height, 0);
  Frames(theme, 2);
  EXPECT_EQ(RenderTargetSides(e), fresh) << GetParam() << " after growing from 160 x 120";
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << GetParam();
  e->ClearScene();
}

INSTANTIATE_TEST_SUITE_P(EveryRenderTargetTheme, RenderTargetsAfterAResize, testing::ValuesIn(kRenderTargetThemes));

template <size_t N>
bool IsListed(const char* const (&names)[N], const char* name) {
  for (const char* listed : names)
    if (std::string(listed) == name) return true;
  return false;
}

// Every theme whose Init makes the feedback effect, and every one whose Init
// makes a dynamic texture that renders, is in its table above.
TEST_F(ThemeTest, EveryThemeWithAnEffectOfTheWindowsSizeIsResizedAbove) {
  for (int theme = 0; theme < kThemeCount; ++theme) {
    StartTheme(e, theme);
    const char* name = themeTable[theme].name;
    EXPECT_EQ(e->GetFeedbackEffect() != nullptr, IsListed(kFeedbackThemes, name)) << name << ": feedback";
    EXPECT_EQ(!RenderTargetSides(e).empty(), IsListed(kRenderTargetThemes, name)) << name << ": render target";
  }
  e->ClearScene();
}

}  // namespace
