#include "engine/FilePaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Opened without blocking: a pipe under the name would otherwise hold the
// caller until a writer came.
bool FileExists(const char* path) {
  if (!path) return false;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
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
