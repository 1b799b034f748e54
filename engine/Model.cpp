// The model's life cycle and setters. (The file loaders, the draw and the
// geometry are still to be written: for now a model keeps its name, loads no
// file and draws nothing; its teardown is complete.)
#include "engine/Model.h"

#include <GL/gl.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"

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

bool Model::Load(const char* modelName, bool) {
  // A name too long for the field would name another file once cut: it is
  // treated as a name that is not found.
  int length = snprintf(name, sizeof name, "%s", modelName ? modelName : "");
  if (length < 0 || length >= (int)sizeof name) {
    name[0] = '\0';
    return false;
  }
  return false;
}

int Model::Render(int) { return 0; }

int Model::RenderPass(int, int) { return 0; }

void Model::Destroy() {
  if (engine && engine->physicsWorld && body && shape) {
    delete body->getMotionState();
    engine->physicsWorld->removeRigidBody(body);
    delete body;
    delete shape;
    body = nullptr;
    shape = nullptr;
  }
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

void Model::UpdateTransform() {}

void Model::DrawDebugBoxes() {}

void Model::DrawVertexLabels() {}

void Model::DrawTriangleLabels() {}
