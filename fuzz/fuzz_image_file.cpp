// Image decoding from any bytes: the decoder reads a path, so each input is
// put in an anonymous in-memory file and read through /proc/self/fd.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("image", 0);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += (size_t)n;
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int width = 0, height = 0, bpp = 0;
  // A small limit keeps the rescale of huge declared sizes cheap.
  uint8_t* pixels = LoadImageFile(path, &width, &height, &bpp, 256);
  if (pixels) {
    if (bpp != 1 && bpp != 3 && bpp != 4) abort();
    // Every byte of the buffer must be there (AddressSanitizer checks each).
    unsigned sum = 0;
    for (size_t i = 0; i < (size_t)width * height * bpp; ++i) sum += pixels[i];
    if (width <= 0 || height <= 0 || sum > (unsigned)width * height * bpp * 255u) abort();
    free(pixels);
  }
  close(fd);
  return 0;
}
