// The blank mesh of the theme builders: one part of zero vertices and one
// white material group of zero triangles, which the theme then fills with its
// own vertices, texture coordinates, indices and normals.
#include <cstdio>
#include <cstdlib>

#include "engine/Model.h"

bool Model::CreateProceduralPart(Model* model, int vertexCount, int faceCount) {
  if (!model || vertexCount < 0 || faceCount < 0) return false;
  // The builders call this on a freshly added model; should a model already
  // have parts, they are freed rather than leaked.
  model->FreeParts();

  ModelPart* part = (ModelPart*)calloc(1, sizeof(ModelPart));
  MaterialGroup* group = (MaterialGroup*)calloc(1, sizeof(MaterialGroup));
  if (!part || !group) {
    free(part);
    free(group);
    return false;
  }
  snprintf(part->name, sizeof part->name, "%s", "unknow");
  part->vertexCount = vertexCount;
  part->texCoordCount = vertexCount;
  // calloc(0) may give null; one element keeps every array a valid pointer.
  size_t vertices = vertexCount > 0 ? (size_t)vertexCount : 1;
  size_t faces = faceCount > 0 ? (size_t)faceCount : 1;
  part->vertices = (float*)calloc(vertices * 3, sizeof(float));
  part->normals = (float*)calloc(vertices * 3, sizeof(float));
  part->texCoords = (float*)calloc(vertices * 2, sizeof(float));
  part->groupCount = 1;
  part->groups = group;
  group->triangleCount = faceCount;
  group->indices = (uint16_t*)calloc(faces * 3, sizeof(uint16_t));
  group->faceNormals = (float*)calloc(faces * 3, sizeof(float));
  for (int i = 0; i < 4; ++i) group->diffuse[i] = 1;

  model->partCount = 1;
  model->parts = part;
  if (!part->vertices || !part->normals || !part->texCoords || !group->indices ||
      !group->faceNormals) {
    model->FreeParts();
    return false;
  }
  return true;
}
