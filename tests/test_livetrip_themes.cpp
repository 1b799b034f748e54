// The live themes: LiveTrip, HexaLive and LivePanels. The scenes their Inits
// build (the two picture frames and three flares, the 64 panels pushed out
// along their normals, the six panels and the cursors with their trails and
// flights); what each Update makes of silence, full-scale samples of either
// sign, a flat spectrum and the MIDI controls; the change-tick draws; the
// turns kept within one revolution; the guards that keep an Update inside the
// objects its scene really has; and a smoke run of each theme through real
// frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "support/EngineTestContext.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

enum { kLiveTrip = 87, kHexaLive = 88, kLivePanels = 89 };
const int kLiveThemes[] = {kLiveTrip, kHexaLive, kLivePanels};

std::string DiffuseName(Engine* e, int model) {
  return e->textures[e->GetModel(model)->parts[0].groups[0].diffuseTexture].name;
}

float* GroupColour(Engine* e, int k) { return FindGroupColour(e->GetModel(k)); }

// The middle of a part's vertices along one axis.
float MiddleOf(const ModelPart& part, int axis) {
  float low = part.vertices[axis], high = low;
  for (int v = 1; v < part.vertexCount; ++v) {
    low = std::fmin(low, part.vertices[3 * v + axis]);
    high = std::fmax(high, part.vertices[3 * v + axis]);
  }
  return (low + high) / 2;
}

void ExpectWithin(const float* values, int n, float low, float high, const char* what) {
  for (int c = 0; c < n; ++c) {
    EXPECT_GE(values[c], low) << what << " " << c;
    EXPECT_LT(values[c], high) << what << " " << c;
  }
}

// A spin about exactly one of x and z.
void ExpectFlip(const float spin[3], float low, float high) {
  EXPECT_EQ(spin[1], 0);
  EXPECT_TRUE(spin[0] == 0 || spin[2] == 0);
  const float s = spin[0] != 0 ? spin[0] : spin[2];
  EXPECT_GE(s, low);
  EXPECT_LT(s, high);
}

class LiveThemes : public ThemeTest {
 protected:
  void RunFrames(int theme, int n) {
    for (int k = 0; k < n; ++k) {
      Tick(theme, k == 0);
      FakeClock::now += 20;
      e->RenderFrame();
    }
  }
};

TEST_F(LiveThemes, LiveTripTurnsTwoPictureFramesBehindThreeFlares) {
  StartTheme(e, kLiveTrip);
  EXPECT_EQ(e->cameraPosition[2], -45);
  EXPECT_EQ(e->fieldOfView, 50);
  EXPECT_EQ(e->GetFeedbackEffect(), nullptr);
  EXPECT_EQ(e->GetGlowEffect(), nullptr);
  ASSERT_EQ(e->objectCounts[kModelCount], 2);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 2);
  ASSERT_EQ(e->objectCounts[kLensFlareCount], 3);
  Model* small = e->GetModel(0);
  Model* large = e->GetModel(1);
  ASSERT_GT(small->partCount, 0);
  // One file, shrunk by 0.3 and by 0.8.
  for (int i = 0; i < 3 * small->parts[0].vertexCount; ++i) {
    ASSERT_NEAR(large->parts[0].vertices[i] * 0.3f, small->parts[0].vertices[i] * 0.8f, 1e-4) << i;
  }
  for (int k = 0; k < 2; ++k) {
    const MaterialGroup& group = e->GetModel(k)->parts[0].groups[0];
    EXPECT_EQ(DiffuseName(e, k), "hexapicture");
    EXPECT_EQ(e->textures[group.envTexture].name, std::string("space2"));
    EXPECT_EQ(e->GetModel(k)->frustumCulling, 1);
    Animator* spinner = e->GetAnimator(k);
    EXPECT_EQ(spinner->model, k);
    EXPECT_EQ(spinner->enabled, 1);
    ExpectWithin(spinner->spin, 3, -1, 1.2f, "init spin");
  }
  for (int j = 0; j < 3; ++j) {
    LensFlare* flare = e->GetLensFlare(j);
    EXPECT_EQ(flare->size, 100);
    EXPECT_EQ(flare->depthMode, 1);
    EXPECT_EQ(flare->enabled, 1);
    ASSERT_EQ(flare->frameCount, 1);
    EXPECT_EQ(e->textures[flare->frames[0]].name, std::string("esaflare"));
  }
}

