// The model cache file reader over any bytes.
#include <cstdint>
#include <cstdlib>

#include "ModelFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzModelReader([&](Model* model) { return model->ReadGfx(data, size); });
}
