// The meter themes: nGauge, ElectroGauges, Pulse and ZySpectrum. The quads
// the gauges are built from; what each Update makes of silence, full-scale
// samples, a flat spectrum and the MIDI controls; the change-tick recolouring;
// the guards that keep an Update inside what its scene really has; and a
// smoke run of every one of these themes through real frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

// The tests run one cycle: StartTheme builds a scene, FillChannels, FillAudio and SetMidi set the
// input, Tick runs the theme's update, and the checks read the engine's models, flares, emitters
// and effects. Passing true to Tick makes it a change tick, the kind that redraws colours. Silence
// is a waveform of 128 and a spectrum of 0, so a full-scale waveform deflects by +127 at 255 and
// by -128 at 0, and the expected values are multiples of those. Input stays set from one Tick to
// the next, which is why tests put back silence and switch MIDI off when they are done.
const int kGaugeThemes[] = {50, 51, 52, 53, 54, 55, 64, 65, 66, 67};

class GaugeThemes : public ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    // The fade test sets this to 2; every test in the fixture starts from 0.
    transition = 0;
  }
  Model* M(int k) { return e->GetModel(k); }
  // The angle a needle shows: the rotation setter stores z negated.
  float Shown(int model) { return -M(model)->rotation[2]; }
  // The pointer leads to the live colour, which the next Tick may overwrite, so tests copy it
  // before they compare. The model must have a part with a group, which cube models lack when
  // their file is missing.
  const float* Colour(int model) { return M(model)->parts[0].groups[0].diffuse; }
};

