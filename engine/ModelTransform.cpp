// The model's matrix set-up, shared by the model's own draw and by whatever
// draws relative to a model (attached particle systems, flares, shadows).
#include <GL/gl.h>

#include "engine/Engine.h"

void Model::PushTransform() {
  glPushMatrix();
  // Anchor 1 keeps the model at a fixed place relative to the camera; 2 and
  // above draw it in eye space.
  if (anchor == 1 || anchor < 0) {
    glTranslatef(-engine->cameraPosition[0], -engine->cameraPosition[1], -engine->cameraPosition[2]);
  } else if (anchor >= 2) {
    glLoadIdentity();
  }
  glRotatef(preRotation[0], 1, 0, 0);
  glRotatef(preRotation[1], 0, 1, 0);
  glRotatef(preRotation[2], 0, 0, 1);
  glTranslatef(position[0], position[1], position[2]);
  if (!body) {
    glRotatef(rotation[0], 1, 0, 0);
    glRotatef(rotation[1], 0, 1, 0);
    glRotatef(rotation[2], 0, 0, 1);
  } else {
    // The physics body's rotation comes in the opposite order.
    glRotatef(rotation[2], 0, 0, 1);
    glRotatef(rotation[1], 0, 1, 0);
    glRotatef(rotation[0], 1, 0, 0);
  }
}

void Model::PopTransform() { glPopMatrix(); }
