// Driving a theme as the application does, for the theme tests: the audio
// and MIDI a tick sees, the switch before an Init, one tick of the Update,
// and the smoke run every theme must come through.
#pragma once
#include "support/EngineTestContext.h"

struct Engine;

namespace testing_support {

// Every waveform entry of the left half := left, of the right half := right;
// every spectrum entry := level.
void FillThemeAudio(int left, int right, int level);
// The MIDI switch and all three control values.
void SetThemeMidi(bool on, float value = 0.3f);
// What the theme switch does before every Init, then the Init.
void StartTheme(Engine* e, int index);
// One Update, with or without the change tick.
void TickTheme(int index, bool changeTick = false);
// Init, then 200 Updates and frames under silence, noise and full scale
// (MIDI on for the last 50, a change tick every 50): no GL error, and no
// model vertex, particle, flare or camera value that is not a number.
// folderKind names the resource folder in the failure messages.
void RunThemeSmoke(Engine* e, int theme, const char* folderKind);

// A test engine that starts and ends in silence with MIDI off, rand()
// seeded with 11, so one test's signal never leaks into the next.
class ThemeTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The same over an empty scratch resource folder.
class ThemeWithoutResourcesTest : public ScratchResourcesTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace testing_support
