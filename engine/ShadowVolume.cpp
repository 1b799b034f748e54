// Shadow volumes: stencil shadows extruded from a model's silhouette.
// Nothing in the system creates one; the pipeline draws them when present.
#include "engine/Engine.h"

void ShadowVolume::Draw() {}

void ShadowVolume::DrawShadowOverlay() {}

void ShadowVolume::Release() {}
