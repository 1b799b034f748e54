/*
 * Drives the themes through fixed runs of made-up sound and MIDI and checks what they leave in the
 * engine. The helpers at the top write the shared audio buffers, MIDI values and mediaRefresh flag
 * that UpdateTheme reads, and StartTheme has to come before Tick. RunSmoke plays three signals to
 * one theme from the same clock and random seed, records the scene as a list of numbers, and
 * compares the silent and the loud run according to the theme's row in kThemeHearing. The fixtures
 * put sound, MIDI and the random seed at a quiet state around each test.
 */
#include "support/ThemeRuns.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/ThemeDispatch.h"
#include "app/ThemeRegistry.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "themes/ThemeFramework.h"

namespace testing_support {

void FillAudio(int left, int right, int level) { FillChannels(left, right, level, level); }

// The buffers hold the left channel in the first kChannelEntries entries and the right channel
// after them. A wave value of 128 is the middle of the 0 to 255 range, which the tests use as
// silence.
void FillChannels(int leftWave, int rightWave, int leftLevel, int rightLevel) {
  for (int i = 0; i < kAudioEntries; ++i) {
    waveform[i] = i < kChannelEntries ? leftWave : rightWave;
    spectrum[i] = i < kChannelEntries ? leftLevel : rightLevel;
  }
}

// The value goes to every control even when MIDI is switched off.
void SetMidi(bool on, float value) {
  useMidi.store(on ? 1 : 0);
  for (auto& c : midiControlValue) c.store(value);
}

void StartTheme(Engine* e, int index) {
  // The previous theme's objects must go first, or the object counts checked after a start would
  // include them.
  e->ClearScene();
  e->SetCameraOrbit(0, 0);
  InitTheme(index);
}

void Tick(int index, bool changeTick) {
  // The flag is raised for this one update and lowered again, so a later update does not take it
  // for another change tick.
  mediaRefresh = changeTick ? 1 : 0;
  UpdateTheme(index);
  mediaRefresh = 0;
}

namespace {

// One row per theme, in index order. A theme that may ignore the sound says
// why; every other one must end a silent run and a full-scale one in
// different object states after its ticks without MIDI.
struct ThemeHearing {
  // Must match the name in themeTable at the same index; RunSmoke stops at the first row that does
  // not.
  const char* name;
  // Null means the theme has to react to the sound. A reason turns the check round: its silent and
  // loud runs must then end the same.
  const char* deafBecause = nullptr;
  // The ticks that run before MIDI comes on. A theme that reacts late needs more, or its recorded
  // state would not show the sound yet.
  int plainTicks = 150;
};

const ThemeHearing kThemeHearing[] = {
    {"PowerGrid"},
    {"LaserShow"},
    {"LaserShow:LightSabers"},
    {"LaserShow:WaveRibbons"},
    {"Mountains"},
    {"GBalls"},
    {"Photons"},
    {"TheWave"},
    {"TheRing"},
    {"MorphoTube"},
    {"MorphoChaos"},
    {"StroboSphere"},
    {"StroboSphere(w/back)"},
    {"RayTrance"},
    {"HAL"},
    {"SoundHammer"},
    {"SoundGear"},
    {"SoundGear:PaintedCombo"},
    {"PsyEchoes"},
    {"TripToCentauri"},
    {"EventHorizon"},
    {"EventHorizon:CoverArt"},
    {"EventHorizon:Fixed"},
    {"ChainedSoul"},
    {"Lumivex"},
    {"OrbitalMess"},
    {"Hyperspace"},
    {"Expander"},
    {"Expander:Painted"},
    {"Carnival"},
    {"RocknRoll"},
    {"EnergyStreams"},
    {"EnergyStreams:ForceField"},
    {"DancingFountains"},
    {"LightFlower"},
    {"LightFlower:Enhanced"},
    {"LightFlower:TotalStorm"},
    {"ZeltoInferno"},
    {"ZeltoInferno:Painted"},
    {"DanceFloor"},
    {"PowerSurge"},
    {"Radial"},
    {"Radial3D"},
    {"GhostProjection"},
    {"MorningStars"},
    {"Protoform"},
    {"CubesInChaos"},
    {"CubesInChaos:Painted"},
    {"NeonTubes"},
    {"NeonTubes:PulpComputer"},
    {"ElectroGauges"},
    {"ElectroGauges:Shangai"},
    {"zySpectrum"},
    {"zyWaveform"},
    {"zyVectorCombo"},
    {"SolidWork"},
    {"SaturnV:Wave"},
    {"SaturnV:Spectrum"},
    {"SaturnV:Horizon"},
    {"Slipstream"},
    {"Stargate"},
    {"TechnoBubbles"},
    // Its beam, the part that hears, fires once the drive has swung the lid
    // open and taken the disc in: 292 animator steps, one a frame.
    {"Laserlayer", nullptr, 320},
    {"LaserlayerSimple",
     "a disc player whose Update acts on change ticks only: its bottom, lid and disc spin by their animators, "
     "whatever plays"},
    {"Pulse"},
    {"nGauge:Spectrum"},
    {"nGauge:Waveform"},
    {"nGauge:VintageSpectrum"},
    {"SolarWinds"},
    {"TheVortex"},
    {"MessierAlbum"},
    {"RockStars"},
    {"Sonar"},
    {"BlackHole"},
    {"Comets"},
    {"StarDust"},
    {"EyeSpace"},
    {"ZeltoLive"},
    {"64KStars"},
    {"XGalaxy"},
    {"XVortex"},
    {"Spiral"},
    {"Rainbow"},
    {"Geometric"},
    {"Hypno"},
    {"Optical"},
    {"Woodstock"},
    {"LiveTrip"},
    {"HexaLive"},
    {"LivePanels"},
    {"Sandbox"},
    {"Sandbox w/pict"},
};
// Catches a theme added without a row while compiling; the order of the rows is only checked when
// a theme runs.
static_assert(sizeof kThemeHearing / sizeof kThemeHearing[0] == kThemeCount, "one row per theme");

// Everything a theme moves or colours that the smoke runs can compare: the
// particle systems and their particles, the flares, the models with their
// groups' colours and their vertices, the lights and the camera.
std::vector<float> ReadSceneState(Engine* e) {
  // Everything goes into one flat list so that two runs compare with a plain ==. Runs with
  // different numbers of objects or particles give lists of different length, which also counts as
  // a difference.
  std::vector<float> state;
  auto put = [&state](const float* values, int n) { state.insert(state.end(), values, values + n); };
  for (int k = 0; k < e->objectCounts[kParticleSystemCount]; ++k) {
    const ParticleSystem* p = e->GetParticleSystem(k);
    put(p->position, 3);
    put(&p->size, 1);
    put(&p->speed, 1);
    put(p->drift, 3);
    put(p->gravity, 3);
    put(p->emitBox, 3);
    put(p->startColor, 4);
    put(p->endColor, 4);
    state.push_back((float)p->emitRate);
    state.push_back((float)p->active);
    for (int i = 0; i < p->count; ++i) {
      put(p->particles[i].position, 3);
      put(p->particles[i].color, 4);
    }
  }
  for (int k = 0; k < e->objectCounts[kLensFlareCount]; ++k) {
    const LensFlare* flare = e->GetLensFlare(k);
    put(flare->position, 3);
    put(flare->color, 4);
    put(&flare->size, 1);
    state.push_back((float)flare->enabled);
  }
  for (int k = 0; k < e->objectCounts[kModelCount]; ++k) {
    const Model* model = e->GetModel(k);
    put(model->position, 3);
    put(model->rotation, 3);
    put(model->scale, 3);
    state.push_back((float)model->enabled);
    for (int p = 0; p < model->partCount; ++p) {
      const ModelPart& part = model->parts[p];
      put(part.vertices, 3 * part.vertexCount);
      for (int g = 0; g < part.groupCount; ++g) put(part.groups[g].diffuse, 4);
    }
  }
  for (int k = 0; k < e->objectCounts[kLightCount]; ++k) {
    const Light* light = e->GetLight(k);
    put(light->position, 3);
    put(light->diffuse, 4);
  }
  put(e->cameraPosition, 3);
  put(e->cameraRotation, 3);
  return state;
}

// Lights are left out: a theme that made nothing but lights would count as having built nothing.
int CountSceneObjects(Engine* e) {
  return e->objectCounts[kParticleSystemCount] + e->objectCounts[kLensFlareCount] + e->objectCounts[kModelCount];
}

// Looks for NaN and infinity, which spread through later sums and make objects vanish without an
// error. An ASSERT leaves only this function, so the caller has to ask for a fatal failure itself.
void ExpectFiniteScene(Engine* e, int theme, const char* signal, const char* folderKind) {
  for (int k = 0; k < e->objectCounts[kParticleSystemCount]; ++k) {
    ParticleSystem* p = e->GetParticleSystem(k);
    for (int i = 0; i < p->count; ++i) {
      for (float x : p->particles[i].position) {
        ASSERT_TRUE(std::isfinite(x)) << theme << " " << signal << " system " << k << " " << folderKind;
      }
    }
  }
  for (int k = 0; k < e->objectCounts[kLensFlareCount]; ++k) {
    LensFlare* flare = e->GetLensFlare(k);
    for (float x : flare->position) ASSERT_TRUE(std::isfinite(x)) << theme << " " << signal << " flare " << k;
    ASSERT_TRUE(std::isfinite(flare->size)) << theme << " " << signal << " flare " << k;
  }
  for (int k = 0; k < e->objectCounts[kModelCount]; ++k) {
    Model* model = e->GetModel(k);
    for (int c = 0; c < 3; ++c) {
      ASSERT_TRUE(std::isfinite(model->rotation[c]) && std::isfinite(model->scale[c]))
          << theme << " " << signal << " model " << k << " " << folderKind;
    }
    for (int p = 0; p < model->partCount; ++p) {
      const ModelPart& part = model->parts[p];
      for (int v = 0; v < 3 * part.vertexCount; ++v) {
        ASSERT_TRUE(std::isfinite(part.vertices[v])) << theme << " " << signal << " model " << k << " " << folderKind;
      }
    }
  }
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(std::isfinite(e->cameraPosition[k])) << theme << " " << signal;
    ASSERT_TRUE(std::isfinite(e->cameraRotation[k])) << theme << " " << signal;
  }
}

}  // namespace

