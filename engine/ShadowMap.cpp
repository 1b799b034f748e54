// The shadow map: a depth pass from the first light and a projective pass.
// Nothing in the system creates one; the pipeline runs it when present.
#include "engine/Engine.h"

void ShadowMap::RenderDepthPass() {}

void ShadowMap::ApplyPass() {}

void ShadowMap::Release() {}