TEST_F(LiveThemes, HexaLiveSpreadsSixtyFourPanelsAlongTheLineOfSight) {
  StartTheme(e, kHexaLive);
  // Stored as applied to the view, x and y negated.
  EXPECT_EQ(e->cameraPosition[1], 50);
  FeedbackEffect* feedback = e->GetFeedbackEffect();
  ASSERT_NE(feedback, nullptr);
  EXPECT_EQ(feedback->enabled, 1);
  EXPECT_EQ(feedback->interval, 2);
  EXPECT_FLOAT_EQ(feedback->tint[0], 0.8f);
  EXPECT_EQ(feedback->scale[0], 1);
  GlowEffect* glow = e->GetGlowEffect();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->taps, 8);
  EXPECT_EQ(glow->spread, 2);
  EXPECT_FLOAT_EQ(glow->threshold[0], 0.5f);
  ASSERT_EQ(e->objectCounts[kModelCount], 64);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 64);
  int near = 0, far = 0;
  for (int k = 0; k < 64; ++k) {
    Model* panel = e->GetModel(k);
    ASSERT_GT(panel->partCount, 0);
    // The 2000-wide floor shrunk to 120, moved out along its normal by
    // 100 .. 1200 and sideways by a whole number up to 100.
    const ModelPart& part = panel->parts[0];
    const float out = MiddleOf(part, 1), aside = MiddleOf(part, 2);
    ASSERT_GE(out, 100 - 1e-3f) << k;
    ASSERT_LT(out, 1200) << k;
    ASSERT_LE(std::fabs(aside), 100) << k;
    ASSERT_NEAR(aside, std::round(aside), 1e-3) << k;
    ASSERT_NEAR(MiddleOf(part, 0), 0, 1e-3);
    if (out < 650) ++near; else ++far;
    EXPECT_EQ(panel->rotation[0], 90);
    // Two-sided: turning face culling off on a fresh model also takes it out
    // of the frustum test.
    EXPECT_EQ(panel->frontFace, 2);
    EXPECT_EQ(panel->frustumCulling, 0);
    EXPECT_EQ(DiffuseName(e, k), "space2");
    Animator* spinner = e->GetAnimator(k);
    ASSERT_EQ(spinner->model, k);
    EXPECT_EQ(spinner->spin[0], 0);
    EXPECT_EQ(spinner->spin[1], 0);
    EXPECT_GE(spinner->spin[2], -1);
    EXPECT_LT(spinner->spin[2], 1.2f);
  }
  EXPECT_GT(near, 10);
  EXPECT_GT(far, 10);
}

