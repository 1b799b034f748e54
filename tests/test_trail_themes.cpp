// The trail and sprite themes: Hyperspace, the Sonar family (Sonar,
// BlackHole, Comets), the SaturnV themes, Carnival and the Slipstream family
// (Slipstream, Stargate, TechnoBubbles). The mirrored band walks; what each
// Update makes of silence, full-scale samples, a flat spectrum and the MIDI
// controls; the guards that keep an Update inside the objects its scene
// really has, and carriers whose model is missing; and a smoke run of every
// one of these themes through real frames.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/FinishedFrame.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

// The numbers by which StartTheme and Tick pick a theme. The Slipstream test indexes small arrays
// by theme minus kSlipstream, so kSlipstream, kStargate and kTechnoBubbles must stay consecutive
// and in this order.
enum {
  kHyperspace = 26,
  kCarnival = 29,
  kSaturnWave = 56,
  kSaturnSpectrum = 57,
  kSaturnHorizon = 58,
  kSlipstream = 59,
  kStargate = 60,
  kTechnoBubbles = 61,
  kSonar = 72,
  kBlackHole = 73,
  kComets = 74,
};

// The missing-object test and the smoke suites at the end both run from this list, so a theme
// added to the enum gets neither until it is added here too.
const int kTrailThemes[] = {kHyperspace, kCarnival,     kSaturnWave, kSaturnSpectrum, kSaturnHorizon, kSlipstream,
                            kStargate,   kTechnoBubbles, kSonar,     kBlackHole,      kComets};

// Shorthand for fetching the scene's objects from the engine by index. The tests assert the object
// counts first where they depend on them, since a returned pointer is used without a null check.
class TrailThemes : public ThemeTest {
 protected:
  ParticleSystem* System(int k) { return e->GetParticleSystem(k); }
  LensFlare* Flare(int k) { return e->GetLensFlare(k); }
  Animator* Spinner(int k) { return e->GetAnimator(k); }
};

// The audio a table row sets, and the MIDI switch with it.
struct Signal {
  // The samples are centred on 128, which is silence: 255 counts as +127 and 0 as -128. The level
  // fills the spectrum, whose silence is 0.
  int left, right, level;
  bool midi;
};

// Sets the MIDI switch on each call, so a row without MIDI also undoes the row before it. Tables
// that end on a MIDI row need a SetMidi(false) after their loop.
void Apply(const Signal& s) {
  FillAudio(s.left, s.right, s.level);
  SetMidi(s.midi);
}

// The waveform walk goes up through entries 0 to 512 and then back down as 1024 - k, so k = 513
// reads 511 and k = 1023 reads 1. The spectrum walk goes down first, as 512 - k, and from k = 512
// on reads entry k itself. A k outside 0 to 1023 gives entry 0.
TEST(MirroredWalks, ReadTheStatedEntriesAndSumTheirBands) {
  struct Case {
    int k, waveformEntry, spectrumEntry;
  } cases[] = {{0, 0, 512}, {1, 1, 511}, {511, 511, 1}, {512, 512, 512}, {513, 511, 513}, {1023, 1, 1023},
               {-1, 0, 0},  {1024, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MirroredWaveformEntry(c.k), c.waveformEntry) << c.k;
    EXPECT_EQ(MirroredSpectrumEntry(c.k), c.spectrumEntry) << c.k;
  }
  // Each entry holding its own index.
  static int32_t ramp[kAudioEntries];
  // With each value equal to its index, a band's sum shows which entries were read; a flat signal
  // would give the same sum for a band shifted by one.
  for (int i = 0; i < kAudioEntries; ++i) ramp[i] = i;
  auto sum = [](int from, int to) {  // from down to to, inclusive
    float s = 0;
    for (int i = from; i >= to; --i) s += (float)i;
    return s;
  };
  // Band 16 of the waveform walk: entry 512, then left entries 511 down to
  // 481; band 31: left entries 32 down to 1; band 0: entries 0 to 31.
  EXPECT_FLOAT_EQ(MirroredBandSum(ramp, 16), 512 + sum(511, 481) - 32 * 128);
  // A waveform band takes the centre of 128 off each of its 32 samples: here 32 + 31 + ... + 1 =
  // 528, less 4096, gives -3568. The spectrum sums further down have no centre to take off.
  EXPECT_FLOAT_EQ(MirroredBandSum(ramp, 31), sum(32, 1) - 32 * 128);
  EXPECT_FLOAT_EQ(MirroredBandSum(ramp, 0), sum(31, 0) - 32 * 128);
  // Band 0 of the spectrum walk: entry 512, then 511 down to 481; band 16:
  // the right channel's first 32 entries.
  EXPECT_FLOAT_EQ(MirroredSpectrumBandSum(ramp, 0), 512 + sum(511, 481));
  EXPECT_FLOAT_EQ(MirroredSpectrumBandSum(ramp, 16), sum(543, 512));
  EXPECT_FLOAT_EQ(MirroredSpectrumBandSum(ramp, 31), sum(1023, 992));
  // Bands run from 0 to 31; one past either end sums to 0 and reads nothing from the table.
  EXPECT_EQ(MirroredBandSum(ramp, 32), 0);
  EXPECT_EQ(MirroredSpectrumBandSum(ramp, -1), 0);
}

