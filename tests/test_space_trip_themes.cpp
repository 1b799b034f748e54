// The voyage themes: TripToCentauri, SolarWinds and TheVortex, RocknRoll,
// MessierAlbum and RockStars. What each Update makes of silence, full-scale
// samples, a flat spectrum and the MIDI controls; RocknRoll's renewal of one
// course per change tick; the guards that keep an Update inside the objects
// its scene really has; and a smoke run of every one through real frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "support/EngineTestContext.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

enum { kTrip = 19, kRocknRoll = 30, kSolarWinds = 68, kTheVortex = 69, kMessierAlbum = 70, kRockStars = 71 };
const int kVoyageThemes[] = {kTrip, kSolarWinds, kTheVortex, kRocknRoll, kMessierAlbum, kRockStars};

class SpaceTripThemes : public ThemeTest {};

// The signals every table below runs through, in this order.
struct Signal {
  int left, right, spectrum;
  bool midi;
};
const Signal kSignals[] = {
    {128, 128, 0, false},  // silence
    {255, 255, 0, false},  // full scale up
    {0, 0, 0, false},      // full scale down
    {128, 128, 255, false},  // flat spectrum only
    {255, 255, 0, true},   // MIDI on, every control at 0.3
};

void Play(const Signal& s) {
  SetMidi(s.midi);
  FillAudio(s.left, s.right, s.spectrum);
}

// The signals that drive the channels apart, for the themes that give each
// channel its own objects: the left at full scale up, the right at full
// scale down, and MIDI on with the right channel alone up.
const Signal kSplitSignals[] = {
    {255, 128, 0, false},
    {128, 0, 0, false},
    {128, 255, 0, true},
};

float MaxVertexDistance(const Model* m) {
  float best = 0;
  for (int p = 0; p < m->partCount; ++p) {
    const ModelPart& part = m->parts[p];
    for (int v = 0; v < part.vertexCount; ++v) {
      const float* x = part.vertices + 3 * v;
      best = std::max(best, std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]));
    }
  }
  return best;
}

TEST_F(SpaceTripThemes, TripToCentauriSwellsEachShipWithItsQuarterOfTheWaveform) {
  StartTheme(e, kTrip);
  ASSERT_EQ(e->objectCounts[kModelCount], 5);
  ASSERT_EQ(e->objectCounts[kLensFlareCount], 4);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 5);
  ASSERT_EQ(e->objectCounts[kMotionPathCount], 4);
  for (int c = 0; c < 4; ++c) {
    MotionPath* path = e->GetMotionPath(c);
    EXPECT_EQ(path->target, c + 1);
    EXPECT_GE(path->keyCount, 10);
    EXPECT_EQ(path->loop, 0);
    EXPECT_EQ(e->GetLensFlare(c)->attachmentCount, 3);
  }
  EXPECT_FLOAT_EQ(e->GetParticleSystem(2)->startColor[0], 1);
  EXPECT_FLOAT_EQ(e->GetParticleSystem(2)->startColor[1], 1);
  EXPECT_FLOAT_EQ(e->GetParticleSystem(2)->startColor[2], 0.2f);

  // The change tick: a new tint and new courses on the same lanes.
  Tick(kTrip, true);
  for (float t : e->GetFeedbackEffect()->tint) {
    EXPECT_GE(t, 0.5f);
    EXPECT_LT(t, 0.995f);
  }
  for (int i = 0; i < 4; ++i) {
    MotionPath* path = e->GetMotionPath(i);
    for (int j = 0; j < 10; ++j) {
      EXPECT_FLOAT_EQ(path->keys[j].position[0], 100.0f - 50 * i);
      EXPECT_GE(path->keys[j].position[2], -150);
      EXPECT_LT(path->keys[j].position[2], 180);
    }
  }

  struct Expected {
    float flare, trail, stars;
  } expected[] = {
      {20, 2, 1}, {416.875f, 9.9375f, 48.625f}, {-380, -6, -47}, {20, 2, 1}, {125.0625f, 2.98125f, 48.625f}};
  for (int n = 0; n < 5; ++n) {
    Play(kSignals[n]);
    Tick(kTrip);
    for (int k = 0; k < 4; ++k) {
      ASSERT_FLOAT_EQ(e->GetLensFlare(k)->size, expected[n].flare) << n;
      ASSERT_FLOAT_EQ(e->GetParticleSystem(k)->size, expected[n].trail) << n;
    }
    EXPECT_FLOAT_EQ(e->GetParticleSystem(4)->size, expected[n].stars) << n;
  }
  // Ships 0 and 1 follow the left channel, 2 and 3 the right; the star
  // field the level of all four.
  struct Split {
    float flare[2], trail[2], stars;
  } split[] = {
      {{416.875f, 20}, {9.9375f, 2}, 24.8125f},
      {{20, -380}, {2, -6}, -23},
      {{6, 125.0625f}, {0.6f, 2.98125f}, 24.8125f},
  };
  for (int n = 0; n < 3; ++n) {
    Play(kSplitSignals[n]);
    Tick(kTrip);
    for (int k = 0; k < 4; ++k) {
      ASSERT_FLOAT_EQ(e->GetLensFlare(k)->size, split[n].flare[k / 2]) << n << " " << k;
      ASSERT_FLOAT_EQ(e->GetParticleSystem(k)->size, split[n].trail[k / 2]) << n << " " << k;
    }
    EXPECT_FLOAT_EQ(e->GetParticleSystem(4)->size, split[n].stars) << n;
  }
  SetMidi(false);
}

