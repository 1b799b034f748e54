// The themes built around one central object: EventHorizon and its two
// variants, StroboSphere, Lumivex and ZeltoLive, RayTrance and HAL, GBalls
// and Photons. What each Update makes of silence, full-scale samples, a flat
// spectrum and the MIDI controls; how the sphere's vertices are hung on
// flares; the guards that keep an Update inside the objects its scene has;
// and a smoke run of every one of these themes through real frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/ThemeDispatch.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

const int kSphereThemes[] = {5, 6, 11, 12, 13, 14, 20, 21, 22, 24, 77};

class SphereThemes : public ThemeTest {
 protected:
  ParticleSystem* System(int k) { return e->GetParticleSystem(k); }
  LensFlare* Flare(int k) { return e->GetLensFlare(k); }
  int Flares() { return e->objectCounts[kLensFlareCount]; }
};

// The audio cases the themes that add the two channels together are read
// under: silence, both channels at 255 and at 0, a flat full spectrum over
// silence, and MIDI at 0.3.
struct Signal {
  int sample, level;
  bool midi;
};
const Signal kSignals[] = {{128, 0, false}, {255, 0, false}, {0, 0, false}, {128, 255, false}, {255, 0, true}};

void Apply(const Signal& s) {
  SetMidi(s.midi);
  FillAudio(s.sample, s.sample, s.level);
}

// The cases the themes that give each channel its own objects are read
// under: silence, one channel driven with the other at rest, the two driven
// apart, a flat full spectrum over silence, and MIDI at 0.3 on the right
// channel alone.
struct SplitSignal {
  int left, right, level;
  bool midi;
};
const SplitSignal kSplitSignals[] = {{128, 128, 0, false}, {255, 128, 0, false}, {128, 0, 0, false},
                                     {0, 255, 0, false},   {128, 128, 255, false}, {128, 255, 0, true}};

void Apply(const SplitSignal& s) {
  SetMidi(s.midi);
  FillAudio(s.left, s.right, s.level);
}

TEST_F(SphereThemes, EventHorizonRingsFollowTheSampleLevel) {
  // Alpha per split signal for cursors 0 and 1 (the left channel) and 2
  // and 3 (the right), and the ring size under MIDI.
  const float alphas[][2] = {{0.1f, 0.1f}, {3.671875f, 0.1f}, {0.1f, -3.5f},
                             {-3.5f, 3.671875f}, {0.1f, 0.1f}, {0.05f, 3.671875f * 0.5f}};
  for (int theme : {20, 21, 22}) {
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], 4);
    ASSERT_EQ(e->objectCounts[kAnimatorCount], 4);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 4);
    for (int n = 0; n < 6; ++n) {
      Apply(kSplitSignals[n]);
      Tick(theme);
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 255; ++j) {
          ASSERT_NEAR(System(i)->particles[j].color[3], alphas[n][i / 2], 1e-5) << theme << " " << n << " " << i;
        }
        if (kSplitSignals[n].midi) {
          ASSERT_FLOAT_EQ(System(i)->size, 1.6f);
        }
      }
    }
    // Cursor 1 reads from entry 255 and cursor 3 from 767: a step at those
    // entries shows on their first particle only.
    SetMidi(false);
    FillAudio(128, 128, 0);
    waveform[255] = 255;
    waveform[767] = 0;
    Tick(theme);
    EXPECT_FLOAT_EQ(System(1)->particles[0].color[3], 3.671875f);
    EXPECT_FLOAT_EQ(System(3)->particles[0].color[3], -3.5f);
    EXPECT_FLOAT_EQ(System(0)->particles[254].color[3], 0.1f);
  }
}

