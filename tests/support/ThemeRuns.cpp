#include "support/ThemeRuns.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/ThemeDispatch.h"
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

namespace {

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

void RunSmoke(Engine* e, int theme, const char* folderKind) {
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
    ExpectFiniteScene(e, theme, s.name, folderKind);
    if (testing::Test::HasFatalFailure()) return;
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
  if (!HasFatalFailure()) StartQuiet();
}

void ThemeTest::TearDown() {
  EndQuiet();
  EngineTest::TearDown();
}

bool HasCombineModes(Engine* e) {
  bool combine = e->HasGLExtension("GL_ARB_multitexture") && e->HasGLExtension("GL_ARB_texture_env_combine");
  const char* override = std::getenv("MESA_EXTENSION_OVERRIDE");
  if (override && std::strstr(override, "-GL_ARB_texture_env_combine")) {
    EXPECT_FALSE(combine) << "the driver kept the combine modes it was told to hide";
  }
  return combine;
}

void ExpectGlowKept(Engine* e, int theme, bool combine) {
  StartTheme(e, theme);
  GlowEffect* glow = e->GetGlowEffect();
  ASSERT_NE(glow, nullptr) << theme;
  EXPECT_EQ(glow->enabled, combine ? 1 : 0) << theme;
  EXPECT_EQ(glow->size, 512) << theme;
  Tick(theme, true);
  Tick(theme);
}

void ThemeScratchTest::SetUp() {
  ScratchResourcesTest::SetUp();
  if (!HasFatalFailure()) StartQuiet();
}

void ThemeScratchTest::TearDown() {
  EndQuiet();
  ScratchResourcesTest::TearDown();
}

}  // namespace testing_support
