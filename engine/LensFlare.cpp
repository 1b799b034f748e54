// Lens flares: a sprite and a chain of circles along the line through the
// screen centre, faded by whether the flare point is hidden. (Still to be
// written: for now a flare is created with its owner and draws nothing.)
#include "engine/Engine.h"

void LensFlare::Init(Engine* owner) { engine = owner; }

void LensFlare::Release() {}

int LensFlare::Render() { return 0; }

bool Engine::IsPointVisible(const float*) { return false; }
