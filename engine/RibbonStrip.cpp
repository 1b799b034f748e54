// The ribbon strip: a flat band of two rows of 32 vertices, 155 long and 10
// high, whose outline the ribbon themes reshape every tick by moving the
// rows apart. The top row is vertices 0..31 and the bottom row 32..63, so a
// theme reaches the pair of column i as vertices i and 32 + i.
#include "engine/Model.h"

namespace {

enum { kRibbonColumns = 32, kRibbonVertices = 2 * kRibbonColumns, kRibbonTriangles = 2 * (kRibbonColumns - 1) };

}  // namespace

bool Model::BuildRibbonStrip(Model* model) {
  if (!CreateProceduralPart(model, kRibbonVertices, kRibbonTriangles)) return false;
  ModelPart& part = model->parts[0];
  for (int i = 0; i < kRibbonColumns; ++i) {
    float* top = part.vertices + 3 * i;
    float* bottom = part.vertices + 3 * (kRibbonColumns + i);
    top[0] = bottom[0] = 5.0f * i;
    top[1] = 5;
    bottom[1] = -5;
    top[2] = bottom[2] = 0;
  }
  uint16_t* index = part.groups[0].indices;
  for (int i = 0; i + 1 < kRibbonColumns; ++i) {
    const uint16_t quad[6] = {(uint16_t)i,
                              (uint16_t)(i + 1),
                              (uint16_t)(i + kRibbonColumns),
                              (uint16_t)(i + 1),
                              (uint16_t)(i + 1 + kRibbonColumns),
                              (uint16_t)(i + kRibbonColumns)};
    for (uint16_t v : quad) *index++ = v;
  }
  model->ComputeNormals();
  return true;
}
