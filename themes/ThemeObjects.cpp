// Small look-ups and angle upkeep shared by the theme Updates.
#include <atomic>
#include <cmath>

#include "themes/ThemeFramework.h"

// Gives theme code bounds-checked access to engine objects, and sets up particle layers, feedback
// and glow with shared defaults. The finders return null for a missing engine, an index out of
// range or an unusable object, so callers test one pointer. The functions that add or enable
// things use the engine unchecked and need it to exist. WrapTurn keeps the sign of its angle: 730
// becomes 10 and -370 becomes -10.
float WrapTurn(float degrees) { return std::fmod(degrees, 360.0f); }

// n is the fewest particles the caller will index; a smaller system counts as missing.
ParticleSystem* FindParticleSystem(int k, int n) {
  if (!engine || k < 0 || k >= engine->objectCounts[kParticleSystemCount]) return nullptr;
  ParticleSystem* system = engine->GetParticleSystem(k);
  if (!system || !system->particles || system->count < n) return nullptr;
  return system;
}

// The four loads are independent, so a set may mix values from different moments; one returned
// copy keeps a tick consistent.
MidiControls ReadMidi() {
  return {useMidi.load(std::memory_order_relaxed) != 0,
          midiControlValue[0].load(std::memory_order_relaxed),
          midiControlValue[1].load(std::memory_order_relaxed),
          midiControlValue[2].load(std::memory_order_relaxed)};
}

// Particles 0 to n-1 follow the left channel and n to 2n-1 the right. The sum is taken even
// without sparks, so the returned level stays usable.
float FadeSparksToWaveform(int layer, int n, const MidiControls& m) {
  ParticleSystem* sparks = FindParticleSystem(layer, 2 * n);
  float sum = 0;
  for (int k = 0; k < n; ++k) {
    int32_t left = waveform[k], right = waveform[n + k];
    sum += (float)(left + right - 256);
    if (!sparks) continue;
    float alphas[2] = {CentredSample(left) * 0.6f * 0.03125f + 0.4f,
                       CentredSample(right) * 0.6f * 0.03125f + 0.4f};
    for (int c = 0; c < 2; ++c) {
      Particle& p = sparks->particles[k + n * c];
      p.color[3] = m.on ? alphas[c] * m.c0 : alphas[c];
      p.colorStep[3] = m.on ? m.c0 * 0.2f : 0.2f;
    }
  }
  // Divides by 128, then by 512, which gives a mean when n is 512: samples all at 192 add 128 per
  // pair and return 1.
  return sum * 0.0078125f * 0.001953125f;
}

// A range of 0.88 over a floor of 0.2 gives 0.2 to about 1.08, so a channel can pass 1.
void DrawColor(float rgb[3], float range, float floor) {
  for (int c = 0; c < 3; ++c) rgb[c] = RandomBelow(range) + floor;
}

// Leaves the system inactive; the caller activates it once the rest is set.
void SetUpParticleSystem(ParticleSystem* system, int count, float size, int maxLife, int16_t texture, float speed) {
  if (!system) return;
  system->SetActive(0);
  system->SetCount(count);
  system->SetSize(size);
  system->SetMaxLife(maxLife);
  system->SetDepthMode(0);
  system->SetTexture(texture);
  system->SetSpeed(speed);
  system->SetBlendMode(1);
}

void StartDustLayer(ParticleSystem* layer, int16_t sprite, float size, const float start[3], const float end[3],
                    float drift) {
  if (!layer) return;
  layer->SetActive(0);
  layer->SetCount(1024);
  layer->SetSize(size);
  layer->SetMaxLife(1000);
  layer->SetEmitRate(3);
  layer->SetFollowModel(0);
  layer->SetDepthMode(0);
  layer->SetTexture(sprite);
  layer->SetSpeed(0.3f);
  layer->SetBlendMode(1);
  layer->SetStartColor(start[0], start[1], start[2], 0);
  layer->SetEndColor(end[0], end[1], end[2], 1);
  layer->SetPosition(0, 0, 0);
  layer->SetDrift(0, 0, drift);
  // Activated last, once every setting is in place.
  layer->SetActive(1);
}

ParticleSystem* AddParticleSystemWith(int count, float size, int maxLife, int16_t texture, float speed) {
  ParticleSystem* system = engine->GetParticleSystem(engine->AddParticleSystem());
  SetUpParticleSystem(system, count, size, maxLife, texture, speed);
  return system;
}

LensFlare* FindLensFlare(int k) {
  if (!engine || k < 0 || k >= engine->objectCounts[kLensFlareCount]) return nullptr;
  return engine->GetLensFlare(k);
}

Animator* FindAnimator(int k) {
  if (!engine || k < 0 || k >= engine->objectCounts[kAnimatorCount]) return nullptr;
  return engine->GetAnimator(k);
}

// Points into the model itself, so writes through it recolour the group directly.
float* FindGroupColour(Model* model) {
  if (!model || model->partCount < 1 || !model->parts) return nullptr;
  ModelPart& part = model->parts[0];
  if (part.groupCount < 1 || !part.groups) return nullptr;
  return part.groups[0].diffuse;
}

void StartTransitionFade() {
  if (transition == 2) engine->Fade(0, 0, 0, 1, -0.05f);
  if (transition == 1) engine->Fade(1, 1, 1, 1, -0.05f);
}

FeedbackEffect* EnableFeedback(float tint, float scale, int interval) {
  engine->CreateFeedbackEffect();
  FeedbackEffect* feedback = engine->GetFeedbackEffect();
  if (!feedback) return nullptr;
  feedback->SetColor(tint, tint, tint, 1);
  feedback->SetScale(scale);
  feedback->SetInterval(interval);
  feedback->SetEnabled(1);
  return feedback;
}

GlowEffect* EnableGlow(int taps, int spread, const float threshold[4]) {
  engine->CreateGlowEffect();
  GlowEffect* glow = engine->GetGlowEffect();
  if (!glow) return nullptr;
  glow->size = 512;
  glow->taps = taps;
  glow->spread = spread;
  glow->SetThreshold(threshold[0], threshold[1], threshold[2], threshold[3]);
  glow->SetEnabled(1);
  return glow;
}

// Belongs after EnableGlow, since a glow not yet enabled would be destroyed too; pointers to a
// destroyed glow must be dropped.
void DropUnsupportedGlow() {
  GlowEffect* glow = engine->GetGlowEffect();
  if (glow && !glow->enabled) engine->DestroyGlowEffect();
}