// Each signal gets a fresh start of the theme, row.plainTicks updates on audio alone and 50 more
// with MIDI on. A snapshot taken between the two phases is what the hearing check compares; the GL
// error state and the finite values are checked after both.
void RunSmoke(Engine* e, int theme, const char* folderKind, bool withResources) {
  ASSERT_TRUE(IsThemeIndex(theme)) << theme;
  const ThemeHearing& row = kThemeHearing[theme];
  ASSERT_STREQ(row.name, themeTable[theme].name) << "the hearing table is out of the themes' order at " << theme;
  struct Signal {
    const char* name;
    int kind;
  } signals[] = {{"silence", 0}, {"noise", 1}, {"full scale", 2}};
  // The state each signal leaves after its ticks without MIDI, which read
  // the audio alone.
  std::vector<float> heard[3];
  // 200 ticks for a usual row, 370 for one with plainTicks = 320.
  const int ticks = row.plainTicks + 50;
  const int64_t start = FakeClock::now;
  for (const Signal& s : signals) {
    // Themes may draw from rand, so each run starts from the same seed.
    srand(3);
    // Each signal from the same clock, so only the sound tells the runs apart.
    FakeClock::now = start;
    e->nowMs = start;
    e->lastFrameTime = 0;
    e->lastPhysicsStepMs = -1;
    StartTheme(e, theme);
    ASSERT_GT(CountSceneObjects(e), 0) << row.name << " (" << theme << ") built no particle system, flare or model, "
                                       << folderKind;
    // Empties errors left by earlier drawing, so that the check after the ticks reports only this
    // run. GL can hold several at once, hence the loop.
    while (glGetError() != GL_NO_ERROR) {
    }
    for (int n = 0; n < ticks; ++n) {
      for (int i = 0; i < kAudioEntries; ++i) {
        // Full scale flips every frame, every eighth entry the other way, so
        // that a surface laid out from the samples is not flat.
        const int full = (n % 2 == 0) == (i % 8 == 7) ? 255 : 0;
        // Only the noise run calls rand here, which shifts the sequence a theme sees. Silence and
        // full scale leave it untouched, so those two are the runs that can be compared. In full
        // scale, frame 0 gives entry 0 the value 0 and entry 7 the value 255; frame 1 swaps them.
        waveform[i] = s.kind == 0 ? 128 : s.kind == 1 ? rand() % 256 : full;
        spectrum[i] = s.kind == 0 ? 0 : s.kind == 1 ? rand() % 256 : 255;
      }
      SetMidi(n >= row.plainTicks, 0.7f);
      // Taken before the update of this tick, so the snapshot holds exactly plainTicks updates and
      // none that saw MIDI.
      if (n == row.plainTicks) heard[s.kind] = ReadSceneState(e);
      // Tick 0 is a change tick, then every fiftieth, so the MIDI phase contains one as well when
      // plainTicks is 150.
      Tick(theme, n % 50 == 0);
      // Frames are 20 ms apart on the fake clock, so 200 ticks make four seconds however fast the
      // test runs.
      FakeClock::now += 20;
      e->RenderFrame();
    }
    SetMidi(false);
    GLenum error = glGetError();
    ASSERT_EQ(error, (GLenum)GL_NO_ERROR) << theme << " " << s.name << " " << folderKind;
    ExpectFiniteScene(e, theme, s.name, folderKind);
    // Ends the whole run when ExpectFiniteScene has failed fatally, rather than starting the next
    // signal.
    if (testing::Test::HasFatalFailure()) return;
  }
  if (row.deafBecause) {
    // Which also shows that the runs differ by their sound alone.
    EXPECT_EQ(heard[0], heard[2]) << row.name << " is listed as ignoring the sound (" << row.deafBecause
                                  << ") but heard it, " << folderKind;
  } else if (withResources) {
    // Without the resources the models have no parts, and a theme that
    // shows the sound through their vertices has nothing to show it with.
    EXPECT_NE(heard[0], heard[2]) << row.name << " (" << theme << ") ended silence and full scale in the same state, "
                                  << folderKind;
  }
  // The audio buffers are shared, so they go back to silence for whatever runs next.
  FillAudio(128, 128, 0);
}

