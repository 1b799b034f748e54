// The model themes of GearThemes.cpp: SoundHammer, SoundGear and
// PaintedCombo, ChainedSoul, PowerSurge, Laserlayer and LaserlayerSimple.
// What each Update makes of silence, full-scale samples, a flat spectrum and
// the MIDI controls; the ring's cube mesh; the drive sequence of Laserlayer;
// the guards that keep an Update inside the objects its scene has; and a
// smoke run of every one of these themes through real frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/ThemeDispatch.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

#include <GL/gl.h>

namespace {

using namespace testing_support;

const int kGearThemes[] = {15, 16, 17, 23, 40, 62, 63};

class GearThemes : public ThemeTest {
 protected:
  void TearDown() override {
    useAlternateTexture = 0;
    ThemeTest::TearDown();
  }
  Model* M(int k) { return e->GetModel(k); }
  LensFlare* F(int k) { return e->GetLensFlare(k); }
};

TEST_F(GearThemes, CubeMeshHasSixOutwardFacesOfFourVertices) {
  StartTheme(e, 16);
  Model cube;
  cube.Init(e);
  ASSERT_TRUE(BuildCubeMesh(&cube));
  ASSERT_EQ(cube.partCount, 1);
  const ModelPart& part = cube.parts[0];
  ASSERT_EQ(part.vertexCount, 24);
  ASSERT_EQ(part.groups[0].triangleCount, 12);
  // Each face's vertices share one coordinate at +-50, and its normal points
  // that way: out of the box.
  const int axis[6] = {2, 0, 0, 2, 1, 1};
  const float side[6] = {-50, -50, 50, 50, 50, -50};
  for (int f = 0; f < 6; ++f) {
    for (int v = 4 * f; v < 4 * f + 4; ++v) {
      ASSERT_EQ(part.vertices[3 * v + axis[f]], side[f]) << f;
      ASSERT_NEAR(part.normals[3 * v + axis[f]] * side[f], 50, 1) << f;
      ASSERT_EQ(part.texCoords[2 * v], 0);
    }
    const uint16_t* t = part.groups[0].indices + 6 * f;
    const uint16_t expected[6] = {(uint16_t)(4 * f), (uint16_t)(4 * f + 1), (uint16_t)(4 * f + 3),
                                  (uint16_t)(4 * f + 1), (uint16_t)(4 * f + 2), (uint16_t)(4 * f + 3)};
    for (int k = 0; k < 6; ++k) ASSERT_EQ(t[k], expected[k]) << f;
  }
  cube.Destroy();
  EXPECT_FALSE(BuildCubeMesh(nullptr));
}

TEST_F(GearThemes, SoundGearWidensEachCubeAndFlareByItsGroupsDeviation) {
  for (int theme : {16, 17}) {
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], 18);
    ASSERT_EQ(e->objectCounts[kLensFlareCount], 16);
    ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 1);
    EXPECT_EQ(e->GetDynamicTexture(0)->channel, kCubeMapChannel);
    EXPECT_EQ(theme == 17, e->GetFeedbackEffect() != nullptr);
    EXPECT_EQ(M(5)->parts[0].vertexCount, 24);
    EXPECT_EQ(F(4)->attachmentCount, 4);
    // Group g's 64 entries at 128 + g: D = 64 g.
    struct Case {
      bool midi;
      int offset;
    } cases[] = {{false, 0}, {false, 1}, {true, 1}};
    for (const Case& c : cases) {
      SetMidi(c.midi);
      for (int i = 0; i < kAudioEntries; ++i) waveform[i] = 128 + c.offset * (i / 64);
      Tick(theme);
      for (int g = 0; g < 16; ++g) {
        float d = 64.0f * g * c.offset;
        float width = 1 + d * 0.03125f / 12;
        ASSERT_NEAR(M(1 + g)->scale[0], c.midi ? width * 0.3f : width, 1e-5) << g;
        ASSERT_EQ(M(1 + g)->scale[1], 1);
        ASSERT_EQ(M(1 + g)->scaleOn, 1);
        ASSERT_NEAR(F(g)->size, c.midi ? d * 0.015625f * 5 * 0.3f : d * 0.015625f * 10 / 12, 1e-4) << g;
      }
    }
    SetMidi(false);
    // Full scale the other way: 127 per entry.
    FillAudio(255, 255, 0);
    Tick(theme);
    EXPECT_NEAR(F(9)->size, 64 * 127 * 0.015625f * 10 / 12, 1e-3);
    // One change-tick colour for all sixteen flares, a drift in [-1, 1.2).
    Tick(theme, true);
    for (int g = 0; g < 16; ++g) {
      for (int ch = 0; ch < 3; ++ch) {
        ASSERT_EQ(F(g)->color[ch], F(0)->color[ch]);
        ASSERT_GE(F(g)->color[ch], 0.4f);
        ASSERT_LT(F(g)->color[ch], 1.06f);
      }
    }
    for (float d : themeDrift) {
      EXPECT_GE(d, -1);
      EXPECT_LT(d, 1.2f);
    }
  }
}

