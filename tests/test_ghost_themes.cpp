// The ghost themes: GhostProjection, MorningStars, Expander and
// Expander:Painted. The scenes their Inits build (the polyhedra on their
// looping paths, the procedural cloud and its base copy); what each Update
// makes of silence, full-scale samples of either sign, a flat spectrum and
// the MIDI controls; the change-tick draws; the guards that keep an Update
// inside the objects its scene really has; and a smoke run of each theme
// through real frames.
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

// These are the theme numbers that StartTheme and Tick take; they also index nothing here, so only
// their equality matters when a test picks its expectations.
enum { kExpander = 27, kPainted = 28, kGhost = 43, kMorningStars = 44 };
const int kGhostThemes[] = {kExpander, kPainted, kGhost, kMorningStars};

// One full-scale band of 32 entries sums to 32 x 127, or to 32 x -128.
const float kLoudScale = 1 + 4064 * 0.03125f * 0.0078125f * 1.2f;
// The loud factor works out at 1 + 127/128 x 1.2 = 2.190625 and this one at 1 - 1.2 = -0.2. The
// low scale is negative, so a band at full negative swing mirrors its polyhedron through its
// centre.
const float kLowScale = 1 - 4096 * 0.03125f * 0.0078125f * 1.2f;

// Returns a pointer into the model's own material group, so reading it after a Tick shows the
// colour that Update left.
float* GroupColour(Engine* e, int k) { return FindGroupColour(e->GetModel(k)); }

// The point of the ball a cloud vertex is jittered around.
void IdealCloudPoint(int vertex, float ideal[3]) {
  // Three vertices share one step, so a whole triangle is scattered around a single point. Steps
  // run 60 to a ring, 6 degrees apart, and the rings climb by 10 degrees from the south pole.
  // Vertex 183 is step 61, hence L = 1 and M = 1: latitude -80, longitude 6, on a ball of radius
  // 50.
  const int step = vertex / 3, L = step / 60, M = step % 60;
  const double phi = (float)((-90 + 10 * L) * 3.14159265359 / 180);
  const double lambda = (float)(6 * M * 3.14159265359 / 180);
  ideal[0] = (float)(std::cos(lambda) * std::cos(phi) * 50);
  ideal[1] = (float)(std::sin(lambda) * std::cos(phi) * 50);
  ideal[2] = (float)(std::sin(phi) * 50);
}

class GhostThemes : public ThemeTest {
 protected:
  // The drawn frames after the Updates, on the test's clock.
  void RunFrames(int theme, int n) {
    // Only the first Tick is a change tick, so what it draws stays in force for the remaining
    // frames. The clock moves 20 on before each RenderFrame, which gives the paths time to
    // advance.
    for (int k = 0; k < n; ++k) {
      Tick(theme, k == 0);
      FakeClock::now += 20;
      e->RenderFrame();
    }
  }
};