TEST_F(GaugeThemes, MeshBuildersFillOneQuadEach) {
  // Corners run upper left, upper right, lower right, lower left, and the index and texture checks
  // below rely on that order. Dials lie at z 0 and needles at z 1.
  struct Case {
    const char* name;
    int kind;  // 0 dial, 1..3 gauge needle variant 0..2, 4 needle, 5 centred
    float corners[4][2];
    float z;
  } cases[] = {
      {"xxGauge", 0, {{0, 50}, {50, 50}, {50, 0}, {0, 0}}, 0},
      {"xxArrow", 1, {{-0.3f, 10}, {0.3f, 10}, {0.3f, -2}, {-0.3f, -2}}, 1},
      {"xxArrow", 2, {{-0.3f, 10}, {0.3f, 10}, {0.3f, -2}, {-0.3f, -2}}, 1},
      {"xxArrow", 3, {{-2, 10}, {2, 10}, {2, -4}, {-2, -4}}, 1},
      {"xxArrow", 4, {{0, 0.1f}, {15, 0.1f}, {15, -0.1f}, {0, -0.1f}}, 1},
      {"xxArrow", 5, {{-15, 0.1f}, {15, 0.1f}, {15, -0.1f}, {-15, -0.1f}}, 1},
  };
  for (const Case& c : cases) {
    Model* model = M(e->AddModel(c.name, false));
    ASSERT_NE(model, nullptr);
    // A model loaded from a file would already have parts, and the counts below would then not
    // show what the builder made.
    EXPECT_EQ(model->partCount, 0) << c.name << " must have no file";
    // Kinds 1 to 3 become needle variants 0 to 2; variant 2 is the wider one, with the longer
    // tail.
    bool built = c.kind == 0   ? model->BuildGaugeDialMesh()
                 : c.kind <= 3 ? model->BuildGaugeNeedleMesh(c.kind - 1)
                 : c.kind == 4 ? model->BuildNeedleMesh()
                               : model->BuildCentredNeedleMesh();
    ASSERT_TRUE(built);
    ASSERT_EQ(model->partCount, 1);
    const ModelPart& part = model->parts[0];
    ASSERT_EQ(part.vertexCount, 4);
    ASSERT_EQ(part.groupCount, 1);
    ASSERT_EQ(part.groups[0].triangleCount, 2);
    for (int v = 0; v < 4; ++v) {
      EXPECT_FLOAT_EQ(part.vertices[3 * v], c.corners[v][0]) << c.kind << " " << v;
      EXPECT_FLOAT_EQ(part.vertices[3 * v + 1], c.corners[v][1]) << c.kind << " " << v;
      EXPECT_FLOAT_EQ(part.vertices[3 * v + 2], c.z) << c.kind << " " << v;
      // Every vertex normal is the quad's axis.
      EXPECT_NEAR(std::fabs(part.normals[3 * v + 2]), 1, 1e-5) << c.kind;
    }
    // The two triangles share the diagonal from corner 1 to corner 3.
    const uint16_t triangles[6] = {0, 1, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(part.groups[0].indices[i], triangles[i]);
    // The needle's texture is turned against the dial's: u runs from the top edge down and v from
    // left to right, where on a dial u runs left to right and v from the bottom up.
    const float dialUv[8] = {0, 1, 1, 1, 1, 0, 0, 0}, needleUv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(part.texCoords[i], c.kind == 0 ? dialUv[i] : needleUv[i]) << c.kind;
    for (float d : part.groups[0].diffuse) EXPECT_EQ(d, 1);
    if (c.kind == 0) {
      EXPECT_EQ(model->localBox[1][0], 50);
      EXPECT_EQ(model->localBox[1][1], 50);
      EXPECT_EQ(model->localBox[7][0], 0);
    }
  }
}

TEST_F(GaugeThemes, NGaugeNeedlesAndFlaresFollowTheirBands) {
  // Each signal goes into one channel, the other stays silent: the left one
  // drives gauges 0..7, the right one 8..15, and the big gauges their sum.
  struct Case {
    // The arrays hold one value for each variant, themes 65, 66 and 67. Variants 0 and 2 drive the
    // small needles and needle 33 from the spectrum and needle 35 from the waveform; variant 1
    // swaps the two. A waveform of 255 gives 127 * 360 / 128 = 357.1875 degrees on a small needle
    // and half of that on a big one. MIDI multiplies needle turns and small flares by 0.3, so 360
    // becomes 108, but leaves the big flares as they are.
    bool right;
    int wave, level;
    bool midi;
    float small[3], flare[2], big33[3], big35[3], bigFlare;
  } cases[] = {
      // Silence: every needle at rest, every flare out.
      {false, 128, 0, false, {0, 0, -140}, {0, 0}, {0, 0, -140}, {0, 0, 0}, 0},
      // A full spectrum in one channel: a whole turn for its bands in the
      // spectrum modes, half a turn for the total.
      {false, 128, 255, false, {360, 0, 220}, {1, 0}, {180, 0, 40}, {0, 180, 0}, 0},
      {true, 128, 255, false, {360, 0, 220}, {1, 0}, {180, 0, 40}, {0, 180, 0}, 0},
      {false, 255, 0, false, {0, 357.1875f, -140}, {0, 992.1875f}, {0, 178.59375f, -140}, {178.59375f, 0, 178.59375f}, 19.84375f},
      {true, 0, 0, false, {0, -360, -140}, {0, -1000}, {0, -180, -140}, {-180, 0, -180}, -20},
      {false, 255, 255, true, {108, 107.15625f, -32}, {0.3f, 297.65625f}, {54, 53.578125f, -86}, {53.578125f, 54, 53.578125f}, 19.84375f},
  };
  for (int v = 0; v < 3; ++v) {
    StartTheme(e, 65 + v);
    // Each gauge is a dial followed by its needle: models 2g and 2g + 1 for the 16 small gauges,
    // then 32 to 35 for the two big ones. Flares 0 to 15 belong to the small gauges, 16 and 17 to
    // the big ones, and variant 2 has none.
    ASSERT_EQ(e->objectCounts[kModelCount], 36);
    ASSERT_EQ(e->objectCounts[kLensFlareCount], v == 2 ? 0 : 18);
    // Variant 2 rests at -140, so its expected angles are -140 plus the turn: a full spectrum
    // gives -140 + 360 = 220. Its needle 35 is the exception and rests at 0.
    const float rest = v == 2 ? -140 : 0;
    for (int g = 0; g < 16; ++g) ASSERT_FLOAT_EQ(Shown(2 * g + 1), rest) << v;
    for (const Case& c : cases) {
      SetMidi(c.midi);
      if (c.right) {
        FillChannels(128, c.wave, 0, c.level);
      } else {
        FillChannels(c.wave, 128, c.level, 0);
      }
      Tick(65 + v);
      for (int g = 0; g < 16; ++g) {
        // Needles of the silent channel must stay at rest, which catches a band read from the
        // wrong side.
        const bool driven = (g >= 8) == c.right;
        ASSERT_NEAR(Shown(2 * g + 1), driven ? c.small[v] : rest, 2e-3)
            << v << " " << c.right << " " << c.wave << " " << c.level << " " << g;
        if (v < 2) {
          ASSERT_NEAR(e->GetLensFlare(g)->size, driven ? c.flare[v] : 0, 1e-3) << v << " " << c.wave << " " << g;
        }
      }
      EXPECT_NEAR(Shown(33), c.big33[v], 2e-3) << v << " " << c.wave << " " << c.level;
      EXPECT_NEAR(Shown(35), c.big35[v], 2e-3) << v << " " << c.wave << " " << c.level;
      if (v < 2) {
        EXPECT_FLOAT_EQ(e->GetLensFlare(16)->size, c.bigFlare);
        EXPECT_FLOAT_EQ(e->GetLensFlare(17)->size, c.bigFlare);
      }
    }
    // The last case leaves MIDI on; the next variant has to start without it.
    SetMidi(false);
  }
}

TEST_F(GaugeThemes, NGaugeRecoloursOnEveryFourthChangeTickButNeverVintage) {
  for (int v = 0; v < 3; ++v) {
    StartTheme(e, 65 + v);
    float dial[4], needle[4];
    std::memcpy(dial, Colour(0), sizeof dial);
    std::memcpy(needle, Colour(1), sizeof needle);
    // Eight ticks cover two rounds, so the colours must change at ticks 4 and 8 and hold still in
    // between.
    for (int tick = 1; tick <= 8; ++tick) {
      Tick(65 + v, true);
      bool changed = std::memcmp(dial, Colour(0), sizeof dial) != 0;
      EXPECT_EQ(changed, v < 2 && tick % 4 == 0) << v << " tick " << tick;
      if (!changed) continue;
      // The new colour becomes the reference, so the second round is measured against the first
      // and not against the starting colour.
      std::memcpy(dial, Colour(0), sizeof dial);
      // Every small gauge and big gauge 0 share the new colours.
      for (int g = 0; g < 16; ++g) {
        for (int c = 0; c < 4; ++c) {
          ASSERT_EQ(Colour(2 * g)[c], dial[c]);
          ASSERT_EQ(Colour(2 * g + 1)[c], Colour(1)[c]);
        }
      }
      EXPECT_EQ(Colour(32)[0], dial[0]);
      EXPECT_EQ(Colour(1)[3], 1);
      // The needles get a new colour in the same tick as the dials.
      EXPECT_NE(std::memcmp(needle, Colour(1), sizeof needle), 0);
      std::memcpy(needle, Colour(1), sizeof needle);
      EXPECT_EQ(e->GetLensFlare(16)->color[0], e->GetLensFlare(0)->color[0]);
    }
  }
}

TEST_F(GaugeThemes, NGaugeTakesTheTransitionFadeWithItsRecolouring) {
  StartTheme(e, 65);
  transition = 2;
  // Three change ticks pass without a recolouring, so no fade may start yet even though a
  // transition is set; the fourth brings both.
  for (int tick = 1; tick <= 3; ++tick) Tick(65, true);
  EXPECT_EQ(e->fadeActive, 0);
  Tick(65, true);
  EXPECT_EQ(e->fadeActive, 1);
  EXPECT_EQ(e->fadeColor[0], 0);
  transition = 0;
}

TEST_F(GaugeThemes, NGaugeLampsSitOnTheDialCorners) {
  StartTheme(e, 65);
  LensFlare* small = e->GetLensFlare(5);
  ASSERT_EQ(small->attachmentCount, 1);
  // Flare 5 hangs on dial 2 * 5 = 10, at vertex 3, the quad's corner at (0, 0), and is moved in
  // from there by its offset.
  EXPECT_EQ(small->attachedModel, 10);
  EXPECT_EQ(small->attachments[0].vertex, 3);
  EXPECT_EQ(small->attachmentOffsets[0][0], 8);
  LensFlare* big = e->GetLensFlare(17);
  // The big flares follow the same pairing: flare 16 + n belongs to dial 32 + 2n, so 17 sits on
  // model 34.
  EXPECT_EQ(big->attachedModel, 34);
  EXPECT_EQ(big->attachmentOffsets[0][1], 12);
  // The big needles pivot on their dials' centres.
  EXPECT_EQ(M(33)->position[0], 100);
  EXPECT_EQ(M(35)->position[1], 50);
  EXPECT_EQ(M(34)->position[1], 0);
}

TEST_F(GaugeThemes, ElectroGaugesRestOnTheirBanksAndDeflectWithTheBands) {
  // The left channel drives the left bank (needles 0..7), the right one the
  // right bank.
  struct Case {
    // Waveform and spectrum both turn a needle, by 1.8 degrees a step: 127 * 1.8 = 228.6, -128 *
    // 1.8 = -230.4 and 255 * 1.8 = 459. The MIDI case has a much smaller scale of its own, 1.09148
    // degrees for the same full waveform.
    int leftWave, rightWave, leftLevel, rightLevel;
    bool midi;
    float left, right;
  } cases[] = {
      {128, 128, 0, 0, false, 0, 0},
      {255, 128, 0, 0, false, 228.6f, 0},
      {128, 128, 0, 255, false, 0, 459},
      {128, 0, 0, 0, false, 0, -230.4f},
      {255, 128, 0, 0, true, 1.09148f, 0},
  };
  for (int v = 0; v < 2; ++v) {
    StartTheme(e, 50 + v);
    ASSERT_EQ(e->objectCounts[kModelCount], 16);
    EXPECT_EQ(M(7)->position[1], v == 0 ? 14 : 0);
    for (int i = 0; i < 16; ++i) ASSERT_FLOAT_EQ(Shown(i), i < 8 ? -180 : 0);
    for (const Case& c : cases) {
      SetMidi(c.midi);
      FillChannels(c.leftWave, c.rightWave, c.leftLevel, c.rightLevel);
      Tick(50 + v);
      for (int i = 0; i < 16; ++i) {
        // The left bank rests at -180 and its turn is added to that, so a full waveform shows
        // 228.6 - 180 = 48.6; the right bank rests at 0.
        const float shown = i < 8 ? c.left - 180 : c.right;
        ASSERT_NEAR(Shown(i), shown, 2e-3) << v << " " << c.leftWave << " " << c.rightWave << " " << i;
      }
    }
    // One band of 64 entries at full scale turns its own needle alone.
    SetMidi(false);
    // The chosen bands are the two ends and one inner band of each bank.
    for (int band : {0, 3, 7, 8, 12, 15}) {
      FillAudio(128, 128, 0);
      // Bands 0 to 7 lie in the left channel's entries, 8 to 15 in the right's: band 3 covers
      // entries 192 to 255, band 12 starts 256 entries into the right channel.
      const int first = band < 8 ? 64 * band : kChannelEntries + 64 * (band - 8);
      for (int i = first; i < first + 64; ++i) waveform[i] = 255;
      Tick(50 + v);
      for (int i = 0; i < 16; ++i) {
        const float rest = i < 8 ? -180 : 0;
        // The lit needle turns as far as it does with the whole channel at full scale, so a band
        // depends on its own 64 entries alone.
        ASSERT_NEAR(Shown(i), rest + (i == band ? 228.6f : 0), 2e-3) << v << " band " << band << " needle " << i;
      }
    }
    FillAudio(128, 128, 0);
    // With MIDI the needles take their kept colours, dimmed by the control.
    Tick(50 + v, true);
    float kept[3];
    // The copy is made after the change tick and before MIDI comes on, so it holds the undimmed
    // colour.
    std::memcpy(kept, Colour(3), sizeof kept);
    SetMidi(true);
    Tick(50 + v);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(Colour(3)[c], kept[c] * 0.5f);
    EXPECT_EQ(Colour(3)[3], 1);
    SetMidi(false);
  }
}

TEST_F(GaugeThemes, ElectroGaugesRedrawTheTrailOnlyInTheFirstVariant) {
  for (int v = 0; v < 2; ++v) {
    StartTheme(e, 50 + v);
    FeedbackEffect* feedback = e->GetFeedbackEffect();
    ASSERT_NE(feedback, nullptr);
    EXPECT_FLOAT_EQ(feedback->scale[0], v == 0 ? 1.02f : 1);
    EXPECT_FLOAT_EQ(feedback->scale[1], v == 0 ? 1.02f : 1);
    float tint[4];
    // The tint is copied before the change tick because feedback points at the live effect.
    std::memcpy(tint, feedback->tint, sizeof tint);
    Tick(50 + v, true);
    if (v == 0) {
      // New draws: both scales in [1, 1.055), and neither they nor the tint
      // is what the Init left.
      for (int k = 0; k < 2; ++k) {
        EXPECT_GE(feedback->scale[k], 1);
        EXPECT_LT(feedback->scale[k], 1.055f);
      }
      EXPECT_FALSE(feedback->scale[0] == 1.02f && feedback->scale[1] == 1.02f);
      EXPECT_NE(std::memcmp(tint, feedback->tint, sizeof tint), 0);
    } else {
      // The second variant keeps the tint and scales it started with, even on a change tick.
      EXPECT_FLOAT_EQ(feedback->tint[0], 0.9f);
      EXPECT_FLOAT_EQ(feedback->scale[0], 1);
      EXPECT_FLOAT_EQ(feedback->scale[1], 1);
    }
  }
}

TEST_F(GaugeThemes, PulseLiftsEachEmitterByItsChannelSum) {
  // Emitters 0 and 1 follow the left channel's spectrum and waveform, 2 and 3
  // the right one's; one channel at a time is driven.
  struct Case {
    // Each emitter adds its signal to a resting height: the waveform counts double and the
    // spectrum 0.005 a step. So emitter 1 rises to 15 + 2 * 127 = 269, emitter 3 drops to -45 - 2
    // * 128 = -301, and emitter 0 gains 255 * 0.005 = 1.275. MIDI halves the heights, as its case
    // in silence shows: 35 becomes 17.5.
    int leftWave, rightWave, leftLevel, rightLevel;
    bool midi;
    float heights[4];
  } cases[] = {
      {128, 128, 0, 0, false, {35, 15, -25, -45}},
      {255, 128, 0, 0, false, {35, 269, -25, -45}},
      {128, 0, 0, 0, false, {35, 15, -25, -301}},
      {128, 255, 0, 0, false, {35, 15, -25, 209}},
      {128, 128, 255, 0, false, {36.275f, 15, -25, -45}},
      {128, 128, 0, 255, false, {35, 15, -23.725f, -45}},
      {128, 128, 0, 0, true, {17.5f, 7.5f, -12.5f, -22.5f}},
  };
  StartTheme(e, 64);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 4);
  ASSERT_EQ(e->objectCounts[kLensFlareCount], 4);
  for (const Case& c : cases) {
    SetMidi(c.midi);
    FillChannels(c.leftWave, c.rightWave, c.leftLevel, c.rightLevel);
    Tick(64);
    for (int k = 0; k < 4; ++k) {
      ASSERT_NEAR(e->GetParticleSystem(k)->position[1], c.heights[k], 1e-3) << c.leftWave << " " << c.rightWave << " " << k;
      // Each flare has to move with its emitter, so both are held to the same height.
      ASSERT_NEAR(e->GetLensFlare(k)->position[1], c.heights[k], 1e-3) << c.leftWave << " " << c.rightWave << " " << k;
    }
  }
  // MIDI at 0.3: sizes 1 and 4, colours dimmed by half, the grid faster.
  for (int k = 0; k < 4; ++k) {
    // The MIDI case is the last in the table, and these checks read the state its Tick left
    // behind; a case added after it would change what they see.
    EXPECT_FLOAT_EQ(e->GetParticleSystem(k)->size, 1);
    EXPECT_FLOAT_EQ(e->GetLensFlare(k)->size, 4);
    EXPECT_FLOAT_EQ(e->GetLensFlare(k)->color[1], e->GetParticleSystem(k)->startColor[1]);
    // The bounds are half of the 0.5 to 1.05 that a change tick draws from.
    EXPECT_GE(e->GetParticleSystem(k)->startColor[0], 0.25f);
    EXPECT_LT(e->GetParticleSystem(k)->startColor[0], 0.525f);
  }
  DynamicTexture* scroll = e->GetDynamicTexture(0);
  EXPECT_FLOAT_EQ(scroll->scrollStep[0], 0.0013f);
  EXPECT_EQ(scroll->scrollInterval, 30);
  SetMidi(false);
}

