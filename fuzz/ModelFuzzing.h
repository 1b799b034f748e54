// What the model-reader fuzz targets share: a model with no engine, read
// from the fuzzer's bytes, and the geometry run over whatever was read.
#pragma once
#include <cstdlib>

#include "engine/Model.h"

template <typename Read>
int FuzzModelReader(Read read) {
  Model* model = (Model*)calloc(1, sizeof(Model));
  model->Init(nullptr);
  if (read(model)) {
    model->ComputeNormals();
    model->ComputeBounds();
    model->UpdateTransform();
    model->ComputeTangentSpace(true);
    model->CenterOnOrigin();
  }
  model->Destroy();
  free(model);
  return 0;
}