TEST_F(GhostThemes, PolyhedraGetSphereMapsAndLoopingPathsOfTwentyKeys) {
  for (int theme : {kGhost, kMorningStars}) {
    const bool stars = theme == kMorningStars;
    StartTheme(e, theme);
    // Slot 0 holds the sky box and slots 1 to 32 the polyhedra, one motion path for each of them.
    // This offset by one is why path k must target model k + 1 below.
    ASSERT_EQ(e->objectCounts[kModelCount], 33);
    ASSERT_EQ(e->objectCounts[kMotionPathCount], 32);
    // All motion of the polyhedra comes from their paths; an animator would turn them a second
    // time.
    EXPECT_EQ(e->objectCounts[kAnimatorCount], 0);
    EXPECT_EQ(e->cameraPosition[2], stars ? -100 : -60);
    FeedbackEffect* feedback = e->GetFeedbackEffect();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->enabled, 1);
    EXPECT_FLOAT_EQ(feedback->scale[0], stars ? 1.0f : 1.02f);
    EXPECT_FLOAT_EQ(feedback->tint[0], 0.8f);
    // MorningStars keeps its glow whether or not it could be switched on.
    if (stars) {
      ASSERT_NE(e->GetGlowEffect(), nullptr);
      EXPECT_EQ(e->GetGlowEffect()->taps, 6);
      EXPECT_EQ(e->GetGlowEffect()->spread, 3);
    } else {
      EXPECT_EQ(e->GetGlowEffect(), nullptr);
    }

    // The sky box: built by both, shown by GhostProjection only.
    Model* sky = e->GetModel(0);
    // MorningStars still builds the box but disables it, so the polyhedra keep the same slots in
    // both themes.
    EXPECT_EQ(sky->enabled, stars ? 0 : 1);
    EXPECT_EQ(sky->anchor, 1);
    EXPECT_EQ(sky->parts[0].blendMode, 3);
    EXPECT_FLOAT_EQ(GroupColour(e, 0)[3], 0.2f);
    EXPECT_EQ(e->textures[sky->parts[0].groups[0].diffuseTexture].name, std::string(stars ? "sky" : "optical1"));

    for (int k = 0; k < 32; ++k) {
      Model* hedra = e->GetModel(k + 1);
      ASSERT_EQ(hedra->enabled, 1);
      ASSERT_EQ(hedra->scaleOn, 1);
      ASSERT_EQ(hedra->frustumCulling, 0);
      ASSERT_GT(hedra->partCount, 0);
      const MaterialGroup& group = hedra->parts[0].groups[0];
      ASSERT_EQ(e->textures[group.diffuseTexture].name, std::string("black"));
      ASSERT_EQ(e->textures[group.envTexture].name, std::string(stars ? "space2" : "optical1"));
      if (!stars) {
        ASSERT_EQ(hedra->parts[0].blendMode, 7) << k;
      }
      ASSERT_FLOAT_EQ(group.diffuse[3], stars ? 1.0f : 0.99f);

      MotionPath* path = e->GetMotionPath(k);
      ASSERT_EQ(path->target, k + 1);
      ASSERT_EQ(path->loop, 1);
      ASSERT_EQ(path->active, 1);
      // Twenty keys 200 ticks apart, and the copy of the last that the
      // preparation appends.
      ASSERT_EQ(path->keyCount, 21);
      // Key 19 is the last one drawn: 19 x 200 = 3800. The appended key 20 is left out of the
      // range checks below.
      ASSERT_EQ(path->keys[19].tick, 3800);
      for (int j = 0; j < 20; ++j) {
        for (int c = 0; c < 3; ++c) {
          float look = path->keys[j].look[c], p = path->keys[j].position[c];
          // The range is lopsided: starting at -360 it spans 1.1 x 720 = 792 and so ends below
          // 432. The positions follow the same pattern, -150 + 1.1 x 300 = 180, and so do the
          // other random ranges asserted in these tests.
          ASSERT_GE(look, -360);
          ASSERT_LT(look, 432);
          if (stars) {
            ASSERT_GE(p, -150);
            ASSERT_LT(p, 180);
          } else {
            // With every key at the origin the path can turn a polyhedron but cannot carry it
            // away.
            ASSERT_EQ(p, 0);
          }
        }
      }
    }
  }
}

TEST_F(GhostThemes, GhostProjectionTurnsInPlaceAndMorningStarsFly) {
  for (int theme : {kGhost, kMorningStars}) {
    StartTheme(e, theme);
    RunFrames(theme, 60);
    // These count components, not polyhedra: 32 models with three axes make 96, and more than half
    // of them must have left zero. Asking for all 96 would fail on an angle that happens to be
    // exactly 0.
    int turned = 0, moved = 0;
    for (int k = 1; k <= 32; ++k) {
      Model* hedra = e->GetModel(k);
      for (int c = 0; c < 3; ++c) {
        if (hedra->rotation[c] != 0) ++turned;
        if (hedra->position[c] != 0) ++moved;
      }
    }
    EXPECT_GT(turned, 48) << theme;
    if (theme == kGhost) {
      // This must be exactly zero, because interpolating between keys at the origin gives the
      // origin.
      EXPECT_EQ(moved, 0);
    } else {
      EXPECT_GT(moved, 48);
    }
  }
}