TEST_F(GaugeThemes, PulseChangeTickRecoloursOneEmitterAndItsFlare) {
  StartTheme(e, 64);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 4);
  ASSERT_EQ(e->objectCounts[kLensFlareCount], 4);
  for (int n = 0; n < 6; ++n) {
    float system[4][4], flare[4][4];
    for (int k = 0; k < 4; ++k) {
      // Both colours of every pair are saved before the tick, since which emitter gets the new one
      // is not known beforehand.
      std::memcpy(system[k], e->GetParticleSystem(k)->startColor, sizeof system[k]);
      std::memcpy(flare[k], e->GetLensFlare(k)->color, sizeof flare[k]);
    }
    Tick(64, true);
    int changed = 0;
    for (int k = 0; k < 4; ++k) {
      const float* now = e->GetParticleSystem(k)->startColor;
      // An emitter that kept its colour must have a flare that kept its own too.
      if (std::memcmp(system[k], now, sizeof system[k]) == 0) {
        EXPECT_EQ(std::memcmp(flare[k], e->GetLensFlare(k)->color, sizeof flare[k]), 0) << n << " " << k;
        continue;
      }
      ++changed;
      for (int c = 0; c < 4; ++c) EXPECT_EQ(e->GetLensFlare(k)->color[c], now[c]) << n << " " << k;
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(now[c], 0.5f);
        EXPECT_LT(now[c], 1.05f);
      }
      EXPECT_EQ(now[3], 1);
    }
    // Exactly one of the four changes on each tick, never none and never two.
    EXPECT_EQ(changed, 1) << n;
  }
}

