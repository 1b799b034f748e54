// The OBJ reader over any bytes, through a memory stream as from a file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ModelFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzModelReader([&](Model* model) {
    // fmemopen refuses an empty buffer; an empty stream is a closed-at-once one.
    FILE* file = size ? fmemopen((void*)data, size, "r") : fopen("/dev/null", "r");
    if (!file) return false;
    bool ok = model->ReadObj(file);
    fclose(file);
    return ok;
  });
}