TEST_F(GhostThemes, EachPolyhedronSwellsWithItsBand) {
  for (int theme : {kGhost, kMorningStars}) {
    StartTheme(e, theme);
    // Polyhedra 1..16 follow the right channel, 17..32 the left: scale[h]
    // is for polyhedra 16h + 1 .. 16h + 16.
    struct Case {
      int left, right, level;
      bool midi;
      float scale[2], alpha;
    } cases[] = {
        {128, 128, 0, false, {1, 1}, -1},
        {128, 128, 255, false, {1, 1}, -1},
        {255, 255, 0, false, {kLoudScale, kLoudScale}, -1},
        {255, 128, 0, false, {1, kLoudScale}, -1},
        {128, 0, 0, false, {kLowScale, 1}, -1},
        {0, 255, 0, false, {kLoudScale, kLowScale}, -1},
        {128, 255, 0, true, {0.4f * kLoudScale, 0.4f}, 0.4f},
        {128, 128, 0, true, {0.4f, 0.4f}, 0.4f},
    };
    // The cases share one running scene, so each row also shows that the scale is set afresh and
    // not multiplied onto the previous one. The second row fills the spectrum while the samples
    // are silent and still expects 1: the polyhedra ignore the spectrum.
    for (const Case& c : cases) {
      SetMidi(c.midi);
      FillAudio(c.left, c.right, c.level);
      Tick(theme);
      for (int k = 1; k <= 32; ++k) {
        Model* hedra = e->GetModel(k);
        ASSERT_EQ(hedra->scaleOn, 1);
        for (float s : hedra->scale) {
          // Integer division picks the half: model 16 gives 15 / 16 = 0, the right channel, and
          // model 17 gives 16 / 16 = 1, the left.
          ASSERT_NEAR(s, c.scale[(k - 1) / 16], 1e-5) << theme << " " << c.left << " " << c.right << " " << k;
        }
        if (c.alpha >= 0) {
          ASSERT_FLOAT_EQ(GroupColour(e, k)[3], c.alpha);
        }
      }
    }
    SetMidi(false);
  }
}

TEST_F(GhostThemes, BandsReadTheRightChannelFirst) {
  StartTheme(e, kGhost);
  struct Case {
    // The right channel starts at entry 512 of the waveform, and a band is 32 entries long. Its
    // last band starts at 512 + 15 x 32 = 992 and drives polyhedron 15; entry 0 opens the left
    // channel and drives polyhedron 16. These four cases are the ends of both halves, where an
    // index slip would show.
    int first, polyhedron;
  } cases[] = {{512, 0}, {0, 16}, {512 + 15 * 32, 15}, {15 * 32, 31}};
  for (const Case& c : cases) {
    FillAudio(128, 128, 0);
    for (int i = c.first; i < c.first + 32; ++i) waveform[i] = 255;
    Tick(kGhost);
    for (int g = 0; g < 32; ++g) {
      // Every other polyhedron must stay at 1, so a band that read even one entry of its neighbour
      // would be caught.
      ASSERT_NEAR(e->GetModel(g + 1)->scale[1], g == c.polyhedron ? kLoudScale : 1, 1e-5) << c.first << " " << g;
    }
  }
}

TEST_F(GhostThemes, ChangeTicksDrawTheDriftAndMorningStarsTints) {
  for (int theme : {kGhost, kMorningStars}) {
    StartTheme(e, theme);
    // The Init's drift takes hundredths in [-1, 1]; the change tick replaces
    // it by the usual draw before the first frame, with no third value.
    for (float d : themeDrift) {
      ASSERT_LE(std::fabs(d), 1.0f);
      ASSERT_NEAR(d * 100, std::round(d * 100), 1e-3);
    }
    int tinted = 0;
    for (int n = 0; n < 20; ++n) {
      Tick(theme, true);
      for (int k = 0; k < 2; ++k) {
        ASSERT_LE(std::fabs(themeDrift[k]), 0.5f);
        // The redrawn values are multiples of 0.005, twice as fine as the hundredths of the Init;
        // multiplying by 200 must therefore land on a whole number, up to float error.
        ASSERT_NEAR(themeDrift[k] * 200, std::round(themeDrift[k] * 200), 1e-3);
      }
      ASSERT_EQ(themeDrift[2], 0);
      const float* tint = e->GetFeedbackEffect()->tint;
      for (int k = 0; k < 3; ++k) {
        // GhostProjection leaves the tint its Init set, so change ticks must not touch it.
        if (theme == kGhost) {
          ASSERT_FLOAT_EQ(tint[k], 0.8f);
          continue;
        }
        ASSERT_GE(tint[k], 0);
        ASSERT_LT(tint[k], 0.99f);
        // Twenty ticks with three channels give 60 values, and more than 40 must be fractional. A
        // draw truncated to whole numbers would pass the range check above but fail this count.
        if (tint[k] != std::round(tint[k])) ++tinted;
      }
      ASSERT_EQ(tint[3], 1);
    }
    if (theme == kMorningStars) {
      EXPECT_GT(tinted, 40);
    }
    // The camera circles the origin at the distance the Init put it.
    EXPECT_NEAR(e->orbitDistance, theme == kGhost ? 60 : 100, 1e-3);
  }
}