TEST_F(LiveThemes, LivePanelsHangsTwoRowsAndSendsCursorsOnFlights) {
  StartTheme(e, kLivePanels);
  EXPECT_EQ(e->cameraPosition[0], -100);
  EXPECT_EQ(e->cameraPosition[1], -150);
  EXPECT_EQ(e->GetFeedbackEffect(), nullptr);
  ASSERT_NE(e->GetGlowEffect(), nullptr);
  EXPECT_FLOAT_EQ(e->GetGlowEffect()->threshold[0], 0.6f);
  ASSERT_EQ(e->objectCounts[kModelCount], 12);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 6);
  ASSERT_EQ(e->objectCounts[kMotionPathCount], 6);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 6);
  for (int i = 0; i < 6; ++i) {
    Model* panel = e->GetModel(i);
    EXPECT_EQ(panel->position[0], i % 3 * 100);
    EXPECT_EQ(panel->position[1], i < 3 ? 100 : 200);
    EXPECT_EQ(panel->rotation[0], 90);
    EXPECT_EQ(panel->frustumCulling, 0);
    EXPECT_EQ(DiffuseName(e, i), "space2");
    ExpectFlip(e->GetAnimator(i)->spin, -1, 1.2f);

    const int cursor = 6 + i;
    EXPECT_STREQ(e->GetModel(cursor)->name, "cursor");
    EXPECT_EQ(GroupColour(e, cursor)[0], 0);
    ParticleSystem* trail = e->GetParticleSystem(i);
    EXPECT_EQ(trail->count, 200);
    EXPECT_EQ(trail->maxLife, 400);
    EXPECT_EQ(trail->worldSpace, 1);
    EXPECT_EQ(trail->active, 1);
    EXPECT_EQ(e->textures[trail->texture].name, std::string("esaflare"));
    ASSERT_EQ(trail->attachmentCount, 3);
    EXPECT_EQ(trail->attachedModel, cursor);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(trail->attachments[v].vertex, v);
    ExpectWithin(trail->startColor, 3, 0.2f, 1.08f, "start");
    ExpectWithin(trail->endColor, 3, 0.2f, 1.08f, "end");
    EXPECT_EQ(trail->startColor[3], 1);
    EXPECT_EQ(trail->endColor[3], 0);

    // Ten keys 300 ticks apart, played once, and the copy of the last that
    // the first preparation appends.
    MotionPath* path = e->GetMotionPath(i);
    EXPECT_EQ(path->target, cursor);
    EXPECT_EQ(path->loop, 0);
    EXPECT_EQ(path->active, 1);
    ASSERT_EQ(path->keyCount, 11);
    EXPECT_EQ(path->keys[9].tick, 2700);
    for (int j = 0; j < 10; ++j) {
      const PathKey& key = path->keys[j];
      EXPECT_EQ(key.look[0], 0);
      ExpectWithin(&key.look[2], 1, -180, 216, "roll");
      ExpectWithin(&key.position[0], 1, -100, 340, "x");
      ExpectWithin(&key.position[1], 1, -50, 390, "y");
      ExpectWithin(&key.position[2], 1, -200, 240, "z");
    }
  }
}

// What the Updates make of the signal: per theme the values of its objects
// under silence, full-scale samples of either sign, a flat spectrum and the
// MIDI controls. Under MIDI the colours and spins of the last change tick
// are scaled afresh every tick, never the last tick's product.
TEST_F(LiveThemes, LiveTripFlaresSwellWithTheWholeSpectrum) {
  StartTheme(e, kLiveTrip);
  Tick(kLiveTrip, true);
  float colours[3][3], spins[2][3];
  for (int j = 0; j < 3; ++j) {
    for (int ch = 0; ch < 3; ++ch) colours[j][ch] = e->GetLensFlare(j)->color[ch];
  }
  for (int k = 0; k < 2; ++k) {
    for (int c = 0; c < 3; ++c) spins[k][c] = e->GetAnimator(k)->spin[c];
  }
  struct Case {
    int sample, level;
    bool midi;
    float m, a;
  } cases[] = {
      {128, 0, false, 0.3f, 0},
      {255, 0, false, 0.3f, 0},
      {0, 0, false, 0.3f, 0},
      {128, 255, false, 0.3f, 255 * 0.015625f},
      {128, 64, true, 0.3f, 64 * 0.25f},
      {128, 64, true, 0.3f, 64 * 0.25f},
      {128, 0, true, 0.3f, 0},
      {128, 100, true, 0.8f, 100 * 0.25f},
  };
  const float gains[3] = {5, 10, 20};
  for (const Case& c : cases) {
    SetMidi(c.midi, c.m);
    FillAudio(c.sample, c.sample, c.level);
    Tick(kLiveTrip);
    for (int j = 0; j < 3; ++j) {
      LensFlare* flare = e->GetLensFlare(j);
      const float factor = c.midi ? (c.m + 0.2f) * 10 : 1;
      EXPECT_NEAR(flare->size, gains[j] * factor * c.a, 1e-3) << c.level << " " << j;
      if (!c.midi) continue;
      for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(flare->color[ch], colours[j][ch] * (c.m + 0.2f));
      EXPECT_EQ(flare->color[3], 1);
    }
    for (int k = 0; k < 2 && c.midi; ++k) {
      for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(e->GetAnimator(k)->spin[ch], spins[k][ch] * c.m);
    }
  }
  // With the second control at 0.8 the factor is exactly one.
  EXPECT_EQ(e->GetLensFlare(0)->size, 50 * 25.0f);
  EXPECT_EQ(e->GetLensFlare(1)->size, 100 * 25.0f);
  EXPECT_EQ(e->GetLensFlare(2)->size, 200 * 25.0f);
}

