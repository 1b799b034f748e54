// CSG pairs: two models combined by the stencil-parity method. Nothing in the
// system creates one; the pipeline draws them when present.
#include "engine/Engine.h"

void CsgPair::Draw() {}

void CsgPair::Release() {}