TEST_F(SphereThemes, EventHorizonLaysFiveRingsAndFixedSpinsAboutZOnly) {
  for (int theme : {20, 22}) {
    StartTheme(e, theme);
    for (int i = 0; i < 4; ++i) {
      ParticleSystem* rings = System(i);
      EXPECT_EQ(rings->manualParticles, 1);
      EXPECT_EQ(rings->lifeDecrement, 0);
      const float* p0 = rings->particles[0].position;
      float inner = std::hypot(p0[0], p0[1]);
      // Finite for every cursor, cursor 0 of Fixed included.
      ASSERT_TRUE(std::isfinite(inner)) << theme << " " << i;
      ASSERT_GT(inner, 0);
      if (theme == 20) {
        EXPECT_GE(inner, 16.66f);
        EXPECT_LE(inner, 35.01f);
      }
      for (int r = 0; r < 5; ++r) {
        for (int k = 0; k < 51; k += 10) {
          const float* p = rings->particles[51 * r + k].position;
          ASSERT_NEAR(std::hypot(p[0], p[1]), inner * (1 + 0.25f * r), inner * 1e-4) << theme;
          ASSERT_EQ(p[2], 0);
        }
      }
      const float* spin = e->GetAnimator(i)->spin;
      if (theme == 22) {
        EXPECT_EQ(spin[0], 0);
        EXPECT_EQ(spin[1], 0);
      }
    }
    // Change ticks: spins in [-1, 1.2), x and y still 0 for Fixed; the
    // third control scales them under MIDI.
    for (int n = 0; n < 10; ++n) {
      Tick(theme, true);
      for (int i = 0; i < 4; ++i) {
        const float* spin = e->GetAnimator(i)->spin;
        for (int c = 0; c < 3; ++c) {
          ASSERT_GE(spin[c], -1);
          ASSERT_LT(spin[c], 1.2f);
          if (theme == 22 && c < 2) {
            ASSERT_EQ(spin[c], 0);
          }
        }
        ASSERT_GE(System(i)->particles[7].color[0], 0.1f);
      }
    }
    float z = e->GetAnimator(2)->spin[2];
    SetMidi(true, 0.5f);
    Tick(theme);
    EXPECT_FLOAT_EQ(e->GetAnimator(2)->spin[2], z * 0.5f);
    SetMidi(false);
  }
}

TEST_F(SphereThemes, SphereVerticesHangOnFlaresSixteenAtATime) {
  for (int theme : {11, 12, 24, 77}) {
    StartTheme(e, theme);
    int sphere = theme == 12 ? 1 : 0;
    Model* model = e->GetModel(sphere);
    ASSERT_GT(model->partCount, 0);
    int vertices = model->parts[0].vertexCount;
    ASSERT_GT(vertices, 0);
    ASSERT_EQ(Flares(), (vertices + 15) / 16) << theme;
    for (int k = 0; k < Flares(); ++k) {
      int expected = k + 1 < Flares() ? 16 : vertices - 16 * k;
      ASSERT_EQ(Flare(k)->attachmentCount, expected) << theme;
      ASSERT_EQ(Flare(k)->attachments[0].vertex, 16 * k);
      ASSERT_EQ(Flare(k)->attachedModel, sphere);
    }
  }
}

TEST_F(SphereThemes, PairGroupsSumBothChannelsAndStayInRange) {
  for (int i = 0; i < kAudioEntries; ++i) waveform[i] = i % 256;
  // Group 1: left 16..31, right 528..543 (entries 16..31 again mod 256).
  EXPECT_EQ(PairGroupSum(waveform, 1), 2 * (16 + 31) * 8 - 16 * 256);
  EXPECT_FLOAT_EQ(PairGroupSumFloat(waveform, 1), (float)PairGroupSum(waveform, 1));
  EXPECT_EQ(PairGroupSum(waveform, -1), 0);
  EXPECT_EQ(PairGroupSum(waveform, 32), 0);
  EXPECT_EQ(PairGroupSumFloat(waveform, 32), 0);
}