// The drift along z is the band's sum of centred samples, divided by 32 and negated: full-scale
// samples give 32 * 127 / 32 = 127, hence -127. The row with a spectrum level of 200 and silent
// samples expects 0, so the spectrum has no part in it.
TEST_F(TrailThemes, HyperspaceFlingsItsTrailsByTheBandsAndRenewsOnEveryFourthChangeTick) {
  StartTheme(e, kHyperspace);
  ASSERT_EQ(e->objectCounts[kModelCount], 32);
  ASSERT_EQ(e->objectCounts[kAnimatorCount], 32);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 32);
  for (int k = 0; k < 32; ++k) {
    ParticleSystem* trail = System(k);
    ASSERT_EQ(trail->count, 512);
    ASSERT_EQ(trail->size, 1);
    ASSERT_EQ(trail->worldSpace, 1) << "trails stay behind in world space";
    ASSERT_EQ(trail->attachedModel, k);
    ASSERT_EQ(trail->attachmentCount, 1);
    // The carrier's vertex 0 was moved off its origin by -150 .. 180.
    const float* tip = e->GetModel(k)->parts[0].vertices;
    for (int a = 0; a < 3; ++a) {
      ASSERT_GE(tip[a], -150.01f);
      ASSERT_LT(tip[a], 180.06f);
    }
    for (int a = 0; a < 3; ++a) ASSERT_GE(Spinner(k)->spin[a], -1);
  }
  // Unlike Carnival, which drops its glow where the combine modes are missing, this theme keeps
  // the object, so the pointer can be tested unconditionally.
  GlowEffect* glow = e->GetGlowEffect();
  ASSERT_NE(glow, nullptr) << "the glow stays even where it cannot show";
  EXPECT_EQ(glow->spread, 2);

  struct Case {
    Signal signal;
    float drift;
  } cases[] = {
      {{128, 128, 0, false}, 0},
      {{255, 255, 0, false}, -127},
      {{0, 0, 0, false}, 128},
      {{128, 128, 200, false}, 0},
      {{255, 255, 0, true}, -127},
  };
  // The spins as the scene was built with them, saved before any row ticks. Rows without MIDI must
  // leave them untouched, and the MIDI row must show 0.3 of these values; it comes last because
  // the scaled spins would fail the plain rows.
  float spins[32][3];
  for (int k = 0; k < 32; ++k) {
    for (int a = 0; a < 3; ++a) spins[k][a] = Spinner(k)->spin[a];
  }
  for (const Case& c : cases) {
    Apply(c.signal);
    Tick(kHyperspace);
    for (int j = 0; j < 32; ++j) {
      ASSERT_EQ(System(j)->drift[2], c.drift) << j;
      ASSERT_EQ(System(j)->drift[0], 0);
      if (c.signal.midi) {
        ASSERT_FLOAT_EQ(System(j)->size, 0.4f);
        ASSERT_FLOAT_EQ(System(j)->startColor[3], 0.4f);
        for (int a = 0; a < 3; ++a) ASSERT_FLOAT_EQ(Spinner(j)->spin[a], spins[j][a] * 0.3f);
      } else {
        ASSERT_EQ(System(j)->size, 1);
        for (int a = 0; a < 3; ++a) ASSERT_EQ(Spinner(j)->spin[a], spins[j][a]);
      }
    }
  }
  // The last row left MIDI on. It goes off here so that a change of colour or spin in the loop
  // below can come only from a renewal.
  SetMidi(false);

  // The switch's own tick counts as the first: colours and spins are new on
  // the 4th and the 8th.
  auto colourOf = [&](int k) { return System(k)->startColor[0] + 2 * System(k)->startColor[1]; };
  for (int n = 1; n <= 8; ++n) {
    // Green counts double in colourOf, so that red and green trading values still shows as a
    // change. Trail 5 stands for the whole set.
    float before = colourOf(5), spin = Spinner(5)->spin[2];
    Tick(kHyperspace, true);
    bool renewing = n % 4 == 0;
    EXPECT_EQ(colourOf(5) != before || Spinner(5)->spin[2] != spin, renewing) << "change tick " << n;
    // themeDrift[0] is the counter of change ticks: it reads 1, 2, 3 and returns to 0 on the
    // renewing tick. The plain ticks of the table above must not have moved it, or the renewals
    // would fall on other ticks.
    EXPECT_EQ(themeDrift[0], renewing ? 0 : n % 4) << n;
  }
}

