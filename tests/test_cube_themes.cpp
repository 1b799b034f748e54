// The cube themes: CubesInChaos and its Painted variant, ZeltoInferno, its
// Painted variant and DanceFloor. The scenes the Inits build; what each
// Update makes of silence, full-scale samples, a flat spectrum and the MIDI
// controls, group by group in right-first order; the change tick; the guards
// that keep an Update inside the objects its scene really has; and a smoke
// run of every one of these themes through real frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

#include <GL/gl.h>

namespace {

using namespace testing_support;

const int kCubeThemes[] = {37, 38, 39, 46, 47};

// The audio cases of the table tests: a sample value per channel, MIDI with
// every control at 0.3 or not, and the spectrum level (which no theme reads).
struct Signal {
  int left, right;
  bool midi;
  int spectrum;
};
const Signal kSignals[] = {
    {128, 128, false, 0},  // silence
    {255, 255, false, 0},  {0, 0, false, 0},  {255, 0, false, 0},
    {128, 128, false, 200},  // flat spectrum, silent waveform
    {255, 0, true, 0},       {128, 128, true, 0},
};

class CubeThemes : public ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    useAlternateTexture = 0;
  }
  Model* M(int k) { return e->GetModel(k); }
  float Alpha(int model) { return M(model)->parts[0].groups[0].diffuse[3]; }
  const float* Diffuse(int model) { return M(model)->parts[0].groups[0].diffuse; }
  void Apply(const Signal& s) {
    SetMidi(s.midi);
    FillAudio(s.left, s.right, s.spectrum);
  }
};

// The centred sum of group g (0..63; past that the first groups again):
// groups 0..31 read the right channel, 32..63 the left.
float GroupSum(const Signal& s, int g) { return 16.0f * ((g % 64 < 32 ? s.right : s.left) - 128); }
// The level of star k's sample: stars 0..511 follow the right channel.
float StarLevel(const Signal& s, int k) { return ((k < 512 ? s.right : s.left) - 128) * 0.028125f + 0.1f; }

void ExpectStarsLit(ParticleSystem* stars, const Signal& s) {
  ASSERT_NE(stars, nullptr);
  ASSERT_EQ(stars->count, 1024);
  for (int k = 0; k < 1024; k += 31) {
    float level = StarLevel(s, k);
    ASSERT_NEAR(stars->particles[k].color[3], s.midi ? level * 0.3f : level, 1e-4) << k;
    ASSERT_EQ(stars->particles[k].colorStep[3], 0) << k;
  }
  float last = StarLevel(s, 1023);
  ASSERT_NEAR(stars->particles[1023].color[3], s.midi ? last * 0.3f : last, 1e-4);
}

void ExpectStarColours(ParticleSystem* stars) {
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(stars->startColor[c], 0.3f);
    EXPECT_LT(stars->startColor[c], 1.07f);
    EXPECT_EQ(stars->endColor[c], stars->startColor[c]);
  }
  EXPECT_EQ(stars->startColor[3], 1);
  EXPECT_EQ(stars->endColor[3], 1);
}