TEST_F(SphereThemes, StroboSphereFlaresSwellWithTheIntegerPairSums) {
  struct Case {
    int theme;
    float sizes[5];
  } cases[] = {
      {11, {0.2f, 15.0828125f, -14.8f, 0.2f, 4.66484375f}},
      {12, {0.2f, 15.0828125f, -14.8f, 0.2f, 18.059375f}},
  };
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    ASSERT_GE(Flares(), 1);
    int driven = Flares() < 32 ? Flares() : 32;
    for (int n = 0; n < 5; ++n) {
      Apply(kSignals[n]);
      Tick(c.theme);
      for (int g = 0; g < driven; ++g) {
        ASSERT_NEAR(Flare(g)->size, c.sizes[n], 1e-4) << c.theme << " " << n;
        if (kSignals[n].midi) {
          ASSERT_FLOAT_EQ(Flare(g)->color[3], 0.5f);
        }
      }
      for (int g = 32; g < Flares(); ++g) ASSERT_EQ(Flare(g)->size, 4) << c.theme;
    }
    SetMidi(false);
    // A change tick gives every flare the same colour in [0.5, 1.0].
    Tick(c.theme, true);
    for (int k = 0; k < Flares(); ++k) {
      for (int ch = 0; ch < 3; ++ch) {
        ASSERT_EQ(Flare(k)->color[ch], Flare(0)->color[ch]);
        ASSERT_GE(Flare(k)->color[ch], 0.5f);
        ASSERT_LE(Flare(k)->color[ch], 1.0f);
      }
    }
  }
  // The backdrop ripples.
  StartTheme(e, 12);
  EXPECT_EQ(e->objectCounts[kRippleEffectCount], 1);
  EXPECT_EQ(e->GetRippleEffect(0)->enabled, 1);
}

TEST_F(SphereThemes, LumivexFlaresChangeColourEveryTickWhileTheRestKeepTheirs) {
  const float sizes[] = {0, 19.84375f, -20, 0, 0.6f * 19.84375f + 1};
  for (int theme : {24, 77}) {
    StartTheme(e, theme);
    ASSERT_GE(Flares(), 1);
    int driven = Flares() < 32 ? Flares() : 32;
    for (int n = 0; n < 5; ++n) {
      Apply(kSignals[n]);
      Tick(theme);
      float low = kSignals[n].midi ? 0.3f : 0.6f, high = kSignals[n].midi ? 0.5f : 1.0f;
      for (int g = 0; g < driven; ++g) {
        ASSERT_NEAR(Flare(g)->size, sizes[n], 1e-4) << theme << " " << n;
        for (int ch = 0; ch < 3; ++ch) {
          ASSERT_GE(Flare(g)->color[ch], low - 1e-6f);
          ASSERT_LE(Flare(g)->color[ch], high + 1e-6f);
        }
        ASSERT_FLOAT_EQ(Flare(g)->color[3], kSignals[n].midi ? 0.5f : 1);
      }
    }
    SetMidi(false);
    FillAudio(128, 128, 0);
    Tick(theme, true);
    float before[4];
    for (int c = 0; c < 4; ++c) before[c] = Flare(0)->color[c];
    float last = Flare(Flares() - 1)->color[0];
    int changed = 0;
    for (int n = 0; n < 5; ++n) {
      Tick(theme);
      if (Flare(0)->color[0] != before[0] || Flare(0)->color[1] != before[1]) ++changed;
    }
    EXPECT_GE(changed, 4);
    if (Flares() > 32) {
      EXPECT_EQ(Flare(Flares() - 1)->color[0], last);
    }
    // The camera sits at the centre whatever the drift.
    for (float p : e->cameraPosition) EXPECT_NEAR(p, 0, 1e-4);
  }
}

TEST_F(SphereThemes, RayTranceEmittersFollowTheirQuarterOfTheWaveform) {
  // Alpha per split signal for emitters 0 and 1 (the left channel) and 2
  // and 3 (the right).
  const float alphas[][2] = {{0.1f, 0.1f}, {3.671875f, 0.1f}, {0.1f, -3.5f},
                             {-3.5f, 3.671875f}, {0.1f, 0.1f}, {0.04f, 3.671875f * 0.4f}};
  for (int theme : {13, 14}) {
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 4);
    ASSERT_EQ(e->objectCounts[kLensFlareCount], 1);
    ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 1);
    EXPECT_EQ(e->GetDynamicTexture(0)->channel, kCubeMapChannel);
    float base = theme == 13 ? 20 : 40;
    // Stored z negated: emitter 2 sits at +300, 3 at -300.
    EXPECT_EQ(System(0)->position[0], 300);
    EXPECT_EQ(System(2)->position[2], 300);
    EXPECT_EQ(System(3)->position[2], -300);
    for (int n = 0; n < 6; ++n) {
      Apply(kSplitSignals[n]);
      Tick(theme);
      for (int s = 0; s < 4; ++s) {
        for (int j = 0; j < 256; ++j) {
          ASSERT_NEAR(System(s)->particles[j].color[3], alphas[n][s / 2], 1e-5) << theme << " " << n << " " << s;
          ASSERT_EQ(System(s)->particles[j].colorStep[3], 0);
        }
        ASSERT_FLOAT_EQ(System(s)->size, kSplitSignals[n].midi ? 0.4f * base : base);
      }
    }
    SetMidi(false);
    FillAudio(128, 128, 0);
    waveform[256 + 9] = 255;
    waveform[768 + 9] = 0;
    Tick(theme);
    EXPECT_FLOAT_EQ(System(1)->particles[9].color[3], 3.671875f);
    EXPECT_FLOAT_EQ(System(3)->particles[9].color[3], -3.5f);
    EXPECT_FLOAT_EQ(System(0)->particles[9].color[3], 0.1f);
  }
}

