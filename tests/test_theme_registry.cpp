// The theme registry: the table and its dispatch, SelectTheme's guards and
// order, NextTheme over the user's order, the scheduler on a clock the test
// sets, and the MIDI program-change mapping. The theme functions are replaced
// by recorders, one per family, that note what they were called with and
// what the engine and the registry looked like at that moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "app/MediaSource.h"
#include "app/Settings.h"
#include "app/StartController.h"
#include "app/ThemeDispatch.h"
#include "app/ThemeRegistry.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/AudioSignals.h"
#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;

struct Call {
  bool init;
  int family;
  int argument;
  // What the engine and the registry held when the call came.
  uint8_t ready;
  uint8_t mediaRefresh;
  uint8_t fadeActive;
  float fadeColor[4];
  float fadeStep;
  float clearColor[4];
  int32_t mediaTexture;
  int32_t liveVideoObject;
  int32_t currentTheme;
  int models;
  float orbitYaw, orbitPitch;
  int64_t now;
  // A few entries of the audio arrays as the theme saw them.
  int32_t wave[3];
  int32_t spec[3];
};

// The entries the snapshot keeps: the start of each half and the right
// half's Nyquist pair.
const int kSeenEntries[3] = {0, 512, 1022};

std::vector<Call> calls;

Call Snapshot(bool init, int family, int argument) {
  Call c = {};
  c.init = init;
  c.family = family;
  c.argument = argument;
  c.mediaTexture = mediaTexture;
  c.liveVideoObject = liveVideoObject;
  c.currentTheme = currentTheme;
  c.mediaRefresh = mediaRefresh;
  for (int k = 0; k < 3; k++) {
    c.wave[k] = waveform[kSeenEntries[k]];
    c.spec[k] = spectrum[kSeenEntries[k]];
  }
  if (!engine) return c;
  c.ready = engine->ready;
  c.fadeActive = engine->fadeActive;
  std::memcpy(c.fadeColor, engine->fadeColor, sizeof c.fadeColor);
  c.fadeStep = engine->fadeStep;
  std::memcpy(c.clearColor, engine->clearColor, sizeof c.clearColor);
  c.models = engine->objectCounts[kModelCount];
  c.orbitYaw = engine->orbitYaw;
  c.orbitPitch = engine->orbitPitch;
  c.now = engine->nowMs;
  return c;
}

template <int F>
void RecordInit(int argument) {
  calls.push_back(Snapshot(true, F, argument));
}
template <int F>
void RecordUpdate(int argument) {
  calls.push_back(Snapshot(false, F, argument));
}

template <size_t... F>
void InstallRecorders(std::index_sequence<F...>) {
  ((themeFamilies[F].init = RecordInit<(int)F>, themeFamilies[F].update = RecordUpdate<(int)F>), ...);
}

// The table as the system lists it: index range, names, family, and the rule
// for the argument ("v" index minus first, "n" none, or a constant).
struct Row {
  int first, last;
  std::vector<const char*> names;
  const char* family;
  const char* initRule;
  const char* updateRule;
};

