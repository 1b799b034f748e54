// The op-art tunnels (Spiral, Rainbow, Geometric, Hypno, Optical,
// Woodstock): six nested, turning tubes of scrolling patterns in front of two
// turning backdrops, filled by five particle layers that stream towards the
// viewer. Each variant has its own numbered set of pictures; the level of
// the waveform lights the sparks of the fourth layer, swells the fifth,
// speeds up the third and greys or spins one tube or backdrop a tick.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

// This file's table: vectors 0..5 keep the six tube scroll steps (du, dv)
// from an Init to the next, for the MIDI branch to scale.
float themeVectors[kThemeVectorCount][3];
const bool themeTablesFilled = ClearThemeVectors(themeVectors, kThemeVectorCount);

enum {
  kBackdrops = 2,
  kTubes = 6,
  kFirstTube = kBackdrops,
  kLayers = 5,
  kHalf = 512,
  kSparkLayer = 3,
  kSwellLayer = 4,
  kDustLayer = 2,
};

// Which per-tick extras a variant has.
bool SpinsTubes(int v) { return v == 2 || v == 5; }
bool SpinsBackdrop(int v) { return v == 4 || v == 5; }
bool GreysTubes(int v) { return v >= 0 && v <= 3; }

int16_t LoadNumbered(const char* format, int n, int k = 0) {
  char name[24];
  std::snprintf(name, sizeof name, format, n, k);
  return engine->LoadTexture(name, GL_REPEAT, false);
}

void AddBackdrop(float z, int variant, int16_t picture) {
  int index = engine->AddModel("floor", false);
  float yaw = RandomBelow(29.7f) + 3;
  if (Model* backdrop = engine->GetModel(index)) {
    backdrop->SetEnabled(1);
    backdrop->SetFrustumCulling(0);
    backdrop->CenterOnOrigin();
    backdrop->SetPosition(0, 0, z);
    backdrop->ScaleVerticesUniform(6);
    backdrop->SetColor(0.5f, 0.5f, 0.5f);
    backdrop->SetRotation(90, yaw, 0);
    backdrop->SetFaceCulling(0);
    backdrop->SetBlendMode(-1, 6);
    backdrop->SetTexture(picture);
  }
  // Hypno turns its backdrops up to twice as fast either way.
  float spin = variant == 3 ? RandomBelow(0.154f) - 0.07f : RandomBelow(0.066f) - 0.03f;
  if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(index))) {
    animator->SetSpin(0, spin, 0);
    animator->SetEnabled(1);
  }
}

void AddTube(int t, int variant, float scale, float scroll, int16_t pattern) {
  int index = engine->AddModel("tube", false);
  Model* tube = engine->GetModel(index);
  float roll = RandomBelow(396) - 180;
  float colour[3];
  DrawColor(colour, 0.99f, 0.1f);
  if (tube) {
    tube->SetEnabled(1);
    tube->SetFrustumCulling(0);
    tube->CenterOnOrigin();
    tube->SetPosition(0, 0, 0);
    tube->SetRotation(0, 0, roll);
    tube->SetFaceCulling(1);
    tube->ScaleVerticesUniform(scale);
    tube->SetAlpha(0.5f);
    tube->SetColor(colour[0], colour[1], colour[2]);
    tube->SetBlendMode(-1, 6);
    tube->SetTexture(pattern);
  }
  float spin = RandomBelow(0.33f) - 0.15f;
  if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(index))) {
    animator->SetSpin(0, 0, spin);
    animator->SetEnabled(1);
  }
  DynamicTexture* scroller = engine->GetDynamicTexture(engine->AddDynamicTextureFor(index));
  int intervalMs = variant == 0 ? 1 : 0;
  float dv = variant == 0 ? scroll : RandomBelow(0.0022f) - 0.001f;
  themeVectors[t][0] = 0;
  themeVectors[t][1] = dv;
  // A tube whose model did not load has no part 0 and group 0 to scroll.
  if (!scroller || !FindGroupColour(tube)) return;
  scroller->SetTarget(index, 0, 0);
  scroller->SetScroll(intervalMs, 0, dv);
  scroller->SetEnabled(1);
}