TEST_F(LiveThemes, HexaLivePanelsFadeWithTheirBands) {
  StartTheme(e, kHexaLive);
  Tick(kHexaLive, true);
  const float loud = 16 * 127 / 255.0f * 0.8f + 0.2f;
  const float low = -16 * 128 / 255.0f * 0.8f + 0.2f;
  // Panels 0..31 read the right channel, 32..63 the left: alpha[h] is for
  // panels 32h .. 32h + 31.
  struct Case {
    int left, right, level;
    bool midi;
    float alpha[2], scale;
  } cases[] = {
      {128, 128, 0, false, {0.2f, 0.2f}, 1},
      {128, 128, 255, false, {0.2f, 0.2f}, 1},
      {255, 128, 0, false, {0.2f, loud}, 1},
      {128, 0, 0, false, {low, 0.2f}, 1},
      {0, 255, 0, false, {loud, low}, 1},
      {128, 255, 0, true, {loud * 0.3f, 0.2f * 0.3f}, 0.6f},
      {0, 128, 0, true, {0.2f * 0.3f, low * 0.3f}, 0.6f},
  };
  float spins[64];
  for (int k = 0; k < 64; ++k) spins[k] = e->GetAnimator(k)->spin[2];
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillAudio(c.left, c.right, c.level);
    Tick(kHexaLive);
    for (int k = 0; k < 64; ++k) {
      ASSERT_NEAR(GroupColour(e, k)[3], c.alpha[k / 32], 1e-5) << c.left << " " << c.right << " " << k;
      if (!c.midi) continue;
      Model* panel = e->GetModel(k);
      ASSERT_EQ(panel->scaleOn, 1);
      ASSERT_FLOAT_EQ(panel->scale[0], c.scale);
      ASSERT_FLOAT_EQ(panel->scale[1], c.scale);
      ASSERT_EQ(panel->scale[2], 1);
      ASSERT_FLOAT_EQ(e->GetAnimator(k)->spin[2], spins[k] * 0.3f);
    }
  }
}