TEST_F(GaugeThemes, ZySpectrumBandsSpreadFromTheMiddleBars) {
  StartTheme(e, 52);
  ASSERT_EQ(e->objectCounts[kModelCount], 32);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 32);
  EXPECT_FLOAT_EQ(M(0)->position[0], -232.5f);
  EXPECT_FLOAT_EQ(M(31)->position[0], 232.5f);
  // Band 0 is the right channel's first 32 entries, band 16 the left's.
  struct Case {
    // The right channel fills the cubes from the middle to the left and the left channel from the
    // middle to the right: right band b lands on cube 15 - b, left band b on cube 16 + b. The four
    // cases are the inner and outer ends of both halves.
    int first, cube;
  } cases[] = {{kChannelEntries, 15}, {0, 16}, {kChannelEntries + 32 * 15, 0}, {32 * 15, 31}};
  for (const Case& c : cases) {
    FillAudio(128, 128, 0);
    // A level of 24 makes the bar value exactly 24 / 24 = 1, which means full red, no blue and a
    // depth of 1 / 120.
    for (int i = 0; i < 32; ++i) spectrum[c.first + i] = 24;
    Tick(52);
    for (int k = 0; k < 32; ++k) {
      bool lit = k == c.cube;
      ASSERT_FLOAT_EQ(Colour(k)[0], lit ? 1 : 0) << c.cube << " " << k;
      ASSERT_FLOAT_EQ(Colour(k)[1], 0.2f);
      ASSERT_FLOAT_EQ(Colour(k)[2], lit ? 0 : 1);
      ASSERT_FLOAT_EQ(M(k)->scale[2], lit ? 1 / 120.0f : 0) << c.cube << " " << k;
      // Scaling stays on for silent cubes as well, which is what flattens them to a depth of 0.
      ASSERT_EQ(M(k)->scaleOn, 1);
    }
  }
}