// Size is a tenth of the band's mean centred sample and the flare is half of it plus 5: at 127
// that makes 12.7 and 68.5, at -128 it makes -12.8 and -59. Negative sizes are expected, not
// clamped. The MIDI row halves both.
TEST_F(TrailThemes, SonarRingsSizeByTheBandsAndEveryChangeTickAddsAFlareFrame) {
  for (int theme : {kSonar, kBlackHole, kComets}) {
    SCOPED_TRACE(theme);
    StartTheme(e, theme);
    bool comets = theme == kComets;
    ASSERT_EQ(e->objectCounts[kModelCount], 32);
    ASSERT_EQ(e->objectCounts[kAnimatorCount], 32);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 32);
    ASSERT_EQ(e->objectCounts[kLensFlareCount], 32);
    EXPECT_EQ(e->cameraPosition[2], comets ? -10 : -90);
    FeedbackEffect* feedback = e->GetFeedbackEffect();
    if (comets) {
      EXPECT_EQ(feedback, nullptr);
    } else {
      ASSERT_NE(feedback, nullptr);
      EXPECT_FLOAT_EQ(feedback->scale[0], theme == kBlackHole ? 1.01f : 1);
    }
    for (int k = 0; k < 32; ++k) {
      ASSERT_EQ(Flare(k)->attachedModel, k);
      ASSERT_EQ(Flare(k)->frameCount, 1);
      ASSERT_EQ(Flare(k)->enabled, comets ? 0 : 1);
      // Comets keeps its particles in the carrier's own space, while the other two leave them
      // behind in the world.
      ASSERT_EQ(System(k)->worldSpace, comets ? 0 : 1);
      // The ring of carrier k has radius 5k (Comets k).
      ASSERT_NEAR(e->GetModel(k)->parts[0].vertices[0], k * (comets ? 1 : 5), 1e-4);
    }

    // A cameraZ of 0 means that the row does not check the camera. The first row expects the depth
    // the scene was built with, and the MIDI row expects -45 for all three themes.
    struct Case {
      Signal signal;
      float size, flare, cameraZ;
    } cases[] = {
        {{128, 128, 0, false}, 0, 5, comets ? -10.0f : -90.0f},
        {{255, 255, 0, false}, 12.7f, 68.5f, 0},
        {{0, 0, 0, false}, -12.8f, -59, 0},
        {{128, 128, 255, false}, 0, 5, 0},
        {{255, 255, 0, true}, 6.35f, 34.25f, -45},
    };
    for (const Case& c : cases) {
      Apply(c.signal);
      Tick(theme);
      for (int j = 0; j < 32; ++j) {
        ASSERT_NEAR(System(j)->size, c.size, 1e-5) << j;
        ASSERT_NEAR(Flare(j)->size, c.flare, 1e-4) << j;
        if (c.signal.midi) {
          ASSERT_FLOAT_EQ(System(j)->startColor[3], 0.5f);
          ASSERT_FLOAT_EQ(Flare(j)->color[3], 0.5f);
        }
      }
      if (c.cameraZ != 0) {
        EXPECT_FLOAT_EQ(e->cameraPosition[2], c.cameraZ);
      }
    }
    // The camera stays where MIDI last put it.
    SetMidi(false);
    Tick(theme);
    EXPECT_FLOAT_EQ(e->cameraPosition[2], -45);

    // The added frame may be any of the four flare pictures, so the test can only check
    // membership. It relies on LoadTexture giving the same id for a name that the theme has
    // already loaded.
    std::set<int> flares;
    for (const char* name : {"flare1", "flare2", "flare3", "flare4"}) {
      flares.insert(e->LoadTexture(name, GL_CLAMP, false));
    }
    for (int n = 1; n <= 3; ++n) {
      Tick(theme, true);
      for (int k = 0; k < 32; ++k) {
        // Each change tick appends one frame, so tick n fills index n behind the frame the scene
        // began with. The frame on show stays at 0, because adding a picture must not advance the
        // flip-book.
        ASSERT_EQ(Flare(k)->frameCount, 1 + n);
        ASSERT_EQ(Flare(k)->currentFrame, 0);
        ASSERT_TRUE(flares.count(Flare(k)->frames[n])) << Flare(k)->frames[n];
      }
      if (comets) {
        for (int k = 0; k < 32; ++k) {
          ASSERT_GE(Spinner(k)->spin[2], -2);
          ASSERT_LT(Spinner(k)->spin[2], 2.4f);
        }
      }
    }
    // Only Comets has its spin scaled here, by the control value 0.5. The spin is read after the
    // last change tick, since a renewal would replace it.
    if (comets) {
      float spin = Spinner(9)->spin[2];
      SetMidi(true, 0.5f);
      Tick(theme);
      EXPECT_FLOAT_EQ(Spinner(9)->spin[2], spin * 0.5f);
      SetMidi(false);
    }
  }
  // A flip-book holds 999 frames at most; the change ticks go on.
  for (int n = 0; n < 1000; ++n) Tick(kComets, true);
  // The loop above ended on Comets with 4 frames per flare, so 995 of the 1000 change ticks fill
  // the book to 999 and the last five must add nothing.
  EXPECT_EQ(Flare(31)->frameCount, kMaxFrames);
}

