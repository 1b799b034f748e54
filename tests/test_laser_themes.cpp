// The laser themes: LaserShow, LightSabers, WaveRibbons, PsyEchoes,
// NeonTubes and PulpComputer. What each Update makes of silence, full-scale
// samples of either sign, a flat spectrum and the MIDI controls; the random
// draws that must come out as fractions; the guards that keep an Update
// inside the objects its scene really has; and a smoke run of each theme
// through real frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "support/ModelFixtures.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

enum { kLaserShow = 1, kLightSabers = 2, kWaveRibbons = 3, kPsyEchoes = 18, kNeonTubes = 48, kPulpComputer = 49 };
const int kLaserThemes[] = {kLaserShow, kLightSabers, kWaveRibbons, kPsyEchoes, kNeonTubes, kPulpComputer};

// The band power of a band whose 32 entries all sit at 255 (127 each) and
// at 0 (-128 each).
const float kFullPower = 3.96875f * 3.96875f;
const float kLowPower = 16;

float* GroupColour(Engine* e, int k) { return FindGroupColour(e->GetModel(k)); }

class LaserThemes : public ThemeTest {};

TEST_F(LaserThemes, LaserShowSpinsAndLightsEachBeamByItsBandPower) {
  for (int theme : {kLaserShow, kLightSabers}) {
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], 33);
    ASSERT_EQ(e->objectCounts[kLensFlareCount], 32);
    ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 33);
    ASSERT_EQ(e->objectCounts[kAnimatorCount], 32);
    // Each beam's hub and its two far corners carry its flare; the hub lies
    // at the beam's origin, so the beams radiate from one point.
    for (int j = 0; j < 32; ++j) {
      LensFlare* flare = e->GetLensFlare(j);
      ASSERT_EQ(flare->attachmentCount, 3);
      ASSERT_EQ(flare->attachedModel, j);
      for (int v = 0; v < 3; ++v) ASSERT_EQ(flare->attachments[v].vertex, v);
      const float* hub = e->GetModel(j)->parts[0].vertices;
      ASSERT_NEAR(hub[1], 0, 1.0f) << j;
    }
    Model* backdrop = e->GetModel(32);
    EXPECT_EQ(backdrop->anchor, 2);
    EXPECT_EQ(backdrop->parts[0].blendMode, 3);
    EXPECT_FLOAT_EQ(GroupColour(e, 32)[3], 0.6f);
    if (theme == kLaserShow) {
      EXPECT_NE(e->GetFeedbackEffect(), nullptr);
      EXPECT_EQ(e->GetGlowEffect(), nullptr);
    } else {
      EXPECT_EQ(e->GetFeedbackEffect(), nullptr);
      EXPECT_EQ(e->GetGlowEffect() != nullptr, HasCombineModes(e));
    }

    // Beams 0..15 follow the left channel, 16..31 the right one; entry [h]
    // of each expectation is for half h.
    struct Case {
      int left, right;
      bool midi;
      float spin[2], alpha[2], flare[2];
    } cases[] = {
        {128, 128, false, {0, 0}, {0, 0}, {0, 0}},
        {255, 128, false, {2 * kFullPower, 0}, {kFullPower, 0}, {kFullPower, 0}},
        {128, 0, false, {0, 2 * kLowPower}, {0, kLowPower}, {0, kLowPower}},
        {0, 255, false, {2 * kLowPower, 2 * kFullPower}, {kLowPower, kFullPower}, {kLowPower, kFullPower}},
        {128, 255, true, {0, 1.4176f}, {0, 2.3626f}, {0, 9.4506f}},
    };
    for (const Case& c : cases) {
      SetMidi(c.midi);
      FillAudio(c.left, c.right, 255);
      Tick(theme);
      for (int j = 0; j < 32; ++j) {
        const int h = j / 16;
        for (float s : e->GetAnimator(j)->spin) {
          ASSERT_NEAR(s, c.spin[h], 2e-4) << theme << " " << c.left << " " << c.right << " " << j;
        }
        ASSERT_NEAR(GroupColour(e, j)[3], c.alpha[h], 2e-4) << theme << " " << c.left << " " << c.right << " " << j;
        LensFlare* flare = e->GetLensFlare(j);
        for (int k = 0; k < 3; ++k) {
          ASSERT_NEAR(flare->color[k], c.flare[h], 2e-4) << theme << " " << c.left << " " << c.right << " " << j;
        }
        ASSERT_EQ(flare->color[3], 1);
      }
    }
    SetMidi(false);
  }
}

