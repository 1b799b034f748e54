// The feedback effect: last frame's picture drawn behind this one, scaled
// and tinted. (Still to be written: for now the effect is created with its
// owner and draws nothing.)
#include "engine/Engine.h"

void FeedbackEffect::Init(Engine* owner, float) { engine = owner; }

void FeedbackEffect::Draw() {}

void FeedbackEffect::Capture() {}

void FeedbackEffect::Release() {}