const std::vector<Row>& ExpectedTable() {
  static const std::vector<Row> rows = {
      {0, 0, {"PowerGrid"}, "PowerGrid", "n", "n"},
      {1, 2, {"LaserShow", "LaserShow:LightSabers"}, "LaserShow", "i=2", "n"},
      {3, 3, {"LaserShow:WaveRibbons"}, "LaserShowWaveRibbons", "0", "0"},
      {4, 4, {"Mountains"}, "Mountains", "n", "n"},
      {5, 6, {"GBalls", "Photons"}, "GBalls", "v", "v"},
      {7, 10, {"TheWave", "TheRing", "MorphoTube", "MorphoChaos"}, "TheWave", "v", "v"},
      {11, 12, {"StroboSphere", "StroboSphere(w/back)"}, "StroboSphere", "v", "v"},
      {13, 14, {"RayTrance", "HAL"}, "RayTrance", "v", "v"},
      {15, 15, {"SoundHammer"}, "SoundHammer", "n", "n"},
      {16, 17, {"SoundGear", "SoundGear:PaintedCombo"}, "SoundGear", "v", "v"},
      {18, 18, {"PsyEchoes"}, "PsyEchoes", "0", "0"},
      {19, 19, {"TripToCentauri"}, "TripToCentauri", "0", "0"},
      {20, 22, {"EventHorizon", "EventHorizon:CoverArt", "EventHorizon:Fixed"}, "EventHorizon", "v", "v"},
      {23, 23, {"ChainedSoul"}, "ChainedSoul", "0", "0"},
      {24, 24, {"Lumivex"}, "Lumivex", "0", "0"},
      {25, 25, {"OrbitalMess"}, "OrbitalMess", "n", "n"},
      {26, 26, {"Hyperspace"}, "Hyperspace", "0", "0"},
      {27, 28, {"Expander", "Expander:Painted"}, "Expander", "v", "v"},
      {29, 29, {"Carnival"}, "Carnival", "n", "n"},
      {30, 30, {"RocknRoll"}, "RocknRoll", "0", "0"},
      {31, 32, {"EnergyStreams", "EnergyStreams:ForceField"}, "EnergyStreams", "v", "v"},
      {33, 36, {"DancingFountains", "LightFlower", "LightFlower:Enhanced", "LightFlower:TotalStorm"},
       "DancingFountains", "v", "v"},
      {37, 39, {"ZeltoInferno", "ZeltoInferno:Painted", "DanceFloor"}, "ZeltoInferno", "v", "v"},
      {40, 40, {"PowerSurge"}, "PowerSurge", "0", "0"},
      {41, 42, {"Radial", "Radial3D"}, "Radial", "v", "v"},
      {43, 44, {"GhostProjection", "MorningStars"}, "GhostProjection", "v", "v"},
      {45, 45, {"Protoform"}, "Protoform", "0", "0"},
      {46, 47, {"CubesInChaos", "CubesInChaos:Painted"}, "CubesInChaos", "v", "v"},
      {48, 49, {"NeonTubes", "NeonTubes:PulpComputer"}, "NeonTubes", "v", "v"},
      {50, 51, {"ElectroGauges", "ElectroGauges:Shangai"}, "ElectroGauges", "v", "v"},
      {52, 55, {"zySpectrum", "zyWaveform", "zyVectorCombo", "SolidWork"}, "ZySpectrum", "v", "v"},
      {56, 58, {"SaturnV:Wave", "SaturnV:Spectrum", "SaturnV:Horizon"}, "SaturnVWave", "v", "v"},
      {59, 61, {"Slipstream", "Stargate", "TechnoBubbles"}, "Slipstream", "v", "v"},
      {62, 63, {"Laserlayer", "LaserlayerSimple"}, "Laserlayer", "v", "v"},
      {64, 64, {"Pulse"}, "Pulse", "n", "n"},
      {65, 67, {"nGauge:Spectrum", "nGauge:Waveform", "nGauge:VintageSpectrum"}, "NGaugeSpectrum", "v", "v"},
      {68, 69, {"SolarWinds", "TheVortex"}, "SolarWinds", "v", "v"},
      {70, 71, {"MessierAlbum", "RockStars"}, "MessierAlbum", "v", "v"},
      {72, 74, {"Sonar", "BlackHole", "Comets"}, "Sonar", "v", "v"},
      {75, 75, {"StarDust"}, "StarDust", "n", "n"},
      {76, 76, {"EyeSpace"}, "EyeSpace", "n", "n"},
      {77, 77, {"ZeltoLive"}, "Lumivex", "1", "1"},
      {78, 78, {"64KStars"}, "64KStars", "0", "0"},
      {79, 80, {"XGalaxy", "XVortex"}, "XGalaxy", "v", "v"},
      {81, 86, {"Spiral", "Rainbow", "Geometric", "Hypno", "Optical", "Woodstock"}, "Spiral", "v", "v"},
      {87, 89, {"LiveTrip", "HexaLive", "LivePanels"}, "LiveTrip", "v", "v"},
      {90, 91, {"Sandbox", "Sandbox w/pict"}, "Sandbox", "v", "v"},
  };
  return rows;
}

// -1: the function takes no argument, so any value will do.
int ExpectedArgument(const char* rule, int index, int first) {
  if (std::string(rule) == "n") return -1;
  if (std::string(rule) == "v") return index - first;
  if (std::string(rule) == "i=2") return index == 2 ? 1 : 0;
  return std::atoi(rule);
}

class RegistryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved.assign(themeFamilies, themeFamilies + kThemeFamilyCount);
    InstallRecorders(std::make_index_sequence<kThemeFamilyCount>());
    SetStartupValues();
    transition = 0;
    // A feed without capture: the scheduler's audio step runs, reads nothing.
    feed = new AudioFeed(512, nullptr);
    audioFeed = feed;
    calls.clear();
  }
  void TearDown() override {
    audioFeed = nullptr;
    delete feed;
    std::copy(saved.begin(), saved.end(), themeFamilies);
    EngineTest::TearDown();
  }
  // Builds a theme as the start-up does and forgets its calls.
  void Start(int theme) {
    currentTheme = theme;
    loadedTheme = -2;
    SelectTheme(theme);
    ASSERT_EQ(loadedTheme, theme);
    calls.clear();
  }
  void EnableOnly(std::initializer_list<int> themes) {
    for (auto& t : themeTable) t.enabled = 0;
    for (int t : themes) themeTable[t].enabled = 1;
  }
  int Inits() const {
    int n = 0;
    for (const Call& c : calls) n += c.init;
    return n;
  }
  std::vector<ThemeFamily> saved;
  AudioFeed* feed = nullptr;
};

TEST(ThemeTable, EveryIndexReachesItsFamilyWithItsArguments) {
  std::vector<ThemeFamily> saved(themeFamilies, themeFamilies + kThemeFamilyCount);
  InstallRecorders(std::make_index_sequence<kThemeFamilyCount>());
  int covered = 0;
  for (const Row& row : ExpectedTable()) {
    for (int i = row.first; i <= row.last; i++, covered++) {
      SCOPED_TRACE(i);
      EXPECT_STREQ(themeTable[i].name, row.names[i - row.first]);
      EXPECT_EQ(themeTable[i].index, i);
      EXPECT_EQ(themeTable[i].enabled, 1);
      int family = themeDispatch[i].family;
      EXPECT_STREQ(themeFamilies[family].name, row.family);

      calls.clear();
      InitTheme(i);
      UpdateTheme(i);
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_TRUE(calls[0].init);
      EXPECT_FALSE(calls[1].init);
      EXPECT_EQ(calls[0].family, family);
      EXPECT_EQ(calls[1].family, family);
      int initArgument = ExpectedArgument(row.initRule, i, row.first);
      int updateArgument = ExpectedArgument(row.updateRule, i, row.first);
      if (initArgument >= 0) {
        EXPECT_EQ(calls[0].argument, initArgument);
      }
      if (updateArgument >= 0) {
        EXPECT_EQ(calls[1].argument, updateArgument);
      }
    }
  }
  EXPECT_EQ(covered, kThemeCount);
  size_t longest = 0;
  for (const ThemeEntry& t : themeTable) longest = std::max(longest, std::strlen(t.name));
  EXPECT_EQ(longest, 24u);

  // Nothing outside the table reaches a theme.
  calls.clear();
  for (int i : {-2, -1, 92, 93, 1000}) {
    InitTheme(i);
    UpdateTheme(i);
  }
  EXPECT_TRUE(calls.empty());
  std::copy(saved.begin(), saved.end(), themeFamilies);
}

TEST_F(RegistryTest, SelectThemeBuildsInItsOrder) {
  const struct {
    int32_t transition;
    bool fade;
    float color, step;
  } cases[] = {{0, false, 0, 0}, {1, true, 1, -0.08f}, {2, true, 0, -0.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.transition);
    Start(3);
    transition = c.transition;
    e->AddModel("no such model", false);
    e->AddLight();
    // A running fade must not swallow the new transition.
    e->fadeActive = 1;
    e->fadeColor[0] = 0.5f;
    e->SetClearColor(0.2f, 0.3f, 0.4f, 0.5f);
    e->orbitYaw = 45;
    e->orbitPitch = 30;
    e->cameraPosition[0] = 10;
    mediaTexture = 7;
    liveVideoObject = 3;
    mediaRefresh = 0;
    lastMediaRefresh = 999;

    SelectTheme(41);
    ASSERT_EQ(calls.size(), 1u);
    const Call& init = calls[0];
    EXPECT_TRUE(init.init);
    EXPECT_EQ(init.family, kFamilyRadial);
    EXPECT_EQ(init.argument, 0);
    EXPECT_EQ(init.ready, 0);
    EXPECT_EQ(init.mediaRefresh, 1);
    EXPECT_EQ(init.mediaTexture, 0);
    EXPECT_EQ(init.liveVideoObject, -1);
    EXPECT_EQ(init.currentTheme, 41);
    EXPECT_EQ(init.models, 0);
    EXPECT_EQ(e->GetLight(0), nullptr);
    // Yaw 0 on the orbit, which the engine keeps as 90 degrees of azimuth.
    EXPECT_EQ(init.orbitYaw, 90);
    EXPECT_EQ(init.orbitPitch, 0);
    EXPECT_EQ(init.fadeActive, c.fade);
    if (c.fade) {
      EXPECT_EQ(init.fadeColor[0], c.color);
      EXPECT_EQ(init.fadeColor[3], 1.0f);
      EXPECT_EQ(init.fadeStep, c.step);
    }
    EXPECT_EQ(init.clearColor[0], 0);
    EXPECT_EQ(init.clearColor[1], 0);
    EXPECT_EQ(init.clearColor[2], 0);
    EXPECT_EQ(init.clearColor[3], 1);
    EXPECT_EQ(lastMediaRefresh, 0);
    EXPECT_EQ(loadedTheme, 41);
    EXPECT_EQ(currentTheme, 41);
    EXPECT_EQ(e->ready, 1);
  }
}

