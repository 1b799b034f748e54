// The screenshot: the frame just drawn, read from the back buffer before it
// is presented, written as a PNG.
//
// The back buffer is read, not the front: after a swap the front buffer of a
// Mesa context holds nothing reliable (it reads back black), and the back
// buffer still holds the finished frame until the next one is drawn. The
// caller therefore saves between drawing and presenting.
#include <FreeImage.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/FilePaths.h"

int Engine::SaveScreenshot(const char* path) {
  char chosen[kPathFieldSize];
  if (!path) {
    for (int n = 1;; ++n) {
      int length = snprintf(chosen, sizeof chosen, "%sscreen%d.%s", resourceFolder, n, "png");
      if (length < 0 || length >= (int)sizeof chosen) return 0;
      if (!FileExists(chosen)) break;
    }
    path = chosen;
  }
  GLint view[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, view);
  int w = view[2], h = view[3];
  if (w <= 0 || h <= 0) return 0;
  // Rows as glReadPixels packs them at an alignment of 4.
  int pitch = (3 * w + 3) & ~3;
  uint8_t* buffer = (uint8_t*)malloc((size_t)pitch * h);
  if (!buffer) return 0;
  GLint readBuffer = GL_BACK, packAlignment = 4;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glFinish();
  glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, buffer);
  glReadBuffer(readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

  FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(buffer, w, h, pitch, 24, 0xFF0000, 0x00FF00, 0x0000FF, FALSE);
  free(buffer);
  if (!bitmap) return 0;
  bool saved = FreeImage_Save(FIF_PNG, bitmap, path, 9);
  FreeImage_Unload(bitmap);
  return saved ? 1 : 0;
}