TEST_F(GhostThemes, MidiScalesTheCameraDrift) {
  StartTheme(e, kGhost);
  Tick(kGhost, true);
  // The drift is overwritten after the change tick, because a change tick would draw it again. The
  // Ticks in the loop are plain ones and keep these values.
  themeDrift[0] = 0.5f;
  themeDrift[1] = -0.25f;
  struct Case {
    bool midi;
    float factor;
  } cases[] = {{false, 1}, {true, 0.3f}};
  for (const Case& c : cases) {
    SetMidi(c.midi);
    // The orbit angles accumulate from tick to tick, so each case measures the difference from its
    // own start. With MIDI the yaw step shrinks to 0.5 x 0.3 = 0.15 and the pitch step to -0.075.
    float yaw = e->orbitYaw, pitch = e->orbitPitch;
    Tick(kGhost);
    EXPECT_NEAR(e->orbitYaw - yaw, 0.5f * c.factor, 1e-4);
    EXPECT_NEAR(e->orbitPitch - pitch, -0.25f * c.factor, 1e-4);
  }
  SetMidi(false);
}

TEST_F(GhostThemes, TheCloudIsABallOfLooseJitteredTrianglesWithABaseCopy) {
  for (int theme : {kExpander, kPainted}) {
    const bool painted = theme == kPainted;
    StartTheme(e, theme);
    // Painted's backdrop takes slot 0 and pushes its cloud to slot 1.
    const int slot = painted ? 1 : 0;
    ASSERT_EQ(e->objectCounts[kModelCount], painted ? 2 : 1);
    Model* cloud = e->GetModel(slot);
    ASSERT_STREQ(cloud->name, "expander");
    ASSERT_EQ(cloud->partCount, 1);
    const ModelPart& part = cloud->parts[0];
    ASSERT_EQ(part.vertexCount, 3072);
    ASSERT_EQ(part.groupCount, 1);
    ASSERT_EQ(part.groups[0].triangleCount, 1024);
    // The tangent array serves as the untouched base copy: Updates write the scaled result to the
    // vertices and read the shape from here. Without it the swelling would compound on every tick.
    ASSERT_NE(part.tangents, nullptr);
    // Plain ascending indices mean that no two triangles share a vertex, so one can swell without
    // dragging its neighbours along.
    for (int i = 0; i < 3 * 1024; ++i) ASSERT_EQ(part.groups[0].indices[i], i);
    // Painted scatters half as far as the plain variant. The jitter may reach from -a to just
    // under 1.2a on each axis, and the extra 1e-4 absorbs rounding in the ideal point.
    const float a = painted ? 5 : 10;
    for (int v = 0; v < 3069; ++v) {
      float ideal[3];
      IdealCloudPoint(v, ideal);
      for (int c = 0; c < 3; ++c) {
        float jitter = part.vertices[3 * v + c] - ideal[c];
        ASSERT_GE(jitter, -a - 1e-4f) << v;
        ASSERT_LT(jitter, 1.2f * a + 1e-4f) << v;
        ASSERT_EQ(part.tangents[3 * v + c], part.vertices[3 * v + c]);
      }
    }
    // The last step fails the builder's test and stays at the origin.
    for (int i = 3 * 3069; i < 3 * 3072; ++i) ASSERT_EQ(part.vertices[i], 0);
    // Two-sided, culled by the ball's own box.
    EXPECT_EQ(cloud->frontFace, 2);
    EXPECT_EQ(cloud->frustumCulling, 1);
    // Corners 1 and 7 lie at opposite ends in x. A ball of radius 50 is about 100 across, so a box
    // left empty or unmeasured would fail here and cull the cloud wrongly.
    EXPECT_GT(cloud->localBox[1][0] - cloud->localBox[7][0], 90);
    const MaterialGroup& group = part.groups[0];
    EXPECT_EQ(e->textures[group.diffuseTexture].name, std::string("black"));
    EXPECT_EQ(e->textures[group.envTexture].name, std::string("space"));
    if (painted) {
      EXPECT_EQ(part.blendMode, 5);
      EXPECT_FLOAT_EQ(group.diffuse[3], 0.6f);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(group.diffuse[c], 1);
    } else {
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(group.diffuse[c], 0.2f);
        EXPECT_LT(group.diffuse[c], 1.08f);
      }
    }
    Animator* spinner = e->GetAnimator(0);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->model, slot);
    EXPECT_EQ(spinner->enabled, 1);
    for (float s : spinner->spin) {
      EXPECT_GE(s, -1);
      EXPECT_LT(s, 1.2f);
    }
    ASSERT_NE(e->GetGlowEffect(), nullptr);
    EXPECT_EQ(e->GetGlowEffect()->spread, 2);
    FeedbackEffect* feedback = e->GetFeedbackEffect();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->interval, 0);
    if (painted) {
      for (float s : feedback->scale) {
        EXPECT_GE(s, 1);
        EXPECT_LT(s, 1.044f);
      }
    } else {
      EXPECT_FLOAT_EQ(feedback->scale[0], 1.02f);
      EXPECT_EQ(feedback->tint[3], 0.5f);
    }
  }
}