TEST_F(LiveThemes, LivePanelsFadeAndTrailWithTheirChannelsBands) {
  StartTheme(e, kLivePanels);
  // The MIDI branch scales the Init spins, not those of the change ticks.
  float spins[6][3];
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < 3; ++c) spins[i][c] = e->GetAnimator(i)->spin[c];
  }
  Tick(kLivePanels, true);
  // A full band of 128 entries sums to 128 x 127, or to 128 x -128.
  const float loud = 128 * 127 * 0.00390625f * 0.6f + 0.4f;
  const float low = -128 * 128 * 0.00390625f * 0.6f + 0.4f;
  // Panels 0..2 follow the left channel, 3..5 the right: entry [h] is for
  // panels 3h .. 3h + 2.
  struct Case {
    int left, right, level;
    bool midi;
    float a[2], alpha[2];
  } cases[] = {
      {128, 128, 0, false, {0.4f, 0.4f}, {0.4f, 0.4f}},
      {128, 128, 255, false, {0.4f, 0.4f}, {0.4f, 0.4f}},
      {255, 128, 0, false, {loud, 0.4f}, {loud, 0.4f}},
      // The panel stops at 0.2 while the sparks shrink through zero.
      {128, 0, 0, false, {0.4f, low}, {0.4f, 0.2f}},
      {0, 255, 0, false, {low, loud}, {0.2f, loud}},
      {128, 255, 0, true, {0.4f, loud}, {0.4f, loud}},
      {0, 128, 0, true, {low, 0.4f}, {0.2f, 0.4f}},
  };
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillAudio(c.left, c.right, c.level);
    Tick(kLivePanels);
    const float m = c.midi ? 0.3f : 1;
    for (int i = 0; i < 6; ++i) {
      const int h = i / 3;
      EXPECT_NEAR(GroupColour(e, i)[3], c.alpha[h] * m, 1e-4) << c.left << " " << c.right << " " << i;
      EXPECT_NEAR(e->GetParticleSystem(i)->size, c.a[h] * 4 * m, 1e-3) << c.left << " " << c.right << " " << i;
      if (!c.midi) continue;
      for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(e->GetAnimator(i)->spin[ch], spins[i][ch] * 0.3f);
    }
  }
}

TEST_F(LiveThemes, BandsComeFromTheirEntries) {
  // HexaLive reads bands of 16, the right channel first; LivePanels bands of
  // 128 from the start of each channel, panels 0..2 left and 3..5 right,
  // leaving the last quarter of each channel unread.
  struct Case {
    int theme, first, size, panel;
  } cases[] = {
      {kHexaLive, 512, 16, 0},         {kHexaLive, 512 + 31 * 16, 16, 31}, {kHexaLive, 0, 16, 32},
      {kHexaLive, 31 * 16, 16, 63},    {kLivePanels, 0, 128, 0},           {kLivePanels, 256, 128, 2},
      {kLivePanels, 512, 128, 3},      {kLivePanels, 512 + 128, 128, 4},   {kLivePanels, 384, 128, -1},
      {kLivePanels, 512 + 384, 128, -1},
  };
  int started = -1;
  for (const Case& c : cases) {
    if (started != c.theme) {
      StartTheme(e, c.theme);
      Tick(c.theme, true);
      started = c.theme;
    }
    FillAudio(128, 128, 0);
    for (int i = c.first; i < c.first + c.size; ++i) waveform[i] = 255;
    Tick(c.theme);
    const int panels = c.theme == kHexaLive ? 64 : 6;
    const float rest = c.theme == kHexaLive ? 0.2f : 0.4f;
    for (int k = 0; k < panels; ++k) {
      if (k == c.panel) {
        ASSERT_GT(GroupColour(e, k)[3], 5) << c.theme << " " << c.first;
      } else {
        ASSERT_FLOAT_EQ(GroupColour(e, k)[3], rest) << c.theme << " " << c.first << " " << k;
      }
    }
  }
}

TEST_F(LiveThemes, LiveTripChangeTicksRecolourTheFlaresAndRedrawTheSpins) {
  StartTheme(e, kLiveTrip);
  int wide = 0;
  for (int n = 0; n < 10; ++n) {
    Tick(kLiveTrip, true);
    for (int j = 0; j < 3; ++j) {
      ExpectWithin(e->GetLensFlare(j)->color, 3, 0.3f, 1.07f, "flare colour");
      EXPECT_EQ(e->GetLensFlare(j)->color[3], 1);
    }
    for (int k = 0; k < 2; ++k) {
      const float* spin = e->GetAnimator(k)->spin;
      ExpectWithin(spin, 3, -0.5f, 0.6f, "spin");
      for (int c = 0; c < 3; ++c) wide += std::fabs(spin[c]) > 0.05f;
    }
    EXPECT_EQ(DiffuseName(e, 0), "hexapicture");
  }
  EXPECT_GT(wide, 30);
}

