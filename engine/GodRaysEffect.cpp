// The light-scattering effect. Nothing in the system creates one; the
// pipeline runs it when present.
#include "engine/Engine.h"

void GodRaysEffect::PrePass() {}

void GodRaysEffect::PostPass() {}

void GodRaysEffect::Release() {}
