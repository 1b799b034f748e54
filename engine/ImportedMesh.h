// What the 3DS and OBJ importers share: turning a foreign mesh into a part
// the way every loader leaves one. Texture coordinates are drawn per vertex,
// so a count that differs from the vertex count is padded with zeros or cut;
// triangles naming a vertex outside the part are dropped; parts beyond the
// reach of 16-bit indices are refused.
#pragma once
#include <cstdint>

#include "engine/Model.h"

// Fills a zeroed part: vertices copied, normals allocated (zero), texture
// coordinates fitted to the vertices, groupCount zeroed groups, the name cut
// to nameLength characters. False when the part is too large or memory ran
// out (what was allocated stays in the part, for the model's teardown).
bool FillImportedPart(ModelPart* part, const float* vertices, int vertexCount, const float* texCoords,
                      int texCoordCount, const char* name, int nameLength, int groupCount);
// Fills a zeroed group from triangleCount index triples (any integer type
// widened to int64), keeping the triangles whose indices lie in 0 ..
// vertexCount - 1; face normals allocated (zero). False when memory ran out.
bool FillImportedGroup(MaterialGroup* group, const int64_t* triangles, int triangleCount, int vertexCount);
