/*
 * Copies parsed mesh data into the engine's own calloc'ed arrays. The part is filled first, which
 * creates its groups; each group is then filled against that part's vertex count. Both steps
 * expect zeroed structures and free nothing on failure.
 */
#include "engine/ImportedMesh.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool FillImportedPart(ModelPart* part, const float* vertices, int vertexCount, const float* texCoords,
                      int texCoordCount, const char* name, int nameLength, int groupCount) {
  if (vertexCount < 0 || vertexCount > kMaxPartVertices || groupCount < 0) return false;
  snprintf(part->name, sizeof part->name, "%.*s", nameLength, name ? name : "");
  // One element at least, so that every array is a valid pointer.
  const size_t n = vertexCount > 0 ? (size_t)vertexCount : 1;
  part->vertices = (float*)calloc(n * 3, sizeof(float));
  part->normals = (float*)calloc(n * 3, sizeof(float));
  part->texCoords = (float*)calloc(n * 2, sizeof(float));
  part->groups = (MaterialGroup*)calloc(groupCount > 0 ? (size_t)groupCount : 1, sizeof(MaterialGroup));
  if (!part->vertices || !part->normals || !part->texCoords || !part->groups) return false;
  // Counts are set only after all four allocations succeed, so a failed part still reads as empty.
  part->vertexCount = vertexCount;
  part->texCoordCount = vertexCount;
  part->groupCount = groupCount;
  if (vertexCount > 0) memcpy(part->vertices, vertices, (size_t)vertexCount * 3 * sizeof(float));
  // With 8 vertices, 5 coordinates leave the last three at zero, and 10 lose two.
  const int stored = texCoordCount < vertexCount ? texCoordCount : vertexCount;
  if (texCoords && stored > 0) memcpy(part->texCoords, texCoords, (size_t)stored * 2 * sizeof(float));
  return true;
}

bool FillImportedGroup(MaterialGroup* group, const int64_t* triangles, int triangleCount, int vertexCount) {
  const size_t n = triangleCount > 0 ? (size_t)triangleCount : 1;
  group->indices = (uint16_t*)calloc(n * 3, sizeof(uint16_t));
  group->faceNormals = (float*)calloc(n * 3, sizeof(float));
  if (!group->indices || !group->faceNormals) return false;
  int kept = 0;
  for (int t = 0; t < triangleCount; ++t) {
    const int64_t* tri = &triangles[t * 3];
    bool inside = true;
    // Tested at 64 bits, before narrowing: 65536 would otherwise wrap to vertex 0.
    for (int k = 0; k < 3; ++k) inside = inside && tri[k] >= 0 && tri[k] < vertexCount;
    if (!inside) continue;
    // Kept triangles close up: if triangle 1 is dropped, triangle 2 lands in indices 3 to 5.
    for (int k = 0; k < 3; ++k) group->indices[kept * 3 + k] = (uint16_t)tri[k];
    ++kept;
  }
  group->triangleCount = kept;
  return true;
}
