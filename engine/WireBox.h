// A box drawn as lines, for debugging bounds.
#pragma once

// The eight corners of a box as line strips, without depth test, culling or
// texturing; those are switched back on afterwards.
void DrawWireBox(const float corners[8][3]);
