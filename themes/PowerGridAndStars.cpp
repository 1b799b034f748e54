// PowerGrid, and the star and particle-stream families that share its source
// file and its colour table.
//
// PowerGrid is the smallest complete theme: one particle system of 1,024
// particles that the theme places and colours itself, laid out as a 32 x 32
// grid on the ground plane. Each tick the waveform lifts every particle (the
// front 16 rows carry the left channel, the back 16 the right) and the
// spectrum lights it; a feedback trail and a slow camera drift do the rest.
#include <GL/gl.h>

#include <atomic>
#include <cstdint>

#include "themes/ThemeFramework.h"

namespace {

// This file's colour table; PowerGrid itself uses none of it.
float themeColors[512][4];
const bool themeColorsFilled = FillThemeColors(themeColors, 512);

enum { kGridSide = 32, kGridParticles = kGridSide * kGridSide };

void DrawThemeDrift() {
  themeDrift[0] = DrawDrift();
  themeDrift[1] = DrawDrift();
  themeDrift[2] = DrawDrift();
}

}  // namespace

float InitPowerGrid() {
  (void)themeColorsFilled;
  engine->SetCameraPosition(0, 0, 80);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(90);

  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(0.9f, 0.9f, 0.9f, 1);
    feedback->SetInterval(0);
    feedback->SetScale(1.05f);
    feedback->SetEnabled(1);
  }

  ParticleSystem* grid = engine->GetParticleSystem(engine->AddParticleSystem());
  grid->SetTexture(engine->LoadTexture("star2", GL_CLAMP, false));
  grid->SetActive(0);
  grid->SetCount(kGridParticles);
  grid->SetSize(5);
  grid->SetMaxLife(200);
  grid->SetDepthMode(0);
  grid->SetSpeed(1);
  grid->SetBlendMode(1);
  grid->SetStartColor(1, 1, 1, 1);
  grid->SetEndColor(1, 1, 1, 1);
  grid->SetGravity(0, 0, 0);
  grid->SetDrift(0, 0, 0);
  grid->SetRandomColor(0);
  grid->SetPosition(0, 0, 0);
  grid->SetEmitBox(0, 0, 0);
  grid->SetLifeDecrement(0);
  grid->SetActive(1);
  grid->manualParticles = 1;

  for (int r = 0; r < kGridSide; ++r) {
    for (int c = 0; c < kGridSide; ++c) {
      Particle& p = grid->particles[kGridSide * r + c];
      p.position[0] = -80.0f + 5 * c;
      p.position[1] = 0;
      p.position[2] = -80.0f + 5 * r;
      for (float& channel : p.color) channel = 1;
    }
  }
  DrawThemeDrift();
  return 0;
}

float UpdatePowerGrid() {
  ParticleSystem* grid = engine->GetParticleSystem(0);
  if (!grid || grid->count < kGridParticles) return 0;

  if (mediaRefresh) {
    DrawThemeDrift();
    // Drawn one at a time: the order of the draws is part of the theme.
    float r = RandomBelow(0.88f) + 0.2f;
    float g = RandomBelow(0.88f) + 0.2f;
    float b = RandomBelow(0.88f) + 0.2f;
    grid->SetStartColor(r, g, b, 1);
    for (int c = 0; c < 4; ++c) grid->endColor[c] = grid->startColor[c];
    if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) feedback->SetScale(1);
  }

  bool midi = useMidi.load(std::memory_order_relaxed) != 0;
  float c0 = midiControlValue[0].load(std::memory_order_relaxed);
  float c1 = midiControlValue[1].load(std::memory_order_relaxed);
  float c2 = midiControlValue[2].load(std::memory_order_relaxed);
  for (int k = 0; k < kGridParticles; ++k) {
    Particle& p = grid->particles[k];
    float centred = CentredSample(waveform[k]);
    float light = (float)(spectrum[k] * 0.0078125);
    if (!midi) {
      p.position[1] = centred * 0.5f;
      p.color[3] = (float)((double)light + 0.2);
      p.colorStep[3] = 0;
    } else {
      p.position[1] = centred * 0.5f * c1;
      p.color[3] = light * c0 + 0.02f;
      p.colorStep[3] = c0;
    }
  }

  if (!midi) {
    engine->OrbitCamera(-themeDrift[0], -themeDrift[1]);
  } else {
    engine->OrbitCamera(-themeDrift[0] * c2, -themeDrift[1] * c2);
  }
  return 0;
}
