// The op-art tunnel themes, Spiral, Rainbow, Geometric, Hypno, Optical and
// Woodstock: the scene each Init builds, what each Update makes of silence,
// full-scale samples, a flat spectrum and the MIDI controls, which tube or
// backdrop a tick picks, the guards that keep an Update inside the objects
// its scene really has, and a smoke run of all six through real frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/ThemeDispatch.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/TestEnvironment.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

const int kSpiralThemes[] = {81, 82, 83, 84, 85, 86};
enum { kFirstTheme = 81, kTubes = 6, kFirstTube = 2 };

int Variant(int theme) { return theme - kFirstTheme; }
bool SpinsTubes(int v) { return v == 2 || v == 5; }
bool SpinsBackdrop(int v) { return v == 4 || v == 5; }
bool GreysTubes(int v) { return v <= 3; }

class SpiralThemes : public ThemeTest {
 protected:
  ParticleSystem* System(int k) { return e->GetParticleSystem(k); }
  const float* Diffuse(int model) { return e->GetModel(model)->parts[0].groups[0].diffuse; }
};

TEST_F(SpiralThemes, EachVariantBuildsItsTunnelFromItsOwnPictures) {
  for (int theme : kSpiralThemes) {
    SCOPED_TRACE(theme);
    int v = Variant(theme);
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], 8);
    ASSERT_EQ(e->objectCounts[kAnimatorCount], 8);
    ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 6);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 5);
    EXPECT_FLOAT_EQ(e->fieldOfView, 120);
    EXPECT_FLOAT_EQ(e->cameraPosition[2], -100);

    char name[24];
    std::snprintf(name, sizeof name, "optical%dback", v + 1);
    int16_t back = e->FindTexture(name);
    std::snprintf(name, sizeof name, "optical%d", v + 1);
    int16_t pattern = e->FindTexture(name);
    EXPECT_GT(back, 0);
    EXPECT_GT(pattern, 0);
    // Backdrops: z 2500 and 2000, turning about y, Hypno up to twice as fast.
    const float z[2] = {2500, 2000};
    for (int k = 0; k < 2; ++k) {
      Model* backdrop = e->GetModel(k);
      EXPECT_FLOAT_EQ(-backdrop->position[2], z[k]);
      EXPECT_FLOAT_EQ(backdrop->rotation[0], 90);
      EXPECT_GE(backdrop->rotation[1], 3);
      EXPECT_LT(backdrop->rotation[1], 32.7f);
      EXPECT_EQ(backdrop->parts[0].groups[0].diffuseTexture, back);
      EXPECT_FLOAT_EQ(Diffuse(k)[0], 0.5f);
      Animator* spin = e->GetAnimator(k);
      EXPECT_EQ(spin->model, k);
      EXPECT_EQ(spin->spin[0], 0);
      EXPECT_GE(spin->spin[1], v == 3 ? -0.07f : -0.03f);
      EXPECT_LT(spin->spin[1], v == 3 ? 0.084f : 0.036f);
    }
    // Tubes: one pattern, alpha 0.5, spinning about z and scrolling along.
    for (int t = 0; t < kTubes; ++t) {
      Model* tube = e->GetModel(kFirstTube + t);
      EXPECT_EQ(tube->parts[0].groups[0].diffuseTexture, pattern);
      EXPECT_FLOAT_EQ(Diffuse(kFirstTube + t)[3], 0.5f);
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(Diffuse(kFirstTube + t)[c], 0.1f);
        EXPECT_LT(Diffuse(kFirstTube + t)[c], 1.09f);
      }
      Animator* roll = e->GetAnimator(kFirstTube + t);
      EXPECT_EQ(roll->model, kFirstTube + t);
      EXPECT_GE(roll->spin[2], -0.15f);
      EXPECT_LT(roll->spin[2], 0.18f);
      DynamicTexture* scroll = e->GetDynamicTexture(t);
      EXPECT_EQ(scroll->enabled, 1);
      EXPECT_EQ(scroll->targetModel, kFirstTube + t);
      EXPECT_EQ(scroll->scrollStep[0], 0);
      if (v == 0) {
        EXPECT_EQ(scroll->scrollInterval, 1);
        EXPECT_FLOAT_EQ(scroll->scrollStep[1], 0.003f - 0.0004f * t);
      } else {
        EXPECT_EQ(scroll->scrollInterval, 0);
        EXPECT_GE(scroll->scrollStep[1], -0.001f);
        EXPECT_LT(scroll->scrollStep[1], 0.0012f);
      }
    }
    // The tubes shrink from 1.0 to 0.5: the outermost is twice the innermost.
    auto radius = [&](int model) {
      const ModelPart& part = e->GetModel(model)->parts[0];
      return std::hypot(part.vertices[0], part.vertices[1]);
    };
    EXPECT_NEAR(radius(kFirstTube + 5) / radius(kFirstTube), 0.5f, 1e-4);
    // Five layers streaming towards the viewer, each with its own sprite.
    for (int k = 0; k < 5; ++k) {
      ParticleSystem* layer = System(k);
      EXPECT_EQ(layer->count, 1024);
      EXPECT_EQ(layer->emitRate, 3);
      EXPECT_EQ(layer->maxLife, 1000);
      EXPECT_GE(layer->size, 0.8f);
      EXPECT_LT(layer->size, 0.91f);
      EXPECT_EQ(layer->startColor[3], 0);
      EXPECT_EQ(layer->endColor[3], 1);
      EXPECT_GE(layer->drift[2], 0.05f);
      EXPECT_LT(layer->drift[2], 0.215f);
      std::snprintf(name, sizeof name, "optical%dp%d", v + 1, k + 1);
      EXPECT_EQ(layer->texture, e->FindTexture(name));
      EXPECT_GT(layer->texture, 0);
    }
    // Optical keeps a trail of its frames; the others glow.
    if (v == 4) {
      ASSERT_NE(e->GetFeedbackEffect(), nullptr);
      EXPECT_EQ(e->GetFeedbackEffect()->enabled, 1);
      EXPECT_EQ(e->GetFeedbackEffect()->interval, 5);
      EXPECT_FLOAT_EQ(e->GetFeedbackEffect()->tint[3], 0.6f);
      EXPECT_EQ(e->GetGlowEffect(), nullptr);
    } else {
      ASSERT_NE(e->GetGlowEffect(), nullptr);
      EXPECT_EQ(e->GetGlowEffect()->taps, 6);
      EXPECT_EQ(e->GetGlowEffect()->spread, 2);
      EXPECT_EQ(e->GetFeedbackEffect(), nullptr);
    }
  }
}

