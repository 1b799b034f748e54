// PowerGrid: the grid its Init lays out and what its Update makes of
// silence, full-scale samples, the two channels and the MIDI controls; and
// the smoke runs every theme gets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/ThemeRuns.h"
#include "app/ThemeRegistry.h"
#include "themes/ThemeFamilies.h"
#include "themes/ThemeFramework.h"

namespace {

using testing_support::EngineTest;
using testing_support::ThemeScratchTest;
using testing_support::ThemeTest;

class PowerGrid : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    srand(5);
    useMidi.store(0);
    for (auto& c : midiControlValue) c.store(0.3f);
    FillAudio(128, 128, 0);
    // What the theme switch does before every Init.
    e->ClearScene();
    e->SetCameraOrbit(0, 0);
    InitPowerGrid();
    grid = e->GetParticleSystem(0);
    ASSERT_NE(grid, nullptr);
  }
  void TearDown() override {
    useMidi.store(0);
    FillAudio(128, 128, 0);
    EngineTest::TearDown();
  }
  static void FillAudio(int left, int right, int level) {
    for (int i = 0; i < 1024; ++i) {
      waveform[i] = i < 512 ? left : right;
      spectrum[i] = level;
    }
  }
  void Tick(bool changeTick) {
    mediaRefresh = changeTick ? 1 : 0;
    UpdatePowerGrid();
    mediaRefresh = 0;
  }
  ParticleSystem* grid = nullptr;
};

TEST_F(PowerGrid, InitLaysOutAThirtyTwoByThirtyTwoGridWithAFeedbackTrail) {
  EXPECT_EQ(e->objectCounts[kParticleSystemCount], 1);
  EXPECT_EQ(grid->count, 1024);
  EXPECT_EQ(grid->active, 1);
  EXPECT_EQ(grid->manualParticles, 1);
  EXPECT_EQ(grid->lifeDecrement, 0);
  EXPECT_EQ(grid->depthMode, 0);
  EXPECT_EQ(grid->blendMode, 1);
  EXPECT_EQ(grid->size, 5);
  EXPECT_EQ(grid->maxLife, 200);
  EXPECT_EQ(grid->speed, 1);
  ASSERT_GT(grid->texture, 0) << "star2 is in the resource folder";
  EXPECT_STREQ(e->textures[grid->texture].name, "star2");
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) {
      const Particle& p = grid->particles[32 * r + c];
      ASSERT_EQ(p.position[0], -80 + 5 * c);
      ASSERT_EQ(p.position[1], 0);
      ASSERT_EQ(p.position[2], -80 + 5 * r);
      ASSERT_EQ(p.color[3], 1);
    }
  }
  FeedbackEffect* f = e->GetFeedbackEffect();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->enabled, 1);
  EXPECT_EQ(f->interval, 0);
  EXPECT_FLOAT_EQ(f->scale[0], 1.05f);
  EXPECT_FLOAT_EQ(f->tint[0], 0.9f);
  EXPECT_EQ(f->tint[3], 1);
  EXPECT_EQ(e->cameraPosition[2], 80);
  EXPECT_EQ(e->fieldOfView, 90);
  for (float d : themeDrift) {
    EXPECT_LE(std::fabs(d), 0.5f);
    EXPECT_NEAR(d * 200, std::round(d * 200), 1e-3);
  }
}

TEST_F(PowerGrid, SilenceGivesTheRestHeightsAndAlphas) {
  Tick(true);
  for (int k = 0; k < 1024; ++k) {
    const Particle& p = grid->particles[k];
    ASSERT_EQ(p.position[1], 0) << k;
    ASSERT_FLOAT_EQ(p.color[3], 0.2f) << k;
    ASSERT_EQ(p.colorStep[3], 0) << k;
  }
  // The change tick: a new colour for every particle, an end colour to match
  // and the feedback at scale 1 from the first tick on.
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(grid->startColor[c], 0.2f);
    EXPECT_LT(grid->startColor[c], 1.08f);
    EXPECT_EQ(grid->endColor[c], grid->startColor[c]);
    EXPECT_EQ(grid->particles[700].color[c], grid->startColor[c]);
  }
  EXPECT_EQ(e->GetFeedbackEffect()->scale[0], 1);
  EXPECT_EQ(e->GetFeedbackEffect()->scale[1], 1);
  // The camera went onto its orbit at the distance the Init gave it.
  EXPECT_NEAR(e->orbitDistance, 80, 1e-3);
  EXPECT_NEAR(e->cameraPosition[2], -80, 0.05);

  // With MIDI on, the floor alpha is 0.02.
  useMidi.store(1);
  Tick(false);
  EXPECT_FLOAT_EQ(grid->particles[3].color[3], 0.02f);
  EXPECT_FLOAT_EQ(grid->particles[3].colorStep[3], 0.3f);
  EXPECT_EQ(grid->particles[3].position[1], 0);
}

