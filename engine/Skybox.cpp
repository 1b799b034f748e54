// The sky box: six textured quads centred on the viewer, turned with the
// camera but never moved, drawn first and behind everything. Nothing in the
// system creates one; the pipeline draws it when present.
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/Engine.h"
#include "engine/VectorSet.h"

namespace {

// Each face's centre direction and its two edge directions, ordered so that
// the face winds clockwise seen from inside the box. Faces in texture order:
// +y, -y, -x, +x, +z, -z.
const float kFaces[6][3][3] = {
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};

}  // namespace

void Skybox::Init(Engine* owner) {
  enabled = 0;
  Set3(rotation, 0, 0, 0);
  engine = owner;
  firstTexture = 0;
  halfSize = 100;
  Set4(color, 1, 1, 1, 1);
}

void Skybox::Draw() {
  if (!enabled || !engine) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (engine->multisample) glDisable(GL_MULTISAMPLE);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_FOG);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glColor4fv(color);
  glLoadIdentity();
  glRotatef(engine->cameraRotation[0], 1, 0, 0);
  glRotatef(engine->cameraRotation[1], 0, 1, 0);
  glRotatef(engine->cameraRotation[2], 0, 0, 1);
  glRotatef(rotation[0], 1, 0, 0);
  glRotatef(rotation[1], 0, 1, 0);
  glRotatef(rotation[2], 0, 0, 1);
  const float s = (float)halfSize;
  for (int f = 0; f < 6; ++f) {
    int slot = firstTexture + f;
    bool textured = slot > 0 && slot < kTextureSlotCount && engine->textures[slot].inUse;
    glBindTexture(GL_TEXTURE_2D, textured ? engine->textures[slot].glName : 0);
    const float(*d)[3] = kFaces[f];
    // Corners c + (-u - v), c + (-u + v), c + (u + v), c + (u - v), with
    // texture coordinates running along u and v.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    glBegin(GL_QUADS);
    for (const float* k : corners) {
      glTexCoord2f((k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f);
      glVertex3f(s * (d[0][0] + k[0] * d[1][0] + k[1] * d[2][0]), s * (d[0][1] + k[0] * d[1][1] + k[1] * d[2][1]),
                 s * (d[0][2] + k[0] * d[1][2] + k[1] * d[2][2]));
    }
    glEnd();
  }
  glPopMatrix();
  glPopAttrib();
}

void Skybox::Release() {}