TEST_F(SpiralThemes, TheLevelLightsSparksSwellsALayerAndSpeedsTheDust) {
  // Sparks 0..511 follow the left channel's entries, 512..1023 the right
  // one's; the swell, the dust and the grey follow the level of the two
  // together.
  struct Case {
    const char* signal;
    int left, right;
    float alpha[2], size, drift, grey;
  } cases[] = {
      {"silence", 128, 128, {0.4f, 0.4f}, 0.8f, 0.05f, 0},
      {"waveform 255", 255, 255, {2.78125f, 2.78125f}, 40.4875f, 39.6875f, 1},
      {"waveform 0", 0, 0, {-2.0f, -2.0f}, -39.2f, 0.05f, -16},
      {"left 255", 255, 128, {2.78125f, 0.4f}, 20.64375f, 19.84375f, 1},
      {"right 0", 128, 0, {0.4f, -2.0f}, -19.2f, 0.05f, -8},
  };
  for (int theme : kSpiralThemes) {
    int v = Variant(theme);
    StartTheme(e, theme);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << theme << " " << c.signal);
      // The spectrum plays no part.
      FillAudio(c.left, c.right, 255);
      srand(21);
      int picks[2] = {rand(), rand()};
      srand(21);
      Tick(theme);
      for (int i = 0; i < 1024; ++i) {
        ASSERT_FLOAT_EQ(System(3)->particles[i].color[3], c.alpha[i / 512]) << i;
        ASSERT_FLOAT_EQ(System(3)->particles[i].colorStep[3], 0.2f);
      }
      EXPECT_FLOAT_EQ(System(4)->size, c.size);
      EXPECT_FLOAT_EQ(System(2)->drift[0], 0);
      EXPECT_FLOAT_EQ(System(2)->drift[2], c.drift);
      // The picks of a tick in order: the spun tube, the spun backdrop, the
      // greyed tube.
      int next = 0;
      float level = (c.size - 0.8f) / 20;
      if (SpinsTubes(v)) {
        EXPECT_NEAR(e->GetAnimator(kFirstTube + picks[next++] % kTubes)->spin[2], 10 * level, 1e-4);
      }
      if (SpinsBackdrop(v)) {
        EXPECT_NEAR(e->GetAnimator(picks[next++] % 2)->spin[1], 20 * level, 1e-4);
      }
      if (GreysTubes(v)) {
        const float* d = Diffuse(kFirstTube + picks[next++] % kTubes);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(d[k], c.grey);
        EXPECT_FLOAT_EQ(d[3], 0.5f);
      }
    }
  }
}

