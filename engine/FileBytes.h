// Whole files read into memory, for the binary model readers, which check
// every count against the bytes that are really there.
#pragma once
#include <cstddef>
#include <cstdint>

// The file's bytes (malloc, freed by the caller) and *size; null when it
// cannot be opened or read.
uint8_t* ReadFileBytes(const char* path, size_t* size);