TEST_F(GearThemes, PowerSurgeLiftsTheLeftWallAndLowersTheRight) {
  StartTheme(e, 40);
  ParticleSystem* sparks = e->GetParticleSystem(0);
  ASSERT_EQ(sparks->count, 1024);
  EXPECT_EQ(sparks->active, 1);
  EXPECT_FLOAT_EQ(sparks->particles[511].position[0], -200 + 511 * 0.78125f);
  EXPECT_FLOAT_EQ(sparks->particles[1023].position[0], -200 + 511 * 0.78125f);
  EXPECT_FLOAT_EQ(sparks->particles[3].color[3], 0.2f);
  struct Case {
    int left, right;
    bool midi;
    float up, down;
  } cases[] = {
      {128, 128, false, 130, 130},
      {255, 0, false, 257, 2},
      {0, 255, false, 258, 3},
      {255, 0, true, 130 + 127 * 0.5f, 130 - 128 * 0.5f},
  };
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillAudio(c.left, c.right, 0);
    Tick(40);
    for (int i = 0; i < 512; ++i) {
      ASSERT_NEAR(sparks->particles[i].position[1], c.up, 1e-4);
      ASSERT_NEAR(sparks->particles[512 + i].position[1], c.down, 1e-4);
      if (c.midi) {
        ASSERT_FLOAT_EQ(sparks->particles[i].color[3], 0.3f);
      }
    }
  }
  SetMidi(false);
  Tick(40, true);
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_EQ(sparks->particles[700].color[ch], F(1)->color[ch]);
    EXPECT_GE(F(0)->color[ch], 0.4f);
  }
  EXPECT_EQ(sparks->particles[700].color[3], 1);
}

// The highest and lowest points of a model as drawn: its vertices through
// the model's own matrix.
void DrawnHeightRange(Model* m, float* bottom, float* top, float* topX) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  m->PushTransform();
  float matrix[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
  m->PopTransform();
  *bottom = 1e9f;
  *top = -1e9f;
  for (int p = 0; p < m->partCount; ++p) {
    const ModelPart& part = m->parts[p];
    for (int v = 0; v < part.vertexCount; ++v) {
      const float* q = part.vertices + 3 * v;
      float x = matrix[0] * q[0] + matrix[4] * q[1] + matrix[8] * q[2] + matrix[12];
      float y = matrix[1] * q[0] + matrix[5] * q[1] + matrix[9] * q[2] + matrix[13];
      *bottom = std::min(*bottom, y);
      if (y > *top) {
        *top = y;
        *topX = x;
      }
    }
  }
}

// Each electrode stands on the floor line and reaches up into its flare, on
// the line the sparks run along.
TEST_F(GearThemes, PowerSurgesElectrodesReachUpToTheirFlares) {
  StartTheme(e, 40);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Model* electrode = M(1 + i);
    ASSERT_NE(electrode, nullptr);
    ASSERT_GT(electrode->partCount, 0);
    float bottom, top, topX;
    DrawnHeightRange(electrode, &bottom, &top, &topX);
    EXPECT_NEAR(bottom, -30, 1);
    EXPECT_NEAR(top, F(i)->position[1], 10) << "the tip, from " << bottom << " to " << top;
    EXPECT_NEAR(topX, F(i)->position[0], 1);
  }
}