// With MIDI the height is scaled first and the rest follows from it: 127 * 0.3 = 38.1 for the row,
// then for SaturnWave 0.4 * (38.1 * 0.5 + 5) = 9.62 for the flare. The plain SaturnSpectrum row
// with loud samples and level 0 expects rest values, which shows that it ignores the waveform
// while MIDI is off.
TEST_F(TrailThemes, SaturnRowsRideTheirBandsAndReadTheWaveformWithMidi) {
  struct Case {
    int theme;
    Signal signal;
    float y, size, flare;
  } cases[] = {
      {kSaturnWave, {128, 128, 0, false}, 0, 0, 5},
      {kSaturnSpectrum, {128, 128, 0, false}, 0, 0, 5},
      {kSaturnHorizon, {128, 128, 0, false}, 0, 0, 5},
      {kSaturnWave, {255, 255, 0, false}, 127, 12.7f, 68.5f},
      {kSaturnWave, {0, 0, 0, false}, -128, -12.8f, -59},
      {kSaturnSpectrum, {128, 128, 160, false}, 5, 10 / 60.0f, 7},
      {kSaturnHorizon, {128, 128, 160, false}, 160, 0.3125f, 45},
      {kSaturnSpectrum, {255, 255, 0, false}, 0, 0, 5},
      {kSaturnWave, {255, 255, 160, true}, 38.1f, 1.524f, 9.62f},
      // With MIDI the spectrum themes read the waveform too.
      {kSaturnSpectrum, {255, 255, 160, true}, 38.1f, 0.5f * 38.1f * 0.125f, 0.5f * (38.1f * 0.5f + 8)},
      {kSaturnHorizon, {255, 255, 160, true}, 38.1f, 0.5f * 3.81f, 0.5f * (38.1f * 0.25f + 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.theme << " " << c.signal.left << " " << c.signal.level << " "
                                    << c.signal.midi);
    // The scene is built anew for each row, so that no position, size or MIDI-scaled colour of the
    // row before can reach the checks.
    StartTheme(e, c.theme);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], 32);
    ASSERT_EQ(e->objectCounts[kLensFlareCount], 32);
    ASSERT_EQ(e->objectCounts[kModelCount], 0);
    Apply(c.signal);
    Tick(c.theme);
    for (int j = 0; j < 32; ++j) {
      // There are no carriers here: system and flare j are placed directly, 10 units apart from x
      // = -150 to x = 160. That is why the flares must have no attached model.
      float x = -150.0f + 10 * j;
      ASSERT_EQ(Flare(j)->attachedModel, -1);
      ASSERT_EQ(System(j)->position[0], x);
      ASSERT_EQ(Flare(j)->position[0], x);
      ASSERT_EQ(System(j)->position[2], 0);
      ASSERT_NEAR(System(j)->position[1], c.y, 1e-4) << j;
      ASSERT_NEAR(Flare(j)->position[1], c.y, 1e-4) << j;
      ASSERT_NEAR(System(j)->size, c.size, 1e-5) << j;
      ASSERT_NEAR(Flare(j)->size, c.flare, 1e-4) << j;
      if (c.signal.midi) {
        for (int ch = 0; ch < 3; ++ch) ASSERT_FLOAT_EQ(Flare(j)->color[ch], 0.4f);
      }
    }
  }
  SetMidi(false);
}