TEST_F(LiveThemes, HexaLiveRecoloursOnePanelAChangeTickEachAsLikely) {
  StartTheme(e, kHexaLive);
  int chosen[64] = {};
  for (int n = 0; n < 1280; ++n) {
    for (int k = 0; k < 64; ++k) e->GetModel(k)->SetColor(1, 1, 1);
    Tick(kHexaLive, true);
    int recoloured = 0;
    for (int k = 0; k < 64; ++k) {
      const float* colour = GroupColour(e, k);
      if (colour[0] == 1 && colour[1] == 1 && colour[2] == 1) continue;
      ++recoloured;
      ++chosen[k];
      ExpectWithin(colour, 3, 0.3f, 1.07f, "panel colour");
      ASSERT_GE(e->GetAnimator(k)->spin[2], -1);
    }
    ASSERT_EQ(recoloured, 1) << n;
  }
  // Twenty picks a panel on average: none may be left out or favoured.
  for (int k = 0; k < 64; ++k) {
    EXPECT_GT(chosen[k], 5) << k;
    EXPECT_LT(chosen[k], 45) << k;
  }
}

TEST_F(LiveThemes, LivePanelsChangeTicksSendTheCursorsOnWiderFlights) {
  StartTheme(e, kLivePanels);
  float initSpins[6][3];
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < 3; ++c) initSpins[i][c] = e->GetAnimator(i)->spin[c];
  }
  int respun = 0;
  for (int n = 0; n < 20; ++n) {
    for (int i = 0; i < 6; ++i) e->GetModel(i)->SetRotation(10, 20, 30);
    Tick(kLivePanels, true);
    int upright = 0;
    for (int i = 0; i < 6; ++i) {
      Model* panel = e->GetModel(i);
      if (panel->rotation[0] == 90 && panel->rotation[1] == 0 && panel->rotation[2] == 0) {
        ++upright;
        const float* spin = e->GetAnimator(i)->spin;
        ExpectFlip(spin, -3, 3.6f);
        if (spin[0] != initSpins[i][0] || spin[2] != initSpins[i][2]) ++respun;
      }
      ExpectWithin(GroupColour(e, i), 3, 0.3f, 1.07f, "panel colour");
      ParticleSystem* trail = e->GetParticleSystem(i);
      ExpectWithin(trail->startColor, 3, 0.2f, 1.08f, "start");
      ExpectWithin(trail->endColor, 3, 0, 1.1f, "end");
      EXPECT_EQ(trail->startColor[3], 1);
      EXPECT_EQ(trail->endColor[3], 0);

      // Ten new keys, evenly 50 to 200 ticks apart; the path was prepared
      // once already, so no copy of the last key is appended again.
      MotionPath* path = e->GetMotionPath(i);
      ASSERT_EQ(path->keyCount, 10);
      EXPECT_EQ(path->active, 1);
      EXPECT_EQ(path->loop, 0);
      EXPECT_EQ(path->currentTick, 0);
      const int step = path->keys[1].tick;
      EXPECT_GE(step, 50);
      EXPECT_LE(step, 200);
      EXPECT_EQ(path->keys[9].tick, 9 * step);
      for (int j = 0; j < 10; ++j) {
        const PathKey& key = path->keys[j];
        ExpectWithin(&key.look[2], 1, -180, 216, "roll");
        ExpectWithin(&key.position[0], 1, -300, 580, "x");
        ExpectWithin(&key.position[1], 1, -250, 630, "y");
        ExpectWithin(&key.position[2], 1, -100, 450, "z");
      }
    }
    ASSERT_EQ(upright, 1) << n;
  }
  EXPECT_GT(respun, 15);
  // The MIDI branch goes back to the Init spins.
  SetMidi(true, 0.5f);
  Tick(kLivePanels);
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(e->GetAnimator(i)->spin[c], initSpins[i][c] * 0.5f);
  }
}