TEST_F(SpiralThemes, SilenceStopsEveryPickedTurnAndDarkensTheTubesOfTheFirstFour) {
  for (int theme : kSpiralThemes) {
    SCOPED_TRACE(theme);
    int v = Variant(theme);
    StartTheme(e, theme);
    float initial[8];
    for (int k = 0; k < 8; ++k) initial[k] = e->GetAnimator(k)->spin[k < 2 ? 1 : 2];
    float colour[kTubes];
    for (int t = 0; t < kTubes; ++t) colour[t] = Diffuse(kFirstTube + t)[0];
    for (int n = 0; n < 200; ++n) Tick(theme, n == 0);
    for (int t = 0; t < kTubes; ++t) {
      float spin = e->GetAnimator(kFirstTube + t)->spin[2];
      EXPECT_FLOAT_EQ(spin, SpinsTubes(v) ? 0 : initial[kFirstTube + t]);
      EXPECT_FLOAT_EQ(Diffuse(kFirstTube + t)[0], GreysTubes(v) ? 0 : colour[t]);
    }
    for (int k = 0; k < 2; ++k) {
      EXPECT_FLOAT_EQ(e->GetAnimator(k)->spin[1], SpinsBackdrop(v) ? 0 : initial[k]);
    }
  }
}

TEST_F(SpiralThemes, MidiScalesAlphasSizesDriftScrollsAndSpinsAndGreysEveryTube) {
  for (int theme : kSpiralThemes) {
    SCOPED_TRACE(theme);
    int v = Variant(theme);
    StartTheme(e, theme);
    float scrolls[kTubes], colours[kTubes];
    for (int t = 0; t < kTubes; ++t) {
      scrolls[t] = e->GetDynamicTexture(t)->scrollStep[1];
      colours[t] = Diffuse(kFirstTube + t)[1];
    }
    float initial[8];
    for (int k = 0; k < 8; ++k) initial[k] = e->GetAnimator(k)->spin[k < 2 ? 1 : 2];
    // Full scale: level 1.984375, with every control at 0.5.
    FillAudio(255, 255, 0);
    SetMidi(true, 0.5f);
    Tick(theme);
    const float level = 1.984375f;
    for (int i = 0; i < 1024; ++i) {
      ASSERT_FLOAT_EQ(System(3)->particles[i].color[3], 2.78125f * 0.5f);
      ASSERT_FLOAT_EQ(System(3)->particles[i].colorStep[3], 0.1f);
    }
    EXPECT_FLOAT_EQ(System(4)->size, 0.5f * 40.4875f);
    EXPECT_FLOAT_EQ(System(2)->drift[2], 0.5f * 39.6875f);
    for (int t = 0; t < kTubes; ++t) {
      EXPECT_FLOAT_EQ(e->GetDynamicTexture(t)->scrollStep[1], scrolls[t] * 0.5f);
      EXPECT_FLOAT_EQ(e->GetAnimator(kFirstTube + t)->spin[2],
                      SpinsTubes(v) ? 0.5f * 10 * level : initial[kFirstTube + t]);
      EXPECT_FLOAT_EQ(Diffuse(kFirstTube + t)[1], GreysTubes(v) ? 0.6f : colours[t]);
    }
    for (int k = 0; k < 2; ++k) {
      EXPECT_FLOAT_EQ(e->GetAnimator(k)->spin[1], SpinsBackdrop(v) ? 0.5f * 20 * level : initial[k]);
    }
    // With the third control at 0 the patterns stand still and what the
    // variant spins stops.
    for (auto& c : midiControlValue) c.store(0.3f);
    midiControlValue[2].store(0.0f);
    Tick(theme);
    for (int t = 0; t < kTubes; ++t) {
      EXPECT_EQ(e->GetDynamicTexture(t)->scrollStep[1], 0);
      if (SpinsTubes(v)) {
        EXPECT_EQ(e->GetAnimator(kFirstTube + t)->spin[2], 0);
      }
      if (GreysTubes(v)) {
        EXPECT_FLOAT_EQ(Diffuse(kFirstTube + t)[0], 0.4f);
      }
    }
    if (SpinsBackdrop(v)) {
      EXPECT_EQ(e->GetAnimator(0)->spin[1], 0);
      EXPECT_EQ(e->GetAnimator(1)->spin[1], 0);
    }
    EXPECT_FLOAT_EQ(System(2)->drift[2], 0);
    // Off again, the scroll steps stay where MIDI left them: only the MIDI
    // branch reads the kept speeds.
    SetMidi(false);
    Tick(theme);
    EXPECT_EQ(e->GetDynamicTexture(0)->scrollStep[1], 0);
    SetMidi(true, 1.0f);
    Tick(theme);
    EXPECT_FLOAT_EQ(e->GetDynamicTexture(0)->scrollStep[1], scrolls[0]);
    SetMidi(false);
  }
}

