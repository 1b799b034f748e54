// The steps the theme tests drive a theme with: the audio arrays and MIDI
// controls set by hand, the switch's clearing before an Init, one Update with
// or without the change tick, and a smoke run through real frames.
#pragma once
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"

namespace testing_support {

// Every left-channel waveform entry := left, every right one := right, every
// spectrum entry := level.
void FillAudio(int left, int right, int level);
// The same with each channel's own spectrum level.
void FillChannels(int leftWave, int rightWave, int leftLevel, int rightLevel);
// The MIDI switch and all control values.
void SetMidi(bool on, float value = 0.3f);
// What the theme switch does before every Init, then the Init.
void StartTheme(Engine* e, int index);
// One Update of the theme, on a change tick when asked.
void Tick(int index, bool changeTick = false);
// Init, then 200 Updates and frames (more for a theme that needs longer
// before it hears), under silence, noise and full scale (MIDI on for the
// last 50, a change tick every 50), each signal from the same random
// sequence and clock: the Init built at least one particle system, flare or
// model; no GL error, and no particle, flare, model vertex or camera value
// that is not a number; and after the ticks without MIDI silence and full
// scale left the objects in different states (withResources only), unless
// the theme's row in the hearing table says why it may ignore the sound.
// Failures name the theme, the signal and the folder kind.
void RunSmoke(Engine* e, int theme, const char* folderKind, bool withResources);

// The theme's Updates on a scene cleared under it, then on one whose particle
// systems were cut to 3 particles, with a change tick, full-scale audio and
// MIDI: they must skip what the scene lacks (the sanitizer build catches a
// write past an end). Leaves silence and MIDI off.
void RunThemeOnMissingObjects(Engine* e, int theme);

// Whether the driver has the multitexture combine modes a glow needs. Where
// MESA_EXTENSION_OVERRIDE hides them it also checks that the driver did.
bool HasCombineModes(Engine* e);
// The theme's Init keeps a glow of size 512, on only where the driver has the
// combine modes (combine), and its Updates run with it: a change tick, then a
// plain one. Failures name the theme.
void ExpectGlowKept(Engine* e, int theme, bool combine);

// An engine test that starts every case from silence, MIDI off and one
// fixed random sequence, and leaves silence and MIDI off behind.
class ThemeTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The same on an empty resource folder.
class ThemeScratchTest : public ScratchResourcesTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace testing_support

// The two smoke suites a theme family's test ends with: every theme of the
// array `themes` through RunSmoke on the resource folder (suite Smoke, on
// Fixture) and on an empty one (suite EmptySmoke, on EmptyFixture). The
// suites keep the names the test entries without the combine modes filter on.
#define LUMIVEX_THEME_SMOKE_SUITES(Smoke, Fixture, EmptySmoke, EmptyFixture, themes)                       \
  class Smoke : public Fixture, public testing::WithParamInterface<int> {};                                \
  TEST_P(Smoke, WithTheResourceFolder) { testing_support::RunSmoke(e, GetParam(), "resources", true); }    \
  INSTANTIATE_TEST_SUITE_P(EveryTheme, Smoke, testing::ValuesIn(themes));                                  \
  class EmptySmoke : public EmptyFixture, public testing::WithParamInterface<int> {};                      \
  TEST_P(EmptySmoke, SmokeRunWithoutAnyResource) { testing_support::RunSmoke(e, GetParam(), "empty folder", false); } \
  INSTANTIATE_TEST_SUITE_P(EveryTheme, EmptySmoke, testing::ValuesIn(themes))
