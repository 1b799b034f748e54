// The wave mesh themes: TheWave, TheRing, MorphoTube, MorphoChaos, Radial
// and Radial3D. The mesh builder's three shapes; what each Init sets up; what
// each Update makes of silence, full-scale samples of either sign, a flat
// spectrum and the MIDI controls; the tables the two families share across a
// switch; the guards that keep an Update inside the objects its scene really
// has; and a smoke run of every theme through real frames.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

enum { kTheWave = 7, kTheRing = 8, kMorphoTube = 9, kMorphoChaos = 10, kRadial = 41, kRadial3D = 42 };
const int kWaveThemes[] = {kTheWave, kTheRing, kMorphoTube, kMorphoChaos, kRadial, kRadial3D};

// The signals the ring and the tubes are swept with: rest, full scale of
// either sign on the two channels, and the loud one again under MIDI.
struct MeshSignal {
  int left, right;
  bool midi;
};
const MeshSignal kMeshSignals[] = {{128, 128, false}, {255, 0, false}, {0, 255, false}, {255, 0, true}};

class WaveThemes : public ThemeTest {
 protected:
  ModelPart& Part() { return e->GetModel(0)->parts[0]; }
  const float* Vertex(int k) { return Part().vertices + 3 * k; }
  float* Colour() { return FindGroupColour(e->GetModel(0)); }
};

// A model of its own, outside any theme, for the builder.
Model* FreshModel(Engine* e, int shape) {
  e->ClearScene();
  Model* model = e->GetModel(e->AddModel("xxx", false));
  EXPECT_TRUE(Model::BuildWaveMesh(model, shape));
  return model;
}

TEST_F(WaveThemes, TheMeshBuilderMakesARibbonARingAndAHelicalTube) {
  for (int shape : {0, 1, 2, 3}) {
    Model* model = FreshModel(e, shape);
    ASSERT_EQ(model->partCount, 1);
    ModelPart& part = model->parts[0];
    ASSERT_EQ(part.vertexCount, 1024);
    ASSERT_EQ(part.groupCount, 1);
    ASSERT_EQ(part.groups[0].triangleCount, 1022);
    for (int k = 0; k < 2 * 1024; ++k) ASSERT_EQ(part.texCoords[k], 0) << shape;
    int highest = 0;
    const uint16_t* t = part.groups[0].indices;
    for (int n = 0; n < 3 * 1022; ++n) highest = std::max(highest, (int)t[n]);
    // Normals were computed for every vertex a triangle uses (the mean of
    // its faces' unit normals); the tube's triangles leave the vertices
    // from 520 on without any.
    for (int k = 0; k < 1024; ++k) {
      const float* n = part.normals + 3 * k;
      float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (shape < 2 || k < 520) {
        ASSERT_GT(length, 0.5f) << shape << " " << k;
        ASSERT_LE(length, 1.0001f) << shape << " " << k;
      } else {
        ASSERT_EQ(length, 0) << k;
      }
    }
    for (int i = 0; i < 512; ++i) {
      const float* top = part.vertices + 3 * i;
      const float* bottom = part.vertices + 3 * (512 + i);
      if (shape == 0) {
        ASSERT_FLOAT_EQ(top[0], 128 - i * 0.5f);
        ASSERT_FLOAT_EQ(bottom[0], top[0]);
        ASSERT_FLOAT_EQ(top[1], 0.5f);
        ASSERT_FLOAT_EQ(bottom[1], -0.5f);
        ASSERT_EQ(top[2], 0);
      } else if (shape == 1) {
        ASSERT_EQ(top[2], 0);
        ASSERT_EQ(bottom[2], 0);
      }
    }
    if (shape == 1) {
      // 512 steps round the circle: a quarter turn every 128 vertices.
      struct Point {
        int i;
        float top[2], bottom[2];
      } points[] = {{0, {35, 0}, {34.5f, 0}},
                    {64, {24.74874f, 24.74874f}, {24.39518f, 24.39518f}},
                    {128, {0, 35}, {0, 34.5f}},
                    {256, {-35, 0}, {-34.5f, 0}},
                    {384, {0, -35}, {0, -34.5f}}};
      for (const Point& p : points) {
        for (int c = 0; c < 2; ++c) {
          EXPECT_NEAR(part.vertices[3 * p.i + c], p.top[c], 1e-3) << p.i;
          EXPECT_NEAR(part.vertices[3 * (512 + p.i) + c], p.bottom[c], 1e-3) << p.i;
        }
      }
    }
    if (shape < 2) {
      // 511 quads between the rows, the strip open between 511 and 0.
      EXPECT_EQ(highest, 1023);
      const uint16_t first[6] = {0, 1, 512, 1, 513, 512};
      for (int n = 0; n < 6; ++n) EXPECT_EQ(t[n], first[n]) << shape;
      const uint16_t last[6] = {510, 511, 1022, 511, 1023, 1022};
      for (int n = 0; n < 6; ++n) EXPECT_EQ(t[6 * 510 + n], last[n]) << shape;
    } else {
      // Rings of 8 vertices an eighth of a turn apart, 4 units above one
      // another from -128.
      struct Point {
        int k;
        float v[3];
      } points[] = {{0, {50, -128, 0}},
                    {2, {0, -128, 50}},
                    {9, {35.35534f, -124, 35.35534f}},
                    {12, {-50, -124, 0}},
                    {1023, {35.35534f, 380, -35.35534f}}};
      for (const Point& p : points) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(part.vertices[3 * p.k + c], p.v[c], 1e-3) << p.k << " " << c;
      }
      // The helix joins consecutive vertices and reaches vertex 519 only.
      EXPECT_EQ(highest, 519);
      const uint16_t first[6] = {0, 8, 9, 9, 1, 0};
      for (int n = 0; n < 6; ++n) EXPECT_EQ(t[n], first[n]);
    }
  }
  EXPECT_FALSE(Model::BuildWaveMesh(nullptr, 0));
}

