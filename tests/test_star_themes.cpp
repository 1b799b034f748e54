// The star and stream themes: OrbitalMess, EnergyStreams, the fountain
// themes, 64KStars, StarDust, EyeSpace and XGalaxy. What each Update makes of
// silence, full-scale samples, a flat spectrum and the MIDI controls; the
// guards that keep an Update inside the objects its scene really has; and a
// smoke run of every one of these themes through real frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/ThemeDispatch.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/TestEnvironment.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

#include <GL/gl.h>

namespace {

using namespace testing_support;

const int kStarThemes[] = {25, 31, 32, 33, 34, 35, 36, 75, 76, 78, 79, 80};

class StarThemes : public ThemeTest {
 protected:
  ParticleSystem* System(int k) { return e->GetParticleSystem(k); }
};

TEST_F(StarThemes, OrbitalMessLightsBubblesWithTheSquareAndTurnsRingsByTheSum) {
  StartTheme(e, 25);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 16);
  // Radii of 10 to 40 in steps of a hundredth, not whole numbers only.
  int fractional = 0;
  for (int j = 0; j < 16; ++j) {
    const float* p = System(j)->particles[0].position;
    float radius = std::hypot(p[0], p[1]);
    EXPECT_GE(radius, 9.999f);
    EXPECT_LE(radius, 40.001f);
    if (std::fabs(radius - std::round(radius)) > 0.004f) ++fractional;
  }
  EXPECT_GT(fractional, 8);
  // Change-tick drifts in hundredths over [-1, 1]: a whole-number division
  // leaves almost every draw at 0, the usual divisor of 200 stays within a
  // half.
  int fractionalDrifts = 0, beyondHalf = 0;
  for (int n = 0; n < 10; ++n) {
    Tick(25, true);
    for (float d : themeDrift) {
      ASSERT_LE(std::fabs(d), 1.0f);
      ASSERT_NEAR(d * 100, std::round(d * 100), 1e-3);
      if (d != std::round(d)) ++fractionalDrifts;
      if (std::fabs(d) > 0.5f) ++beyondHalf;
    }
  }
  EXPECT_GT(fractionalDrifts, 15);
  EXPECT_GT(beyondHalf, 2);

  // Rings 0..7 read the left channel, 8..15 the right: entry [h] is for
  // rings 8h .. 8h + 7.
  struct Case {
    int left, right;
    bool midi;
    float alpha[2], rotation[2];
  } cases[] = {
      {128, 128, false, {0, 0}, {0, 0}},
      {255, 128, false, {15.751f, 0}, {8128, 0}},
      {128, 255, true, {0, 7.875f}, {0, 2438.4f}},
      {128, 0, false, {0, 16}, {0, -8192}},
      {0, 255, false, {16, 15.751f}, {-8192, 8128}},
  };
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillAudio(c.left, c.right, 0);
    Tick(25);
    for (int j = 0; j < 16; ++j) {
      ParticleSystem* ring = System(j);
      const int h = j / 8;
      for (int i = 0; i < 64; ++i) {
        ASSERT_NEAR(ring->particles[i].color[3], c.alpha[h], 1e-3) << c.left << " " << c.right << " " << j;
      }
      for (float angle : ring->rotation) {
        ASSERT_NEAR(angle, c.rotation[h], 0.05f) << c.left << " " << c.right << " " << j;
      }
      if (c.midi) {
        ASSERT_FLOAT_EQ(ring->size, 0.4f);
      }
    }
  }
}

TEST_F(StarThemes, OrbitalMessDropsItsGlowWhereItCannotShow) {
  StartTheme(e, 25);
  const bool combine = HasCombineModes(e);
  GlowEffect* glow = e->GetGlowEffect();
  if (combine) {
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->enabled, 1);
    EXPECT_EQ(glow->taps, 8);
  } else {
    EXPECT_EQ(glow, nullptr);
  }
  // The change tick and the ticks after it run with or without it.
  Tick(25, true);
  Tick(25);
}

