/*
 * Builds test input in memory: ByteWriter appends values in the chosen byte order, and NewModel
 * turns part descriptions into a Model on the C heap. A model from NewModel goes back through
 * FreeModel, which lets the model release its contents before its own block is freed.
 */
#include "support/ModelFixtures.h"

#include <cstdlib>
#include <cstring>

namespace testing_support {

namespace {
// memcpy of an empty vector's data, which may be null.
template <typename T>
void CopyInto(T* to, const std::vector<T>& from) {
  if (!from.empty()) memcpy(to, from.data(), from.size() * sizeof(T));
}
}  // namespace

void ByteWriter::U16(uint16_t v) {
  if (bigEndian) {
    U8((uint8_t)(v >> 8));
    U8((uint8_t)v);
  } else {
    U8((uint8_t)v);
    U8((uint8_t)(v >> 8));
  }
}

void ByteWriter::U32(uint32_t v) {
  size_t at = bytes.size();
  bytes.resize(at + 4);
  PatchU32(at, v);
}

void ByteWriter::PatchU32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    // For 0x01020304 the first byte has shift 24 and is 01 in big-endian order, or shift 0 and is
    // 04 in little-endian order.
    int shift = bigEndian ? 24 - 8 * i : 8 * i;
    bytes[at + i] = (uint8_t)(v >> shift);
  }
}

void ByteWriter::F32(float v) {
  uint32_t bits;
  memcpy(&bits, &v, 4);
  U32(bits);
}

size_t ByteWriter::BeginChunk(uint16_t id) {
  size_t start = bytes.size();
  U16(id);
  U32(0);
  return start;
}

// The length sits after the 2-byte id and counts the 6-byte header too, so a chunk with 4 bytes of
// content gets 10. Chunks may nest, as long as the inner one is ended first.
void ByteWriter::EndChunk(size_t start) { PatchU32(start + 2, (uint32_t)(bytes.size() - start)); }

Model* NewModel(Engine* e, const std::vector<PartSpec>& specs) {
  Model* model = (Model*)calloc(1, sizeof(Model));
  // Init runs before the fields are filled, so nothing it sets can overwrite them.
  model->Init(e);
  model->partCount = (int32_t)specs.size();
  // The spare element here, and the spare 3 below, keep the allocation from having size zero when
  // a list is empty.
  model->parts = (ModelPart*)calloc(specs.size() + 1, sizeof(ModelPart));
  for (size_t p = 0; p < specs.size(); ++p) {
    const PartSpec& spec = specs[p];
    ModelPart& part = model->parts[p];
    snprintf(part.name, sizeof part.name, "%s", spec.name.c_str());
    part.vertexCount = (int32_t)(spec.vertices.size() / 3);
    part.vertices = (float*)calloc(spec.vertices.size() + 3, sizeof(float));
    CopyInto(part.vertices, spec.vertices);
    part.normals = (float*)calloc(spec.vertices.size() + 3, sizeof(float));
    part.texCoordCount = (int32_t)(spec.texCoords.size() / 2);
    // Without texture coordinates the pointer stays null from calloc.
    if (part.texCoordCount > 0) {
      part.texCoords = (float*)calloc(spec.texCoords.size(), sizeof(float));
      CopyInto(part.texCoords, spec.texCoords);
    }
    part.groupCount = (int32_t)spec.groups.size();
    part.groups = (MaterialGroup*)calloc(spec.groups.size() + 1, sizeof(MaterialGroup));
    for (size_t g = 0; g < spec.groups.size(); ++g) {
      MaterialGroup& group = part.groups[g];
      const GroupSpec& gs = spec.groups[g];
      // Three indices make a triangle, so 6 indices give 2; faceNormals then holds 6 floats, one
      // x, y, z per triangle.
      group.triangleCount = (int32_t)(gs.indices.size() / 3);
      group.indices = (uint16_t*)calloc(gs.indices.size() + 3, sizeof(uint16_t));
      CopyInto(group.indices, gs.indices);
      group.faceNormals = (float*)calloc(gs.indices.size() + 3, sizeof(float));
      memcpy(group.diffuse, gs.diffuse, sizeof group.diffuse);
      for (int i = 0; i < 4; ++i) group.ambient[i] = 0.2f;
      group.specular[3] = 1;
    }
  }
  return model;
}

void FreeModel(Model* model) {
  if (!model) return;
  model->Destroy();
  free(model);
}

}  // namespace testing_support