// Updates a theme whose scene is not what it built: first with its objects cleared away, then with
// each particle system cut to three particles. Both parts run a change tick without MIDI and an
// ordinary tick with it. There are no expectations here; the updates only have to get through.
void RunThemeOnMissingObjects(Engine* e, int theme) {
  StartTheme(e, theme);
  e->ClearScene();
  Tick(theme, true);
  SetMidi(true);
  Tick(theme);
  SetMidi(false);
  // Builds the objects again, since the first part removed them.
  StartTheme(e, theme);
  for (int k = 0; k < e->objectCounts[kParticleSystemCount]; ++k) e->GetParticleSystem(k)->SetCount(3);
  // The channels sit at opposite ends of the wave range with both levels full, which gives the
  // largest swing between left and right.
  FillAudio(255, 0, 255);
  Tick(theme, true);
  SetMidi(true);
  Tick(theme);
  SetMidi(false);
  FillAudio(128, 128, 0);
}

namespace {

// A fixed seed makes a theme's random choices the same whichever tests ran before.
void StartQuiet() {
  srand(11);
  SetMidi(false);
  FillAudio(128, 128, 0);
}

void EndQuiet() {
  SetMidi(false);
  FillAudio(128, 128, 0);
}

}  // namespace

void ThemeTest::SetUp() {
  EngineTest::SetUp();
  // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
  // here.
  if (!HasFatalFailure()) StartQuiet();
}

