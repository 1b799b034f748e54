// Shadow volumes: the silhouette of a model's mesh as seen from each light,
// extruded away from the light into quads, counted into the stencil buffer
// (front faces up, back faces down) so that whatever lies inside a volume
// can be darkened by one overlay afterwards. Nothing in the system creates
// one; the pipeline draws them when present.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Matrix4.h"
#include "engine/ScreenPasses.h"
#include "engine/VectorSet.h"

namespace {

// The inverse of a rigid model matrix (rotation and translation only).
void InvertRigid(const float m[16], float out[16]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[c * 4 + r] = m[r * 4 + c];
  }
  // Needs the rotation written by the loop above, so out and m must be separate arrays. With no
  // rotation, a translation of (5, 0, 0) becomes (-5, 0, 0).
  for (int r = 0; r < 3; ++r) {
    out[12 + r] = -(out[r] * m[12] + out[4 + r] * m[13] + out[8 + r] * m[14]);
  }
  out[3] = out[7] = out[11] = 0;
  out[15] = 1;
}

// Vertices are packed three floats each: triangle 2, corner 1 reads indices[7], and an index of 4
// there points at vertices[12]. No bounds are checked here; Build runs ValidGroup first.
const float* Corner(const ModelPart& part, const MaterialGroup& group, int triangle, int corner) {
  return &part.vertices[group.indices[triangle * 3 + corner] * 3];
}

// Exact comparison of positions, so vertices stored twice under different indices still join, but
// a rounding difference separates them.
bool SamePoint(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool FacesLight(const ModelPart& part, const MaterialGroup& group, int t, const float light[3]) {
  const float* a = Corner(part, group, t, 0);
  const float* b = Corner(part, group, t, 1);
  const float* c = Corner(part, group, t, 2);
  float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  // A triangle without area has a zero normal and counts as facing away.
  return n[0] * light[0] + n[1] * light[1] + n[2] * light[2] > 0;
}

// One index out of range rejects the whole group: with 4 vertices, an index of 4 fails.
bool ValidGroup(const ModelPart& part, const MaterialGroup& group) {
  if (!group.indices || !part.vertices) return false;
  for (int i = 0; i < group.triangleCount * 3; ++i) {
    if (group.indices[i] >= part.vertexCount) return false;
  }
  return true;
}

// Whether the triangle across edge (b, c) of the group, found by shared
// corner positions, exists and faces the light.
bool NeighbourFacesLight(const ModelPart& part, const MaterialGroup& group, int self, const float* b,
                         const float* c, const float light[3]) {
  for (int t = 0; t < group.triangleCount; ++t) {
    if (t == self) continue;
    for (int k = 0; k < 3; ++k) {
      const float* p = Corner(part, group, t, k);
      const float* q = Corner(part, group, t, (k + 1) % 3);
      // Neighbours of like winding run a shared edge in opposite directions, hence p against c and
      // q against b. The first match decides.
      if (SamePoint(p, c) && SamePoint(q, b)) return FacesLight(part, group, t, light);
    }
  }
  // An open edge answers like a neighbour facing away, so Build extrudes it too.
  return false;
}

void EmitQuad(const float* b, const float* c, const float light[3], float k) {
  glVertex3fv(b);
  // The far corner lies k times the light-to-corner distance further on: light x 1, corner x 2 and
  // k 100 give 102.
  glVertex3f(b[0] + (b[0] - light[0]) * k, b[1] + (b[1] - light[1]) * k, b[2] + (b[2] - light[2]) * k);
  glVertex3f(c[0] + (c[0] - light[0]) * k, c[1] + (c[1] - light[1]) * k, c[2] + (c[2] - light[2]) * k);
  glVertex3fv(c);
}

}  // namespace

