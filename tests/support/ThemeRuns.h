// Running themes in tests the way the program does: the audio arrays and
// MIDI controls set by hand, the switch's steps before an Init, one Update as
// a timer tick (a change tick or not), and the smoke run every theme family
// goes through.
#pragma once
#include "support/EngineTestContext.h"

struct Engine;
struct ParticleSystem;

namespace testing_support {

// Both channels of the waveform (left, right) and the whole spectrum.
void FillAudio(int left, int right, int level);
// The MIDI switch and all three control values.
void SetMidi(bool on, float value = 0.3f);
// What the theme switch does before every Init, then the Init.
void StartTheme(Engine* e, int index);
// One Update of the theme, with the change tick raised or not.
void Tick(int index, bool changeTick = false);
// Init, then 200 Updates and frames under silence, noise and full scale,
// with a change tick every 50 and MIDI on for the last 50: no GL error, and
// no particle, flare or camera position that is not a number. The folder
// kind names the run in the failure messages. Leaves silence and MIDI off.
void RunThemeSmoke(Engine* e, int theme, const char* folderKind);

// The theme's Updates on a scene cleared under it, then on one whose particle
// systems were cut to 3 particles, with a change tick, full-scale audio and
// MIDI: they must skip what the scene lacks (the sanitizer build catches a
// write past an end). Leaves silence and MIDI off.
void RunThemeOnMissingObjects(Engine* e, int theme);

// An engine for theme tests: the random draws seeded alike, MIDI off and
// silence before every test and after it, so no test leaves audio behind.
class ThemeTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  ParticleSystem* System(int k);
};

// The same on an empty resource folder.
class ThemeScratchTest : public ScratchResourcesTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  ParticleSystem* System(int k);
};

}  // namespace testing_support