TEST_F(WaveThemes, InitsSetTheirCameraEffectsAndModel) {
  struct Case {
    int theme;
    float cameraZ, fieldOfView, scale;
    int glowSize, taps, spread;
    float threshold, tintAlpha;
    int blend, animators, lights;
    bool lit, environment;
  } cases[] = {
      {kTheWave, -100, 60, 1.02f, 512, 4, 2, 0.3f, 0.5f, 5, 0, 0, false, false},
      {kTheRing, -100, 60, 1.02f, 512, 4, 2, 0.3f, 0.5f, 5, 1, 0, false, false},
      {kMorphoTube, -250, 60, 1.02f, 512, 4, 2, 0.3f, 0.5f, 0, 1, 1, true, true},
      {kMorphoChaos, -40, 140, 1.02f, 512, 4, 2, 0.3f, 0.5f, 5, 1, 1, true, true},
      {kRadial, -160, 50, 1.02f, 256, 8, 5, 0.5f, 0.95f, 5, 1, 0, false, false},
      {kRadial3D, 0, 120, 1.01f, 512, 6, 2, 0.5f, 0.95f, 5, 1, 0, false, false},
  };
  // Where the driver lacks the combine modes the glow is kept, switched off.
  const bool combine = HasCombineModes(e);
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    EXPECT_FLOAT_EQ(e->cameraPosition[2], c.cameraZ) << c.theme;
    EXPECT_FLOAT_EQ(e->fieldOfView, c.fieldOfView) << c.theme;
    for (float r : e->cameraRotation) EXPECT_EQ(r, 0) << c.theme;
    FeedbackEffect* feedback = e->GetFeedbackEffect();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->enabled, 1);
    EXPECT_FLOAT_EQ(feedback->scale[0], c.scale) << c.theme;
    EXPECT_FLOAT_EQ(feedback->tint[3], c.tintAlpha) << c.theme;
    GlowEffect* glow = e->GetGlowEffect();
    ASSERT_NE(glow, nullptr) << "the glow is kept even where it cannot show";
    EXPECT_EQ(glow->enabled, combine ? 1 : 0) << c.theme;
    EXPECT_EQ(glow->size, c.glowSize) << c.theme;
    EXPECT_EQ(glow->taps, c.taps) << c.theme;
    EXPECT_EQ(glow->spread, c.spread) << c.theme;
    EXPECT_FLOAT_EQ(glow->threshold[0], c.threshold) << c.theme;
    ASSERT_EQ(e->objectCounts[kModelCount], 1);
    Model* model = e->GetModel(0);
    EXPECT_EQ(model->enabled, 1);
    EXPECT_EQ(model->frustumCulling, 0);
    EXPECT_EQ(model->parts[0].blendMode, c.blend) << c.theme;
    EXPECT_NE(model->parts[0].groups[0].diffuseTexture, 0) << c.theme;
    EXPECT_EQ(model->parts[0].groups[0].envTexture != 0, c.environment) << c.theme;
    if (c.lit) {
      EXPECT_EQ(model->unlit, 0);
      ASSERT_EQ(e->objectCounts[kLightCount], c.lights);
      EXPECT_EQ(e->GetLight(0)->enabled, 1);
    }
    for (int k = 0; k < 3; ++k) EXPECT_GE(Colour()[k], 0.2f);
    if (c.blend == 5) {
      EXPECT_FLOAT_EQ(Colour()[3], 0.99f) << c.theme;
    }
    ASSERT_EQ(e->objectCounts[kAnimatorCount], c.animators) << c.theme;
    if (c.theme == kTheRing) {
      Animator* ring = e->GetAnimator(0);
      EXPECT_EQ(ring->spin[0], 0);
      EXPECT_EQ(ring->spin[1], 0);
      EXPECT_LE(std::fabs(ring->spin[2]), 1.2f);
    }
  }
  // Radial's spins are fixed and recorded for the MIDI branch.
  StartTheme(e, kRadial);
  EXPECT_FLOAT_EQ(e->GetAnimator(0)->spin[2], 20);
  StartTheme(e, kRadial3D);
  for (float s : e->GetAnimator(0)->spin) EXPECT_FLOAT_EQ(s, 0.5f);
}