TEST_F(LaserThemes, EachStrandReadsItsOwnBandAndBand16TheRightChannel) {
  for (int theme : kLaserThemes) {
    StartTheme(e, theme);
    Tick(theme, true);
    FillAudio(128, 128, 0);
    for (int i = 512; i < 544; ++i) waveform[i] = 255;
    Tick(theme);
    for (int j = 0; j < 32; ++j) {
      float alpha = GroupColour(e, j)[3];
      if (theme == kWaveRibbons) {
        float y = e->GetModel(j)->parts[0].vertices[3 * 7 + 1];
        ASSERT_EQ(y, j == 16 ? 31.75f : 0) << j;
      } else if (theme == kNeonTubes || theme == kPulpComputer) {
        ASSERT_FLOAT_EQ(alpha, j == 16 ? 3.96875f : 0) << theme << " " << j;
      } else {
        ASSERT_NEAR(alpha, j == 16 ? kFullPower : 0, 1e-4) << theme << " " << j;
      }
    }
  }
}

TEST_F(LaserThemes, TheBackdropDriftsInHundredthsAndChangesCourseOnChangeTicks) {
  for (int theme : {kLaserShow, kPsyEchoes}) {
    StartTheme(e, theme);
    DynamicTexture* scroll = e->GetDynamicTexture(32);
    EXPECT_EQ(scroll->enabled, 1);
    EXPECT_EQ(scroll->targetModel, 32);
    EXPECT_FLOAT_EQ(scroll->scrollStep[0], -0.005f);
    EXPECT_FLOAT_EQ(scroll->scrollStep[1], 0.005f);
    EXPECT_EQ(scroll->scrollInterval, 30);
    int moving = 0;
    for (int n = 0; n < 20; ++n) {
      Tick(theme, true);
      for (float step : scroll->scrollStep) {
        ASSERT_LE(std::fabs(step), 0.0100001f);
        ASSERT_NEAR(step * 1000, std::round(step * 1000), 1e-3);
        if (step != 0) ++moving;
      }
      ASSERT_EQ(scroll->scrollInterval, 30);
    }
    EXPECT_GT(moving, 20) << theme;
    // The beams' own textures scroll on every drawn frame.
    EXPECT_EQ(e->GetDynamicTexture(5)->scrollInterval, 0);
    EXPECT_FLOAT_EQ(e->GetDynamicTexture(5)->scrollStep[1], 0.001f);
  }
}

