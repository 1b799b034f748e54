// Where a particle system or a lens flare sits on a model: one vertex of one
// part, plus the theme's offset, in the model's own space.
#include "engine/Effects.h"
#include "engine/Model.h"

bool FindAttachmentPoint(const Model* model, const VertexAttachment& a, const float offset[3],
                         float point[3]) {
  if (!model || !model->parts || a.part < 0 || a.part >= model->partCount) return false;
  const ModelPart& part = model->parts[a.part];
  if (part.visible == 0) return false;
  if (!part.vertices || a.vertex < 0 || a.vertex >= part.vertexCount) return false;
  const float* v = part.vertices + 3 * a.vertex;
  for (int k = 0; k < 3; ++k) point[k] = v[k] + offset[k];
  return true;
}

void StoreAttachment(VertexAttachment* a, float offset[3], int part, int vertex, float dx, float dy, float dz) {
  a->part = (int16_t)part;
  a->vertex = (int16_t)vertex;
  offset[0] = dx;
  offset[1] = dy;
  offset[2] = dz;
}