TEST_F(GaugeThemes, ZySpectrumVariantsScaleTheirBars) {
  struct Case {
    // A bar's value is its band's level divided by 24. Themes 53 and 55 use that as the scale, 127
    // / 24 = 5.291667; theme 52 divides it by 120 more and theme 54 by 40, so 255 gives 0.0885417
    // and 0.265625. With MIDI on, 52 and 54 follow the waveform instead: 54 reaches -4.8 from a
    // waveform of 0 although its spectrum is full.
    int theme, wave, level;
    bool midi;
    float scale;
  } cases[] = {
      // Silence leaves every variant's bars flat.
      {53, 128, 0, false, 0},
      {54, 128, 0, false, 0},
      {55, 128, 0, false, 0},
      {53, 255, 0, false, 5.291667f},
      {53, 0, 0, false, -5.333333f},
      {52, 128, 255, false, 0.0885417f},
      {54, 128, 255, false, 0.265625f},
      // Without MIDI zyVectorCombo reads the spectrum alone.
      {54, 0, 255, false, 0.265625f},
      {55, 255, 0, false, 5.291667f},
      {55, 0, 0, false, -5.333333f},
      {55, 255, 0, true, 1.5875f},
      {52, 255, 0, true, 4.7625f},
      {54, 0, 255, true, -4.8f},
  };
  for (const Case& c : cases) {
    StartTheme(e, c.theme);
    // The change tick runs before the case's input is set, so the measured Tick below does not
    // redraw.
    Tick(c.theme, true);
    SetMidi(c.midi);
    // The left channel drives cubes 16..31; the right one, silent, 0..15.
    FillChannels(c.wave, 128, c.level, 0);
    Tick(c.theme);
    for (int k = 0; k < 32; ++k) ASSERT_NEAR(M(k)->scale[2], k >= 16 ? c.scale : 0, 1e-4) << c.theme << " " << k;
    if (!c.midi && c.theme <= 53) {
      // The colour runs from blue to red with the undivided bar value.
      const float u = c.theme == 52 ? c.scale * 120 : c.scale;
      for (int k = 0; k < 32; ++k) {
        ASSERT_NEAR(Colour(k)[0], k >= 16 ? u : 0, 1e-3) << c.theme << " " << k;
        ASSERT_FLOAT_EQ(Colour(k)[1], 0.2f);
        ASSERT_NEAR(Colour(k)[2], k >= 16 ? 1 - u : 1, 1e-3) << c.theme << " " << k;
      }
    }
    if (c.midi && c.theme == 55) {
      EXPECT_FLOAT_EQ(Colour(4)[3], 0.3f);
    }
    if (c.midi && c.theme == 52) {
      // The red follows the band's sum and not its mean: 32 entries of 127 make 4064, and MIDI
      // scales that by 0.3. Cube 7 is on the silent side and gets no red.
      EXPECT_NEAR(Colour(24)[0], 4064 * 0.3f, 0.1f);
      EXPECT_FLOAT_EQ(Colour(24)[1], 0.06f);
      EXPECT_FLOAT_EQ(Colour(7)[0], 0);
    }
    if (c.midi && c.theme == 54) {
      EXPECT_FLOAT_EQ(Colour(9)[3], 0.5f);
    }
    SetMidi(false);
  }
}

