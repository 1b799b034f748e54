// The lightmap glow: the lightmap channel alone, blurred and added over the
// frame. Nothing in the system creates one; the pipeline runs it when present.
#include "engine/Engine.h"

void LightmapGlowEffect::Prepare() {}

void LightmapGlowEffect::Composite() {}

void LightmapGlowEffect::Release() {}