// The first two change ticks leave the scene as built. From the third on, each one adds a flare
// frame and gives the row a new colour, so the frame counts run 1, 1, 2, 3, 4.
TEST_F(TrailThemes, SaturnRenewsFromTheThirdChangeTick) {
  StartTheme(e, kSaturnWave);
  // Colour entries another family of this file left behind are what MIDI
  // scales until the row has its own.
  const int frames[5] = {1, 1, 2, 3, 4};
  for (int n = 1; n <= 5; ++n) {
    float red = System(7)->startColor[0];
    Tick(kSaturnWave, true);
    for (int k = 0; k < 32; ++k) ASSERT_EQ(Flare(k)->frameCount, frames[n - 1]) << "change tick " << n;
    if (n <= 2) {
      EXPECT_EQ(System(7)->startColor[0], red);
      EXPECT_EQ(System(7)->startColor[1], 0.5f) << "the Init's orange";
    } else {
      // One colour for the whole row, kept in the table.
      for (int k = 0; k < 32; ++k) {
        for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(System(k)->startColor[ch], System(0)->startColor[ch]);
      }
    }
  }
  // The counter stands one ahead of the five change ticks made, and does not wrap at four as
  // Hyperspace's does.
  EXPECT_EQ(themeDrift[0], 6);
  float green = System(3)->startColor[1];
  SetMidi(true, 0.5f);
  Tick(kSaturnWave);
  // The MIDI scale works on the colour the last renewal gave the row, so green must be read before
  // the switch goes on.
  EXPECT_FLOAT_EQ(System(3)->startColor[1], green * 0.6f);
}

