#include "support/ThemeRuns.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/ThemeDispatch.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "themes/ThemeFramework.h"

namespace testing_support {

void FillAudio(int left, int right, int level) {
  for (int i = 0; i < kAudioEntries; ++i) {
    waveform[i] = i < kChannelEntries ? left : right;
    spectrum[i] = level;
  }
}

void SetMidi(bool on, float value) {
  useMidi.store(on ? 1 : 0);
  for (auto& c : midiControlValue) c.store(value);
}

void StartTheme(Engine* e, int index) {
  e->ClearScene();
  e->SetCameraOrbit(0, 0);
  InitTheme(index);
}

void Tick(int index, bool changeTick) {
  mediaRefresh = changeTick ? 1 : 0;
  UpdateTheme(index);
  mediaRefresh = 0;
}

void RunThemeSmoke(Engine* e, int theme, const char* folderKind) {
  struct Signal {
    const char* name;
    int kind;
  } signals[] = {{"silence", 0}, {"noise", 1}, {"full scale", 2}};
  for (const Signal& s : signals) {
    srand(3);
    StartTheme(e, theme);
    while (glGetError() != GL_NO_ERROR) {
    }
    for (int n = 0; n < 200; ++n) {
      for (int i = 0; i < kAudioEntries; ++i) {
        int v = s.kind == 0 ? 128 : s.kind == 1 ? rand() % 256 : (n % 2 ? 255 : 0);
        waveform[i] = v;
        spectrum[i] = s.kind == 0 ? 0 : s.kind == 1 ? rand() % 256 : 255;
      }
      SetMidi(n >= 150, 0.7f);
      Tick(theme, n % 50 == 0);
      FakeClock::now += 20;
      e->RenderFrame();
    }
    SetMidi(false);
    GLenum error = glGetError();
    ASSERT_EQ(error, (GLenum)GL_NO_ERROR) << theme << " " << s.name << " " << folderKind;
    for (int k = 0; k < e->objectCounts[kParticleSystemCount]; ++k) {
      ParticleSystem* p = e->GetParticleSystem(k);
      for (int i = 0; i < p->count; ++i) {
        for (float x : p->particles[i].position) {
          ASSERT_TRUE(std::isfinite(x)) << theme << " " << s.name << " system " << k << " " << folderKind;
        }
      }
    }
    for (int k = 0; k < e->objectCounts[kLensFlareCount]; ++k) {
      for (float x : e->GetLensFlare(k)->position) ASSERT_TRUE(std::isfinite(x)) << theme << " " << folderKind;
    }
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(std::isfinite(e->cameraPosition[k])) << theme << " " << s.name;
      ASSERT_TRUE(std::isfinite(e->cameraRotation[k])) << theme << " " << s.name;
    }
  }
  FillAudio(128, 128, 0);
}

void RunThemeOnMissingObjects(Engine* e, int theme) {
  StartTheme(e, theme);
  e->ClearScene();
  Tick(theme, true);
  SetMidi(true);
  Tick(theme);
  SetMidi(false);
  StartTheme(e, theme);
  for (int k = 0; k < e->objectCounts[kParticleSystemCount]; ++k) e->GetParticleSystem(k)->SetCount(3);
  FillAudio(255, 0, 255);
  Tick(theme, true);
  SetMidi(true);
  Tick(theme);
  SetMidi(false);
  FillAudio(128, 128, 0);
}

namespace {

void QuietStart() {
  srand(11);
  SetMidi(false);
  FillAudio(128, 128, 0);
}

void QuietEnd() {
  SetMidi(false);
  FillAudio(128, 128, 0);
}

}  // namespace

void ThemeTest::SetUp() {
  EngineTest::SetUp();
  if (!HasFatalFailure()) QuietStart();
}

void ThemeTest::TearDown() {
  QuietEnd();
  EngineTest::TearDown();
}

ParticleSystem* ThemeTest::System(int k) { return e->GetParticleSystem(k); }

void ThemeScratchTest::SetUp() {
  ScratchResourcesTest::SetUp();
  if (!HasFatalFailure()) QuietStart();
}

void ThemeScratchTest::TearDown() {
  QuietEnd();
  ScratchResourcesTest::TearDown();
}

ParticleSystem* ThemeScratchTest::System(int k) { return e->GetParticleSystem(k); }

}  // namespace testing_support