TEST_F(LaserThemes, WaveRibbonsOutlineTheirBandAndMidiScalesAndBlendsThem) {
  StartTheme(e, kWaveRibbons);
  ASSERT_EQ(e->objectCounts[kModelCount], 32);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 32);
  EXPECT_EQ(e->GetModel(0)->frontFace, 2);
  ASSERT_NE(e->GetFeedbackEffect(), nullptr);
  // Its glow stays in place whether or not it could be switched on.
  ASSERT_NE(e->GetGlowEffect(), nullptr);
  EXPECT_EQ(e->GetGlowEffect()->enabled, HasCombineModes(e) ? 1 : 0);
  EXPECT_EQ(e->GetGlowEffect()->taps, 4);

  // Ribbons 0..15 outline the left channel, 16..31 the right one.
  struct Case {
    int left, right;
    bool midi;
    float d[2];
  } cases[] = {
      {128, 128, false, {0, 0}},
      {255, 128, false, {31.75f, 0}},
      {128, 0, false, {0, 32}},
      {0, 255, true, {32 * 0.3f, 31.75f * 0.3f}},
  };
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillAudio(c.left, c.right, 255);
    Tick(kWaveRibbons);
    for (int j = 0; j < 32; ++j) {
      const float* v = e->GetModel(j)->parts[0].vertices;
      const float d = c.d[j / 16];
      for (int b = 0; b < 32; ++b) {
        ASSERT_NEAR(v[3 * b + 1], d, 1e-5) << c.left << " " << c.right << " " << j << " " << b;
        ASSERT_NEAR(v[3 * (32 + b) + 1], -d, 1e-5) << c.left << " " << c.right << " " << j << " " << b;
        ASSERT_EQ(v[3 * b], 5.0f * b);
      }
    }
  }
  SetMidi(false);

  // Each change tick sets every ribbon alike: laid over (0.4, mode 4) or
  // solid (1, mode 0); the drift takes hundredths in [-1, 1].
  int overlays = 0, solids = 0, wide = 0;
  for (int n = 0; n < 20; ++n) {
    Tick(kWaveRibbons, true);
    float alpha = GroupColour(e, 0)[3];
    int mode = e->GetModel(0)->parts[0].blendMode;
    ASSERT_TRUE((alpha == 0.4f && mode == 4) || (alpha == 1 && mode == 0)) << alpha << " " << mode;
    (mode == 4 ? overlays : solids) += 1;
    for (int j = 1; j < 32; ++j) {
      ASSERT_EQ(GroupColour(e, j)[3], alpha);
      ASSERT_EQ(e->GetModel(j)->parts[0].blendMode, mode);
    }
    for (float d : themeDrift) {
      ASSERT_LE(std::fabs(d), 1.0f);
      ASSERT_NEAR(d * 100, std::round(d * 100), 1e-3);
      if (d != std::round(d)) ++wide;
    }
    const float* t = e->GetGlowEffect()->threshold;
    for (int k = 0; k < 4; ++k) {
      ASSERT_GE(t[k], 0.3f);
      ASSERT_LT(t[k], 0.52f);
    }
  }
  EXPECT_GT(overlays, 0);
  EXPECT_GT(solids, 0);
  EXPECT_GT(wide, 40);

  // With MIDI every tick forces the plain blend back, sets the alpha and
  // fades the spins: with 0.3 they are all but gone within a few ticks.
  for (int n = 0; n < 100 && e->GetModel(0)->parts[0].blendMode != 4; ++n) Tick(kWaveRibbons, true);
  ASSERT_EQ(e->GetModel(0)->parts[0].blendMode, 4);
  float spin = e->GetAnimator(3)->spin[1];
  SetMidi(true);
  Tick(kWaveRibbons);
  for (int j = 0; j < 32; ++j) {
    ASSERT_EQ(e->GetModel(j)->parts[0].blendMode, 0);
    ASSERT_FLOAT_EQ(GroupColour(e, j)[3], 0.15f);
  }
  EXPECT_FLOAT_EQ(e->GetAnimator(3)->spin[1], spin * 0.3f);
  for (int n = 0; n < 9; ++n) Tick(kWaveRibbons);
  EXPECT_LT(std::fabs(e->GetAnimator(3)->spin[1]), 1e-5f);
  SetMidi(false);
}

TEST_F(LaserThemes, PsyEchoesLightsItsSlabsAndRedrawsTheGlowThreshold) {
  StartTheme(e, kPsyEchoes);
  ASSERT_EQ(e->objectCounts[kModelCount], 33);
  EXPECT_EQ(e->objectCounts[kLensFlareCount], 0);
  ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 33);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 32);
  EXPECT_EQ(e->GetFeedbackEffect(), nullptr);
  EXPECT_EQ(e->GetGlowEffect() != nullptr, HasCombineModes(e));
  // The slabs are 100 wide and 1200 long, scattered over [-200, 240).
  for (int j = 0; j < 32; ++j) {
    Model* slab = e->GetModel(j);
    EXPECT_GE(slab->position[0], -200);
    EXPECT_LT(slab->position[0], 240);
    EXPECT_EQ(slab->localBox[1][1] - slab->localBox[7][1], 1200);
    EXPECT_EQ(slab->localBox[1][0] - slab->localBox[7][0], 100);
  }

  // Slabs 0..15 follow the left channel, 16..31 the right one, with MIDI
  // as without.
  struct Case {
    int left, right;
    bool midi;
    float spin[2], alpha[2];
  } cases[] = {
      {128, 128, false, {0, 0}, {0, 0}},
      {255, 128, false, {2 * kFullPower, 0}, {kFullPower, 0}},
      {128, 0, false, {0, 2 * kLowPower}, {0, kLowPower}},
      {255, 128, true, {0.756f, 0}, {1.008f, 0}},
      {128, 0, true, {0, 0.3f * 0.16f * kLowPower}, {0, 0.4f * 0.16f * kLowPower}},
  };
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillAudio(c.left, c.right, 255);
    Tick(kPsyEchoes);
    for (int j = 0; j < 32; ++j) {
      const int h = j / 16;
      for (float s : e->GetAnimator(j)->spin) {
        ASSERT_NEAR(s, c.spin[h], 2e-4) << c.left << " " << c.right << " " << c.midi << " " << j;
      }
      ASSERT_NEAR(GroupColour(e, j)[3], c.alpha[h], 2e-4) << c.left << " " << c.right << " " << c.midi << " " << j;
    }
  }
  SetMidi(false);

  GlowEffect* glow = e->GetGlowEffect();
  if (!glow) {
    Tick(kPsyEchoes, true);
    return;
  }
  // Hundredths in [0, 0.6]: a threshold of 0 everywhere would glow the
  // whole frame.
  int raised = 0;
  for (int n = 0; n < 10; ++n) {
    Tick(kPsyEchoes, true);
    for (float t : glow->threshold) {
      ASSERT_GE(t, 0);
      ASSERT_LE(t, 0.6f);
      ASSERT_NEAR(t * 100, std::round(t * 100), 1e-3);
      if (t > 0) ++raised;
    }
  }
  EXPECT_GT(raised, 30);
}