TEST_F(GaugeThemes, ZySpectrumMidiScalesTheKeptSpinsAndColours) {
  StartTheme(e, 52);
  float spin = e->GetAnimator(5)->spin[0];
  EXPECT_GE(spin, -1);
  EXPECT_LT(spin, 1.2f);
  SetMidi(true);
  Tick(52);
  // The second Tick is what tells the two apart: scaling the result of the first would leave a
  // quarter of the spin instead of half.
  Tick(52);
  // Scaled from the kept spin each tick, not compounded.
  EXPECT_FLOAT_EQ(e->GetAnimator(5)->spin[0], spin * 0.5f);
  SetMidi(false);

  StartTheme(e, 54);
  Tick(54, true);
  float kept = Colour(3)[0];
  EXPECT_GE(kept, 0.3f);
  // One drawn colour is shared by all bars, so cubes from both halves must match.
  EXPECT_EQ(Colour(3)[0], Colour(30)[0]);
  SetMidi(true);
  Tick(54);
  EXPECT_FLOAT_EQ(Colour(3)[0], (float)((double)kept * (0.3 + 0.1)));
  SetMidi(false);

  // SolidWork: every bar at the origin, spinning on all three axes.
  StartTheme(e, 55);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(M(k)->position[0], 0);
  int spinning = 0;
  for (int k = 0; k < 32; ++k) spinning += e->GetAnimator(k)->spin[2] != 0;
  // A draw may come out as zero, so more than 20 of the 32 are asked for, not all of them.
  EXPECT_GT(spinning, 20);
  EXPECT_GT(M(0)->parts[0].groups[0].envTexture, 0);
}