// The ribbons and flat rings: the left channel moves the top row by its
// deviation over the divisor, the right one the bottom row the other way;
// MIDI scales both by c1. The spectrum plays no part.
TEST_F(WaveThemes, RibbonsAndRadial3DFollowTheDeviationOverTheDivisor) {
  struct Case {
    int theme, axis;
    float floor, top;
  } themes[] = {{kTheWave, 1, 2, 10.8f}, {kRadial, 1, 1, 3.2f}, {kRadial3D, 2, 1, 3.2f}};
  struct Signal {
    int left, right, level;
    bool midi;
  } signals[] = {{128, 128, 0, false}, {255, 0, 0, false}, {0, 255, 0, false}, {255, 255, 255, false},
                 {255, 0, 0, true},    {128, 128, 0, true}};
  for (const Case& c : themes) {
    StartTheme(e, c.theme);
    Tick(c.theme, true);
    const float d = themeDrift[0];
    EXPECT_GE(d, c.floor) << c.theme;
    EXPECT_LT(d, c.top) << c.theme;
    for (const Signal& s : signals) {
      SetMidi(s.midi, 0.3f);
      FillAudio(s.left, s.right, s.level);
      Tick(c.theme);
      const float g = s.midi ? 0.3f : 1;
      const float up = std::fabs(s.left - 128.0f) / d * g, down = -(std::fabs(s.right - 128.0f) / d * g);
      for (int i = 0; i < 512; ++i) {
        ASSERT_FLOAT_EQ(Vertex(i)[c.axis], up) << c.theme << " " << s.left;
        ASSERT_FLOAT_EQ(Vertex(512 + i)[c.axis], down) << c.theme << " " << s.right;
      }
      if (c.theme == kTheWave) {
        EXPECT_FLOAT_EQ(Vertex(100)[0], 128 - 50.0f);
        EXPECT_FLOAT_EQ(Colour()[3], s.midi ? 0.3f : 0.99f);
      } else {
        EXPECT_FLOAT_EQ(Colour()[3], s.midi ? 0.4f : 0.99f);
      }
      if (c.theme == kRadial3D) {
        // Bent out of its plane only: the ring keeps its radii.
        EXPECT_NEAR(std::hypot(Vertex(7)[0], Vertex(7)[1]), 35, 1e-4);
        EXPECT_NEAR(std::hypot(Vertex(519)[0], Vertex(519)[1]), 34.5f, 1e-4);
      }
    }
    SetMidi(false);
    // The largest deviation moves a vertex by at most 128 over the floor.
    FillAudio(0, 0, 0);
    Tick(c.theme);
    EXPECT_LE(std::fabs(Vertex(0)[c.axis]), 128 / c.floor) << c.theme;
  }
}