// Depth is the centred left sample times 0.625: 127 gives 79.375 and -128 gives -80. The rows with
// the two channels at opposite extremes would swap signs if the right channel were read.
TEST_F(TrailThemes, CarnivalFollowsTheLeftChannelInDepthAndTurnsWithinOneRevolution) {
  StartTheme(e, kCarnival);
  ASSERT_EQ(e->objectCounts[kParticleSystemCount], 1);
  ParticleSystem* wall = System(0);
  ASSERT_EQ(wall->count, 1024);
  EXPECT_EQ(wall->blendMode, 0);
  EXPECT_EQ(wall->lifeDecrement, 0);
  EXPECT_EQ(wall->randomColor, 1);
  EXPECT_EQ(wall->emitBox[0], 400);
  EXPECT_EQ(wall->emitBox[2], 40);
  EXPECT_EQ(e->GetGlowEffect() != nullptr, HasCombineModes(e)) << "a glow that cannot show is dropped";

  // The first Update runs the change branch though no change tick is due.
  Tick(kCarnival);
  EXPECT_EQ(themeDrift[0], 0);
  EXPECT_GE(themeDrift[2], -1);
  EXPECT_LT(themeDrift[2], 1.2f);
  // The shape is picked from five textures, so the test accepts any of them and only rules out a
  // texture from outside the set.
  std::set<int> shapes;
  for (const char* name : {"twheel", "tstar2", "tstar", "tcory", "tcircle"}) shapes.insert(e->FindTexture(name));
  EXPECT_TRUE(shapes.count(wall->texture));
  for (int i = 0; i < 1024; i += 31) {
    EXPECT_EQ(wall->particles[i].color[3], 1);
    EXPECT_LT(wall->particles[i].color[0], 1.1f);
  }
  // One particle's green stands for the wall: a change branch run again would recolour the
  // particles.
  float colour = wall->particles[100].color[1];
  Tick(kCarnival);
  EXPECT_EQ(wall->particles[100].color[1], colour) << "no change branch without a change tick";

  struct Case {
    Signal signal;
    float depth, alpha;
  } cases[] = {
      {{128, 128, 0, false}, 0, 1},
      {{255, 0, 0, false}, 79.375f, 1},
      {{0, 255, 0, false}, -80, 1},
      {{128, 128, 255, false}, 0, 1},
      {{255, 0, 0, true}, 79.375f * 0.3f, 0.4f},
  };
  for (const Case& c : cases) {
    Apply(c.signal);
    Tick(kCarnival);
    for (int i = 0; i < 1024; ++i) {
      ASSERT_FLOAT_EQ(wall->particles[i].position[2], c.depth) << i;
      ASSERT_FLOAT_EQ(wall->particles[i].color[3], c.alpha) << i;
    }
  }
  SetMidi(false);
  // Particles i and 512 + i follow the same left entry.
  for (int i = 0; i < kAudioEntries; ++i) waveform[i] = i < 512 ? i % 256 : 255 - i % 256;
  // The left half of the waveform now rises and the right half falls, so no particle can match by
  // reading its own entry. Particle 300 reads 44 and lies at (44 - 128) * 0.625 = -52.5; particle
  // 812 must lie there too, though entry 812 holds 211.
  Tick(kCarnival);
  for (int i = 0; i < 512; ++i) {
    ASSERT_EQ(wall->particles[512 + i].position[2], wall->particles[i].position[2]);
    ASSERT_FLOAT_EQ(wall->particles[i].position[2], (i % 256 - 128) * 0.625f);
  }

  // themeDrift[2] is the turn added per tick. Set close to its upper limit, it takes 359.5 to
  // 360.69, which must come back as 0.69.
  themeDrift[2] = 1.19f;
  wall->rotation[2] = 359.5f;
  Tick(kCarnival);
  EXPECT_NEAR(wall->rotation[2], 0.69f, 1e-3);
  // At 1.19 a tick this is almost ten revolutions, so an angle that only grew would end near 3570.
  for (int n = 0; n < 3000; ++n) Tick(kCarnival);
  EXPECT_LT(std::fabs(wall->rotation[2]), 360);
}