TEST_F(GhostThemes, PaintedLaysTheCloudOverAScrollingBackdrop) {
  StartTheme(e, kPainted);
  Model* backdrop = e->GetModel(0);
  EXPECT_EQ(backdrop->anchor, 2);
  EXPECT_EQ(backdrop->parts[0].blendMode, 3);
  EXPECT_FLOAT_EQ(GroupColour(e, 0)[3], 0.99f);
  EXPECT_EQ(e->textures[backdrop->parts[0].groups[0].diffuseTexture].name, std::string("rgb"));
  ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 1);
  DynamicTexture* scroll = e->GetDynamicTexture(0);
  EXPECT_EQ(scroll->enabled, 1);
  EXPECT_EQ(scroll->targetModel, 0);
  EXPECT_EQ(scroll->scrollInterval, 30);
  // The Init scrolls along x alone; the change ticks below draw a step for both axes.
  EXPECT_FLOAT_EQ(scroll->scrollStep[0], 0.001f);
  EXPECT_EQ(scroll->scrollStep[1], 0);
  int moving = 0;
  for (int n = 0; n < 10; ++n) {
    Tick(kPainted, true);
    for (float step : scroll->scrollStep) {
      ASSERT_GE(step, -0.003f);
      ASSERT_LT(step, 0.0036f);
      if (step != 0) ++moving;
    }
    const float* colour = GroupColour(e, 1);
    for (int c = 0; c < 3; ++c) {
      ASSERT_GE(colour[c], 0.2f);
      ASSERT_LT(colour[c], 1.08f);
    }
  }
  // Ten ticks with two axes give 20 steps, and more than half must be non-zero, which tells real
  // draws from a scroller that was stopped.
  EXPECT_GT(moving, 10);
  // The plain variant has no scroller of its own.
  StartTheme(e, kExpander);
  EXPECT_EQ(e->objectCounts[kDynamicTextureCount], 0);
  // The change tick has to get by without a dynamic texture to write to.
  Tick(kExpander, true);
}