TEST_F(GearThemes, ChainedSoulSwellsFlaresByPairGroupsAndSpinsByTheRunningSums) {
  StartTheme(e, 23);
  ASSERT_EQ(e->objectCounts[kLensFlareCount], 32);
  EXPECT_EQ(F(31)->attachmentCount, 16);
  EXPECT_EQ(F(31)->attachments[15].vertex, 100 + 16 * 31 + 15);
  Animator* spinner = e->GetAnimator(0);
  // A constant pair value P: group sums of 16P, a spin total of 4352P.
  struct Case {
    int left, right;
    bool midi;
  } cases[] = {{128, 128, false}, {255, 255, false}, {0, 0, false}, {200, 100, false}, {255, 255, true}};
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillAudio(c.left, c.right, 0);
    Tick(23);
    float p = (float)(c.left + c.right - 256);
    float size = 16 * p * 0.03125f * 0.0078125f * 60 + 5;
    for (int k = 0; k < 32; ++k) ASSERT_NEAR(F(k)->size, c.midi ? size * 0.3f : size, 1e-4) << k;
    EXPECT_NEAR(spinner->spin[2], 4352 * p * 0.0009765625f * 20 * 0.0078125f, 1e-3);
  }
  // The change tick's colour lands in one flare and its table entry, which
  // the MIDI branch dims by the first control.
  SetMidi(false);
  Tick(23, true);
  int changed = -1;
  float before[32][4];
  for (int n = 0; n < 40 && changed < 0; ++n) {
    for (int k = 0; k < 32; ++k) {
      for (int ch = 0; ch < 4; ++ch) before[k][ch] = F(k)->color[ch];
    }
    Tick(23, true);
    for (int k = 0; k < 32 && changed < 0; ++k) {
      if (F(k)->color[0] != before[k][0]) changed = k;
    }
  }
  ASSERT_GE(changed, 0);
  float colour[3] = {F(changed)->color[0], F(changed)->color[1], F(changed)->color[2]};
  SetMidi(true, 0.5f);
  Tick(23);
  for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(F(changed)->color[ch], colour[ch] * 0.5f);
  EXPECT_EQ(F(changed)->color[3], 1);
}

TEST_F(GearThemes, SoundHammerPartsItsModelsByTheWholeSpectrum) {
  StartTheme(e, 15);
  ParticleSystem* sparks = e->GetParticleSystem(0);
  ASSERT_EQ(sparks->count, 6000);
  const float box[3] = {sparks->emitBox[0], sparks->emitBox[1], sparks->emitBox[2]};
  // Silence: both models at 0 and the emit box as Init left it.
  Tick(15);
  EXPECT_EQ(M(0)->position[1], 0);
  EXPECT_EQ(M(1)->position[1], 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(sparks->emitBox[k], box[k]);
  struct Case {
    int level;
    bool midi;
    float lift, boxHalf;
  } cases[] = {
      {64, false, 150, 150},
      {255, false, 150 * 255 / 64.0f, 150 * 255 / 64.0f},
      {64, true, 70 * 0.3f, 150},
  };
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillAudio(128, 128, c.level);
    Tick(15);
    EXPECT_NEAR(M(0)->position[1], -c.lift, 1e-4);
    EXPECT_NEAR(M(1)->position[1], c.lift, 1e-4);
    ParticleSystem probe;
    probe.Init(e);
    probe.SetEmitBox(c.boxHalf, 500, c.boxHalf);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sparks->emitBox[k], probe.emitBox[k], 1e-3);
    probe.FreeArrays();
  }
  EXPECT_FLOAT_EQ(sparks->size, 2.4f);
  SetMidi(false);
  for (int n = 0; n < 20; ++n) {
    Tick(15, true);
    for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(sparks->endColor[ch], sparks->startColor[ch]);
    // The camera keeps its heights negated.
    float y = -e->cameraPosition[1];
    ASSERT_TRUE(y == 0 || y == 100 || y == -40) << y;
  }
  float rgb[3] = {sparks->startColor[0], sparks->startColor[1], sparks->startColor[2]};
  SetMidi(true, 0.5f);
  Tick(15);
  for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(sparks->startColor[ch], rgb[ch] * 0.5f);
}

