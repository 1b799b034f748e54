// Drawing a model: the full draw of the opaque and transparent passes, and
// the single-channel draw of the screen effects.
//
// Each part is submitted from client-side vertex arrays (the frame pipeline
// enables the vertex, normal and texture-coordinate arrays) with one indexed
// draw per material group. A group goes in the pass its transparent flag
// names; a group whose diffuse alpha is exactly 0 is not drawn at all. The
// frustum test runs only in the opaque pass and only when the model or the
// camera moved; the transparent pass reuses its answer.
#include <GL/gl.h>

#include "engine/Engine.h"
#include "engine/Model.h"

namespace {

struct BlendFactors {
  GLenum source;
  GLenum destination;
};

// The part's blend mode as a blend function; 0, 1, 9 and anything unknown
// blend by alpha. The single-channel draw knows only modes 2 to 6.
BlendFactors BlendFactorsOf(int mode, bool singleChannel) {
  if (singleChannel && (mode < 2 || mode > 6)) return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  switch (mode) {
    case 2: return {GL_DST_COLOR, GL_SRC_COLOR};
    case 3: return {GL_DST_COLOR, GL_ONE};
    case 4: return {GL_SRC_ALPHA, GL_DST_COLOR};
    case 5: return {GL_SRC_ALPHA, GL_ONE};
    case 6: return {GL_ONE, GL_ONE};
    case 7: return {GL_SRC_COLOR, GL_DST_COLOR};
    case 8: return {GL_DST_COLOR, GL_SRC_ALPHA};
    case 10: return {GL_SRC_COLOR, GL_ZERO};
    default: return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  }
}

void ApplyBlendMode(int mode, bool singleChannel) {
  BlendFactors f = BlendFactorsOf(mode, singleChannel);
  glEnable(GL_BLEND);
  glBlendFunc(f.source, f.destination);
}

void ApplyFaceCulling(const Model* model) {
  if (model->frontFace == 2) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glFrontFace((GLenum)model->frontFace);
  glEnable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT, GL_FILL);
  glCullFace(GL_BACK);
}

void ApplyAlphaTest(const Model* model) {
  if (!model->alphaTest) return;
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GEQUAL, model->engine->alphaRef);
}

void SetPartArrays(const ModelPart& part) {
  glTexCoordPointer(2, GL_FLOAT, 0, part.texCoords);
  glNormalPointer(GL_FLOAT, 0, part.normals);
  glVertexPointer(3, GL_FLOAT, 0, part.vertices);
}

// visit(part, group) for every group of every part the frustum test kept,
// with the part's arrays set for the draw.
template <typename Visit>
void ForEachDrawnGroup(const Model* model, Visit visit) {
  for (int p = 0; p < model->partCount && model->parts; ++p) {
    const ModelPart& part = model->parts[p];
    if (!part.visible || !part.vertices || !part.groups) continue;
    SetPartArrays(part);
    for (int g = 0; g < part.groupCount; ++g) visit(p, g, part, part.groups[g]);
  }
}

void DrawGroupTriangles(const Model* model, const MaterialGroup& group) {
  if (!group.indices || group.triangleCount <= 0) return;
  glDrawElements((GLenum)model->primitive, group.triangleCount * 3, GL_UNSIGNED_SHORT, group.indices);
  model->engine->trianglesDrawn += group.triangleCount;
}

// A model's own programs (none of the shipped code gives a model any) get
// the first light in model space, R^T (light - t), as their parameter 0.
void BindOwnPrograms(Model* model) {
  Engine* e = model->engine;
  if (model->vertexProgram >= 0 || model->fragmentProgram >= 0) {
    float local[3] = {0, 0, 0};
    const Light* light = e->objectCounts[kLightCount] > 0 ? e->GetLight(0) : nullptr;
    if (light) {
      const float* m = model->matrix;
      const float d[3] = {light->position[0] - m[12], light->position[1] - m[13], light->position[2] - m[14]};
      for (int i = 0; i < 3; ++i) local[i] = m[i * 4] * d[0] + m[i * 4 + 1] * d[1] + m[i * 4 + 2] * d[2];
    }
    if (model->vertexProgram >= 0)
      e->BindArbProgram(1, model->vertexProgram, local[0], local[1], local[2], 0);
    if (model->fragmentProgram >= 0)
      e->BindArbProgram(0, model->fragmentProgram, local[0], local[1], local[2], 0);
  }
  if (model->shaderProgram >= 0) e->UseGlslProgram(model->shaderProgram, 1);
}