TEST_F(StarThemes, EnergyStreamsBendEachStreamByItsQuarterOfTheWaveform) {
  for (int v = 0; v < 2; ++v) {
    StartTheme(e, 31 + v);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 4);
    for (int i = 0; i < kAudioEntries; ++i) waveform[i] = i / 4 % 256;
    Tick(31 + v);
    for (int s = 0; s < 4; ++s) {
      ParticleSystem* stream = System(s);
      for (int i = 0; i < 256; i += 17) {
        float e0 = (float)((256 * s + i) / 4 % 256 - 128);
        if (v == 0) {
          ASSERT_FLOAT_EQ(stream->particles[i].position[1], e0 + stream->position[1]) << s << " " << i;
        } else {
          ASSERT_FLOAT_EQ(stream->particles[i].position[2], stream->position[2] - e0 * 0.5f) << s;
        }
      }
    }
    FillAudio(255, 255, 0);
    Tick(31 + v);
    ParticleSystem* stream = System(2);
    if (v == 0) {
      EXPECT_FLOAT_EQ(stream->particles[5].position[1], stream->position[1] + 127);
    } else {
      EXPECT_FLOAT_EQ(stream->particles[5].position[2], stream->position[2] - 63.5f);
    }
    SetMidi(true);
    Tick(31 + v);
    EXPECT_FLOAT_EQ(stream->particles[5].color[3], 0.3f);
    SetMidi(false);

    // Change ticks: the plain streams get new heights in [-100, 120); the
    // force field keeps the heights its Init gave them.
    const float fieldHeights[4] = {-120, 40, -40, 120};
    for (int n = 0; n < 20; ++n) {
      Tick(31 + v, true);
      for (int s = 0; s < 4; ++s) {
        float y = System(s)->position[1];
        if (v == 0) {
          ASSERT_GE(y, -100);
          ASSERT_LT(y, 120);
          ASSERT_EQ(System(s)->position[0], s < 2 ? -200 : 200);
        } else {
          ASSERT_EQ(y, fieldHeights[s]);
        }
        for (int c = 0; c < 4; ++c) ASSERT_EQ(System(s)->endColor[c], System(0)->startColor[c]);
      }
    }
  }
}

TEST_F(StarThemes, FountainsRiseWithTheirBandsAndLightFlowerHoldsItsCamera) {
  struct Case {
    int theme;
    float flare, drift;
  } cases[] = {{33, 0.045f, 0.5f}, {34, 0.045f, 1}, {35, 0.1f, 1}, {36, 0.045f, 1}};
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 16);
    ASSERT_EQ(e->objectCounts[kLensFlareCount], 16);
    ASSERT_EQ(e->objectCounts[kModelCount], 1);
    if (c.theme == 36) {
      // TotalStorm's fountains stand where their flares were scattered.
      for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) ASSERT_EQ(System(i)->position[k], e->GetLensFlare(i)->position[k]);
      }
    }
    // Left spectrum at 64 (band level 1), right silent: fountains 0-7 rise.
    for (int i = 0; i < kAudioEntries; ++i) spectrum[i] = i < kChannelEntries ? 64 : 0;
    float camera[3] = {e->cameraPosition[0], e->cameraPosition[1], e->cameraPosition[2]};
    float rotation[3] = {e->cameraRotation[0], e->cameraRotation[1], e->cameraRotation[2]};
    Tick(c.theme, true);
    for (int n = 0; n < 5; ++n) Tick(c.theme);
    for (int i = 0; i < 8; ++i) {
      ASSERT_NEAR(e->GetLensFlare(i)->size, c.flare, 1e-6) << c.theme;
      ASSERT_FLOAT_EQ(System(i)->drift[1], c.drift) << c.theme;
      ASSERT_EQ(e->GetLensFlare(8 + i)->size, 0) << c.theme;
      ASSERT_EQ(System(8 + i)->drift[1], 0) << c.theme;
    }
    if (c.theme == 34) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(e->cameraPosition[k], camera[k]);
        EXPECT_EQ(e->cameraRotation[k], rotation[k]);
      }
    }
    SetMidi(true);
    Tick(c.theme);
    EXPECT_NEAR(System(3)->drift[1], c.drift * 0.3f, 1e-6);
    EXPECT_NEAR(e->GetLensFlare(3)->size, (c.theme == 35 ? 20 : 9) * 0.2f * 0.3f, 1e-5);
    SetMidi(false);
    // One band of 32 entries at 64: its own fountain rises alone, the left
    // channel's bands feeding fountains 0..7 and the right one's 8..15.
    for (int band : {0, 5, 7, 8, 10, 15}) {
      FillAudio(128, 128, 0);
      const int first = band < 8 ? 32 * band : kChannelEntries + 32 * (band - 8);
      for (int i = first; i < first + 32; ++i) spectrum[i] = 64;
      Tick(c.theme);
      for (int f = 0; f < 16; ++f) {
        ASSERT_NEAR(e->GetLensFlare(f)->size, f == band ? c.flare : 0, 1e-6) << c.theme << " band " << band << " " << f;
        ASSERT_FLOAT_EQ(System(f)->drift[1], f == band ? c.drift : 0) << c.theme << " band " << band << " " << f;
      }
    }
  }
}