TEST_F(SpaceTripThemes, SolarWindsFeedsEachStreamFromItsBandOfOneChannel) {
  for (int variant = 0; variant < 2; ++variant) {
    const int theme = kSolarWinds + variant;
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], variant == 0 ? 35 : 1);
    ASSERT_EQ(e->objectCounts[kAnimatorCount], variant == 0 ? 34 : 1);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], variant == 0 ? 17 : 16);
    // One spin for every animator of the scene.
    const float* spin = e->GetAnimator(0)->spin;
    for (int a = 1; a < e->objectCounts[kAnimatorCount]; ++a) {
      for (int c = 0; c < 3; ++c) ASSERT_FLOAT_EQ(e->GetAnimator(a)->spin[c], spin[c]);
    }
    const float initSpin[3] = {spin[0], spin[1], spin[2]};

    struct Expected {
      float size, colour;
    } expected[2][5] = {
        {{1, 0}, {10.921875f, 0}, {-9, 0}, {1, 0}, {2.984375f, 0.3f}},
        {{0, 0}, {5.953125f, 0}, {-6, 0}, {0, 0}, {2.38125f, 0.5f}},
    };
    for (int n = 0; n < 5; ++n) {
      Play(kSignals[n]);
      Tick(theme);
      for (int s = 0; s < 16; ++s) {
        ParticleSystem* stream = e->GetParticleSystem(s);
        ASSERT_FLOAT_EQ(stream->size, expected[variant][n].size) << variant << " " << n;
        if (!kSignals[n].midi) continue;
        const float v = expected[variant][n].colour;
        ASSERT_FLOAT_EQ(stream->startColor[0], v);
        ASSERT_FLOAT_EQ(stream->startColor[1], 0.8f * v);
        ASSERT_FLOAT_EQ(stream->startColor[2], 0.3f * v);
      }
      // With MIDI off the animators keep their Init spins.
      const float scale = kSignals[n].midi ? 0.3f : 1;
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(e->GetAnimator(0)->spin[c], initSpin[c] * scale);
    }
    // The left channel feeds streams 0..7, the right one 8..15, with MIDI
    // as without.
    const float split[2][3][2] = {
        {{10.921875f, 1}, {1, -9}, {1, 2.984375f}},
        {{5.953125f, 0}, {0, -6}, {0, 2.38125f}},
    };
    for (int n = 0; n < 3; ++n) {
      Play(kSplitSignals[n]);
      Tick(theme);
      for (int s = 0; s < 16; ++s) {
        ASSERT_FLOAT_EQ(e->GetParticleSystem(s)->size, split[variant][n][s / 8]) << variant << " " << n << " " << s;
      }
    }
    SetMidi(false);

    // The change tick fades every stream out to one colour; TheVortex also
    // gets a new spin.
    const float before = e->GetAnimator(0)->spin[0];
    Tick(theme, true);
    const float* end = e->GetParticleSystem(0)->endColor;
    for (int s = 1; s < 16; ++s) {
      for (int c = 0; c < 4; ++c) ASSERT_FLOAT_EQ(e->GetParticleSystem(s)->endColor[c], end[c]);
    }
    EXPECT_FLOAT_EQ(end[3], 0);
    const bool sameSpin = e->GetAnimator(0)->spin[0] == before;
    EXPECT_EQ(sameSpin, variant == 0);
  }
}