void ThemeTest::TearDown() {
  // Sound and MIDI are global and outlive the engine, so they are reset here for the next test.
  EndQuiet();
  EngineTest::TearDown();
}

// Both extensions are needed for a true result. If the Mesa override asks for the combine
// extension to be hidden, it also expects the driver to have obeyed, or the path without it would
// go untested unnoticed.
bool HasCombineModes(Engine* e) {
  bool combine = e->HasGLExtension("GL_ARB_multitexture") && e->HasGLExtension("GL_ARB_texture_env_combine");
  const char* override = std::getenv("MESA_EXTENSION_OVERRIDE");
  if (override && std::strstr(override, "-GL_ARB_texture_env_combine")) {
    EXPECT_FALSE(combine) << "the driver kept the combine modes it was told to hide";
  }
  return combine;
}

// Pass the result of HasCombineModes as combine: the glow must be on exactly when the modes exist,
// while its size is 512 either way. The two ticks then run the theme in that state, with and
// without a change tick.
void ExpectGlowKept(Engine* e, int theme, bool combine) {
  StartTheme(e, theme);
  GlowEffect* glow = e->GetGlowEffect();
  ASSERT_NE(glow, nullptr) << theme;
  EXPECT_EQ(glow->enabled, combine ? 1 : 0) << theme;
  EXPECT_EQ(glow->size, 512) << theme;
  Tick(theme, true);
  Tick(theme);
}

// Gives tests on scratch resources the same quiet start as ThemeTest, which derives from a
// different base.
void ThemeScratchTest::SetUp() {
  ScratchResourcesTest::SetUp();
  if (!HasFatalFailure()) StartQuiet();
}

void ThemeScratchTest::TearDown() {
  EndQuiet();
  ScratchResourcesTest::TearDown();
}

}  // namespace testing_support