TEST_F(CubeThemes, CubesInChaosBuildsABackdropSixtyFourSpinningCubesAndAStarCloud) {
  for (int v = 0; v < 2; ++v) {
    const bool painted = v == 1;
    StartTheme(e, 46 + v);
    ASSERT_EQ(e->objectCounts[kModelCount], 65);
    ASSERT_EQ(e->objectCounts[kAnimatorCount], 64);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 1);
    ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 1);
    EXPECT_EQ(e->cameraPosition[2], -400);
    EXPECT_EQ(e->fieldOfView, 60);

    Model* plane = M(0);
    EXPECT_EQ(plane->anchor, 2);
    EXPECT_EQ(plane->position[2], -2000);  // stored negated
    // The diffuse set last leaves the backdrop at half alpha, blended.
    const float backdrop[4] = {1, 1, 1, 0.5f};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Diffuse(0)[c], backdrop[c]);
    EXPECT_EQ(plane->parts[0].groups[0].transparent, 1);
    EXPECT_EQ(plane->parts[0].blendMode, painted ? 3 : 0);
    DynamicTexture* scroll = e->GetDynamicTexture(0);
    EXPECT_EQ(scroll->targetModel, 0);
    EXPECT_EQ(scroll->scrollInterval, 30);
    EXPECT_EQ(scroll->enabled, 1);

    if (painted) {
      FeedbackEffect* feedback = e->GetFeedbackEffect();
      ASSERT_NE(feedback, nullptr);
      EXPECT_EQ(feedback->interval, 3);
      EXPECT_FLOAT_EQ(feedback->tint[0], 0.7f);
      EXPECT_EQ(e->GetGlowEffect(), nullptr);
    } else {
      EXPECT_EQ(e->GetFeedbackEffect(), nullptr);
      ASSERT_NE(e->GetGlowEffect(), nullptr);
      EXPECT_EQ(e->GetGlowEffect()->taps, 4);
      EXPECT_EQ(e->GetGlowEffect()->spread, 4);
    }

    for (int k = 1; k <= 64; ++k) {
      Model* cube = M(k);
      // z is stored negated.
      const float placed[3] = {cube->position[0], cube->position[1], -cube->position[2]};
      for (float p : placed) {
        ASSERT_GE(p, -300) << k;
        ASSERT_LT(p, 360) << k;
      }
      ASSERT_EQ(cube->frustumCulling, 0) << k;
      ASSERT_NEAR(Alpha(k), painted ? 0.6f : 1.0f, 1e-6) << k;
      ASSERT_EQ(cube->parts[0].blendMode, painted ? 3 : 0) << k;
      Animator* animator = e->GetAnimator(k - 1);
      ASSERT_EQ(animator->enabled, 1);
      for (float s : animator->spin) {
        ASSERT_GE(s, -2) << k;
        ASSERT_LT(s, 2.4f) << k;
      }
    }
    ParticleSystem* stars = e->GetParticleSystem(0);
    EXPECT_EQ(stars->count, 1024);
    EXPECT_EQ(stars->size, 15);
    EXPECT_EQ(stars->speed, 2);
    // The box is stored as full widths.
    EXPECT_EQ(stars->emitBox[0], 600);
    EXPECT_EQ(stars->emitBox[1], 200);
    EXPECT_EQ(stars->active, 1);
    ExpectStarColours(stars);
  }
}

TEST_F(CubeThemes, CubesInChaosStretchesEachCubeByItsGroupAndLightsEveryStar) {
  for (int theme : {46, 47}) {
    StartTheme(e, theme);
    for (const Signal& s : kSignals) {
      Apply(s);
      float yaw = e->orbitYaw, pitch = e->orbitPitch;
      Tick(theme);
      for (int g = 0; g < 64; ++g) {
        Model* cube = M(g + 1);
        float stretch = GroupSum(s, g) * 0.0078125f * (s.midi ? 0.3f : 1);
        ASSERT_EQ(cube->scaleOn, 1);
        ASSERT_EQ(cube->scale[0], 1);
        ASSERT_EQ(cube->scale[1], 1);
        ASSERT_NEAR(cube->scale[2], stretch, 1e-4) << theme << " group " << g << " left " << s.left;
      }
      EXPECT_EQ(M(0)->scaleOn, 0);
      ExpectStarsLit(e->GetParticleSystem(0), s);
      // The camera drifts against the change tick's draws.
      float f = s.midi ? 0.3f : 1;
      EXPECT_NEAR(e->orbitYaw - yaw, -themeDrift[0] * f, 1e-4);
      EXPECT_NEAR(e->orbitPitch - pitch, -themeDrift[1] * f, 1e-4);
    }
  }
}