TEST_F(SpaceTripThemes, SolarWindsDropsAGlowThatCannotShowAndRocknRollKeepsIt) {
  const bool combine = HasCombineModes(e);
  StartTheme(e, kSolarWinds);
  EXPECT_EQ(e->GetGlowEffect() != nullptr, combine);
  Tick(kSolarWinds, true);
  Tick(kSolarWinds);
  ExpectGlowKept(e, kRocknRoll, combine);
}

TEST_F(SpaceTripThemes, RocknRollColoursAsteroidsBySpectrumAndRidesTheWaveform) {
  StartTheme(e, kRocknRoll);
  ASSERT_EQ(e->objectCounts[kModelCount], 33);
  ASSERT_EQ(e->objectCounts[kMotionPathCount], 32);
  ASSERT_EQ(e->objectCounts[kLensFlareCount], 2);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 1);
  Tick(kRocknRoll, true);

  struct Expected {
    float flare, cameraY;
    float low, high;  // the two values an asteroid channel may take
  } expected[] = {
      {0, 0, 0.3f, 1}, {12700, 254, 0.3f, 1}, {-12800, -256, 0.3f, 1}, {0, 0, 1, 1}, {3810, 76.2f, 0.09f, 0.3f}};
  for (int n = 0; n < 5; ++n) {
    Play(kSignals[n]);
    int lows = 0;
    for (int t = 0; t < 4; ++t) {
      Tick(kRocknRoll);
      for (int j = 1; j <= 32; ++j) {
        const float* d = e->GetModel(j)->parts[0].groups[0].diffuse;
        for (int c = 0; c < 3; ++c) {
          const bool low = std::fabs(d[c] - expected[n].low) < 1e-5f;
          ASSERT_TRUE(low || std::fabs(d[c] - expected[n].high) < 1e-5f) << n << " " << d[c];
          if (low) ++lows;
        }
        ASSERT_FLOAT_EQ(d[3], 1);
      }
    }
    // Random channels: both values show, even at silence.
    if (expected[n].low != expected[n].high) {
      EXPECT_GT(lows, 50) << n;
    }
    EXPECT_FLOAT_EQ(e->GetLensFlare(0)->size, expected[n].flare) << n;
    // The engine keeps the camera's x and y negated.
    EXPECT_FLOAT_EQ(-e->cameraPosition[1], expected[n].cameraY) << n;
    EXPECT_FLOAT_EQ(e->cameraPosition[2], -200);
  }
  EXPECT_FLOAT_EQ(e->GetLensFlare(0)->color[0], 0.3f);

  // The right channel's spectrum colours asteroids 1..16, the left 17..32:
  // a full spectrum in one channel lights its asteroids white, while the
  // other's keep drawing between 0.3 and 1.
  SetMidi(false);
  for (int right = 0; right < 2; ++right) {
    FillChannels(128, 128, right ? 0 : 255, right ? 255 : 0);
    int lows = 0;
    for (int t = 0; t < 4; ++t) {
      Tick(kRocknRoll);
      for (int j = 1; j <= 32; ++j) {
        const bool lit = (j <= 16) == (right == 1);
        const float* d = e->GetModel(j)->parts[0].groups[0].diffuse;
        for (int c = 0; c < 3; ++c) {
          if (lit) {
            ASSERT_FLOAT_EQ(d[c], 1) << right << " " << j;
          } else if (std::fabs(d[c] - 0.3f) < 1e-5f) {
            ++lows;
          }
        }
      }
    }
    EXPECT_GT(lows, 50) << right;
  }
}

