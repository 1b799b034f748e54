// Wave surfaces: a wave equation over a model part's vertex heights.
// (Still to be written: for now a surface is created with its owner and moves
// nothing.)
#include "engine/Engine.h"

void WaveSurface::Init(Engine* owner) { engine = owner; }

void WaveSurface::Attach(int attachedModel, int attachedPart) {
  model = attachedModel;
  part = attachedPart;
}

void WaveSurface::Update() {}

void WaveSurface::Release() {}