// Alpha is 0.9 times the pair's scaled sum, plus 0.1, so silence still shows at 0.1. Slipstream
// adds two spectrum entries over 1024: 510 / 1024 * 0.9 + 0.1. The other two add two centred
// samples over 128: 254 / 128 * 0.9 + 0.1 = 1.8859375, and -256 / 128 * 0.9 + 0.1 = -1.7, which is
// not clamped.
TEST_F(TrailThemes, SlipstreamLightsEachSpriteFromItsPairOfEntries) {
  struct Layout {
    int theme;
    int systems;
    float size, speed, driftZ, gravityZ, box;
  } layouts[] = {
      {kSlipstream, 2, 40, 0.6f, 4, 0, 200},
      {kStargate, 2, 10, 0.01f, 0, 0.01f, 0},
      {kTechnoBubbles, 1, 10, 1, 0.2f, 0, 160},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.theme);
    StartTheme(e, l.theme);
    ASSERT_EQ(e->objectCounts[kParticleSystemCount], l.systems);
    ParticleSystem* tunnel = System(0);
    EXPECT_EQ(tunnel->count, 512);
    EXPECT_EQ(tunnel->size, l.size);
    EXPECT_FLOAT_EQ(tunnel->speed, l.speed);
    EXPECT_FLOAT_EQ(tunnel->drift[2], l.driftZ);
    EXPECT_FLOAT_EQ(tunnel->gravity[2], l.gravityZ);
    EXPECT_EQ(tunnel->emitBox[1], l.box);
    // The scene is built with the main emitter far out at 1000; the first change tick brings it to
    // the origin, so this must be checked before the Tick below.
    EXPECT_EQ(tunnel->position[2], 1000);
    EXPECT_EQ(e->GetFeedbackEffect()->tint[0], l.theme == kStargate ? 0.8f : 0.9f);
    EXPECT_EQ(e->GetGlowEffect() != nullptr, l.theme == kTechnoBubbles);

    Tick(l.theme, true);
    EXPECT_EQ(tunnel->position[2], 0) << "the main emitter moves to the origin";
    EXPECT_EQ(tunnel->startColor[3], 0);
    EXPECT_EQ(tunnel->endColor[3], 0);
    EXPECT_GE(tunnel->endColor[0], 0.3f);
    // TechnoBubbles has one system whose sprites keep one colour for life. The other two themes
    // start the tunnel's sprites without red, and have a second system, which must not be looked
    // up for TechnoBubbles.
    if (l.theme == kTechnoBubbles) {
      for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(tunnel->startColor[ch], tunnel->endColor[ch]);
      for (float t : e->GetGlowEffect()->threshold) {
        EXPECT_GE(t, 0.2f);
        EXPECT_LT(t, 0.64f);
      }
    } else {
      EXPECT_EQ(tunnel->startColor[0], 0);
      EXPECT_EQ(System(1)->startColor[3], 1);
      EXPECT_EQ(System(1)->endColor[1], System(1)->startColor[1]);
    }
  }

  struct Case {
    int theme;
    Signal signal;
    float alpha;
  } cases[] = {
      {kSlipstream, {128, 128, 0, false}, 0.1f},
      {kStargate, {128, 128, 0, false}, 0.1f},
      {kTechnoBubbles, {128, 128, 0, false}, 0.1f},
      {kSlipstream, {255, 255, 255, false}, 510 * 0.0009765625f * 0.9f + 0.1f},
      {kStargate, {255, 255, 0, false}, 1.8859375f},
      {kStargate, {0, 0, 0, false}, -1.7f},
      {kTechnoBubbles, {255, 255, 0, false}, 1.8859375f},
      {kSlipstream, {128, 128, 255, true}, (510 * 0.0009765625f * 0.9f + 0.1f) * 0.4f},
      {kStargate, {255, 255, 0, true}, 1.8859375f * 0.4f},
      {kTechnoBubbles, {255, 255, 0, true}, 1.8859375f * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.theme << " " << c.signal.left << " " << c.signal.midi);
    StartTheme(e, c.theme);
    Apply(c.signal);
    Tick(c.theme);
    ParticleSystem* tunnel = System(0);
    for (int i = 0; i < 512; ++i) {
      ASSERT_NEAR(tunnel->particles[i].color[3], c.alpha, 1e-5) << i;
      // A step other than 0 would move the alpha away from the value the audio gave it as the
      // particle ages.
      ASSERT_EQ(tunnel->particles[i].colorStep[3], 0);
    }
    if (!c.signal.midi) continue;
    // The built sizes of 40, 10 and 10 times the MIDI factors 0.4, 0.4 and 0.5, in theme order.
    const float sizes[3] = {16, 4, 5};
    EXPECT_FLOAT_EQ(tunnel->size, sizes[c.theme - kSlipstream]);
    // MIDI scales a different motion value in each theme, to 0.3 of its built value: Slipstream's
    // drift from 4 to 1.2, Stargate's gravity from 0.01 to 0.003, TechnoBubbles' speed from 1 to
    // 0.3.
    const float* midiValue[3] = {&tunnel->drift[2], &tunnel->gravity[2], &tunnel->speed};
    const float expected[3] = {1.2f, 0.003f, 0.3f};
    EXPECT_FLOAT_EQ(*midiValue[c.theme - kSlipstream], expected[c.theme - kSlipstream]);
  }
  SetMidi(false);
}