TEST_F(LaserThemes, NeonTubesStretchByTheLevelAndTheFeedbackZoomFollowsMidi) {
  for (int theme : {kNeonTubes, kPulpComputer}) {
    bool pulp = theme == kPulpComputer;
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], 32);
    ASSERT_EQ(e->objectCounts[kAnimatorCount], pulp ? 0 : 32);
    ASSERT_NE(e->GetFeedbackEffect(), nullptr);
    EXPECT_FLOAT_EQ(e->GetFeedbackEffect()->scale[0], pulp ? 1.0f : 1.06f);
    EXPECT_EQ(e->GetGlowEffect() != nullptr, HasCombineModes(e));
    // Thin bars: 2 x 10 x 2 for NeonTubes, 2 x 5..40 x 2 for PulpComputer
    // (the box truncates each end to a whole number).
    for (int j = 0; j < 32; ++j) {
      Model* tube = e->GetModel(j);
      EXPECT_EQ(tube->localBox[1][0] - tube->localBox[7][0], 2) << j;
      float length = tube->localBox[1][1] - tube->localBox[7][1];
      if (pulp) {
        EXPECT_GE(length, 4);
        EXPECT_LE(length, 40);
        EXPECT_TRUE(tube->rotation[2] == 0 || tube->rotation[2] == -90) << tube->rotation[2];
      } else {
        EXPECT_EQ(length, 10);
      }
    }
    if (!pulp) {
      // Rolls of hundredths of a degree, up to two either way.
      int fractional = 0;
      for (int j = 0; j < 32; ++j) {
        float roll = e->GetAnimator(j)->spin[2];
        EXPECT_LE(std::fabs(roll), 2.0f);
        EXPECT_NEAR(roll * 100, std::round(roll * 100), 1e-3);
        if (roll != std::round(roll)) ++fractional;
      }
      EXPECT_GT(fractional, 16);
    }

    // Bars 0..15 follow the left channel, 16..31 the right one.
    struct Case {
      int left, right;
      bool midi;
      float alpha[2], scale[2];
    } cases[] = {
        {128, 128, false, {0, 0}, {0, 0}},
        {255, 128, false, {3.96875f, 0}, {3.96875f, 0}},
        {128, 0, false, {0, -4}, {0, -4}},
        {255, 0, true, {0.3f * 3.96875f, 0.3f * -4}, {0.3f * 3.96875f, 0.3f * -4}},
    };
    for (const Case& c : cases) {
      SetMidi(c.midi);
      FillAudio(c.left, c.right, 255);
      Tick(theme);
      for (int j = 0; j < 32; ++j) {
        Model* tube = e->GetModel(j);
        const int h = j / 16;
        ASSERT_NEAR(GroupColour(e, j)[3], c.alpha[h], 1e-5) << theme << " " << c.left << " " << c.right << " " << j;
        ASSERT_EQ(tube->scaleOn, 1);
        ASSERT_EQ(tube->scale[0], 1);
        ASSERT_NEAR(tube->scale[1], pulp ? c.scale[h] : 2 * c.scale[h], 1e-5)
            << theme << " " << c.left << " " << c.right << " " << j;
        ASSERT_EQ(tube->scale[2], 1);
      }
    }
    EXPECT_NEAR(e->GetFeedbackEffect()->scale[0], 0.318f, 1e-6);
    SetMidi(false);

    // Change ticks: colours in hundredths over [0.3, 1.0]; PulpComputer's
    // bars also jump, upright or lying.
    int fractional = 0;
    for (int n = 0; n < 5; ++n) {
      Tick(theme, true);
      for (int j = 0; j < 32; ++j) {
        const float* colour = GroupColour(e, j);
        for (int k = 0; k < 3; ++k) {
          ASSERT_GE(colour[k], 0.3f - 1e-6f);
          ASSERT_LE(colour[k], 1.0f + 1e-6f);
          ASSERT_NEAR(colour[k] * 100, std::round(colour[k] * 100), 1e-3);
          if (colour[k] != 1) ++fractional;
        }
        if (!pulp) continue;
        Model* tube = e->GetModel(j);
        ASSERT_TRUE(tube->rotation[2] == 0 || tube->rotation[2] == -90);
        ASSERT_GE(tube->position[1], -30);
        ASSERT_LT(tube->position[1], 36);
      }
    }
    EXPECT_GT(fractional, 400);
  }
}

