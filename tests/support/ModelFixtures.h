// Model fixtures made inside the tests: a byte writer for hand-made files
// (either byte order, with chunk lengths patched in afterwards for 3DS
// files), and models built part by part without any file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Model.h"

struct Engine;

namespace testing_support {

struct ByteWriter {
  std::vector<uint8_t> bytes;
  bool bigEndian = false;

  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void I32(int32_t v) { U32((uint32_t)v); }
  void F32(float v);
  void Floats(const std::vector<float>& values) {
    for (float v : values) F32(v);
  }
  // The characters without a terminator; CString adds the NUL.
  void Text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
  void CString(const std::string& s) {
    Text(s);
    U8(0);
  }
  // A 3DS chunk: id and a length patched by EndChunk to cover everything
  // written since BeginChunk.
  size_t BeginChunk(uint16_t id);
  void EndChunk(size_t start);
  void PatchU32(size_t at, uint32_t v);
};

struct GroupSpec {
  std::vector<uint16_t> indices;
  float diffuse[4] = {1, 1, 1, 1};
};

struct PartSpec {
  std::string name;
  std::vector<float> vertices;   // x, y, z each
  std::vector<float> texCoords;  // u, v each; empty = none
  std::vector<GroupSpec> groups;
};

// A model with engine pointer e (may be null) and the given parts, arrays
// allocated as the loaders do; normals allocated, zero.
Model* NewModel(Engine* e, const std::vector<PartSpec>& parts = {});
void FreeModel(Model* model);

}  // namespace testing_support
