// Particle systems: billboard particles respawned from an emitter point, a
// box around it or the vertices of a model, advanced on their own timer
// inside their draw. (Still to be written: for now a system is created with
// its owner and draws nothing.)
#include "engine/Engine.h"

void ParticleSystem::Init(Engine* owner) { engine = owner; }

void ParticleSystem::FreeArrays() {}

int ParticleSystem::Render() { return 0; }