TEST_F(RegistryTest, SelectThemeGuards) {
  Start(3);
  themeTable[12].enabled = 0;
  const struct {
    const char* what;
    int index;
  } refused[] = {{"disabled", 12}, {"past the table", 92}, {"negative", -1}, {"far past", 1 << 20}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    SelectTheme(c.index);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(currentTheme, 3);
    EXPECT_EQ(loadedTheme, 3);
  }

  // No theme current: nothing, even for an enabled theme.
  currentTheme = -1;
  SelectTheme(5);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(currentTheme, -1);

  // No engine: nothing.
  currentTheme = 3;
  engine = nullptr;
  SelectTheme(5);
  engine = e;
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(currentTheme, 3);

  // The loaded theme only becomes current again: no clear, no fade.
  transition = 1;
  e->AddLight();
  e->fadeActive = 0;
  currentTheme = 4;
  SelectTheme(3);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(currentTheme, 3);
  EXPECT_NE(e->GetLight(0), nullptr);
  EXPECT_EQ(e->fadeActive, 0);
}

TEST_F(RegistryTest, NextThemeWalksTheUserOrder) {
  std::vector<int> identity(92), reversed(92), interleaved(92);
  for (int i = 0; i < 92; i++) {
    identity[i] = i;
    reversed[i] = 91 - i;
    interleaved[i] = i % 2 ? 46 + i / 2 : i / 2;
  }
  const struct {
    const char* what;
    std::vector<int> order;
    std::vector<int> enabled;  // empty: all
    int current, step, expected;
  } cases[] = {
      {"wraps forward", identity, {}, 91, +1, 0},
      {"wraps backward", identity, {}, 0, -1, 91},
      {"reversed order", reversed, {}, 40, +1, 39},
      {"reversed, wrapping", reversed, {}, 0, +1, 91},
      {"interleaved", interleaved, {}, 0, +1, 46},
      {"interleaved back", interleaved, {}, 46, -1, 0},
      {"skips disabled", identity, {10, 20, 30}, 10, +1, 20},
      {"skips disabled back, wrapping", identity, {10, 20, 30}, 10, -1, 30},
      {"current disabled still finds its place", identity, {50, 60}, 55, +1, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 92; i++) themeOrder[i] = c.order[i];
    themeTable[c.current].enabled = 1;
    Start(c.current);
    for (auto& t : themeTable) t.enabled = c.enabled.empty();
    for (int t : c.enabled) themeTable[t].enabled = 1;
    NextTheme(c.step);
    EXPECT_EQ(currentTheme, c.expected);
    EXPECT_EQ(loadedTheme, c.expected);
    EXPECT_EQ(Inits(), 1);
  }
}