TEST_F(LiveThemes, TheCursorsFlyAndShedTrailsWhereTheyPass) {
  StartTheme(e, kLivePanels);
  FillAudio(200, 200, 100);
  RunFrames(kLivePanels, 80);
  for (int i = 0; i < 6; ++i) {
    Model* cursor = e->GetModel(6 + i);
    const float* p = cursor->position;
    EXPECT_GT(std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]), 1) << i;
    ParticleSystem* trail = e->GetParticleSystem(i);
    EXPECT_GT(trail->liveCount, 10) << i;
    // The newest sparks sit in the flight's box, not at the origin where the
    // cursor's model space begins.
    EXPECT_GT(std::fabs(trail->position[0]) + std::fabs(trail->position[1]), 1) << i;
  }
}

TEST_F(LiveThemes, SpunShapesStayWithinOneRevolution) {
  struct Case {
    int theme, models;
  } cases[] = {{kLiveTrip, 2}, {kHexaLive, 64}, {kLivePanels, 6}};
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    Model* model = e->GetModel(c.models - 1);
    model->rotation[0] = 1000.25f;
    model->rotation[1] = -725.5f;
    model->rotation[2] = 30;
    Tick(c.theme);
    EXPECT_FLOAT_EQ(model->rotation[0], 280.25f);
    EXPECT_FLOAT_EQ(model->rotation[1], -5.5f);
    EXPECT_FLOAT_EQ(model->rotation[2], 30);
    for (int k = 0; k < c.models; ++k) {
      Animator* spinner = e->GetAnimator(k);
      for (float& s : spinner->spin) s = s < 0 ? -170.0f : 170.0f;
    }
    for (int n = 0; n < 50; ++n) {
      Tick(c.theme);
      FakeClock::now += 20;
      e->RenderFrame();
    }
    Tick(c.theme);
    for (int k = 0; k < c.models; ++k) {
      for (float angle : e->GetModel(k)->rotation) ASSERT_LT(std::fabs(angle), 360) << c.theme << " " << k;
    }
  }
}

TEST_F(LiveThemes, GlowIsKeptButStaysOffWithoutTheCombineModes) {
  const bool combine = HasCombineModes(e);
  for (int theme : {kHexaLive, kLivePanels}) ExpectGlowKept(e, theme, combine);
  // The Updates also do without it.
  for (int theme : {kHexaLive, kLivePanels}) {
    StartTheme(e, theme);
    e->DestroyGlowEffect();
    Tick(theme, true);
    Tick(theme);
  }
}

TEST_F(LiveThemes, UpdatesSkipObjectsTheSceneLacks) {
  for (int theme : kLiveThemes) RunThemeOnMissingObjects(e, theme);
}

class LiveThemesWithoutResources : public ThemeScratchTest {};

TEST_F(LiveThemesWithoutResources, EmptyShapesStillTakeTheirSignal) {
  StartTheme(e, kLiveTrip);
  EXPECT_EQ(e->GetModel(0)->partCount, 0);
  FillAudio(128, 128, 255);
  Tick(kLiveTrip, true);
  EXPECT_NEAR(e->GetLensFlare(2)->size, 20 * 255 * 0.015625f, 1e-3);
  StartTheme(e, kLivePanels);
  FillAudio(255, 255, 0);
  Tick(kLivePanels, true);
  EXPECT_EQ(e->GetModel(6)->partCount, 0);
  EXPECT_NEAR(e->GetParticleSystem(0)->size, 4 * (128 * 127 * 0.00390625f * 0.6f + 0.4f), 1e-3);
  EXPECT_EQ(e->GetMotionPath(0)->keyCount, 10);
}

LUMIVEX_THEME_SMOKE_SUITES(LiveThemesSmoke, LiveThemes, LiveThemesEmptySmoke, LiveThemesWithoutResources, kLiveThemes);

}  // namespace