TEST_F(SpiralThemes, TheScrollSpeedsAreKeptFromTheLastSpiralInit) {
  // A switch between two variants keeps the speeds of the one started last.
  StartTheme(e, 82);
  StartTheme(e, 81);
  SetMidi(true, 1.0f);
  Tick(81);
  for (int t = 0; t < kTubes; ++t) {
    EXPECT_FLOAT_EQ(e->GetDynamicTexture(t)->scrollStep[1], 0.003f - 0.0004f * t);
  }
}

TEST_F(SpiralThemes, UpdatesSkipObjectsTheSceneLacks) {
  // A scene cleared under a running theme (or one a pool cut short) must not
  // be written past its ends.
  for (int theme : kSpiralThemes) RunThemeOnMissingObjects(e, theme);
}

TEST_F(SpiralThemes, WithoutItsModelsTheTunnelStillRuns) {
  ASSERT_EQ(e->SetResourcePaths(testing_support::PathThatCannotExist("lumivex-bundle").c_str()), 1);
  // Without its models the tubes are empty: nothing scrolls, the rest runs.
  for (int theme : kSpiralThemes) {
    SCOPED_TRACE(theme);
    StartTheme(e, theme);
    EXPECT_EQ(e->objectCounts[kModelCount], 8);
    EXPECT_EQ(e->GetModel(2)->partCount, 0);
    EXPECT_EQ(e->GetDynamicTexture(0)->enabled, 0);
    FillAudio(255, 255, 0);
    Tick(theme);
    SetMidi(true, 0.5f);
    Tick(theme);
    SetMidi(false);
    EXPECT_FLOAT_EQ(System(4)->size, 0.5f * 40.4875f);
  }
}

TEST_F(SpiralThemes, GlowIsKeptButStaysOffWithoutTheCombineModes) {
  const bool combine = HasCombineModes(e);
  for (int theme : {81, 82, 83, 84, 86}) {
    ExpectGlowKept(e, theme, combine);
    EXPECT_NE(e->GetGlowEffect(), nullptr) << theme;
  }
}

LUMIVEX_THEME_SMOKE_SUITES(SpiralThemesSmoke, SpiralThemes, SpiralThemesEmptyFolder, ThemeScratchTest, kSpiralThemes);

}  // namespace
