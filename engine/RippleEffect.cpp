// Ripple effects: a spring grid over a model part's vertices, disturbed by
// drops. (Still to be written: for now a ripple is created with its owner and
// moves nothing.)
#include "engine/Engine.h"

void RippleEffect::Init(Engine* owner) { engine = owner; }

void RippleEffect::Bind(int boundModel, int boundPart) {
  model = boundModel;
  part = boundPart;
}

void RippleEffect::Update() {}

void RippleEffect::FreeArrays() {}
