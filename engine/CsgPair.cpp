// CSG pairs: two models combined by the stencil-parity method. A surface of
// one model is kept where an odd (inside) or even (outside) number of the
// other's faces lie in front of it; mode 0 shows the first model minus the
// second, mode 1 their intersection. Nothing in the system creates one; the
// pipeline draws them when present.
#include <GL/gl.h>

#include "engine/Engine.h"

namespace {

// Draws x's faces of winding `winding` where the parity of y's faces in
// front of them passes `test` against 0.
void DrawParityStep(Model* x, Model* y, int winding, GLenum test) {
  glClear(GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  x->depthWrite = 1;
  x->frontFace = winding;
  x->Render(0);

  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 0);
  y->depthWrite = 0;
  y->frontFace = GL_CCW;
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  y->Render(0);
  y->frontFace = GL_CW;
  glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  y->Render(0);

  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glStencilFunc(test, 0, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  x->frontFace = winding;
  x->Render(0);
  glEnable(GL_DEPTH_TEST);
}

struct SavedModelFlags {
  int32_t frontFace;
  uint8_t frustumCulling;
  uint8_t depthWrite;
};

SavedModelFlags SaveFlags(const Model* m) { return {m->frontFace, m->frustumCulling, m->depthWrite}; }

void RestoreFlags(Model* m, const SavedModelFlags& saved) {
  m->frontFace = saved.frontFace;
  m->frustumCulling = saved.frustumCulling;
  m->depthWrite = saved.depthWrite;
}

}  // namespace

void CsgPair::Init(Engine* owner) {
  firstModel = 0;
  secondModel = 0;
  mode = 0;
  active = 0;
  engine = owner;
}

void CsgPair::Draw() {
  if (!active || !engine) return;
  Model* a = engine->GetModel(firstModel);
  Model* b = engine->GetModel(secondModel);
  if (!a || !b || a == b) return;
  SavedModelFlags savedA = SaveFlags(a), savedB = SaveFlags(b);
  // Every face takes part in the counts, seen or not.
  a->frustumCulling = 0;
  b->frustumCulling = 0;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDepthMask(GL_TRUE);

  DrawParityStep(b, a, mode == 0 ? GL_CW : GL_CCW, GL_NOTEQUAL);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_STENCIL_TEST);
  glDepthFunc(GL_ALWAYS);
  a->depthWrite = 1;
  a->frontFace = GL_CCW;
  a->Render(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  DrawParityStep(a, b, GL_CCW, mode == 0 ? GL_EQUAL : GL_NOTEQUAL);

  glPopAttrib();
  RestoreFlags(a, savedA);
  RestoreFlags(b, savedB);
}

void CsgPair::Release() {
  if (!engine) return;
  if (Model* a = engine->GetModel(firstModel)) a->drawnSeparately = 0;
  if (Model* b = engine->GetModel(secondModel)) b->drawnSeparately = 0;
  active = 0;
}
