// The ARB vertex programs of the bump and DOT3 material passes. (Still to be
// written: for now no program is made, so every id stays -1 and the passes
// that need one are skipped.)
#include "engine/Engine.h"

void Engine::CreateVertexPrograms() {}

void Engine::DeleteVertexPrograms() {}

void Engine::BindArbProgram(uint8_t, int, float, float, float, float) {}

void Engine::DisableArbProgram(uint8_t) {}

void Engine::UseGlslProgram(int, uint8_t) {}