TEST_F(StarThemes, SixtyFourKStarsKeepAFloorLevelAndReadTheFountainColours) {
  // Let the fountains leave a colour in every entry 0..15 and note them.
  StartTheme(e, 33);
  float colours[16][3];
  for (int n = 0; n < 300; ++n) {
    Tick(33, true);
    for (int k = 0; k < 16; ++k) {
      for (int c = 0; c < 3; ++c) colours[k][c] = System(k)->startColor[c];
    }
  }
  StartTheme(e, 78);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 16);
  EXPECT_EQ(System(15)->count, 4000);
  Tick(78);
  for (int k = 0; k < 16; ++k) {
    ASSERT_FLOAT_EQ(System(k)->size, 0.003f);
    ASSERT_FLOAT_EQ(System(k)->drift[2], 0.02f);
  }
  SetMidi(true);
  Tick(78);
  for (int k = 0; k < 16; ++k) {
    ASSERT_FLOAT_EQ(System(k)->size, 0.409f);
    ASSERT_FLOAT_EQ(System(k)->drift[2], 0.006f);
    ASSERT_FLOAT_EQ(System(k)->startColor[3], 0.5f);
  }
  for (int k = 8; k < 16; ++k) {
    for (int c = 0; c < 3; ++c) ASSERT_FLOAT_EQ(System(k)->endColor[c], colours[k][c] * 0.5f) << k;
  }
  // A full band: 255 gives the level 3.984375. The left channel's bands
  // blow emitters 0..7, the right one's 8..15; a silent one keeps the floor.
  SetMidi(false);
  FillAudio(128, 128, 255);
  Tick(78);
  EXPECT_FLOAT_EQ(System(0)->size, 3.984375f * 0.015f);
  EXPECT_FLOAT_EQ(System(9)->drift[2], 0.3984375f);
  for (int band : {0, 6, 9, 15}) {
    FillAudio(128, 128, 0);
    const int first = band < 8 ? 32 * band : kChannelEntries + 32 * (band - 8);
    for (int i = first; i < first + 32; ++i) spectrum[i] = 255;
    Tick(78);
    for (int k = 0; k < 16; ++k) {
      ASSERT_FLOAT_EQ(System(k)->size, k == band ? 3.984375f * 0.015f : 0.003f) << "band " << band << " " << k;
      ASSERT_FLOAT_EQ(System(k)->drift[2], k == band ? 0.3984375f : 0.02f) << "band " << band << " " << k;
    }
  }
}

