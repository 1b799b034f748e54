/*
 * Rearranges bytes inside the caller's buffer; done twice, each operation restores the original.
 * The row functions expect rows packed without padding and work through one allocated scratch row,
 * leaving the pixels as they were if it cannot be had.
 */
#include "engine/PixelBytes.h"

#include <cstdlib>
#include <cstring>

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

void SwapRedBlue(uint8_t pixels[], int byteCount, int bytesPerPixel) {
  if (bytesPerPixel < 3) return;
  // Stops before an incomplete pixel: 8 bytes at 3 per pixel swap at 0 and 3, not at 6.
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
  if (!scratch) return;
  // Swaps pairs from the outside in; of 5 rows, the middle one stays.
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
    std::memcpy(scratch, row, rowBytes);
    // Reads from the copy, since the row's left half is overwritten before the right half needs
    // it.
    for (int x = 0; x < width; x++)
      std::memcpy(row + (size_t)x * bytesPerPixel, scratch + (size_t)(width - 1 - x) * bytesPerPixel,
                  (size_t)bytesPerPixel);
  }
  std::free(scratch);
}
