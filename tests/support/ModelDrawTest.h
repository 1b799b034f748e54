// The fixture of the model pixel tests: an engine on a real GL context with
// fog off, the models a test builds (freed after it), the frame pipeline's
// view of a camera at the origin looking down -z, and pixels read back.
#pragma once
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <vector>

#include "support/EngineTestContext.h"
#include "support/ModelFixtures.h"

namespace testing_support {

class ModelDrawTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    e->useFog = 0;
  }
  void TearDown() override {
    for (Model* m : models) FreeModel(m);
    EngineTest::TearDown();
  }
  // The view of the frame pipeline, the camera moved by cameraX, the planes
  // taken; the screen cleared to the background, the model arrays on,
  // texturing on and blending off, as the opaque pass finds them.
  void BeginModelView(const float background[4], float cameraX = 0) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, (double)width / height, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-cameraX, 0, 0);
    e->ExtractFrustumPlanes();
    glClearColor(background[0], background[1], background[2], background[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
  }
  std::vector<int> Pixel(int x, int y) {
    glFinish();
    uint8_t p[4];
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  std::vector<int> Centre() { return Pixel(width / 2, height / 2); }
  std::vector<Model*> models;
};

}  // namespace testing_support
