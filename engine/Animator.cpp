// Animators: per-tick spin, drift, scale, colour fade and key-frame morph of
// one model. (Still to be written: for now an animator is created with its
// owner and changes nothing.)
#include "engine/Engine.h"

void Animator::Init(Engine* owner) { engine = owner; }

void Animator::Update() {}

void Animator::ScaleKeyFrames(float, float, float) {}

void Animator::Release() {}
