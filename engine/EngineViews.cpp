// The camera transform of the views, and the camera setters.
//
// The camera is stored as applied to the view: position x and y and rotation
// x negated. In side-by-side stereo each eye gets half of the window; the eye
// offset is applied before the camera (in eye space) and the eye turn after
// it (about the world's y axis). Every view ends by capturing its matrices,
// so the frustum planes always belong to the view being drawn.
#include <GL/gl.h>

#include "engine/Engine.h"

namespace {

void ApplyCamera(const Engine* e) {
  glRotatef(e->cameraRotation[0], 1, 0, 0);
  glRotatef(e->cameraRotation[1], 0, 1, 0);
  glRotatef(e->cameraRotation[2], 0, 0, 1);
  glTranslatef(e->cameraPosition[0], e->cameraPosition[1], e->cameraPosition[2]);
}

// The right eye sits in the right half, shifted by -eyeDistance and turned by
// -eyeAngle; the left eye mirrors it.
void ApplyEyeView(Engine* e, bool rightEye) {
  int half = (int)(e->viewportWidth * 0.5f);
  float side = rightEye ? -1.0f : 1.0f;
  glViewport(rightEye ? half : 0, 0, half, e->viewportHeight);
  glLoadIdentity();
  glScalef(e->worldScale[0], e->worldScale[1], e->worldScale[2]);
  glTranslatef(side * e->eyeDistance, 0, 0);
  ApplyCamera(e);
  glRotatef(side * e->eyeAngle, 0, 1, 0);
  e->CaptureViewMatrices();
}

}  // namespace

void Engine::ApplyMonoView() {
  glViewport(0, 0, viewportWidth, viewportHeight);
  glLoadIdentity();
  glScalef(worldScale[0], worldScale[1], worldScale[2]);
  ApplyCamera(this);
  CaptureViewMatrices();
}

void Engine::ApplyRightEyeView() { ApplyEyeView(this, true); }

void Engine::ApplyLeftEyeView() { ApplyEyeView(this, false); }

void Engine::CaptureViewMatrices() {
  glGetFloatv(GL_MODELVIEW_MATRIX, modelviewMatrix);
  glGetIntegerv(GL_VIEWPORT, viewport);
  ExtractFrustumPlanes();
}

void Engine::SetCameraPosition(float x, float y, float z) {
  cameraPosition[0] = -x;
  cameraPosition[1] = -y;
  cameraPosition[2] = z;
  InvalidateAllModels();
}

void Engine::SetCameraRotation(float rx, float ry, float rz) {
  cameraRotation[0] = -rx;
  cameraRotation[1] = ry;
  cameraRotation[2] = rz;
  InvalidateAllModels();
}

void Engine::InvalidateAllModels() {
  for (int i = 0; i < objectCounts[kModelCount]; ++i) {
    if (Model* model = GetModel(i)) model->dirty = 1;
  }
}