void ShadowVolume::Init(Engine* owner) {
  engine = owner;
  allLights = 0;
  active = 0;
  singlePass = 0;
  castingModel = 0;
  placingModel = 0;
  extrusion = 100;
  // Zero makes the first active Draw build the list. An old list's name would be lost here, so
  // Release comes first.
  displayList = 0;
  Set4(shadowColor, 0, 0, 0, 0.5f);
}

// Draw has already checked both models for null; they are used unchecked here.
void ShadowVolume::Build() {
  Model* caster = engine->GetModel(castingModel);
  Model* placer = engine->GetModel(placingModel);
  if (displayList) glDeleteLists((GLuint)displayList, 1);
  displayList = (int32_t)glGenLists(1);
  if (!displayList) return;
  float inverse[16];
  InvertRigid(placer->matrix, inverse);
  int quads = 0;
  glNewList((GLuint)displayList, GL_COMPILE);
  glBegin(GL_QUADS);
  for (int l = 0; l < engine->objectCounts[kLightCount]; ++l) {
    Light* light = engine->GetLight(l);
    if (!light || (!light->enabled && !allLights)) continue;
    float local[3];
    // Moving the light into the placing model's space leaves the mesh untransformed: a model at
    // (10, 0, 0) and a light at (10, 5, 0) give (0, 5, 0).
    MatrixTransformPoint(inverse, light->glPosition, local);
    for (int p = 0; p < caster->partCount && caster->parts; ++p) {
      const ModelPart& part = caster->parts[p];
      for (int g = 0; g < part.groupCount && part.groups; ++g) {
        const MaterialGroup& group = part.groups[g];
        if (!ValidGroup(part, group)) continue;
        for (int t = 0; t < group.triangleCount; ++t) {
          if (!FacesLight(part, group, t, local)) continue;
          for (int e = 0; e < 3; ++e) {
            const float* b = Corner(part, group, t, e);
            const float* c = Corner(part, group, t, (e + 1) % 3);
            // Edges between two lit triangles are inside the outline. A lone lit triangle gives
            // three quads, two sharing an edge give four.
            if (NeighbourFacesLight(part, group, t, b, c, local)) continue;
            EmitQuad(b, c, local, extrusion);
            ++quads;
          }
        }
      }
    }
  }
  glEnd();
  glEndList();
  engine->trianglesDrawn += 2 * quads;
}

void ShadowVolume::Draw() {
  if (!active || !engine || !engine->stencilEffects) return;
  Model* caster = engine->GetModel(castingModel);
  Model* placer = engine->GetModel(placingModel);
  if (!caster || !placer) return;
  if (placer->dirty || displayList == 0) Build();
  if (!displayList) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  placer->PushTransform();
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glEnable(GL_STENCIL_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
  // Counts where the depth test passes: a surface inside the volume keeps the front face's 1, one
  // behind the whole volume returns to 0 in the second pass.
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glCallList((GLuint)displayList);
  if (!singlePass) {
    // Swapping the winding makes culling keep the back faces. They come second because GL_DECR
    // stops at 0, and an early decrement would be lost.
    glFrontFace(GL_CW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glCallList((GLuint)displayList);
  }
  placer->PopTransform();
  glPopAttrib();
}

// Runs after the volumes are counted. The stencil is kept, so a second call would darken again.
void ShadowVolume::DrawShadowOverlay() {
  if (!engine) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  PushScreenMatrices();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_STENCIL_TEST);
  // Any nonzero count darkens once, so overlapping volumes look no darker. At the default alpha of
  // 0.5, a colour value of 200 becomes 100.
  glStencilFunc(GL_NOTEQUAL, 0, 0xFFFFFFFFu);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4fv(shadowColor);
  DrawScreenQuad(0, 0, 1, 1);
  PopScreenMatrices();
  glPopAttrib();
}

void ShadowVolume::Release() {
  if (displayList) glDeleteLists((GLuint)displayList, 1);
  // Zeroing the name makes a repeated Release harmless and a later active Draw rebuild.
  displayList = 0;
  active = 0;
}
