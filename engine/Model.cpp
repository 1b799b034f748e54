// The model's life cycle: defaults, the load dispatch over the three file
// kinds, every setter the themes call, and teardown.
//
// A model is loaded by name from the resource folder: its cache file
// "<name>.gfx" when there is a readable one, else a 3DS or an OBJ file,
// which is imported once, given normals, bounds and tangents, and written
// back as "<name>.gfx" beside it so that the next load reads the cache.
#include "engine/Model.h"

#include <GL/gl.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/FilePaths.h"
#include "engine/VectorSet.h"

void Model::Init(Engine* owner) {
  shape = nullptr;
  body = nullptr;
  staticTransform = 1;
  for (int i = 0; i < 3; ++i) {
    scale[i] = 1;
    position[i] = 0;
    rotation[i] = 0;
    preRotation[i] = 0;
  }
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  for (int i = 0; i < 3; ++i) specularThreshold[i] = 0.75f;
  specularThreshold[3] = 1;
  partCount = 0;
  parts = nullptr;
  primitive = owner ? owner->defaultPrimitive : GL_TRIANGLES;
  flatColor[0] = flatColor[1] = flatColor[2] = 0;
  flatColor[3] = 255;
  enabled = 0;
  engine = owner;
  animator = -1;
  scaleOn = 0;
  vertexProgram = -1;
  fragmentProgram = -1;
  shaderProgram = -1;
  frustumCulling = 1;
  depthWrite = 1;
  alphaTest = 0;
  unlit = 1;
  envAdd = 1;
  lightmapModulate = 0;
  fog = 1;
  smooth = 1;
  visible = 0;
  hasAlpha = 0;
  wantsTangentSpace = 0;
  drawnSeparately = 0;
  anchor = 0;
  cubeMap = 0;
  frontFace = GL_CCW;
  dirty = 1;
  bumpOffset = 0.008f;
}

namespace {

// path := folder + name + "." + extension; false when it does not fit.
bool FormatModelPath(char* path, size_t size, const char* folder, const char* name, const char* extension) {
  int n = snprintf(path, size, "%s%s.%s", folder, name, extension);
  return n >= 0 && (size_t)n < size;
}

bool TryFile(char* path, size_t size, const char* folder, const char* name, const char* extension) {
  return FormatModelPath(path, size, folder, name, extension) && FileExists(path);
}

bool PartsLackTangents(const Model* model) {
  for (int p = 0; p < model->partCount && model->parts; ++p) {
    const ModelPart& part = model->parts[p];
    if (part.vertexCount > 0 && (!part.tangents || !part.binormals)) return true;
  }
  return false;
}

}  // namespace

bool Model::Load(const char* modelName, bool center) {
  // A name too long for the field would name another file once cut: it is
  // treated as a name that is not found.
  int length = snprintf(name, sizeof name, "%s", modelName ? modelName : "");
  if (length < 0 || length >= (int)sizeof name) {
    name[0] = '\0';
    return false;
  }
  const char* folder = engine ? engine->resourceFolder : "";
  char path[1024];
  bool imported = false;
  if (TryFile(path, sizeof path, folder, name, "gfx") && LoadGfx(path)) {
    imported = false;
  } else if (TryFile(path, sizeof path, folder, name, "3ds") && Load3ds(path)) {
    imported = true;
  } else if (TryFile(path, sizeof path, folder, name, "obj") && LoadObj(path)) {
    imported = true;
  } else {
    FreeParts();
    return false;
  }
  if (imported) ComputeNormals();
  LoadDefaultCubeMap();
  ComputeBounds();
  SetPosition(0, 0, 0);
  SetRotation(0, 0, 0);
  if (center) CenterOnOrigin();
  if (imported) {
    ComputeTangentSpace(false);
    // The cache holds the model as it is now, centred; one that cannot be
    // written only means the import runs again next time.
    SaveGfx(path, 0);
  } else if (engine && engine->useDot3 && wantsTangentSpace && PartsLackTangents(this)) {
    // A cache written while no material needed them carries no tangents.
    ComputeTangentSpace(false);
  }
  return true;
}

void Model::Destroy() {
  DestroyRigidBody();
  FreeParts();
}

void Model::FreeParts() {
  if (!parts) return;
  for (int p = partCount - 1; p >= 0; --p) {
    ModelPart& part = parts[p];
    free(part.texCoords);
    free(part.normals);
    free(part.vertices);
    free(part.tangents);
    free(part.binormals);
    for (int g = part.groupCount - 1; g >= 0; --g) {
      MaterialGroup& group = part.groups[g];
      free(group.faceNormals);
      free(group.indices);
      free(group.lightmapCoords);
      free(group.cornerTangents);
      free(group.cornerBinormals);
    }
    free(part.groups);
  }
  free(parts);
  parts = nullptr;
  partCount = 0;
}

namespace {

template <typename Visit>
void ForEachGroup(Model* model, Visit visit) {
  for (int p = 0; p < model->partCount && model->parts; ++p) {
    ModelPart& part = model->parts[p];
    for (int g = 0; g < part.groupCount && part.groups; ++g) visit(part, part.groups[g]);
  }
}

template <typename Visit>
void ForEachVertex(Model* model, Visit visit) {
  for (int p = 0; p < model->partCount && model->parts; ++p) {
    ModelPart& part = model->parts[p];
    for (int v = 0; v < part.vertexCount && part.vertices; ++v) visit(&part.vertices[v * 3]);
  }
}

// A model whose file did not load has no vertices to move; recomputing its
// bounds would turn its empty box inside out.
bool HasVertices(const Model* model) { return model->parts && model->partCount > 0; }

}  // namespace

void Model::SetEnabled(int on) { enabled = (uint8_t)on; }