TEST_F(RegistryTest, NextThemeWithOneOrNoThemeEnabled) {
  EnableOnly({5});
  Start(5);
  transition = 1;
  e->fadeActive = 0;
  NextTheme(+1);
  NextTheme(-1);
  EXPECT_EQ(currentTheme, 5);
  EXPECT_EQ(Inits(), 0);
  EXPECT_EQ(e->fadeActive, 0);

  // None enabled: no theme is current, the scene stays, no Update runs.
  EnableOnly({});
  NextTheme(+1);
  EXPECT_EQ(currentTheme, -1);
  EXPECT_EQ(loadedTheme, 5);
  UpdateController();
  EXPECT_TRUE(calls.empty());

  // A current theme missing from the order (the order broken after loading)
  // selects nothing and never loops.
  EnableOnly({5, 6});
  for (int i = 0; i < 92; i++) themeOrder[i] = 6;
  currentTheme = 5;
  NextTheme(+1);
  EXPECT_EQ(currentTheme, 5);
  EXPECT_EQ(Inits(), 0);

  // Not ready: nothing.
  ResetThemeOrder();
  e->ready = 0;
  NextTheme(+1);
  EXPECT_EQ(currentTheme, 5);
}

TEST_F(RegistryTest, APendingRequestIsServedOrDroppedAndEndsTheTick) {
  Start(3);
  themeTable[12].enabled = 0;
  const struct {
    const char* what;
    int request;
    int current;
    int inits;
  } cases[] = {{"served", 40, 40, 1}, {"disabled", 12, 40, 0}, {"past the table", 92, 40, 0},
               {"the current one", 40, 40, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    nextTheme = c.request;
    UpdateController();
    EXPECT_EQ(nextTheme, -1);
    EXPECT_EQ(currentTheme, c.current);
    EXPECT_EQ(Inits(), c.inits);
    EXPECT_EQ(calls.size(), (size_t)c.inits);  // no Update on this tick
    calls.clear();
    UpdateController();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].init);
    EXPECT_EQ(calls[0].family, kFamilyPowerSurge);
  }

  // A request revives a registry with no current theme.
  currentTheme = -1;
  nextTheme = 41;
  UpdateController();
  EXPECT_EQ(currentTheme, 41);
}

TEST_F(RegistryTest, SchedulerSkipsWhileNotReadyOrWithoutATheme) {
  Start(3);
  e->ready = 0;
  UpdateController();
  e->ready = 1;
  currentTheme = -1;
  UpdateController();
  currentTheme = 3;
  engine = nullptr;
  UpdateController();
  engine = e;
  EXPECT_TRUE(calls.empty());
}

TEST_F(RegistryTest, TimerModeStepsOnTheFirstTickPastTheDelay) {
  Start(3);
  mediaRefresh = 0;  // the start's change tick is not what this test watches
  changeSceneMode = 1;
  changeSceneDelay = 5000;
  lastSceneChange = 100000;
  mediaRate = 12000;
  const struct {
    int64_t now;
    int current;
    bool switched;
  } ticks[] = {{104000, 3, false}, {105000, 3, false}, {105001, 4, true}, {108000, 4, false},
               {110001, 4, false}, {110002, 5, true}};
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.now);
    calls.clear();
    lastMediaRefresh = t.now;  // no media tick in the way
    e->nowMs = t.now;
    UpdateController();
    EXPECT_EQ(currentTheme, t.current);
    // The new theme's Init, then its first Update on the same tick with the
    // change tick up.
    ASSERT_EQ(calls.size(), t.switched ? 2u : 1u);
    const Call& update = calls.back();
    EXPECT_FALSE(update.init);
    EXPECT_EQ(update.mediaRefresh, t.switched);
    EXPECT_EQ(mediaRefresh, 0);
    if (t.switched) {
      EXPECT_EQ(lastSceneChange, t.now);
    }
    EXPECT_EQ(changeSceneDelay, 5000);
  }
}

TEST_F(RegistryTest, RandomModeDrawsANewDelayAndManualNeverSteps) {
  Start(3);
  changeSceneMode = -1;
  changeSceneDelay = 0;
  for (int i = 0; i < 50; i++) {
    lastSceneChange = 0;
    e->nowMs = 200000 + i;
    UpdateController();
    EXPECT_GE(changeSceneDelay, 2000);
    EXPECT_LE(changeSceneDelay, 10000);
  }
  EXPECT_EQ(Inits(), 50);

  changeSceneMode = 0;
  lastSceneChange = 0;
  calls.clear();
  e->nowMs = 10000000;
  UpdateController();
  EXPECT_EQ(Inits(), 0);
}

