// The debug overlays of a model: the bounding boxes of its parts and of the
// whole model, the vertex numbers and the triangle numbers, written with the
// engine's font at a tiny scale so that they sit on the mesh itself.
#include <GL/gl.h>

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "engine/WireBox.h"

namespace {

constexpr float kLabelScale = 0.01f;

void DrawLabel(Engine* e, const char* text, const float at[3], float r, float g, float b, float a) {
  e->DrawText(text, at[0], at[1], at[2], kLabelScale, kLabelScale, r, g, b, a);
}

}  // namespace

void Model::DrawDebugBoxes() {
  if (!engine || !parts) return;
  glDisable(GL_CULL_FACE);
  char label[16];
  for (int p = 0; p < partCount; ++p) {
    glColor3f(0, 0.5f, 0);
    DrawWireBox(parts[p].worldBox);
    snprintf(label, sizeof label, "%d", p);
    glDisable(GL_DEPTH_TEST);
    DrawLabel(engine, label, parts[p].worldBox[0], 0, 0.5f, 0, 1);
    glEnable(GL_DEPTH_TEST);
  }
  glColor3f(1, 1, 0);
  DrawWireBox(worldBox);
}

namespace {

// label(part index, part) for every part the frustum test kept, inside the
// model's transform, two-sided and blended.
template <typename Label>
void LabelVisibleParts(Model* model, Label label) {
  if (!model->engine || !model->parts) return;
  model->PushTransform();
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  for (int p = 0; p < model->partCount; ++p) {
    const ModelPart& part = model->parts[p];
    if (part.visible && part.vertices) label(p, part);
  }
  model->PopTransform();
}

}  // namespace

void Model::DrawVertexLabels() {
  LabelVisibleParts(this, [this](int p, const ModelPart& part) {
    char label[32];
    for (int v = 0; v < part.vertexCount; ++v) {
      snprintf(label, sizeof label, "%d-%d", p, v);
      DrawLabel(engine, label, &part.vertices[v * 3], 0, 0.5f, 0, 1);
    }
  });
}

void Model::DrawTriangleLabels() {
  LabelVisibleParts(this, [this](int p, const ModelPart& part) {
    char label[48];
    for (int g = 0; g < part.groupCount && part.groups; ++g) {
      const MaterialGroup& group = part.groups[g];
      for (int t = 0; t < group.triangleCount && group.indices; ++t) {
        const int first = group.indices[t * 3];
        if (first >= part.vertexCount) continue;
        snprintf(label, sizeof label, "%d,%d,%d", p, g, t);
        DrawLabel(engine, label, &part.vertices[first * 3], 0.5f, 0.5f, 0, 1);
      }
    }
  });
}
