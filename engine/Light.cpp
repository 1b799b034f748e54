// Lights: up to eight fixed-function OpenGL lights, each bound to GL_LIGHT0 +
// its slot, free-standing or following a model.
//
// A free-standing light keeps its position in world space: Update sends it
// again under each view, and GL takes it to eye space with the modelview in
// force. A following light takes its model's stored position and rotation
// while the model is shown; otherwise GL keeps its last eye-space position.
// Changes that can move lighting on a model mark every model for a new
// visibility test.
#include <GL/gl.h>

#include "engine/Engine.h"
#include "engine/VectorSet.h"

namespace {

void SendColor(const Light* light, GLenum which, const float color[4]) {
  glLightfv((GLenum)light->glLight, which, color);
}

}  // namespace

void Light::Init(Engine* owner) {
  engine = owner;
  Set3(position, 0, 0, 0);
  Set3(rotation, 0, 0, 0);
  enabled = 0;
  followModel = -1;
  Set4(diffuse, 1, 1, 1, 1);
  Set4(ambient, 1, 1, 1, 1);
  Set4(specular, 1, 1, 1, 1);
  shininess = 1;
  // The count is the slot the add operation is about to fill, as long as
  // the pool fills from slot 0 without gaps (ClearScene empties it whole).
  int n = owner ? owner->objectCounts[kLightCount] : 0;
  if (n < 0 || n >= kLightSlots) n = 0;
  glLight = GL_LIGHT0 + n;
  Set4(glPosition, 1, 1, 1, 1);
  SendColor(this, GL_AMBIENT, ambient);
  SendColor(this, GL_DIFFUSE, diffuse);
  SendColor(this, GL_SPECULAR, specular);
  glLightfv((GLenum)glLight, GL_POSITION, glPosition);
  glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glDisable((GLenum)glLight);
  if (owner) owner->InvalidateAllModels();
}

void Light::SetPosition(float x, float y, float z, float w) {
  if (followModel < 0) z = -z;
  bool changed = x != position[0] || y != position[1] || z != position[2];
  Set3(position, x, y, z);
  Set4(glPosition, x, y, z, w);
  glLightfv((GLenum)glLight, GL_POSITION, glPosition);
  if (changed && engine) engine->InvalidateAllModels();
}

void Light::SetRotation(float x, float y, float z) {
  bool changed = x != rotation[0] || y != rotation[1] || z != rotation[2];
  Set3(rotation, x, y, z);
  if (changed && engine) engine->InvalidateAllModels();
}

void Light::SetEnabled(int on) {
  enabled = (uint8_t)on;
  if (enabled) {
    glEnable((GLenum)glLight);
  } else {
    glDisable((GLenum)glLight);
  }
  if (engine) engine->InvalidateAllModels();
}

void Light::SetDiffuse(float r, float g, float b) {
  Set4(diffuse, r, g, b, 1);
  SendColor(this, GL_DIFFUSE, diffuse);
}

void Light::SetAmbient(float r, float g, float b) {
  Set4(ambient, r, g, b, 1);
  SendColor(this, GL_AMBIENT, ambient);
}

void Light::SetSpecular(float r, float g, float b) {
  Set4(specular, r, g, b, 1);
  SendColor(this, GL_SPECULAR, specular);
}

void Light::SetShininess(float s) { shininess = s; }

void Light::Update() {
  if (followModel < 0) {
    glLightfv((GLenum)glLight, GL_POSITION, glPosition);
    return;
  }
  const Model* model = engine ? engine->GetModel(followModel) : nullptr;
  if (!model || !model->visible || !model->enabled) return;
  SetPosition(model->position[0], model->position[1], model->position[2], 1);
  SetRotation(model->rotation[0], model->rotation[1], model->rotation[2]);
}

void Light::Disable() { glDisable((GLenum)glLight); }

void ApplyCameraTransform(const Light* light) {
  glLoadIdentity();
  glRotatef(light->rotation[0], 1, 0, 0);
  glRotatef(light->rotation[1], 0, 1, 0);
  glRotatef(light->rotation[2], 0, 0, 1);
  glTranslatef(light->position[0], light->position[1], -light->position[2]);
}
