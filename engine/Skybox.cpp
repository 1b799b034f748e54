// The sky box: six textured quads centred on the viewer. Nothing in the
// system creates one; the pipeline draws it when present.
#include "engine/Engine.h"

void Skybox::Draw() {}

void Skybox::Release() {}