TEST_F(SphereThemes, GBallsSwellWithTheirBandsRightChannelFirst) {
  // Scale per split signal for balls 0..31 (the right channel) and 32..63
  // (the left).
  const float scales[][2] = {{1, 1}, {1, 1.9921875f}, {0, 1}, {1.9921875f, 0}, {1, 1}, {1.29765625f, 1}};
  StartTheme(e, 5);
  ASSERT_EQ(e->objectCounts[kModelCount], 64);
  EXPECT_EQ(e->GetModel(63)->position[0], 50);
  for (int n = 0; n < 6; ++n) {
    Apply(kSplitSignals[n]);
    Tick(5);
    for (int k = 0; k < 64; ++k) {
      Model* ball = e->GetModel(k);
      ASSERT_EQ(ball->scaleOn, 1);
      for (float s : ball->scale) ASSERT_NEAR(s, scales[n][k / 32], 1e-5) << n << " " << k;
      if (kSplitSignals[n].midi) {
        ASSERT_FLOAT_EQ(FindGroupColour(ball)[0], 0.3f);
      }
    }
  }
  // Only the right channel sounds: the first half of the balls swell.
  SetMidi(false);
  FillAudio(128, 255, 0);
  Tick(5);
  EXPECT_FLOAT_EQ(e->GetModel(0)->scale[0], 1.9921875f);
  EXPECT_FLOAT_EQ(e->GetModel(32)->scale[0], 1);
}

TEST_F(SphereThemes, PhotonsGlowWithTheBandsAndUnderMidiHoldTheirSize) {
  // Size per split signal for photons 0..31 (the right channel) and 32..63
  // (the left); under MIDI the second control alone sets it.
  const float sizes[][2] = {{0, 0}, {0, 49.609375f}, {-50, 0}, {49.609375f, -50}, {0, 0}, {3, 3}};
  ExpectGlowKept(e, 6, HasCombineModes(e));
  StartTheme(e, 6);
  ASSERT_EQ(Flares(), 64);
  float colours[64][3];
  for (int k = 0; k < 64; ++k) {
    for (int c = 0; c < 3; ++c) colours[k][c] = Flare(k)->color[c];
  }
  Tick(6, true);
  for (int n = 0; n < 6; ++n) {
    Apply(kSplitSignals[n]);
    Tick(6);
    for (int k = 0; k < 64; ++k) {
      ASSERT_NEAR(Flare(k)->size, sizes[n][k / 32], 1e-4) << n << " " << k;
      if (kSplitSignals[n].midi) {
        // The Init colours, not the change tick's, scaled by the first control.
        for (int c = 0; c < 3; ++c) ASSERT_NEAR(Flare(k)->color[c], colours[k][c] * 0.36f + 0.1f, 1e-5);
      }
    }
  }
  for (float p : e->cameraPosition) EXPECT_NEAR(p, 0, 1e-4);
}

TEST_F(SphereThemes, UpdatesSkipObjectsTheSceneLacks) {
  for (int theme : kSphereThemes) RunThemeOnMissingObjects(e, theme);
}

LUMIVEX_THEME_SMOKE_SUITES(SphereThemesSmoke, SphereThemes, SphereThemesEmptyFolder, ThemeScratchTest,
                           kSphereThemes);

}  // namespace