TEST_F(CubeThemes, CubesInChaosChangeTickRenewsSpinsColoursAndSlowsTheBackdrop) {
  // The Painted backdrop starts ten times faster; from the first change tick
  // on both variants scroll in the slow range.
  int fastStarts = 0;
  for (int n = 0; n < 6; ++n) {
    for (int v = 0; v < 2; ++v) {
      StartTheme(e, 46 + v);
      const float* step = e->GetDynamicTexture(0)->scrollStep;
      const float low = v ? -0.02f : -0.002f, high = v ? 0.024f : 0.0024f;
      for (int c = 0; c < 2; ++c) {
        ASSERT_GE(step[c], low);
        ASSERT_LT(step[c], high);
        if (std::fabs(step[c]) > 0.0024f) ++fastStarts;
      }
      float spin = e->GetAnimator(63)->spin[0];
      Tick(46 + v, true);
      for (int c = 0; c < 2; ++c) {
        ASSERT_GE(step[c], -0.002f);
        ASSERT_LT(step[c], 0.0024f);
      }
      EXPECT_EQ(e->GetDynamicTexture(0)->scrollInterval, 30);
      EXPECT_NE(e->GetAnimator(63)->spin[0], spin);
      for (int k = 0; k < 64; ++k) {
        for (float s : e->GetAnimator(k)->spin) ASSERT_TRUE(s >= -2 && s < 2.4f) << k;
      }
      ExpectStarColours(e->GetParticleSystem(0));
    }
  }
  EXPECT_GT(fastStarts, 6);
}

TEST_F(CubeThemes, MediaTextureCoversTheCubesButNotTheBackdropAndEveryTile) {
  int16_t white = e->LoadTexture("white", GL_REPEAT, false);
  int16_t rgb = e->LoadTexture("rgb", GL_REPEAT, false);
  ASSERT_NE(white, rgb);
  for (int theme : {46, 37, 38}) {
    StartTheme(e, theme);
    // The backdrop and 64 cubes, or 64 tiles.
    const int models = e->objectCounts[kModelCount];
    ASSERT_EQ(models, theme == 46 ? 65 : 64) << theme;
    for (int k = 0; k < models; ++k) M(k)->SetTexture(white);
    Tick(theme, true);
    for (int k = 0; k < models; ++k) {
      int expected = theme == 46 && k == 0 ? white : rgb;
      ASSERT_EQ(M(k)->parts[0].groups[0].diffuseTexture, expected) << theme << " model " << k;
    }
  }
  StartTheme(e, 39);
  ASSERT_EQ(e->objectCounts[kModelCount], 96);
  for (int k = 0; k < 96; ++k) M(k)->SetTexture(rgb);
  Tick(39, true);
  for (int k = 0; k < 96; ++k) ASSERT_EQ(M(k)->parts[0].groups[0].diffuseTexture, white) << k;
}

