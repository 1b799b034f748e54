// Animators: per-tick spin, drift, scale growth, colour fade and key-frame
// morph of one model.
//
// Steps run on the engine clock, at most one per timer tick and tickInterval
// ms apart; a step that is late is not caught up. Spin and drift go through
// the model's own setters, so the model's matrix and visibility test follow.
// Nothing in the system switches on the morph, the scale or the colour
// fade, or fills the key frames; they are kept for a theme that does.
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/VectorSet.h"

namespace {

// The morph's key frames of part 0 as far as both the frames and the part
// exist: vertex count, or 0 when there is nothing to morph.
int MorphVertexCount(const Animator* a, const Model* model) {
  if (!a->keyFrames || !model || !model->parts || model->partCount < 1) return 0;
  const ModelPart& part = model->parts[0];
  return part.vertices ? part.vertexCount : 0;
}

bool FrameExists(const Animator* a, int frame) { return frame >= 0 && frame < a->keyFrameCount; }

}  // namespace

void Animator::Init(Engine* owner) {
  enabled = 0;
  engine = owner;
  model = 0;
  tickInterval = 10;
  nextTick = (owner ? owner->nowMs : 0) + 10;
  keyFrames = nullptr;
  keyFrameCount = 0;
  firstFrame = 0;
  lastFrame = 0;
  morphOn = 0;
  currentFrame = 0;
  morphFactor = 0;
  morphStep = 0.25f;
  Set3(scale, 1, 1, 1);
  scaleOn = 0;
  scaleGrowth = 0;
  colorFadeOn = 0;
  Set4(colorStep, 1, 1, 1, 1);
  spinOn = 0;
  driftOn = 0;
  Set3(spin, 0, 0, 0);
  Set3(drift, 0, 0, 0);
}

void Animator::SetEnabled(int on) { enabled = (uint8_t)on; }

void Animator::SetSpin(float x, float y, float z) {
  Set3(spin, x, y, z);
  spinOn = 1;
}

void Animator::SetDrift(float x, float y, float z) {
  Set3(drift, x, y, z);
  driftOn = 1;
}

void Animator::Update() {
  if (!enabled || !engine) return;
  Model* m = engine->GetModel(model);
  if (!m || !m->enabled || engine->nowMs < nextTick) return;
  nextTick = engine->nowMs + tickInterval;

  if (scaleOn) {
    for (float& s : scale) {
      if (s != 0) s += scaleGrowth;
    }
    m->ApplyVertexScale(scale[0], scale[1], scale[2]);
  }
  if (colorFadeOn && m->parts && m->partCount > 0 && m->parts[0].groups && m->parts[0].groupCount > 0) {
    float* diffuse = m->parts[0].groups[0].diffuse;
    for (int c = 0; c < 4; ++c) diffuse[c] += colorStep[c];
    float color[4] = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
    m->SetColorAlpha(color);
  }
  // The model stores z negated; its setters take it the theme's way round.
  if (spinOn) m->SetRotation(m->rotation[0] + spin[0], m->rotation[1] + spin[1], -m->rotation[2] + spin[2]);
  if (driftOn) m->SetPosition(m->position[0] + drift[0], m->position[1] + drift[1], -m->position[2] + drift[2]);
  if (morphOn) Morph();
}

void Animator::Morph() {
  Model* m = engine ? engine->GetModel(model) : nullptr;
  int v = MorphVertexCount(this, m);
  int next = currentFrame < lastFrame ? currentFrame + 1 : firstFrame;
  // Frames outside the stored ones would read past the key-frame block.
  if (v == 0 || !FrameExists(this, currentFrame) || !FrameExists(this, next)) return;
  const float* from = keyFrames + (size_t)currentFrame * v * 3;
  const float* to = keyFrames + (size_t)next * v * 3;
  float* out = m->parts[0].vertices;
  for (int i = 0; i < v * 3; ++i) out[i] = from[i] + (to[i] - from[i]) * morphFactor;
  morphFactor += morphStep;
  if (morphFactor >= 1) {
    int old = currentFrame;
    currentFrame = old + 1;
    morphFactor = 0;
    if (currentFrame < firstFrame || old >= lastFrame) currentFrame = firstFrame;
  }
  m->dirty = 1;
}

void Animator::ScaleKeyFrames(float sx, float sy, float sz) {
  Model* m = engine ? engine->GetModel(model) : nullptr;
  int v = MorphVertexCount(this, m);
  for (int i = 0; i < keyFrameCount * v; ++i) {
    keyFrames[i * 3] *= sx;
    keyFrames[i * 3 + 1] *= sy;
    keyFrames[i * 3 + 2] *= sz;
  }
}

void Animator::Release() {
  free(keyFrames);
  keyFrames = nullptr;
  keyFrameCount = 0;
}
