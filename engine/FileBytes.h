// Whole files read into memory, for the binary model readers, which check
// every count against the bytes that are really there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The file's bytes (malloc, freed by the caller) and *size; null when it
// cannot be opened or read.
uint8_t* ReadFileBytes(const char* path, size_t* size);

// read(data, size) over the file's bytes; false when the file cannot be read.
template <typename Read>
bool ReadFileWith(const char* path, Read read) {
  size_t size = 0;
  uint8_t* data = path ? ReadFileBytes(path, &size) : nullptr;
  if (!data) return false;
  bool ok = read(data, size);
  free(data);
  return ok;
}