TEST_F(CubeThemes, ZeltoInfernoLaysAFloorOfScrollingTiles) {
  struct Case {
    int theme, tiles, rows;
    float alpha;
    int blend;
  } cases[] = {{37, 64, 8, 0.2f, 5}, {38, 64, 8, 0.9f, 3}, {39, 96, 12, 1, 0}};
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    const bool dance = c.theme == 39;
    ASSERT_EQ(e->objectCounts[kModelCount], c.tiles);
    EXPECT_EQ(e->objectCounts[kParticleSystemCount], dance ? 0 : 1);
    EXPECT_EQ(e->objectCounts[kDynamicTextureCount], dance ? 0 : 64);
    EXPECT_EQ(e->fieldOfView, 40);
    FeedbackEffect* feedback = e->GetFeedbackEffect();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->interval, c.theme == 38 ? 6 : 0);
    EXPECT_FLOAT_EQ(feedback->tint[0], c.theme == 38 ? 0.6f : 0.8f);
    EXPECT_EQ(e->GetGlowEffect() != nullptr, dance);
    if (dance) {
      EXPECT_EQ(e->cameraPosition[1], -400);  // stored negated
    } else {
      // On the orbit of (30, 30) at the distance of 400.
      EXPECT_EQ(e->orbitPitch, 30);
      EXPECT_EQ(e->orbitYaw, 120);
      EXPECT_NEAR(std::hypot(e->cameraPosition[0], e->cameraPosition[1], e->cameraPosition[2]), 400, 1e-2);
    }
    for (int j = 0; j < c.tiles; ++j) {
      Model* tile = M(j);
      int r = j / 8 - c.rows / 2, col = j % 8 - 4;
      ASSERT_EQ(tile->position[0], 50 * col + 25) << c.theme << " " << j;
      ASSERT_EQ(tile->position[1], 0);
      ASSERT_EQ(-tile->position[2], 50 * r + 25) << c.theme << " " << j;
      ASSERT_NEAR(Alpha(j), c.alpha, 1e-6) << j;
      ASSERT_EQ(tile->parts[0].blendMode, c.blend) << j;
      ASSERT_EQ(tile->scaleOn, 0) << j;
      if (dance) {
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(Diffuse(j)[k] >= 0.3f && Diffuse(j)[k] < 1.07f) << j;
        continue;
      }
      DynamicTexture* scroll = e->GetDynamicTexture(j);
      ASSERT_EQ(scroll->targetModel, j);
      ASSERT_GE(scroll->scrollInterval, 10);
      ASSERT_LE(scroll->scrollInterval, 100);
      for (float step : scroll->scrollStep) ASSERT_TRUE(step >= -0.1f && step < 0.12f) << j;
    }
    if (!dance) {
      ParticleSystem* stars = e->GetParticleSystem(0);
      EXPECT_EQ(stars->speed, 1);
      EXPECT_EQ(stars->emitBox[0], 400);
      ExpectStarColours(stars);
    }
  }
  // DanceFloor's slabs are flat: a tenth of a half-size cube high.
  StartTheme(e, 39);
  const ModelPart& slab = M(0)->parts[0];
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (int v = 0; v < slab.vertexCount; ++v) {
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::fmin(lo[c], slab.vertices[3 * v + c]);
      hi[c] = std::fmax(hi[c], slab.vertices[3 * v + c]);
    }
  }
  EXPECT_NEAR(hi[0] - lo[0], 50, 0.01f);
  EXPECT_NEAR(hi[1] - lo[1], 5, 0.01f);
  EXPECT_NEAR(hi[2] - lo[2], 50, 0.01f);
}

TEST_F(CubeThemes, ZeltoInfernoStretchesEachTileByItsGroupAndDriftsTheCamera) {
  for (int theme : {37, 38}) {
    StartTheme(e, theme);
    const float rest = theme == 37 ? 0.2f : 0.9f;
    for (const Signal& s : kSignals) {
      Apply(s);
      float yaw = e->orbitYaw, pitch = e->orbitPitch;
      Tick(theme);
      for (int g = 0; g < 64; ++g) {
        float stretch = GroupSum(s, g) / 255 * (s.midi ? 0.3f : 1);
        ASSERT_EQ(M(g)->scaleOn, 1);
        ASSERT_NEAR(M(g)->scale[2], stretch, 1e-4) << theme << " tile " << g << " left " << s.left;
        ASSERT_NEAR(Alpha(g), s.midi ? 0.3f : rest, 1e-6) << theme << " tile " << g;
      }
      ExpectStarsLit(e->GetParticleSystem(0), s);
      // One orbit step a tick.
      float f = s.midi ? 0.3f : 1;
      EXPECT_NEAR(e->orbitYaw - yaw, themeDrift[0] * f, 1e-4);
      EXPECT_NEAR(e->orbitPitch - pitch, themeDrift[1] * f, 1e-4);
    }
    // Without MIDI the tiles keep the last alpha MIDI gave them.
    Apply(kSignals[0]);
    Tick(theme);
    EXPECT_NEAR(Alpha(5), 0.3f, 1e-6);
  }
}

