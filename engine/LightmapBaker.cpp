// The lightmap baker. Nothing in the system creates one; the teardown
// finishes its bake when present.
#include "engine/Engine.h"

void LightmapBaker::Release() {}