TEST_F(SpaceTripThemes, RocknRollRenewsOneCourseInItsSlotOnEachChangeTick) {
  StartTheme(e, kRocknRoll);
  for (int n = 0; n < 20; ++n) {
    // A mark the engine's fresh path does not carry.
    for (int k = 0; k < 32; ++k) e->GetMotionPath(k)->tickInterval = 12345;
    Tick(kRocknRoll, true);
    ASSERT_EQ(e->objectCounts[kMotionPathCount], 32);
    int renewed = 0;
    for (int k = 0; k < 32; ++k) {
      MotionPath* path = e->GetMotionPath(k);
      ASSERT_EQ(path, e->objects[kMotionPathFirst + k]);
      EXPECT_EQ(path->target, k + 1);
      EXPECT_GE(path->keyCount, 3);
      EXPECT_EQ(path->loop, 1);
      EXPECT_EQ(path->active, 1);
      EXPECT_FLOAT_EQ(path->keys[0].position[2], 300);
      EXPECT_FLOAT_EQ(path->keys[2].position[2], -300);
      if (path->tickInterval != 12345) ++renewed;
    }
    ASSERT_EQ(renewed, 1) << n;
  }
  EXPECT_EQ(e->RenewMotionPath(32), -1);
  EXPECT_EQ(e->RenewMotionPath(-1), -1);
}

TEST_F(SpaceTripThemes, RocknRollShrinksOneAsteroidFurtherOnEachChangeTick) {
  StartTheme(e, kRocknRoll);
  Model* plain = e->GetModel(e->AddModel("ast1", false));
  const float full = MaxVertexDistance(plain);
  ASSERT_GT(full, 0);
  float sizes[33];
  for (int j = 1; j <= 32; ++j) {
    sizes[j] = MaxVertexDistance(e->GetModel(j));
    EXPECT_GE(sizes[j] / full, 0.0999f) << j;
    EXPECT_LE(sizes[j] / full, 0.5401f) << j;
  }
  // The factor applies to the size the asteroid has: each tick one asteroid
  // comes out between a tenth and 0.54 of what it was, the others as they were.
  float smallest = 1;
  for (int n = 0; n < 60; ++n) {
    Tick(kRocknRoll, true);
    int changed = 0;
    for (int j = 1; j <= 32; ++j) {
      const float now = MaxVertexDistance(e->GetModel(j));
      if (std::fabs(now - sizes[j]) <= 1e-4f * sizes[j]) continue;
      ++changed;
      EXPECT_GE(now / sizes[j], 0.0999f) << n << " " << j;
      EXPECT_LE(now / sizes[j], 0.5401f) << n << " " << j;
      sizes[j] = now;
      smallest = std::min(smallest, now / full);
    }
    ASSERT_EQ(changed, 1) << n;
  }
  // Sixty ticks over 32 asteroids pick some twice: their sizes compound
  // below the smallest a single draw gives.
  EXPECT_LT(smallest, 0.054f);
  // The roll about z stays within one revolution.
  themeDrift[2] = 0.75f;
  e->cameraRotation[2] = 359.5f;
  Tick(kRocknRoll);
  EXPECT_NEAR(e->cameraRotation[2], 0.25f, 1e-3);
}