TEST_F(StarThemes, StarDustLightsItsCloudsFromTheSpectrumAndTheWaveformWithMidi) {
  StartTheme(e, 75);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 2);
  // Cloud 0 reads the left channel, cloud 1 the right: its spectrum, or
  // with MIDI its waveform.
  struct Case {
    int leftWave, rightWave, leftLevel, rightLevel;
    bool midi;
    float alpha[2], size0, size1;
  } cases[] = {
      {128, 128, 0, 0, false, {0, 0}, 20, 10},
      {128, 128, 255, 255, false, {1, 1}, 25, 15},
      {128, 128, 255, 0, false, {1, 0}, 25, 10},
      {255, 0, 0, 255, false, {0, 1}, 20, 15},
      {128, 128, 0, 0, true, {0.2008f, 0.2008f}, 8.4016f, 4.4016f},
      {255, 0, 0, 255, true, {0.4f, 0}, 8.8f, 4},
  };
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillChannels(c.leftWave, c.rightWave, c.leftLevel, c.rightLevel);
    Tick(75);
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < 512; ++i) {
        ASSERT_NEAR(System(s)->particles[i].color[3], c.alpha[s], 1e-4)
            << c.leftLevel << " " << c.rightLevel << " " << c.midi << " " << s;
        ASSERT_EQ(System(s)->particles[i].colorStep[3], 0);
      }
    }
    EXPECT_NEAR(System(0)->size, c.size0, 1e-3);
    EXPECT_NEAR(System(1)->size, c.size1, 1e-3);
  }
  // A spectrum of 100 lights at 100/255, not 0 as a whole-number quotient would.
  SetMidi(false);
  FillAudio(128, 128, 100);
  Tick(75);
  EXPECT_FLOAT_EQ(System(0)->particles[7].color[3], 100 / 255.0f);

  // The turn is kept within one revolution.
  themeDrift[2] = 0.5f;
  System(0)->rotation[1] = 359.8f;
  Tick(75);
  EXPECT_NEAR(System(0)->rotation[1], 0.3f, 1e-3);
  for (int n = 0; n < 2000; ++n) Tick(75);
  EXPECT_LT(std::fabs(System(1)->rotation[1]), 360);
}

TEST_F(StarThemes, EyeSpaceLightsFromTheWaveformAndWithMidiFromTheLeftOnly) {
  StartTheme(e, 76);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 2);
  Tick(76, true);
  for (float d : themeDrift) {
    EXPECT_GE(d, -0.5f);
    EXPECT_LT(d, 0.6f);
  }
  Tick(76);
  EXPECT_EQ(System(0)->particles[3].color[3], 0);
  EXPECT_EQ(System(1)->particles[3].color[3], 0);
  FillAudio(255, 0, 0);
  Tick(76);
  EXPECT_FLOAT_EQ(System(0)->particles[3].color[3], 3.96875f);
  EXPECT_FLOAT_EQ(System(1)->particles[3].color[3], -4);
  SetMidi(true);
  Tick(76);
  for (int s = 0; s < 2; ++s) {
    EXPECT_NEAR(System(s)->particles[3].color[3], 3.96875f * 0.3f + 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(System(s)->size, 0.65f);
  }
  FillAudio(128, 128, 0);
  Tick(76);
  EXPECT_FLOAT_EQ(System(1)->particles[100].color[3], 0.1f);
}