TEST_F(LaserThemes, UnsupportedGlowsAreDroppedAndTheUpdatesDoWithout) {
  for (int theme : {kLightSabers, kPsyEchoes, kNeonTubes, kPulpComputer}) {
    StartTheme(e, theme);
    GlowEffect* glow = e->GetGlowEffect();
    if (HasCombineModes(e)) {
      ASSERT_NE(glow, nullptr) << theme;
      EXPECT_EQ(glow->enabled, 1);
      EXPECT_EQ(glow->size, 512);
    } else {
      EXPECT_EQ(glow, nullptr) << theme;
    }
    // Now take it away whatever the driver: the Updates must not need it.
    e->DestroyGlowEffect();
    Tick(theme, true);
    Tick(theme);
  }
}

TEST_F(LaserThemes, UpdatesSkipObjectsTheSceneLacks) {
  // A scene cleared under a running theme (or one a pool cut short) must not
  // be written past its ends.
  for (int theme : kLaserThemes) RunThemeOnMissingObjects(e, theme);
}

class LaserThemesWithoutResources : public ThemeScratchTest {};

TEST_F(LaserThemesWithoutResources, EmptyModelsGetNoFlaresNoScrollsAndNoWrites) {
  // The scenes keep their slots without the files: an idle scroll for
  // every beam or slab and the backdrop, a flare for every beam.
  struct Case {
    int theme, models, scrolls, flares;
  } cases[] = {{kLaserShow, 33, 33, 32}, {kPsyEchoes, 33, 33, 0}, {kNeonTubes, 32, 0, 0}};
  for (const Case& c : cases) {
    const int theme = c.theme;
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], c.models) << theme;
    ASSERT_EQ(e->objectCounts[kDynamicTextureCount], c.scrolls) << theme;
    ASSERT_EQ(e->objectCounts[kLensFlareCount], c.flares) << theme;
    EXPECT_EQ(e->GetModel(0)->partCount, 0);
    for (int k = 0; k < c.scrolls; ++k) {
      EXPECT_EQ(e->GetDynamicTexture(k)->enabled, 0) << theme << " " << k;
    }
    for (int k = 0; k < c.flares; ++k) {
      EXPECT_EQ(e->GetLensFlare(k)->attachmentCount, 0) << theme;
    }
    FillAudio(255, 255, 255);
    Tick(theme, true);
    SetMidi(true);
    Tick(theme);
    SetMidi(false);
  }
  // The ribbons build their own strip and need no file.
  StartTheme(e, kWaveRibbons);
  Tick(kWaveRibbons);
  EXPECT_EQ(e->GetModel(31)->parts[0].vertices[3 * 33 + 1], -31.75f);
}

TEST_F(LaserThemesWithoutResources, ACursorOfTwoVerticesCarriesTwoFlares) {
  Model* cursor = testing_support::NewModel(e, {PartSpec{"p", {0, 2, 0, 1, -2, 0}, {0, 0, 1, 1}, {GroupSpec{{0, 1, 1}}}}});
  cursor->ComputeNormals();
  std::string path = resources + "cursor.gfx";
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  ASSERT_TRUE(cursor->SaveGfx(buffer.data(), 0));
  testing_support::FreeModel(cursor);

  StartTheme(e, kLaserShow);
  ASSERT_EQ(e->GetModel(0)->parts[0].vertexCount, 2);
  for (int j = 0; j < 32; ++j) {
    LensFlare* flare = e->GetLensFlare(j);
    ASSERT_EQ(flare->attachmentCount, 2);
    EXPECT_EQ(flare->attachments[1].vertex, 1);
  }
  EXPECT_EQ(e->GetDynamicTexture(0)->enabled, 1);
  FillAudio(255, 255, 0);
  Tick(kLaserShow, true);
  Tick(kLaserShow);
  EXPECT_NEAR(GroupColour(e, 4)[3], kFullPower, 1e-4);
}

LUMIVEX_THEME_SMOKE_SUITES(LaserThemesSmoke, LaserThemes, LaserThemesEmptySmoke, LaserThemesWithoutResources, kLaserThemes);

}  // namespace
