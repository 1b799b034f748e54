// Lights: up to eight fixed-function OpenGL lights, free-standing or
// following a model. (Still to be written: for now a light is created with its
// owner and sends nothing.)
#include "engine/Engine.h"

void Light::Init(Engine* owner) { engine = owner; }

void Light::Update() {}

void Light::Disable() {}
