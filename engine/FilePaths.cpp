#include "engine/FilePaths.h"

#include <cstdio>
#include <cstring>

bool FileExists(const char* path) {
  if (!path) return false;
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void GetDirectory(char* dst, const char* src) {
  size_t n = std::strlen(src);
  std::memmove(dst, src, n + 1);
  for (size_t i = n; i-- > 1;) {
    if (dst[i] == '/') {
      dst[i + 1] = 0;
      return;
    }
  }
}
