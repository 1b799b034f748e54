/*
 * Fits image sides to an ascending table of power-of-two sizes; FitTextureSize reads the limit
 * from the current GL context.
 */
#include "engine/TextureSizes.h"

#include <GL/gl.h>

namespace {

constexpr int kTextureSizes[] = {64, 128, 256, 512, 1024, 2048, 4096};

}  // namespace

int FloorTextureSize(int n) {
  int best = kTextureSizes[0];
  for (int size : kTextureSizes)
    if (size <= n) best = size;
  return best;
}

bool FitTextureSizeTo(int* n, int maxTextureSize) {
  if (*n > 4096) return false;
  int b = 4096;
  // With 300 and a maximum of 256, 512 is found, *n becomes 256 and false is returned.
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