TEST_F(SpaceTripThemes, MessierAlbumBuildsTwoMirroredArmsThatRideTheWaveform) {
  StartTheme(e, kMessierAlbum);
  ASSERT_EQ(e->objectCounts[kModelCount], 1);
  ASSERT_EQ(e->objectCounts[kLensFlareCount], 2);
  ParticleSystem* stars = e->GetParticleSystem(0);
  ASSERT_EQ(stars->count, 1024);
  EXPECT_EQ(stars->manualParticles, 1);
  // Pair i: mirrored through a jitter of at most 30 at radius 0.5 i.
  auto expectArms = [&](float step, float jitter) {
    for (int i = 0; i < 512; i += 37) {
      const float* a = stars->particles[i].position;
      const float* b = stars->particles[i + 512].position;
      EXPECT_NEAR(std::hypot(a[0] - b[0], a[2] - b[2]) / 2, step * i, 1e-2f * (1 + i)) << i;
      for (int c = 0; c < 3; c += 2) EXPECT_LE(std::fabs(a[c] + b[c]) / 2, jitter) << i;
    }
  };
  expectArms(0.5f, 30);

  Tick(kMessierAlbum, true);
  for (float d : themeDrift) EXPECT_LE(std::fabs(d), 0.25f);
  const float* arm = stars->particles[3].color;
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(arm[c], 0.5f);
    EXPECT_LT(arm[c], 1.05f);
  }

  struct Expected {
    float height, alpha, size;
  } expected[] = {{0, 0.1f, 10}, {127, 3.671875f, 10}, {-128, -3.5f, 10}, {0, 0.1f, 10}, {127, 1.8359375f, 5}};
  for (int n = 0; n < 5; ++n) {
    Play(kSignals[n]);
    Tick(kMessierAlbum);
    for (int i = 0; i < 1024; i += 31) {
      ASSERT_FLOAT_EQ(stars->particles[i].position[1], expected[n].height) << n;
      ASSERT_FLOAT_EQ(stars->particles[i].color[3], expected[n].alpha) << n;
      ASSERT_FLOAT_EQ(stars->particles[i].colorStep[3], 0);
    }
    EXPECT_FLOAT_EQ(stars->size, expected[n].size) << n;
  }
  // Stars 0..511 ride the left channel, 512..1023 the right: entry [h] is
  // for half h. Only MIDI sets the size, so the last MIDI tick's stays.
  struct Split {
    float height[2], alpha[2], size;
  } split[] = {
      {{127, 0}, {3.671875f, 0.1f}, 5},
      {{0, -128}, {0.1f, -3.5f}, 5},
      {{0, 127}, {0.05f, 1.8359375f}, 5},
  };
  for (int n = 0; n < 3; ++n) {
    Play(kSplitSignals[n]);
    Tick(kMessierAlbum);
    for (int i = 0; i < 1024; i += 31) {
      ASSERT_FLOAT_EQ(stars->particles[i].position[1], split[n].height[i / 512]) << n << " " << i;
      ASSERT_FLOAT_EQ(stars->particles[i].color[3], split[n].alpha[i / 512]) << n << " " << i;
    }
    EXPECT_FLOAT_EQ(stars->size, split[n].size) << n;
  }
  SetMidi(false);
}

TEST_F(SpaceTripThemes, RockStarsGlowWithTheMeanOfBothChannels) {
  StartTheme(e, kRockStars);
  EXPECT_EQ(e->objectCounts[kModelCount], 0);
  EXPECT_EQ(e->objectCounts[kLensFlareCount], 0);
  ParticleSystem* stars = e->GetParticleSystem(0);
  ASSERT_EQ(stars->count, 512);
  for (int i = 0; i < 512; ++i) {
    for (float p : stars->particles[i].position) {
      ASSERT_LE(std::fabs(p), 300);
      ASSERT_EQ(p, std::round(p));
    }
  }
  struct Expected {
    float alpha, size;
  } expected[] = {{0, 50}, {3.96875f, 50}, {-3.96875f, 50}, {0, 50}, {2.58125f, 15.2f}};
  for (int n = 0; n < 5; ++n) {
    Play(kSignals[n]);
    Tick(kRockStars);
    for (int i = 0; i < 512; i += 17) ASSERT_FLOAT_EQ(stars->particles[i].color[3], expected[n].alpha) << n;
    EXPECT_FLOAT_EQ(stars->size, expected[n].size) << n;
  }
  // An odd negative sum truncates toward zero: (0 + 128 - 255) / 2 is -63.
  SetMidi(false);
  FillAudio(0, 128, 0);
  Tick(kRockStars);
  EXPECT_FLOAT_EQ(stars->particles[0].color[3], -63 * 0.03125f);
}

TEST_F(SpaceTripThemes, UpdatesSkipObjectsTheSceneLacks) {
  for (int theme : kVoyageThemes) RunThemeOnMissingObjects(e, theme);
}

LUMIVEX_THEME_SMOKE_SUITES(SpaceTripThemesSmoke, SpaceTripThemes, SpaceTripThemesEmptyFolder, ThemeScratchTest,
                           kVoyageThemes);

}  // namespace
