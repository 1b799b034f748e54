/*
 * Gives timing, file, logging, pixel and drawing helpers that work only on their arguments and on
 * system or GL state. GetTimeMs and SleepMs use the same clock, so their times agree across a
 * suspend. The pixel operations work in place on tightly packed rows. FitTextureSize and
 * DrawWireBox need a current GL context on the calling thread.
 */
#include "engine/Utilities.h"

#include <GL/gl.h>
#include <time.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTextureSizes[] = {64, 128, 256, 512, 1024, 2048, 4096};

// CLOCK_BOOTTIME keeps counting while the machine sleeps, as the up-time did.
int64_t UpTimeNs() {
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

}  // namespace

int64_t GetTimeMs() { return UpTimeNs() / 1000000; }

void SleepMs(int ms) {
  if (ms <= 0) return;
  struct timespec deadline;
  clock_gettime(CLOCK_BOOTTIME, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += (long)(ms % 1000) * 1000000;
  // Carries into the seconds, as clock_nanosleep rejects a nanosecond part of a full second or
  // more: 1500 ms from 10.7 s gives 11 s and 1200000000 ns, hence 12.2 s.
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec++;
    deadline.tv_nsec -= 1000000000;
  }
  // An absolute deadline: a signal that wakes us early does not stretch the wait.
  while (clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

// Tests by opening for reading, so a file the process may not read counts as absent.
bool FileExists(const char* path) {
  if (!path) return false;
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void GetDirectory(char* dst, const char* src) {
  size_t n = std::strlen(src);
  // memmove allows dst and src to be the same buffer.
  std::memmove(dst, src, n + 1);
  // Index 0 is not examined: "/a/b" becomes "/a/", while "/a" stays whole.
  for (size_t i = n; i-- > 1;) {
    if (dst[i] == '/') {
      dst[i + 1] = 0;
      return;
    }
  }
}

void LogMessage(const char* format, ...) {
  char line[2047];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
}

void SwapBytes32(void* p) {
  uint8_t* b = (uint8_t*)p;
  uint8_t t = b[0];
  b[0] = b[3];
  b[3] = t;
  t = b[1];
  b[1] = b[2];
  b[2] = t;
}

void SwapBytes16(void* p) {
  uint8_t* b = (uint8_t*)p;
  uint8_t t = b[0];
  b[0] = b[1];
  b[1] = t;
}

int FloorTextureSize(int n) {
  int best = kTextureSizes[0];
  for (int size : kTextureSizes)
    if (size <= n) best = size;
  return best;
}

// The table search stops at the first size that is large enough, so 65 gives 128, and anything
// below 64 gives 64.
bool FitTextureSizeTo(int* n, int maxTextureSize) {
  if (*n > 4096) return false;
  int b = 4096;
  for (int size : kTextureSizes) {
    if (size >= *n) {
      b = size;
      break;
    }
  }
  *n = b < maxTextureSize ? b : maxTextureSize;
  return b <= maxTextureSize;
}

bool FitTextureSize(int* n) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  return FitTextureSizeTo(n, (int)maxSize);
}

void SwapRedBlue(uint8_t pixels[], int byteCount, int bytesPerPixel) {
  if (bytesPerPixel < 3) return;
  // The bound skips an incomplete pixel at the end; a fourth byte stays in place.
  for (int i = 0; i + 2 < byteCount; i += bytesPerPixel) {
    uint8_t t = pixels[i];
    pixels[i] = pixels[i + 2];
    pixels[i + 2] = t;
  }
}

void FlipRows(uint8_t pixels[], int width, int rows, int bytesPerPixel) {
  if (rows < 2 || width <= 0 || bytesPerPixel <= 0) return;
  size_t rowBytes = (size_t)width * (size_t)bytesPerPixel;
  uint8_t* scratch = (uint8_t*)std::malloc(rowBytes);
  // Without the scratch row the image is left as it was.
  if (!scratch) return;
  // Swaps pairs from the outside in; with an odd count the middle row stays put.
  for (int i = 0; i < rows / 2; i++) {
    uint8_t* a = pixels + (size_t)i * rowBytes;
    uint8_t* b = pixels + (size_t)(rows - 1 - i) * rowBytes;
    std::memcpy(scratch, a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, scratch, rowBytes);
  }
  std::free(scratch);
}

void MirrorRows(uint8_t pixels[], int width, int rows, int bytesPerPixel) {
  if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return;
  if (width < 2 || rows <= 0) return;
  size_t rowBytes = (size_t)width * (size_t)bytesPerPixel;
  uint8_t* scratch = (uint8_t*)std::malloc(rowBytes);
  if (!scratch) return;
  for (int r = 0; r < rows; r++) {
    uint8_t* row = pixels + (size_t)r * rowBytes;
    // The row is read from a copy because writing its left half would destroy pixels still needed
    // for the right.
    std::memcpy(scratch, row, rowBytes);
    for (int x = 0; x < width; x++)
      std::memcpy(row + (size_t)x * bytesPerPixel, scratch + (size_t)(width - 1 - x) * bytesPerPixel,
                  (size_t)bytesPerPixel);
  }
  std::free(scratch);
}

void DrawWireBox(const float c[8][3]) {
  // The strips trace five faces, which cover all twelve edges: corners 0 to 3 form one face, and
  // corner i joins i + 4.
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
  // These end up enabled whatever their state was before the call.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}