void Model::SetBlendMode(int part, int mode) {
  // Mode 9 has no blend function of its own.
  if (mode == 9 || !parts) return;
  if (part == -1) {
    for (int p = 0; p < partCount; ++p) parts[p].blendMode = mode;
  } else if (part >= 0 && part < partCount) {
    parts[part].blendMode = mode;
  }
}

void Model::SetTexture(int slot) { SetTextureChannel(slot, 0); }

void Model::SetTextureChannel(int slot, int channel) {
  Engine* e = engine ? engine : ::engine;
  if (!e || slot < 0 || slot > 254 || !e->textures[slot].inUse) return;
  ForEachGroup(this, [&](ModelPart& part, MaterialGroup& group) {
    if (!part.texCoords || part.texCoordCount <= 0) return;
    switch (channel) {
      case kEnvironmentChannel: group.envTexture = (int16_t)slot; break;
      case kLightmapChannel: group.lightmapTexture = (int16_t)slot; break;
      case kBumpChannel: group.bumpTexture = (int16_t)slot; break;
      case kNormalChannel: group.normalTexture = (int16_t)slot; break;
      case kSpecularChannel: group.specularTexture = (int16_t)slot; break;
      default: group.diffuseTexture = (int16_t)slot; break;
    }
  });
  if ((channel == kNormalChannel || channel == kSpecularChannel) && e->useDot3) {
    wantsTangentSpace = 1;
    ComputeTangentSpace(false);
  }
}

void Model::SetSolid(bool solid) { primitive = solid ? GL_TRIANGLES : GL_LINES; }

void Model::SetScale(int on, float sx, float sy, float sz) {
  scaleOn = (uint8_t)on;
  Set3(scale, sx, sy, sz);
}

void Model::SetLighting(int on) { unlit = on ? 0 : 1; }

void Model::SetFrustumCulling(int on) { frustumCulling = (uint8_t)on; }

void Model::SetLightmapModulate(int on) { lightmapModulate = (uint8_t)on; }

void Model::SetSmoothShading(int on) { smooth = (uint8_t)on; }

void Model::SetAnchor(int16_t a) { anchor = a; }

void Model::SetFaceCulling(int mode) {
  // A second call with the mode already set turns culling off, so themes
  // make a fresh (counter-clockwise) model two-sided with mode 0.
  const int wanted = mode == 0 ? GL_CCW : mode == 1 ? GL_CW : 2;
  if (wanted == 2 || frontFace == wanted) {
    frontFace = 2;
    frustumCulling = 0;
    return;
  }
  frontFace = wanted;
  ComputeNormals();
}

void Model::SetAlpha(float a) {
  ForEachGroup(this, [&](ModelPart&, MaterialGroup& group) {
    group.diffuse[3] = a;
    if (a < 1) group.transparent = 1;
  });
  if (a < 1) hasAlpha = 1;
}

void Model::SetDiffuse(float r, float g, float b, float a) {
  ForEachGroup(this, [&](ModelPart&, MaterialGroup& group) { Set4(group.diffuse, r, g, b, a); });
}

void Model::SetColor(float r, float g, float b) {
  ForEachGroup(this, [&](ModelPart&, MaterialGroup& group) { Set3(group.diffuse, r, g, b); });
}

void Model::SetColorAlpha(const float color[4]) {
  SetColor(color[0], color[1], color[2]);
  SetAlpha(color[3]);
}

void Model::SetAmbient(float r, float g, float b) {
  ForEachGroup(this, [&](ModelPart&, MaterialGroup& group) { Set3(group.ambient, r, g, b); });
}

void Model::SetSpecular(float r, float g, float b) {
  ForEachGroup(this, [&](ModelPart&, MaterialGroup& group) { Set3(group.specular, r, g, b); });
}

void Model::SetShininess(float s0, float s1, float s2) {
  ForEachGroup(this, [&](ModelPart&, MaterialGroup& group) { Set3(group.shininess, s0, s1, s2); });
}

void Model::SetPosition(float x, float y, float z) {
  position[0] = x;
  position[1] = y;
  position[2] = -z;
  UpdateTransform();
  dirty = 1;
}

void Model::SetRotation(float x, float y, float z) {
  rotation[0] = x;
  rotation[1] = y;
  rotation[2] = -z;
  UpdateTransform();
  dirty = 1;
}

void Model::ScaleVertices(float sx, float sy, float sz) { ApplyVertexScale(sx, sy, sz); }

void Model::ScaleVerticesUniform(float s) { ApplyVertexScale(s, s, s); }

void Model::ApplyVertexScale(float sx, float sy, float sz) {
  if (!HasVertices(this)) return;
  Engine* e = engine ? engine : ::engine;
  if (e && animator >= 0) {
    if (Animator* a = e->GetAnimator(animator)) a->ScaleKeyFrames(sx, sy, sz);
  }
  ForEachVertex(this, [&](float* v) {
    v[0] *= sx;
    v[1] *= sy;
    v[2] *= sz;
  });
  ComputeBounds();
  UpdateTransform();
  ComputeNormals();
  dirty = 1;
}

void Model::TranslateVertices(float dx, float dy, float dz) { ApplyVertexTranslation(dx, dy, dz); }

void Model::ApplyVertexTranslation(float dx, float dy, float dz) {
  if (!HasVertices(this)) return;
  OffsetVertices(dx, dy, dz);
  dirty = 1;
}

void Model::OffsetVertices(float dx, float dy, float dz) {
  if (!HasVertices(this)) return;
  ForEachVertex(this, [&](float* v) {
    v[0] += dx;
    v[1] += dy;
    v[2] += dz;
  });
  ComputeBounds();
  UpdateTransform();
  ComputeNormals();
}

void Model::WalkGroups() {}

void Model::EmptyHook() {}