TEST_F(GearThemes, LaserlayerOpensTheLidTakesTheDiscInAndThenFires) {
  StartTheme(e, 62);
  ASSERT_EQ(e->objectCounts[kModelCount], 4);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 3);
  Animator* spin = e->GetAnimator(0);
  Animator* swing = e->GetAnimator(1);
  Animator* approach = e->GetAnimator(2);
  ParticleSystem* beam = e->GetParticleSystem(0);
  FillAudio(128, 128, 64);
  // Closed lid, disc out: only the lid swings.
  Tick(62);
  EXPECT_EQ(swing->enabled, 1);
  EXPECT_EQ(spin->enabled, 0);
  EXPECT_EQ(approach->enabled, 0);
  EXPECT_EQ(F(0)->enabled, 0);
  EXPECT_EQ(beam->active, 0);
  // Lid open: the disc spins and comes in.
  M(3)->SetRotation(0, -120, 0);
  Tick(62);
  EXPECT_EQ(swing->enabled, 0);
  EXPECT_EQ(spin->enabled, 1);
  EXPECT_EQ(approach->enabled, 1);
  EXPECT_EQ(beam->active, 0);
  EXPECT_EQ(beam->drift[2], 2);
  // Disc in: the beam fires by the whole spectrum, the approach stops.
  M(2)->SetPosition(0, 0, -1);
  float yaw = e->cameraRotation[1];
  themeDrift[0] = 0.5f;
  Tick(62);
  EXPECT_EQ(approach->enabled, 0);
  EXPECT_EQ(F(0)->enabled, 1);
  EXPECT_EQ(beam->active, 1);
  EXPECT_FLOAT_EQ(beam->drift[2], 64 * 0.0078125f * 10);
  EXPECT_NE(e->cameraRotation[1], yaw);
  SetMidi(true, 0.5f);
  Tick(62);
  EXPECT_FLOAT_EQ(beam->drift[2], 64 * 0.0078125f * 10 * 0.5f);
  EXPECT_FLOAT_EQ(F(0)->color[3], 0.5f);
  EXPECT_FLOAT_EQ(F(0)->size, 20);
  EXPECT_FLOAT_EQ(beam->startColor[3], 0.25f);
  EXPECT_FLOAT_EQ(beam->endColor[3], 0.25f);
  EXPECT_FLOAT_EQ(beam->size, 1);
}

TEST_F(GearThemes, TheLidsTextureFollowsTheMediaSource) {
  // With pictures the lid takes the one on show at the switch; the first
  // change tick makes it opaque for every source but the bare one, whether
  // or not a picture is ready yet.
  const int32_t picture = e->LoadTexture("cdcover", GL_REPEAT, false);
  ASSERT_NE(picture, 0);
  struct Case {
    int theme, lid, source;
    bool pictureShown;
    float alpha;
    bool textured;
  } cases[] = {{62, 3, 0, false, 0.5f, false}, {62, 3, 2, true, 1, true},  {62, 3, 2, false, 1, false},
               {63, 1, 0, false, 0.5f, false}, {63, 1, 2, true, 1, true},  {63, 1, 2, false, 1, false}};
  for (const Case& c : cases) {
    useAlternateTexture = c.source;
    mediaTexture = c.pictureShown ? picture : 0;
    StartTheme(e, c.theme);
    Tick(c.theme, true);
    const MaterialGroup& group = M(c.lid)->parts[0].groups[0];
    EXPECT_FLOAT_EQ(group.diffuse[3], c.alpha) << c.theme << " " << c.source;
    EXPECT_EQ(group.diffuseTexture != 0, c.textured) << c.theme << " " << c.source;
  }
}

TEST_F(GearThemes, LaserlayerSimpleDrawsDriftsButNeverMovesItsCamera) {
  StartTheme(e, 63);
  ASSERT_EQ(e->objectCounts[kModelCount], 3);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 3);
  EXPECT_FLOAT_EQ(e->GetAnimator(2)->spin[2], 4);
  float position[3], rotation[3];
  for (int k = 0; k < 3; ++k) {
    position[k] = e->cameraPosition[k];
    rotation[k] = e->cameraRotation[k];
  }
  int drawn = 0;
  for (int n = 0; n < 20; ++n) {
    themeDrift[0] = 5;
    Tick(63, true);
    if (themeDrift[0] != 5) ++drawn;
    Tick(63);
  }
  EXPECT_EQ(drawn, 20);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(e->cameraPosition[k], position[k]);
    EXPECT_EQ(e->cameraRotation[k], rotation[k]);
  }
}

TEST_F(GearThemes, UpdatesSkipObjectsTheSceneLacks) {
  for (int theme : kGearThemes) RunThemeOnMissingObjects(e, theme);
}

TEST_F(GearThemes, GlowsAreKeptOrDroppedAsTheirThemesChoose) {
  const bool combine = HasCombineModes(e);
  for (int theme : {15, 16, 40}) ExpectGlowKept(e, theme, combine);
  StartTheme(e, 23);
  EXPECT_EQ(e->GetGlowEffect() != nullptr, combine);
  Tick(23, true);
  Tick(23);
}

LUMIVEX_THEME_SMOKE_SUITES(GearThemesSmoke, GearThemes, GearThemesEmptyFolder, ThemeScratchTest, kGearThemes);

}  // namespace
