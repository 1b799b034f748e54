#include "engine/FilePaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

bool FileExists(const char* path) {
  if (!path) return false;
  // Without blocking: a named pipe under a picture's name would otherwise
  // hold the open (and the main thread) until a writer came.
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
