// The finished frame read back for sharing: the back buffer, before it is
// presented, as 32-bit BGRx, the layout video consumers take without a
// conversion. GL hands rows bottom first, so they are flipped in place.
//
// BGRA with unsigned bytes is the read-back the drivers serve fastest: it is
// the framebuffer's own order on every common driver, so no swizzle pass
// runs; four bytes a pixel keep every row aligned as well.
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/Engine.h"
#include "engine/PixelBytes.h"

int Engine::ReadBackBufferBgrx(uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return 0;
  GLint view[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, view);
  if (width > view[2] || height > view[3]) return 0;
  GLint readBuffer = GL_BACK, packAlignment = 4;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glReadBuffer(readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  FlipRows(pixels, width, height, 4);
  return 1;
}
