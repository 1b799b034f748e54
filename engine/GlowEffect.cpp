// The glow effect: a blurred bright pass of the scene added over the frame.
// (Still to be written: for now the effect is created with its owner and draws
// nothing.)
#include "engine/Engine.h"

void GlowEffect::Init(Engine* owner, int, int, int, float, float) { engine = owner; }

void GlowEffect::Prepare() {}

void GlowEffect::Composite() {}

void GlowEffect::Release() {}
