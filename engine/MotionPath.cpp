// Motion paths: a spline through key positions and looks that moves the
// camera or a model. (Still to be written: for now a path is created with its
// owner and writes nothing.)
#include "engine/Engine.h"

void MotionPath::Init(Engine* owner) { engine = owner; }

int MotionPath::Update(float*, float*) { return 0; }

void MotionPath::DrawDebug() {}

void MotionPath::Release() {}
