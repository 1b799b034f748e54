// The 2-D screen layer: what is drawn over the finished frame in window
// pixels (the info text, the fade, the application's menu and messages)
// rather than in the scene. The layer sees everything the frame drew and
// writes no depth, so nothing of the scene can hide it and it leaves the
// depth buffer to the next frame as the scene left it.
#include <GL/gl.h>

#include "engine/Engine.h"

void Engine::Enter2DLayer(int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // An empty window has no box to map; the layer then draws nothing visible.
  if (width > 0 && height > 0) glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void Engine::Leave2DLayer() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}