TEST_F(GhostThemes, EveryTriangleSwellsWithItsOwnSample) {
  for (int theme : {kExpander, kPainted}) {
    StartTheme(e, theme);
    const int slot = theme == kPainted ? 1 : 0;
    Tick(theme, true);
    // The factor is the sample over 128: 255 / 128 = 1.9921875, and silence gives exactly 1. MIDI
    // multiplies that factor, so a silent cloud shrinks to 0.3 of its base.
    struct Case {
      int left, right, level;
      bool midi;
      float leftFactor, rightFactor, alpha;
    } cases[] = {
        {128, 128, 0, false, 1, 1, -1},
        {128, 128, 255, false, 1, 1, -1},
        {255, 255, 0, false, 1.9921875f, 1.9921875f, -1},
        // A sample of 0 gives a factor of 0, which counts as 1.
        {0, 0, 0, false, 1, 1, -1},
        {255, 0, 0, false, 1.9921875f, 1, -1},
        {0, 255, 0, false, 1, 1.9921875f, -1},
        {255, 255, 0, true, 1.9921875f * 0.3f, 1.9921875f * 0.3f, 0.3f},
        {128, 128, 0, true, 0.3f, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
      SetMidi(c.midi);
      FillAudio(c.left, c.right, c.level);
      Tick(theme);
      const ModelPart& part = e->GetModel(slot)->parts[0];
      for (int i = 0; i < 3 * 3072; ++i) {
        // The 1024 triangles take one sample each, and the first 512, which are 1536 vertices,
        // take the left channel. This is the opposite order to the polyhedra, which start with the
        // right.
        float factor = i < 3 * 1536 ? c.leftFactor : c.rightFactor;
        ASSERT_NEAR(part.vertices[i], part.tangents[i] * factor, 1e-4f) << theme << " " << c.left << " " << i;
      }
      if (c.alpha >= 0) {
        ASSERT_FLOAT_EQ(GroupColour(e, slot)[3], c.alpha);
      }
    }
    // With the second control at 0 the whole cloud collapses to the origin.
    SetMidi(true, 0);
    FillAudio(255, 255, 255);
    Tick(theme);
    const ModelPart& part = e->GetModel(slot)->parts[0];
    for (int i = 0; i < 3 * 3072; ++i) ASSERT_EQ(part.vertices[i], 0);
    SetMidi(false);
  }
}

TEST_F(GhostThemes, ChangeTicksRedrawTheSpinWhichMidiScalesAfresh) {
  for (int theme : {kExpander, kPainted}) {
    StartTheme(e, theme);
    Animator* spinner = e->GetAnimator(0);
    int wide = 0;
    for (int n = 0; n < 10; ++n) {
      Tick(theme, true);
      for (float s : spinner->spin) {
        ASSERT_GE(s, -1);
        ASSERT_LT(s, 1.2f);
        // Counts spins that are clearly not zero: 10 ticks x 3 axes make 30, and more than half
        // must pass.
        if (std::fabs(s) > 0.01f) ++wide;
      }
      if (GlowEffect* glow = e->GetGlowEffect()) {
        for (float t : glow->threshold) {
          ASSERT_GE(t, 0.3f);
          ASSERT_LT(t, 0.52f);
        }
      }
      if (theme == kExpander) {
        const float* tint = e->GetFeedbackEffect()->tint;
        for (int k = 0; k < 3; ++k) {
          ASSERT_GE(tint[k], 0.4f);
          ASSERT_LT(tint[k], 1.06f);
        }
        ASSERT_EQ(tint[3], 0.5f);
      }
    }
    EXPECT_GT(wide, 15);
    // The spin the change tick drew is kept: each MIDI tick scales it anew
    // rather than the last tick's product.
    float spin[3];
    // The copy is taken before MIDI goes on, since the animator's own field will hold the scaled
    // value afterwards. Three ticks at 0.5 must each give half of the copy; scaling the field
    // itself would reach an eighth.
    for (int c = 0; c < 3; ++c) spin[c] = spinner->spin[c];
    SetMidi(true, 0.5f);
    for (int n = 0; n < 3; ++n) {
      Tick(theme);
      for (int c = 0; c < 3; ++c) ASSERT_FLOAT_EQ(spinner->spin[c], spin[c] * 0.5f);
    }
    SetMidi(false);
  }
}

TEST_F(GhostThemes, TheCloudsTurnStaysWithinOneRevolution) {
  for (int theme : {kExpander, kPainted}) {
    StartTheme(e, theme);
    Model* cloud = e->GetModel(theme == kPainted ? 1 : 0);
    // Whole turns are removed and the sign is kept: 1000.25 - 720 = 280.25 and -725.5 + 720 =
    // -5.5, while 30 is already in range. The values are exact in float, so the comparison hides
    // no rounding.
    cloud->rotation[0] = 1000.25f;
    cloud->rotation[1] = -725.5f;
    cloud->rotation[2] = 30;
    Tick(theme);
    EXPECT_FLOAT_EQ(cloud->rotation[0], 280.25f);
    EXPECT_FLOAT_EQ(cloud->rotation[1], -5.5f);
    EXPECT_FLOAT_EQ(cloud->rotation[2], 30);
    // A change tick every 100 frames redraws the spin, so the limit is tried with four different
    // speeds.
    for (int n = 0; n < 400; ++n) {
      Tick(theme, n % 100 == 0);
      FakeClock::now += 20;
      e->RenderFrame();
    }
    for (float angle : cloud->rotation) EXPECT_LT(std::fabs(angle), 360) << theme;
  }
}

TEST_F(GhostThemes, TheExpanderLeavesASlotWithoutItsCloudAlone) {
  StartTheme(e, kExpander);
  e->ClearScene();
  // The plane takes slot 0, where the theme expects its cloud. It exists and has a part, so a mere
  // null check would not stop the Update from writing to it.
  ASSERT_EQ(e->AddModel("plane", false), 0);
  Model* plane = e->GetModel(0);
  ASSERT_GT(plane->partCount, 0);
  const float first = plane->parts[0].vertices[0];
  // Loud samples would stretch a cloud by 1.9921875, so an Update that took the plane for its
  // cloud would move the vertex remembered above.
  FillAudio(255, 255, 255);
  Tick(kExpander, true);
  SetMidi(true);
  Tick(kExpander);
  SetMidi(false);
  EXPECT_EQ(plane->parts[0].vertices[0], first);
}

TEST_F(GhostThemes, GlowIsKeptButStaysOffWithoutTheCombineModes) {
  // Asked once, as the answer belongs to the GL context and not to a theme. Without the modes the
  // effect object must still exist with its settings, merely disabled.
  const bool combine = HasCombineModes(e);
  for (int theme : {kExpander, kPainted, kMorningStars}) {
    StartTheme(e, theme);
    GlowEffect* glow = e->GetGlowEffect();
    ASSERT_NE(glow, nullptr) << theme;
    EXPECT_EQ(glow->enabled, combine ? 1 : 0) << theme;
    EXPECT_EQ(glow->size, 512);
    EXPECT_EQ(glow->taps, 6);
    FillAudio(255, 0, 255);
    Tick(theme, true);
    // The Updates also do without it.
    e->DestroyGlowEffect();
    Tick(theme, true);
    Tick(theme);
  }
}

TEST_F(GhostThemes, UpdatesSkipObjectsTheSceneLacks) {
  for (int theme : kGhostThemes) RunThemeOnMissingObjects(e, theme);
}

class GhostThemesWithoutResources : public ThemeScratchTest {};

TEST_F(GhostThemesWithoutResources, EmptyPolyhedraStillScaleAndTheCloudNeedsNoFile) {
  StartTheme(e, kMorningStars);
  // A polyhedron whose mesh could not be loaded is still a model without parts, so its slot and
  // its scale remain usable.
  EXPECT_EQ(e->GetModel(1)->partCount, 0);
  FillAudio(255, 255, 0);
  Tick(kMorningStars, true);
  EXPECT_NEAR(e->GetModel(1)->scale[1], kLoudScale, 1e-5);
  StartTheme(e, kPainted);
  EXPECT_EQ(e->GetModel(0)->partCount, 0);
  ASSERT_EQ(e->GetModel(1)->partCount, 1);
  Tick(kPainted, true);
  const ModelPart& part = e->GetModel(1)->parts[0];
  // The samples filled before the theme switch still stand, so vertex 0, in the left half, swells
  // by 255 / 128. The cloud is built in code and has its part although the backdrop in slot 0 has
  // none.
  EXPECT_FLOAT_EQ(part.vertices[0], part.tangents[0] * 1.9921875f);
}

// Runs the four themes under both fixtures, once with the resources and once without.
LUMIVEX_THEME_SMOKE_SUITES(GhostThemesSmoke, GhostThemes, GhostThemesEmptySmoke, GhostThemesWithoutResources, kGhostThemes);

}  // namespace