TEST_F(RegistryTest, TheMediaPeriodRaisesTheChangeTickForOneUpdate) {
  Start(3);
  mediaRate = 2000;
  lastMediaRefresh = 100000;
  const struct {
    int64_t now;
    bool tick;
  } ticks[] = {{100500, true} /* the switch's own */, {101000, false}, {102000, false}, {102001, true}, {102002, false}, {104001, false},
               {104002, true}};
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.now);
    calls.clear();
    e->nowMs = t.now;
    UpdateController();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mediaRefresh, t.tick);
    EXPECT_EQ(mediaRefresh, 0);
  }

  // A refresh request is seen by the next Update, then cleared.
  calls.clear();
  RequestMediaRefresh();
  EXPECT_EQ(lastMediaRefresh, 0);
  UpdateController();
  UpdateController();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].mediaRefresh, 1);
  EXPECT_EQ(calls[1].mediaRefresh, 0);
}

TEST_F(RegistryTest, AMissingFeedIsCreatedAndTheArraysStartCleared) {
  Start(3);
  audioFeed = nullptr;
  audioSource = 0;
  waveform[0] = 77;
  spectrum[5] = 9;
  UpdateController();
  ASSERT_NE(audioFeed, nullptr);
  EXPECT_EQ(waveform[0], 0);
  EXPECT_EQ(spectrum[5], 0);
  ASSERT_EQ(calls.size(), 1u);
  // The created feed captures until the process ends, as in the program.
  static AudioFeed* created = audioFeed;
  (void)created;
  audioFeed = feed;
}

// The whole road from a captured buffer to the theme: a capture object holding
// one delivered buffer, the feed the scheduler reads it through, and the
// current theme's Update, which must see that buffer in both arrays.
TEST_F(RegistryTest, TheThemeUpdateSeesTheCapturedBuffer) {
  Start(0);
  AuralithAUHALFromInputWrapper* w = MakeFedWrapper(
      2, 512, [](uint32_t c, uint32_t i) { return c == 0 ? 0.25f : ((i & 1) ? -0.5f : 0.5f); });
  ASSERT_NE(w, nullptr);
  AudioFeed captured(512, MakeManagerWith(w));
  audioFeed = &captured;
  audioSensitivity = 512;
  useMidi.store(0);
  for (int i = 0; i < 1024; i++) waveform[i] = spectrum[i] = -7;
  UpdateController();
  audioFeed = feed;
  delete captured.manager;
  ReleaseFeedCopies();
  ASSERT_EQ(calls.size(), 1u);
  const Call& seen = calls[0];
  EXPECT_FALSE(seen.init);
  // Left: 0.25 x 512 + 128; right starts on +0.5 x 512 + 128.
  EXPECT_EQ(seen.wave[0], 256);
  EXPECT_EQ(seen.wave[1], 384);
  EXPECT_EQ(seen.wave[2], 384);
  // Left's sum term 2 x 512 x 0.25 = 256, right's Nyquist term 2 x 256 x 0.5 x 2 = 512,
  // each times 512 and the half's factor (19 left, 20 right).
  EXPECT_EQ(seen.spec[0], 19 * 131072);
  EXPECT_EQ(seen.spec[1], 0);
  EXPECT_EQ(seen.spec[2], 20 * 262144);
}

TEST_F(RegistryTest, MidiProgramChangesBecomeRequests) {
  Start(5);
  const struct {
    int program;
    int pending;  // nextTheme before
    int expected;
  } cases[] = {
      {5, -1, -1},   // the current theme
      {6, -1, 6},    {0, -1, 0},   {91, -1, 91},
      {92, -1, -1},  // no theme
      {93, -1, 57},  {100, -1, 64}, {127, -1, 91},
      {-1, 30, 30},  // nothing received: a browser request stands
      {7, 30, 7},    // replaced
      {5, 30, -1},   // cancelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    nextTheme = c.pending;
    midiProgramRequest.store(c.program);
    TakeMidiProgramChange();
    EXPECT_EQ(nextTheme, c.expected);
    EXPECT_EQ(midiProgramRequest.load(), -1);
  }
}

TEST_F(RegistryTest, CurrentThemeName) {
  char name[32];
  std::memset(name, 'x', sizeof name);
  currentTheme = 24;
  EXPECT_EQ(GetCurrentThemeName(name), 24);
  EXPECT_STREQ(name, "Lumivex");
  currentTheme = 35;
  EXPECT_EQ(GetCurrentThemeName(name), 35);
  EXPECT_STREQ(name, "LightFlower:Enhanced");
  currentTheme = -1;
  EXPECT_EQ(GetCurrentThemeName(name), -1);
  EXPECT_STREQ(name, " ");
}

}  // namespace
