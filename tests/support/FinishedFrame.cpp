/*
 * Copies the engine's viewport from the GL back buffer into a static vector, which keeps it after
 * the hook returns.
 */
#include "support/FinishedFrame.h"

#include <GL/gl.h>

#include "engine/Engine.h"

namespace testing_support {

std::vector<unsigned char> FinishedFrame::pixels;

void FinishedFrame::Read(Engine* e) {
  pixels.assign((size_t)e->viewportWidth * e->viewportHeight * 4, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, e->viewportWidth, e->viewportHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

}  // namespace testing_support