TEST_F(CubeThemes, DanceFloorLightsTheSlabsByTheGroups) {
  StartTheme(e, 39);
  for (const Signal& s : kSignals) {
    Apply(s);
    float yaw = e->orbitYaw;
    float position[3] = {e->cameraPosition[0], e->cameraPosition[1], e->cameraPosition[2]};
    Tick(39);
    const float gain = s.midi ? 0.4f : 1;
    for (int j = 0; j < 96; ++j) {
      float g = GroupSum(s, j) / 255;
      // Without MIDI the back slabs echo the first 32 groups; with it every
      // slab, the back ones too, takes its own group's light and stretch.
      float alpha = j < 64 || s.midi ? gain * (g * 0.8f + 0.2f) : g;
      ASSERT_NEAR(Alpha(j), alpha, 1e-4) << "slab " << j << " left " << s.left << " midi " << s.midi;
      if (s.midi) {
        ASSERT_EQ(M(j)->scaleOn, 1);
        ASSERT_NEAR(M(j)->scale[2], 0.3f * g, 1e-4) << j;
      }
    }
    EXPECT_EQ(e->orbitYaw, yaw);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(e->cameraPosition[c], position[c]);
  }
  // Silence without MIDI after a fresh start: front slabs at 0.2, back ones
  // hidden, none stretched.
  SetMidi(false);
  StartTheme(e, 39);
  Tick(39);
  for (int j = 0; j < 96; ++j) {
    ASSERT_NEAR(Alpha(j), j < 64 ? 0.2f : 0, 1e-6) << j;
    ASSERT_EQ(M(j)->scaleOn, 0) << j;
  }
  // The change tick gives every slab a colour of its own.
  float before[96];
  for (int j = 0; j < 96; ++j) before[j] = Diffuse(j)[0];
  Tick(39, true);
  int changed = 0;
  for (int j = 0; j < 96; ++j) {
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(Diffuse(j)[k] >= 0.3f && Diffuse(j)[k] < 1.07f) << j;
    if (Diffuse(j)[0] != before[j]) ++changed;
  }
  EXPECT_GT(changed, 80);
}

TEST_F(CubeThemes, ZeltoInfernoChangeTickRecoloursTheStarsAndRedrawsTheDrift) {
  StartTheme(e, 37);
  float start = e->GetParticleSystem(0)->startColor[0];
  float drift[3] = {themeDrift[0], themeDrift[1], themeDrift[2]};
  int moved = 0;
  for (int n = 0; n < 4; ++n) {
    Tick(37, true);
    ExpectStarColours(e->GetParticleSystem(0));
    for (int c = 0; c < 3; ++c) {
      ASSERT_LE(std::fabs(themeDrift[c]), 0.5f);
      if (themeDrift[c] != drift[c]) ++moved;
      drift[c] = themeDrift[c];
    }
  }
  EXPECT_GT(moved, 6);
  EXPECT_NE(e->GetParticleSystem(0)->startColor[0], start);
}

TEST_F(CubeThemes, GlowIsKeptButStaysOffWithoutTheCombineModes) {
  const bool combine = HasCombineModes(e);
  for (int theme : {46, 39}) ExpectGlowKept(e, theme, combine);
  EXPECT_EQ(e->GetGlowEffect()->taps, 8);
  EXPECT_EQ(e->GetGlowEffect()->spread, 2);
}

TEST_F(CubeThemes, UpdatesSkipObjectsTheSceneLacks) {
  for (int theme : kCubeThemes) RunThemeOnMissingObjects(e, theme);
}

class CubeThemesEmptyFolder : public ThemeScratchTest {};

TEST_F(CubeThemesEmptyFolder, ModelsWithoutPartsGetNoScroll) {
  // Without the "cube" and "plane" files the models have no coordinates to
  // scroll and no group to light; the Updates run all the same.
  for (int theme : kCubeThemes) {
    StartTheme(e, theme);
    EXPECT_EQ(e->GetModel(0)->partCount, 0) << theme;
    EXPECT_EQ(e->objectCounts[kDynamicTextureCount], 0) << theme;
    FillAudio(255, 0, 0);
    Tick(theme, true);
    SetMidi(true);
    Tick(theme);
    SetMidi(false);
  }
}

LUMIVEX_THEME_SMOKE_SUITES(CubeThemesSmoke, CubeThemes, CubeThemesEmptySmoke, CubeThemesEmptyFolder, kCubeThemes);

}  // namespace
