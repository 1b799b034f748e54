// The screenshot: the frame read back, encoded as a PNG and written whole.
//
// A frame being drawn is read from the back buffer before it is presented:
// after a swap the front buffer of a Mesa context holds nothing reliable (it
// reads back black), and the back buffer holds the finished frame until the
// present. A frame already shown, when none is drawn any more, is read from
// the window on the display instead (platform/ShownPixels.h).
//
// Reading is the main thread's part and takes a millisecond or two; the
// encoding at best compression takes some hundreds, so WriteScreenshotFile
// is kept free of GL and engine state and may run on a worker. FreeImage's
// own file writer does not check its writes (on a full disk it reports
// success and leaves a cut file), so the PNG is made in memory and written
// with every write checked (platform/FileWrite.h), then linked into place
// only where no file is.
#include <FreeImage.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/FilePaths.h"
#include "platform/FileWrite.h"
#include "platform/ShownPixels.h"
#include "platform/Window.h"

namespace {

// Rows as glReadPixels packs them at an alignment of 4.
int ScreenshotPitch(int width) { return (3 * width + 3) & ~3; }

bool AllocateFrame(ScreenshotFrame* frame, int width, int height, bool topRowFirst) {
  *frame = ScreenshotFrame{nullptr, width, height, ScreenshotPitch(width), topRowFirst};
  if (width <= 0 || height <= 0) return false;
  frame->pixels = (uint8_t*)malloc((size_t)frame->pitch * height);
  return frame->pixels != nullptr;
}

}  // namespace

void FreeScreenshotFrame(ScreenshotFrame* frame) {
  if (!frame) return;
  free(frame->pixels);
  frame->pixels = nullptr;
}

int Engine::ReadScreenshotFrame(ScreenshotFrame* frame) {
  GLint view[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, view);
  if (!AllocateFrame(frame, view[2], view[3], false)) return 0;
  GLint readBuffer = GL_BACK, packAlignment = 4;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, frame->width, frame->height, GL_BGR, GL_UNSIGNED_BYTE, frame->pixels);
  glReadBuffer(readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  return 1;
}

int Engine::ReadShownFrame(ScreenshotFrame* frame) {
  platform::Window* window = glContext ? platform::GetContextWindow(glContext) : nullptr;
  if (!AllocateFrame(frame, viewportWidth, viewportHeight, true)) return 0;
  if (!window || !platform::ReadShownPixels(window, frame->pixels, frame->width, frame->height, frame->pitch)) {
    FreeScreenshotFrame(frame);
    return 0;
  }
  return 1;
}

namespace {

int EncodeAndWrite(const ScreenshotFrame& frame, const char* path, bool replace, int* error) {
  if (error) *error = 0;
  if (!frame.pixels || !path) return 0;
  FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(frame.pixels, frame.width, frame.height, frame.pitch, 24, 0xFF0000,
                                                  0x00FF00, 0x0000FF, frame.topRowFirst ? TRUE : FALSE);
  if (!bitmap) return 0;
  FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
  BYTE* bytes = nullptr;
  DWORD size = 0;
  bool encoded = memory && FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, PNG_Z_BEST_COMPRESSION) &&
                 FreeImage_AcquireMemory(memory, &bytes, &size) && size > 0;
  FreeImage_Unload(bitmap);
  bool written = encoded && (replace ? platform::WriteFileWhole(path, bytes, size, 0666, error)
                                     : platform::WriteNewFileWhole(path, bytes, size, 0666, error));
  if (memory) FreeImage_CloseMemory(memory);
  return written ? 1 : 0;
}

}  // namespace

// A screenshot is a new file: one of the user's under the name is never
// replaced (the write fails with EEXIST and the caller takes another).
int WriteScreenshotFile(const ScreenshotFrame& frame, const char* path, int* error) {
  return EncodeAndWrite(frame, path, false, error);
}

int Engine::SaveScreenshot(const char* path) {
  // A path the caller names is its own to replace; a number chosen here is
  // never over a file.
  bool replace = path != nullptr;
  char chosen[kPathFieldSize];
  if (!path) {
    for (int n = 1;; ++n) {
      int length = snprintf(chosen, sizeof chosen, "%sscreen%d.%s", resourceFolder, n, "png");
      if (length < 0 || length >= (int)sizeof chosen) return 0;
      if (!FileExists(chosen)) break;
    }
    path = chosen;
  }
  ScreenshotFrame frame;
  if (!ReadScreenshotFrame(&frame)) return 0;
  int written = EncodeAndWrite(frame, path, replace, nullptr);
  FreeScreenshotFrame(&frame);
  return written;
}