TEST_F(WaveThemes, TheRingSwellsOutwardAndInwardAndClosesOnItsLastVertex) {
  StartTheme(e, kTheRing);
  Tick(kTheRing, true);
  EXPECT_GE(themeDrift[0], 2);
  EXPECT_LT(themeDrift[0], 10.8f);
  // The deviation divisor the change tick drew, set to one easy to work by.
  themeDrift[0] = 4;
  // The left channel swells the outer row, the right one pulls the inner in,
  // both by |W - 128| / 4 (times 0.3 with MIDI).
  const float outer[] = {35, 66.75f, 67, 44.525f}, inner[] = {35, 3, 3.25f, 25.4f};
  // Where vertices 64, 128, 256 and 384 of a row lie on a circle of radius 1.
  const float points[4][3] = {{64, 0.7071068f, 0.7071068f}, {128, 0, 1}, {256, -1, 0}, {384, 0, -1}};
  for (int n = 0; n < 4; ++n) {
    const MeshSignal& s = kMeshSignals[n];
    SetMidi(s.midi, 0.3f);
    FillAudio(s.left, s.right, 255);
    Tick(kTheRing);
    for (const auto& p : points) {
      const int i = (int)p[0];
      for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(Vertex(i)[c], outer[n] * p[1 + c], 1e-3) << s.left << " " << i;
        EXPECT_NEAR(Vertex(512 + i)[c], inner[n] * p[1 + c], 1e-3) << s.right << " " << i;
      }
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Vertex(0)[c], Vertex(1023)[c]);
    EXPECT_FLOAT_EQ(Colour()[3], s.midi ? 0.6f : 0.99f);
  }
}

TEST_F(WaveThemes, TubesSwellWithTheCentredSampleAndMidiRecoloursThem) {
  for (int theme : {kMorphoTube, kMorphoChaos}) {
    SetMidi(false);
    StartTheme(e, theme);
    Tick(theme, true);
    themeDrift[0] = 4;
    float spin[3];
    std::copy(e->GetAnimator(0)->spin, e->GetAnimator(0)->spin + 3, spin);
    float colour[3];
    std::copy(Colour(), Colour() + 3, colour);
    const float h[4][2] = {{50, 50}, {81.75f, 18}, {18, 81.75f}, {59.525f, 40.4f}};
    for (int n = 0; n < 4; ++n) {
      const MeshSignal& s = kMeshSignals[n];
      SetMidi(s.midi, 0.3f);
      FillAudio(s.left, s.right, 255);
      Tick(theme);
      // Each vertex at radius (W - 128) / 4 + 50 (the deviation times 0.3
      // with MIDI), left channel first; its height kept.
      const float radius[2] = {h[n][0], h[n][1]};
      struct Point {
        int k;
        float x, y, z;  // on a tube of radius 1
      } points[] = {{0, 0, -128, 1},
                    {2, 1, -128, 0},
                    {5, -0.7071068f, -128, -0.7071068f},
                    {511, -0.7071068f, 124, 0.7071068f},
                    {512, 0, 128, 1},
                    {518, -1, 128, 0}};
      for (const Point& p : points) {
        const float r = radius[p.k < 512 ? 0 : 1];
        EXPECT_NEAR(Vertex(p.k)[0], r * p.x, 1e-3) << theme << " " << s.left << " " << p.k;
        EXPECT_FLOAT_EQ(Vertex(p.k)[1], p.y) << p.k;
        EXPECT_NEAR(Vertex(p.k)[2], r * p.z, 1e-3) << theme << " " << s.left << " " << p.k;
      }
      Animator* animator = e->GetAnimator(0);
      for (int c = 0; c < 3; ++c) {
        if (s.midi) {
          EXPECT_FLOAT_EQ(Colour()[c], (float)((double)colour[c] * 0.3f + 0.05));
          // MorphoTube scales its spin by c2; MorphoChaos leaves it alone.
          EXPECT_FLOAT_EQ(animator->spin[c], theme == kMorphoTube ? spin[c] * 0.3f : spin[c]) << theme;
        } else {
          EXPECT_FLOAT_EQ(Colour()[c], colour[c]);
          EXPECT_FLOAT_EQ(animator->spin[c], spin[c]);
        }
      }
    }
  }
}