TEST_F(GaugeThemes, GlowIsKeptButStaysOffWithoutTheCombineModes) {
  const bool combine = HasCombineModes(e);
  // These themes ask for a glow; the helper checks it according to whether the context has the
  // combine modes. The plain ones below must have no glow effect at all.
  for (int theme : {50, 51, 54, 65, 66}) ExpectGlowKept(e, theme, combine);
  const int plain[] = {52, 53, 55, 64, 67};
  for (int theme : plain) {
    StartTheme(e, theme);
    EXPECT_EQ(e->GetGlowEffect(), nullptr) << theme;
  }
}

TEST_F(GaugeThemes, UpdatesSkipObjectsTheSceneLacks) {
  // A scene cleared under a running theme must not be written past its ends.
  for (int theme : kGaugeThemes) {
    StartTheme(e, theme);
    e->ClearScene();
    // Four change ticks are needed to reach the nGauge recolouring, which comes only on every
    // fourth.
    for (int n = 0; n < 4; ++n) Tick(theme, true);
    SetMidi(true);
    // Loud input with MIDI on takes the updates through their other branch, again with no objects
    // to write to.
    FillAudio(255, 0, 255);
    Tick(theme);
    SetMidi(false);
    FillAudio(128, 128, 0);
  }
}

class GaugeThemesEmptyFolder : public ScratchResourcesTest {
 protected:
  // The test below ends with MIDI still on, so it is switched off here, and the audio silenced,
  // before the base class takes the fixture down.
  void TearDown() override {
    SetMidi(false);
    FillAudio(128, 128, 0);
    ScratchResourcesTest::TearDown();
  }
};