void UnbindOwnPrograms(Model* model) {
  Engine* e = model->engine;
  if (model->shaderProgram >= 0) e->UseGlslProgram(0, 0);
  if (model->vertexProgram >= 0) e->DisableArbProgram(1);
  if (model->fragmentProgram >= 0) e->DisableArbProgram(0);
}

}  // namespace

int Model::Render(int transparentPass) {
  if (!enabled || !engine) return 0;
  // A dynamic body's pose comes from the simulation.
  SyncFromRigidBody();
  PushTransform();
  if (transparentPass == 0 && dirty) Cull();
  if (scaleOn) glScalef(scale[0], scale[1], scale[2]);
  if (!visible) {
    glPopMatrix();
    return 0;
  }

  if (unlit) {
    glDisable(GL_LIGHTING);
  } else if (engine->objectCounts[kLightCount] > 0) {
    glEnable(GL_LIGHTING);
  }
  ApplyFaceCulling(this);
  if (fog && engine->useFog) {
    glEnable(GL_FOG);
  } else {
    glDisable(GL_FOG);
  }
  glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  ApplyAlphaTest(this);
  BindOwnPrograms(this);

  ForEachDrawnGroup(this, [&](int p, int g, const ModelPart& part, const MaterialGroup& group) {
    if (group.transparent != transparentPass || group.diffuse[3] == 0) return;
    if (group.transparent || part.blendMode != 0) ApplyBlendMode(part.blendMode, false);
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT, GL_AMBIENT, group.ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, group.diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, group.specular);
    glMaterialfv(GL_FRONT, GL_SHININESS, group.shininess);
    glColor4fv(group.diffuse);
    DrawMaterialGroup(p, g);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
  });

  UnbindOwnPrograms(this);
  glDisable(GL_ALPHA_TEST);
  glDepthMask(GL_TRUE);
  glPopMatrix();
  dirty = 0;
  return 1;
}

int Model::RenderPass(int channel, int kind) {
  if (!enabled || !engine) return 0;
  PushTransform();
  Cull();
  if (!visible) {
    glPopMatrix();
    return 0;
  }
  if (channel >= 0) ApplyFaceCulling(this);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glShadeModel(GL_FLAT);
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  if (channel >= 0) ApplyAlphaTest(this);

  ForEachDrawnGroup(this, [&](int, int, const ModelPart& part, const MaterialGroup& group) {
    if (channel < 0) {
      if (kind == 2) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glColor4f(1, 1, 1, 0);
      } else if (kind == 1) {
        glColor4f(0, 0, 0, 1);
      } else {
        glColor4fv(group.diffuse);
      }
      glDisable(GL_TEXTURE_2D);
    } else {
      if (group.transparent || part.blendMode != 0) ApplyBlendMode(part.blendMode, true);
      int slot;
      switch (channel) {
        case kEnvironmentChannel: slot = group.envTexture; break;
        case kLightmapChannel: slot = group.lightmapTexture; break;
        case kBumpChannel: slot = group.bumpTexture; break;
        case kNormalChannel: slot = group.normalTexture; break;
        default: slot = group.diffuseTexture; break;
      }
      const bool textured =
          slot > 0 && slot < kTextureSlotCount && engine->textures[slot].inUse && !group.lightmapCoords;
      if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, engine->textures[slot].glName);
        glColor4fv(group.diffuse);
      } else {
        // Untextured black keeps the model's silhouette; a transparent
        // group keeps its own texture so that its alpha still cuts it out.
        glColor4f(0, 0, 0, group.diffuse[3]);
        const int diffuse = group.diffuseTexture;
        if (group.transparent && diffuse > 0 && diffuse < kTextureSlotCount) {
          glEnable(GL_TEXTURE_2D);
          glBindTexture(GL_TEXTURE_2D, engine->textures[diffuse].glName);
        } else {
          glDisable(GL_TEXTURE_2D);
        }
      }
    }
    DrawGroupTriangles(this, group);
  });

  glDisable(GL_ALPHA_TEST);
  glDepthMask(GL_TRUE);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_COLOR_MATERIAL);
  glPopMatrix();
  return 1;
}