TEST_F(WaveThemes, ChangeTicksDrawNewColoursSpinsAndTrails) {
  struct Case {
    int theme;
    float floor, top;
    bool zoomXY, spinXY;
  } cases[] = {{kTheWave, 2, 10.8f, true, false},  {kTheRing, 2, 10.8f, true, false},
               {kMorphoTube, 2, 10.8f, false, true}, {kMorphoChaos, 2, 10.8f, false, true},
               {kRadial, 1, 3.2f, true, false},     {kRadial3D, 1, 3.2f, false, true}};
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    for (int n = 0; n < 20; ++n) {
      Tick(c.theme, true);
      EXPECT_GE(themeDrift[0], c.floor);
      EXPECT_LT(themeDrift[0], c.top);
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(Colour()[k], 0.2f);
        EXPECT_LT(Colour()[k], 1.08f);
      }
      FeedbackEffect* feedback = e->GetFeedbackEffect();
      if (c.theme != kRadial3D) {
        for (int k = 0; k < 3; ++k) EXPECT_GE(feedback->tint[k], 0.4f);
        EXPECT_FLOAT_EQ(feedback->tint[3], 0.5f);
        if (c.zoomXY) {
          EXPECT_GE(feedback->scale[0], 1);
          EXPECT_LT(feedback->scale[1], 1.11f);
        } else {
          EXPECT_FLOAT_EQ(feedback->scale[0], 1.04f);
        }
      } else {
        EXPECT_FLOAT_EQ(feedback->scale[0], 1.01f);
        EXPECT_FLOAT_EQ(feedback->tint[3], 0.95f);
      }
      if (c.theme >= kRadial) {
        GlowEffect* glow = e->GetGlowEffect();
        EXPECT_GE(glow->threshold[0], 0.3f);
        EXPECT_LT(glow->threshold[0], 0.85f);
        EXPECT_FLOAT_EQ(glow->threshold[3], 0.5f);
      }
      if (e->objectCounts[kAnimatorCount] > 0 && c.theme != kRadial) {
        Animator* animator = e->GetAnimator(0);
        for (int k = 0; k < 3; ++k) {
          EXPECT_LT(std::fabs(animator->spin[k]), 1.2f);
          if (!c.spinXY && k < 2) {
            EXPECT_EQ(animator->spin[k], 0);
          }
        }
      }
    }
    if (c.theme == kRadial) {
      EXPECT_FLOAT_EQ(e->GetAnimator(0)->spin[2], 20);
    }
  }
}