TEST_F(PowerGrid, SamplesLiftTheirParticlesAndTheSpectrumLightsThem) {
  struct Case {
    int left, right, level;
    float leftHeight, rightHeight, alpha;
  } cases[] = {
      {255, 0, 128, 63.5f, -64, 1.2f},
      {0, 255, 0, -64, 63.5f, 0.2f},
      {200, 60, 64, 36, -34, 0.7f},
      {128, 128, -64, 0, 0, -0.3f},
  };
  for (const Case& c : cases) {
    FillAudio(c.left, c.right, c.level);
    Tick(false);
    // Rows 0 to 15 carry the left channel, rows 16 to 31 the right.
    for (int k = 0; k < 1024; ++k) {
      const Particle& p = grid->particles[k];
      ASSERT_EQ(p.position[1], k < 512 ? c.leftHeight : c.rightHeight) << k;
      ASSERT_FLOAT_EQ(p.color[3], c.alpha) << k;
    }
    EXPECT_EQ(grid->particles[15 * 32 + 31].position[1], c.leftHeight);
    EXPECT_EQ(grid->particles[16 * 32].position[1], c.rightHeight);
  }
  // Entry by entry: particle k follows entry k.
  for (int i = 0; i < 1024; ++i) {
    waveform[i] = i % 256;
    spectrum[i] = i;
  }
  Tick(false);
  for (int k = 0; k < 1024; ++k) {
    ASSERT_EQ(grid->particles[k].position[1], (k % 256 - 128) * 0.5f) << k;
    // Spectrum entry k lights particle k by k / 128 above the floor of 0.2.
    ASSERT_NEAR(grid->particles[k].color[3], k / 128.0 + 0.2, 1e-5) << k;
  }
  const struct {
    int k;
    float height, alpha;
  } entries[] = {{0, -64, 0.2f}, {77, -25.5f, 0.8015625f}, {128, 0, 1.2f}, {300, -42, 2.54375f}, {1000, 52, 8.0125f}};
  for (const auto& entry : entries) {
    EXPECT_EQ(grid->particles[entry.k].position[1], entry.height) << entry.k;
    EXPECT_FLOAT_EQ(grid->particles[entry.k].color[3], entry.alpha) << entry.k;
  }

  // MIDI scales heights by the second control and alphas by the first.
  useMidi.store(1);
  midiControlValue[0].store(0.5f);
  midiControlValue[1].store(2.0f);
  FillAudio(255, 0, 128);
  Tick(false);
  EXPECT_FLOAT_EQ(grid->particles[0].position[1], 127);
  EXPECT_FLOAT_EQ(grid->particles[600].position[1], -128);
  EXPECT_FLOAT_EQ(grid->particles[0].color[3], 0.52f);
  EXPECT_FLOAT_EQ(grid->particles[0].colorStep[3], 0.5f);
}

TEST_F(PowerGrid, TheCameraDriftsByTheDrawnValuesEveryTick) {
  Tick(true);
  float yaw = e->orbitYaw, pitch = e->orbitPitch;
  float d0 = themeDrift[0], d1 = themeDrift[1];
  for (int k = 0; k < 10; ++k) Tick(false);
  EXPECT_NEAR(e->orbitYaw, yaw - 10 * d0, 1e-4);
  EXPECT_NEAR(e->orbitPitch, pitch - 10 * d1, 1e-4);
  // With MIDI the step is scaled by the third control.
  useMidi.store(1);
  midiControlValue[2].store(0.5f);
  yaw = e->orbitYaw;
  Tick(false);
  EXPECT_NEAR(e->orbitYaw, yaw - 0.5f * d0, 1e-5);
}

const int kPowerGridTheme[] = {0};
LUMIVEX_THEME_SMOKE_SUITES(PowerGridSmoke, ThemeTest, PowerGridEmptySmoke, ThemeScratchTest, kPowerGridTheme);

}  // namespace