TEST_F(TrailThemes, EveryBandDrivesItsOwnObjectBand31Included) {
  // Left entries 1..32 loud: band 31 of the waveform walk reads 32 down to
  // 1, band 0 reads 0..31 and band 1 starts at entry 32.
  FillAudio(128, 128, 0);
  for (int i = 1; i <= 32; ++i) waveform[i] = 255;
  // Counts the loud entries per band at 127 each: all 32 for band 31, 31 for band 0 because entry
  // 0 is silent, and just entry 32 for band 1. The three different totals expose a band that is
  // skipped, doubled or shifted.
  auto expected = [](int j) { return j == 31 ? 32 * 127.0f : j == 0 ? 31 * 127.0f : j == 1 ? 127.0f : 0.0f; };
  std::vector<float> drifts;
  for (int j = 0; j < 32; ++j) drifts.push_back(expected(j) * 0.03125f);
  StartTheme(e, kHyperspace);
  Tick(kHyperspace);
  // The same band means drive all three themes, each in its own way: negated as Hyperspace's
  // drift, unchanged as SaturnWave's height, and halved plus 5 as Sonar's flare size.
  for (int j = 0; j < 32; ++j) ASSERT_FLOAT_EQ(System(j)->drift[2], -drifts[j]) << j;
  StartTheme(e, kSaturnWave);
  Tick(kSaturnWave);
  for (int j = 0; j < 32; ++j) ASSERT_FLOAT_EQ(System(j)->position[1], drifts[j]) << j;
  StartTheme(e, kSonar);
  Tick(kSonar);
  for (int j = 0; j < 32; ++j) ASSERT_FLOAT_EQ(Flare(j)->size, drifts[j] * 0.5f + 5) << j;
  // Band 31 of the spectrum walk is the last 32 right entries.
  FillAudio(128, 128, 0);
  // Only the last band is loud, so height 100 on system 31 and 0 on its neighbour show that the
  // walk ends exactly at entry 1023.
  for (int i = 992; i < 1024; ++i) spectrum[i] = 100;
  StartTheme(e, kSaturnHorizon);
  Tick(kSaturnHorizon);
  EXPECT_FLOAT_EQ(System(31)->position[1], 100);
  EXPECT_EQ(System(30)->position[1], 0);
}

TEST_F(TrailThemes, UpdatesSkipObjectsTheSceneLacks) {
  // A scene cleared under a running theme (or one a pool cut short) must not
  // be written past its ends.
  for (int theme : kTrailThemes) RunThemeOnMissingObjects(e, theme);
}

// A fixture of its own, because these scenes need the scratch resources of ThemeScratchTest, where
// the carriers' model cannot be loaded.
class TrailThemesEmptyFolder : public ThemeScratchTest {
 protected:
  ParticleSystem* System(int k) { return e->GetParticleSystem(k); }
};

TEST_F(TrailThemesEmptyFolder, CarriersWithoutTheirModelEmitNothingAndDrawNothing) {
  for (int theme : {kHyperspace, kSonar, kComets}) {
    SCOPED_TRACE(theme);
    // A fixed seed makes the themes' random choices the same on each run.
    srand(5);
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], 32);
    // Loud audio, so that a trail or flare that was wrongly drawn would have size and brightness
    // enough to show in the pixels.
    FillAudio(255, 0, 255);
    for (int n = 0; n < 20; ++n) {
      Tick(theme, n % 5 == 0);
      // The themes' time comes from this clock, so it is moved on by 20 before each frame;
      // otherwise no time would pass between frames.
      FakeClock::now += 20;
      e->RenderFrame();
    }
    // The last frame as it is finished, screen effects and all.
    Tick(theme);
    FakeClock::now += 20;
    // Emptied first, so that the check for pixels below proves that the hook ran in this very
    // frame. The hook is taken off again right after it.
    FinishedFrame::pixels.clear();
    e->overlayHook = FinishedFrame::Read;
    e->RenderFrame();
    e->overlayHook = nullptr;
    const std::vector<unsigned char>& pixels = FinishedFrame::pixels;
    ASSERT_FALSE(pixels.empty());
    for (int k = 0; k < 32; ++k) {
      Model* carrier = e->GetModel(k);
      ASSERT_EQ(carrier->partCount, 0);
      // Its vertex operations left the empty box as it was.
      for (const auto& corner : carrier->localBox) {
        for (float c : corner) ASSERT_EQ(c, 0);
      }
      ASSERT_EQ(System(k)->liveCount, 0) << "no vertex to emit from";
    }
    // Nothing but the cleared background.
    int lit = 0;
    // Four bytes per pixel, of which the fourth is left out of the sum: a pixel counts as lit when
    // any of its three colours is above 0.
    for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }
}

// Runs the whole list through both fixtures, with the models present and with them missing.
LUMIVEX_THEME_SMOKE_SUITES(TrailThemesSmoke, TrailThemes, TrailThemesEmptyFolderSmoke, TrailThemesEmptyFolder, kTrailThemes);

}  // namespace