TEST_F(WaveThemes, TheTwoFamiliesShareTheirColourAndSpinTablesAcrossASwitch) {
  // Radial3D's Init records its spin; MorphoTube's MIDI branch reads it until
  // its own change tick rewrites it.
  StartTheme(e, kRadial3D);
  StartTheme(e, kMorphoTube);
  SetMidi(true, 0.5f);
  Tick(kMorphoTube);
  for (float s : e->GetAnimator(0)->spin) EXPECT_FLOAT_EQ(s, 0.25f);
  // TheWave's colour of its last change tick carries over to the tube.
  StartTheme(e, kTheWave);
  SetMidi(false);
  Tick(kTheWave, true);
  float colour[3];
  std::copy(Colour(), Colour() + 3, colour);
  StartTheme(e, kMorphoChaos);
  SetMidi(true, 0.5f);
  Tick(kMorphoChaos);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(Colour()[c], (float)((double)colour[c] * 0.5f + 0.05));
}

TEST_F(WaveThemes, AForeignDivisorCannotBlowTheMeshUp) {
  // An Update run before its first change tick finds another theme's drift
  // there; the family's floor (2, or 1 for Radial) keeps the mesh finite and
  // a deviation of 128 within 64 (or 128) units.
  struct Case {
    int theme, vertex, axis;
    float foreign, moved;
  } cases[] = {
      {kTheWave, 0, 1, 0, 64},          {kTheRing, 1, -1, -0.25f, 64 + 35},
      {kMorphoTube, 0, 2, 0.5f, -14},   {kMorphoChaos, 0, 2, 0, -14},
      {kRadial, 0, 1, 0, 128},          {kRadial3D, 0, 2, -1, 128},
  };
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    themeDrift[0] = c.foreign;
    FillAudio(0, 255, 0);
    Tick(c.theme);
    for (int k = 0; k < 3 * 1024; ++k) ASSERT_TRUE(std::isfinite(Part().vertices[k])) << c.theme;
    const float* v = Vertex(c.vertex);
    float moved = c.axis < 0 ? std::hypot(v[0], v[1]) : v[c.axis];
    EXPECT_NEAR(moved, c.moved, 1e-4) << c.theme;
  }
}

TEST_F(WaveThemes, SpinningModelsKeepTheirTurnsWithinOneRevolution) {
  for (int theme : {kTheRing, kMorphoTube, kRadial, kRadial3D}) {
    StartTheme(e, theme);
    Tick(theme, true);
    Model* model = e->GetModel(0);
    model->rotation[0] = 720.25f;
    model->rotation[2] = -3600.5f;
    Tick(theme);
    EXPECT_NEAR(model->rotation[0], 0.25f, 1e-3) << theme;
    EXPECT_NEAR(model->rotation[2], -0.5f, 1e-3) << theme;
    // Through real frames the animator keeps turning it, never past a turn.
    float before[3];
    std::copy(model->rotation, model->rotation + 3, before);
    bool turned = false;
    for (int n = 0; n < 300; ++n) {
      Tick(theme);
      for (float angle : model->rotation) ASSERT_LT(std::fabs(angle), 360) << theme;
      testing_support::FakeClock::now += 20;
      e->RenderFrame();
      for (int c = 0; c < 3; ++c) turned = turned || model->rotation[c] != before[c];
    }
    EXPECT_TRUE(turned) << theme;
  }
}

TEST_F(WaveThemes, UpdatesSkipObjectsTheSceneLacks) {
  for (int theme : kWaveThemes) RunThemeOnMissingObjects(e, theme);
  // A model without its mesh (out of memory at Init) is skipped as well.
  for (int theme : kWaveThemes) {
    StartTheme(e, theme);
    e->GetModel(0)->FreeParts();
    FillAudio(255, 0, 255);
    Tick(theme, true);
    SetMidi(true);
    Tick(theme);
    SetMidi(false);
    EXPECT_EQ(e->GetModel(0)->partCount, 0);
  }
}

LUMIVEX_THEME_SMOKE_SUITES(WaveThemesSmoke, WaveThemes, WaveThemesEmptyFolder, ThemeScratchTest, kWaveThemes);

}  // namespace