TEST_F(GaugeThemesEmptyFolder, ModelsWithoutPartsAreLeftAlone) {
  // Without the "plane" file the grid has no coordinates to scroll.
  StartTheme(e, 64);
  EXPECT_EQ(e->GetModel(0)->partCount, 0);
  EXPECT_EQ(e->GetDynamicTexture(0)->enabled, 0);
  SetMidi(true);
  // MIDI is on and this is a change tick, so both the scrolling and the recolouring run against a
  // model with no parts.
  Tick(64, true);
  for (int theme : {52, 54, 55}) {
    StartTheme(e, theme);
    EXPECT_EQ(e->GetModel(0)->partCount, 0);
    // The bars exist as models but have no group to colour; the change tick and the plain one must
    // both pass over them.
    Tick(theme, true);
    Tick(theme);
  }
  // The gauges build their own quads and need no file.
  StartTheme(e, 65);
  EXPECT_EQ(e->GetModel(0)->partCount, 1);
  // The lamp finds its corner vertex because the dial's quad was built without a file.
  EXPECT_EQ(e->GetLensFlare(0)->attachmentCount, 1);
}

// The same theme list feeds these suites and the cleared-scene test, so a number added to
// kGaugeThemes is covered by both.
LUMIVEX_THEME_SMOKE_SUITES(GaugeThemesSmoke, GaugeThemes, GaugeThemesEmptySmoke, GaugeThemesEmptyFolder, kGaugeThemes);

}  // namespace