void AddLayer(int n, int k) {
  float size = RandomBelow(0.11f) + 0.8f;
  int16_t sprite = LoadNumbered("optical%dp%d", n, k + 1);
  ParticleSystem* layer = engine->GetParticleSystem(engine->AddParticleSystem());
  float start[3], end[3];
  DrawColor(start, 1.1f, 0);
  DrawColor(end, 1.1f, 0);
  float drift = RandomBelow(0.165f) + 0.05f;
  StartDustLayer(layer, sprite, size, start, end, drift);
}

Model* FindTube(int t) {
  if (t < 0 || kFirstTube + t >= engine->objectCounts[kModelCount]) return nullptr;
  return engine->GetModel(kFirstTube + t);
}

void SpinTube(int t, float spin) {
  if (Animator* animator = FindAnimator(kFirstTube + t)) animator->SetSpin(0, 0, spin);
}

void SpinBackdrop(int k, float spin) {
  if (Animator* animator = FindAnimator(k)) animator->SetSpin(0, spin, 0);
}

}  // namespace

float InitSpiral(int variant) {
  (void)themeTablesFilled;
  int n = variant + 1;
  engine->SetCameraPosition(0, 0, -100);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(120);

  int16_t back = LoadNumbered("optical%dback", n);
  AddBackdrop(2500, variant, back);
  AddBackdrop(2000, variant, back);

  int16_t pattern = LoadNumbered("optical%d", n);
  float scale = 1.0f, scroll = 0.003f;
  for (int t = 0; t < kTubes; ++t) {
    AddTube(t, variant, scale, scroll, pattern);
    scale -= 0.1f;
    scroll -= 0.0004f;
  }

  for (int k = 0; k < kLayers; ++k) AddLayer(n, k);

  if (variant == 4) {
    engine->CreateFeedbackEffect();
    if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
      feedback->SetColor(0.6f, 0.6f, 0.6f, 0.6f);
      feedback->SetScale(1);
      feedback->SetInterval(5);
      feedback->SetEnabled(1);
    }
  } else {
    // Kept, switched off, where the driver lacks the combine modes.
    const float threshold[4] = {0.8f, 0.8f, 0.8f, 0.8f};
    EnableGlow(6, 2, threshold);
  }
  return 0;
}

float UpdateSpiral(int variant) {
  MidiControls m = ReadMidi();
  float level = FadeSparksToWaveform(kSparkLayer, kHalf, m);
  float tubeSpin = 10 * level, backdropSpin = 20 * level;
  float swell = (float)((double)(20 * level) + 0.8);
  float dust = std::max(0.05f, 20 * level);

  if (!m.on) {
    if (SpinsTubes(variant)) SpinTube(rand() % kTubes, tubeSpin);
    if (SpinsBackdrop(variant)) SpinBackdrop(rand() % kBackdrops, backdropSpin);
    if (ParticleSystem* layer = FindParticleSystem(kSwellLayer, 0)) layer->size = swell;
    if (ParticleSystem* layer = FindParticleSystem(kDustLayer, 0)) layer->SetDrift(0, 0, dust);
    if (GreysTubes(variant)) {
      float g = std::min(8 * level, 1.0f);
      if (Model* tube = FindTube(rand() % kTubes)) tube->SetColor(g, g, g);
    }
    return 0;
  }

  if (SpinsTubes(variant)) {
    for (int t = 0; t < kTubes; ++t) SpinTube(t, m.c2 * tubeSpin);
  }
  if (SpinsBackdrop(variant)) {
    for (int k = 0; k < kBackdrops; ++k) SpinBackdrop(k, m.c2 * backdropSpin);
  }
  if (ParticleSystem* layer = FindParticleSystem(kSwellLayer, 0)) layer->size = m.c1 * swell;
  if (ParticleSystem* layer = FindParticleSystem(kDustLayer, 0)) layer->SetDrift(0, 0, dust * m.c2);
  for (int t = 0; t < kTubes && t < engine->objectCounts[kDynamicTextureCount]; ++t) {
    if (DynamicTexture* scroller = engine->GetDynamicTexture(t)) {
      scroller->scrollStep[0] = themeVectors[t][0] * m.c2;
      scroller->scrollStep[1] = themeVectors[t][1] * m.c2;
    }
  }
  if (GreysTubes(variant)) {
    float g = m.c0 + 0.1f;
    for (int t = 0; t < kTubes; ++t) {
      if (Model* tube = FindTube(t)) tube->SetColor(g, g, g);
    }
  }
  return 0;
}
