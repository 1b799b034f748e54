/*
 * Traces five faces of a box as closed loops in immediate-mode OpenGL.
 */
#include "engine/WireBox.h"

#include <GL/gl.h>

void DrawWireBox(const float c[8][3]) {
  // Face 3-2-6-7 needs no strip, since the neighbouring loops already draw its four edges.
  static const int kStrips[5][5] = {
      {0, 1, 2, 3, 0}, {4, 5, 1, 0, 4}, {1, 5, 6, 2, 1}, {4, 0, 3, 7, 4}, {5, 4, 7, 6, 5}};
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  for (const auto& strip : kStrips) {
    glBegin(GL_LINE_STRIP);
    for (int i : strip) glVertex3fv(c[i]);
    glEnd();
  }
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}