TEST_F(StarThemes, XGalaxyFollowsTheLevelAndKeepsItsTubeColoursInRange) {
  for (int theme : {79, 80}) {
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], 8);
    ASSERT_EQ(e->objectCounts[kAnimatorCount], 8);
    ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 6);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 5);
    // Sparks 0..511 follow the left channel's entries, 512..1023 the right
    // one's; the glow and the dust the level of the two together.
    struct Case {
      int left, right;
      float alpha[2], size, drift;
    } cases[] = {
        {128, 128, {0.4f, 0.4f}, 0.8f, 0.05f},
        {255, 255, {2.78125f, 2.78125f}, 8.7375f, 29.765625f},
        {0, 0, {-2.0f, -2.0f}, -7.2f, 0.05f},
        {255, 128, {2.78125f, 0.4f}, 4.76875f, 14.8828125f},
        {128, 0, {0.4f, -2.0f}, -3.2f, 0.05f},
    };
    for (const Case& c : cases) {
      FillAudio(c.left, c.right, 0);
      Tick(theme);
      ParticleSystem* sparks = System(3);
      for (int i = 0; i < 1024; ++i) {
        ASSERT_FLOAT_EQ(sparks->particles[i].color[3], c.alpha[i / 512])
            << theme << " " << c.left << " " << c.right << " " << i;
        ASSERT_FLOAT_EQ(sparks->particles[i].colorStep[3], 0.2f);
      }
      EXPECT_FLOAT_EQ(System(4)->size, c.size);
      EXPECT_FLOAT_EQ(System(2)->drift[2], c.drift);
    }
    // Once chosen, a tube's colour stays in range whatever the level.
    for (int n = 0; n < 300; ++n) {
      FillAudio(n % 3 ? 255 : 0, n % 2 ? 255 : 0, 0);
      Tick(theme);
    }
    for (int t = 2; t < 8; ++t) {
      const float* d = e->GetModel(t)->parts[0].groups[0].diffuse;
      EXPECT_GE(d[0], 0.2f);
      EXPECT_LE(d[0], 0.45f);
      EXPECT_GE(d[1], 0.2f);
      EXPECT_LE(d[1], 0.4f);
      EXPECT_GE(d[2], 0.2f);
      EXPECT_LE(d[2], 0.45f);
    }
    // Without MIDI the floors keep their spins; with MIDI they spin at them
    // times the third control, and the scrolls likewise.
    float spins[2] = {e->GetAnimator(0)->spin[1], e->GetAnimator(1)->spin[1]};
    float scroll = e->GetDynamicTexture(3)->scrollStep[1];
    for (float s : spins) {
      EXPECT_GE(std::fabs(s), 0.01f);
      EXPECT_LT(std::fabs(s), 0.0421f);
    }
    SetMidi(true, 0.5f);
    Tick(theme);
    EXPECT_FLOAT_EQ(e->GetAnimator(0)->spin[1], spins[0] * 0.5f);
    EXPECT_FLOAT_EQ(e->GetAnimator(1)->spin[1], spins[1] * 0.5f);
    EXPECT_FLOAT_EQ(e->GetDynamicTexture(3)->scrollStep[1], scroll * 0.5f);
    if (theme == 79) {
      EXPECT_FLOAT_EQ(scroll, 0.003f - 0.0004f * 3);
    }
    SetMidi(false);
  }
}

TEST_F(StarThemes, UpdatesSkipObjectsTheSceneLacks) {
  // A scene cleared under a running theme (or one a pool cut short) must not
  // be written past its ends.
  for (int theme : kStarThemes) RunThemeOnMissingObjects(e, theme);
}

TEST_F(StarThemes, CameraTurnsStayWithinOneRevolution) {
  struct Case {
    int theme, axis;
  } cases[] = {{31, 2}, {78, 2}, {35, 1}, {36, 1}};
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    Tick(c.theme, true);
    themeDrift[1] = themeDrift[2] = 0.75f;
    e->cameraRotation[c.axis] = 359.5f;
    Tick(c.theme);
    EXPECT_NEAR(e->cameraRotation[c.axis], 0.25f, 1e-3) << c.theme;
    for (int n = 0; n < 3000; ++n) Tick(c.theme);
    EXPECT_LT(std::fabs(e->cameraRotation[c.axis]), 360) << c.theme;
  }
}

LUMIVEX_THEME_SMOKE_SUITES(StarThemesSmoke, StarThemes, StarThemesEmptyFolder, ThemeScratchTest, kStarThemes);

TEST_F(StarThemes, XGalaxyWithoutItsModelsStillRuns) {
  ASSERT_EQ(e->SetResourcePaths(testing_support::PathThatCannotExist("lumivex-bundle").c_str()), 1);
  // Without its models XGalaxy has empty tubes: nothing scrolls, the rest runs.
  StartTheme(e, 79);
  EXPECT_EQ(e->objectCounts[kModelCount], 8);
  EXPECT_EQ(e->GetModel(2)->partCount, 0);
  EXPECT_EQ(e->GetDynamicTexture(0)->enabled, 0);
  FillAudio(255, 255, 0);
  Tick(79);
  EXPECT_FLOAT_EQ(e->GetParticleSystem(4)->size, 8.7375f);
}

}  // namespace
