/*
 * Reads a file to its end through a doubling heap buffer, without asking its size first.
 */
#include "engine/FileBytes.h"

#include <cstdio>
#include <cstdlib>

uint8_t* ReadFileBytes(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return nullptr;
  size_t capacity = 1 << 16, used = 0;
  uint8_t* data = (uint8_t*)malloc(capacity);
  while (data) {
    size_t n = fread(data + used, 1, capacity - used, f);
    used += n;
    // A file of exactly 65536 bytes fills the buffer, so it doubles once and the next read returns
    // 0.
    if (used < capacity) break;
    uint8_t* grown = (uint8_t*)realloc(data, capacity * 2);
    if (!grown) {
      // A failed realloc leaves the old block allocated.
      free(data);
      data = nullptr;
      break;
    }
    data = grown;
    capacity *= 2;
  }
  const bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) {
    free(data);
    return nullptr;
  }
  *size = used;
  return data;
}
