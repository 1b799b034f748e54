// The model cache file ("gfx"): the engine's own model format, written after
// an import so that later loads skip the importer and the normal computation.
//
// A 37-byte header (banner length 34, the banner, version, flag) and then,
// without padding, the part count and each part: index, name (length byte and
// characters), vertices, normals (version 2 on), texture coordinates, the
// material groups (diffuse texture name, indices, face normals from version
// 2, optional lightmap coordinates, ambient, diffuse, specular) and, from
// version 3, an optional tangent block. Numbers are in the writer's byte
// order, which the banner's first letter names ('I' little-endian); this
// writer always writes little-endian.
//
// The reader trusts nothing in the file: every count is checked against the
// bytes that are left before anything is allocated, so a short or damaged
// file is refused whole (with everything it had read freed) instead of
// being read past its end.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/FileBytes.h"
#include "engine/Model.h"

namespace {

const char kBanner[] = "IX86 KestrinEngine <****qarvu****>";
constexpr int kBannerLength = 34;
static_assert(sizeof kBanner - 1 == kBannerLength, "the banner is 34 characters");

// --- Writing -----------------------------------------------------------------

// Collects write failures so that one check at the end covers every field.
struct GfxWriter {
  FILE* file;
  bool ok;

  void Bytes(const void* data, size_t n) {
    if (ok && n && fwrite(data, 1, n, file) != n) ok = false;
  }
  void U8(uint8_t v) { Bytes(&v, 1); }
  void U32(uint32_t v) {
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    Bytes(b, 4);
  }
  void I32(int32_t v) { U32((uint32_t)v); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  // Missing arrays are written as zeros, so the record keeps its layout.
  void Floats(const float* values, size_t n) {
    for (size_t i = 0; i < n; ++i) F32(values ? values[i] : 0.0f);
  }
  void U16s(const uint16_t* values, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const uint16_t v = values ? values[i] : 0;
      const uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
      Bytes(b, 2);
    }
  }
  void I32s(const int32_t* values, size_t n) {
    for (size_t i = 0; i < n; ++i) I32(values ? values[i] : 0);
  }
  // At most limit characters (and never more than a length byte holds).
  void Name(const char* name, size_t limit) {
    size_t n = name ? strnlen(name, limit < 255 ? limit : 255) : 0;
    U8((uint8_t)n);
    Bytes(name, n);
  }
};

const char* DiffuseTextureName(const Model* model, const MaterialGroup& group) {
  const Engine* e = model->engine;
  int slot = group.diffuseTexture;
  if (!e || slot <= 0 || slot >= kTextureSlotCount || !e->textures[slot].inUse) return nullptr;
  return e->textures[slot].name;
}

void WriteGroup(GfxWriter* w, const Model* model, const MaterialGroup& group) {
  w->Name(DiffuseTextureName(model, group), sizeof(TextureSlot::name));
  const int32_t triangles = group.indices && group.triangleCount > 0 ? group.triangleCount : 0;
  w->I32(triangles);
  w->U16s(group.indices, (size_t)triangles * 3);
  w->Floats(group.faceNormals, (size_t)triangles * 3);
  const bool lightmap = group.lightmapCoords != nullptr && triangles > 0;
  w->I32(lightmap ? 1 : 0);
  if (lightmap) w->I32s(group.lightmapCoords, (size_t)triangles * 3 * 4);
  w->Floats(group.ambient, 4);
  w->Floats(group.diffuse, 4);
  w->Floats(group.specular, 4);
}

void WritePart(GfxWriter* w, const Model* model, int index, const ModelPart& part) {
  w->I32(index);
  w->Name(part.name, sizeof part.name);
  const int32_t vertices = part.vertices && part.vertexCount > 0 ? part.vertexCount : 0;
  w->I32(vertices);
  w->Floats(part.vertices, (size_t)vertices * 3);
  w->Floats(part.normals, (size_t)vertices * 3);
  const int32_t texCoords = part.texCoords && part.texCoordCount > 0 ? part.texCoordCount : 0;
  w->I32(texCoords);
  w->Floats(part.texCoords, (size_t)texCoords * 2);
  const int32_t groups = part.groups && part.groupCount > 0 ? part.groupCount : 0;
  w->I32(groups);
  for (int g = 0; g < groups; ++g) WriteGroup(w, model, part.groups[g]);
  const bool tangents = part.tangents && part.binormals && vertices > 0;
  w->I32(tangents ? 1 : 0);
  if (tangents) {
    w->Floats(part.tangents, (size_t)vertices * 3);
    w->Floats(part.binormals, (size_t)vertices * 3);
  }
}

// --- Reading -----------------------------------------------------------------

// A cursor over the file's bytes; any read past the end fails it for good.
struct GfxReader {
  const uint8_t* data;
  size_t left;
  bool swap;
  bool ok;

  bool Has(size_t n) const { return ok && n <= left; }
  // Room for count elements of size bytes each, without overflow.
  bool HasArray(int64_t count, size_t size) const {
    return count >= 0 && Has(0) && (uint64_t)count <= left / size;
  }
  const uint8_t* Take(size_t n) {
    if (!Has(n)) {
      ok = false;
      return nullptr;
    }
    const uint8_t* p = data;
    data += n;
    left -= n;
    return p;
  }
  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    if (!p) return 0;
    return swap ? ((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3])
                : ((uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]);
  }
  int32_t I32() { return (int32_t)U32(); }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    if (!p) return 0;
    return swap ? (uint16_t)(p[0] << 8 | p[1]) : (uint16_t)(p[1] << 8 | p[0]);
  }
  void Floats(float* out, size_t n) {
    for (size_t i = 0; i < n && ok; ++i) {
      uint32_t bits = U32();
      std::memcpy(&out[i], &bits, 4);
    }
  }
  // An array of count elements of elementSize bytes each, of which the file
  // holds fileSize bytes per element; null (and the reader failed) when the
  // file is too short for it.
  void* Allocate(int64_t count, size_t elementSize, size_t fileSize) {
    if (!HasArray(count, fileSize)) {
      ok = false;
      return nullptr;
    }
    void* p = calloc(count > 0 ? (size_t)count : 1, elementSize);
    if (!p) ok = false;
    return p;
  }
};

// Drops the triangles that name a vertex outside the part, keeping the
// order of the rest and their face normals and lightmap coordinates.
void DropStrayTriangles(MaterialGroup* group, int vertexCount) {
  int kept = 0;
  for (int t = 0; t < group->triangleCount; ++t) {
    const uint16_t* tri = &group->indices[t * 3];
    if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount) continue;
    if (kept != t) {
      std::memmove(&group->indices[kept * 3], tri, 3 * sizeof(uint16_t));
      std::memmove(&group->faceNormals[kept * 3], &group->faceNormals[t * 3], 3 * sizeof(float));
      if (group->lightmapCoords) {
        std::memmove(&group->lightmapCoords[kept * 12], &group->lightmapCoords[t * 12], 12 * sizeof(int32_t));
      }
    }
    ++kept;
  }
  group->triangleCount = kept;
}

bool ReadGroup(GfxReader* r, Model* model, int p, int g, int version) {
  ModelPart& part = model->parts[p];
  MaterialGroup& group = part.groups[g];
  const uint8_t nameLength = r->U8();
  const uint8_t* nameBytes = r->Take(nameLength);
  if (!r->ok) return false;
  if (nameLength != 0) {
    char textureName[256];
    std::memcpy(textureName, nameBytes, nameLength);
    textureName[nameLength] = '\0';
    model->LoadMaterialTextures(p, g, textureName);
  }
  const int32_t triangles = r->I32();
  const size_t triangleBytes = 6 + (version >= 2 ? 12 : 0);
  group.indices = (uint16_t*)r->Allocate(triangles, 3 * sizeof(uint16_t), triangleBytes);
  group.faceNormals = (float*)r->Allocate(triangles, 3 * sizeof(float), triangleBytes);
  if (!r->ok) return false;
  group.triangleCount = triangles;
  for (size_t i = 0; i < (size_t)triangles * 3; ++i) group.indices[i] = r->U16();
  if (version >= 2) r->Floats(group.faceNormals, (size_t)triangles * 3);
  if (r->I32() != 0) {
    group.lightmapCoords = (int32_t*)r->Allocate(triangles, 12 * sizeof(int32_t), 12 * 4);
    if (!r->ok) return false;
    for (size_t i = 0; i < (size_t)triangles * 12; ++i) group.lightmapCoords[i] = r->I32();
    model->LoadLightmap(p, g);
  }
  r->Floats(group.ambient, 4);
  r->Floats(group.diffuse, 4);
  r->Floats(group.specular, 4);
  if (!r->ok) return false;
  DropStrayTriangles(&group, part.vertexCount);
  return true;
}

bool ReadPart(GfxReader* r, Model* model, int p, int version) {
  ModelPart& part = model->parts[p];
  snprintf(part.name, sizeof part.name, "%s", "unknow");
  r->I32();  // the part's index: the parts are in order anyway
  const uint8_t nameLength = r->U8();
  const uint8_t* nameBytes = r->Take(nameLength);
  if (!r->ok) return false;
  if (nameLength != 0) {
    const size_t kept = nameLength < 8 ? nameLength : 8;
    std::memcpy(part.name, nameBytes, kept);
    part.name[kept] = '\0';
  }
  const int32_t vertices = r->I32();
  if (!r->ok || vertices < 0 || vertices > kMaxPartVertices) return false;
  const size_t vertexBytes = 12 + (version >= 2 ? 12 : 0);
  part.vertices = (float*)r->Allocate(vertices, 3 * sizeof(float), vertexBytes);
  part.normals = (float*)r->Allocate(vertices, 3 * sizeof(float), vertexBytes);
  if (!r->ok) return false;
  part.vertexCount = vertices;
  r->Floats(part.vertices, (size_t)vertices * 3);
  if (version >= 2) r->Floats(part.normals, (size_t)vertices * 3);

  // Texture coordinates are drawn per vertex: a count that differs from the
  // vertex count is padded with zeros or cut to it.
  const int32_t texCoords = r->I32();
  if (!r->HasArray(texCoords, 8)) return false;
  part.texCoords = (float*)calloc(vertices > 0 ? (size_t)vertices * 2 : 2, sizeof(float));
  if (!part.texCoords) return false;
  part.texCoordCount = vertices;
  const int32_t stored = texCoords < vertices ? texCoords : vertices;
  r->Floats(part.texCoords, (size_t)stored * 2);
  r->Take((size_t)(texCoords - stored) * 8);

  const int32_t groups = r->I32();
  // The smallest group record is 1 + 4 + 4 + 48 bytes.
  part.groups = (MaterialGroup*)r->Allocate(groups, sizeof(MaterialGroup), 57);
  if (!r->ok) return false;
  part.groupCount = groups;
  for (int g = 0; g < groups; ++g) {
    if (!ReadGroup(r, model, p, g, version)) return false;
  }
  if (version >= 3 && r->I32() != 0) {
    part.tangents = (float*)r->Allocate(vertices, 3 * sizeof(float), 24);
    part.binormals = (float*)r->Allocate(vertices, 3 * sizeof(float), 24);
    if (!r->ok) return false;
    r->Floats(part.tangents, (size_t)vertices * 3);
    r->Floats(part.binormals, (size_t)vertices * 3);
  }
  return r->ok;
}

}  // namespace

int WriteGfxHeader(FILE* file, int flag) {
  GfxWriter w{file, true};
  w.U8(kBannerLength);
  w.Bytes(kBanner, kBannerLength);
  w.U8(kGfxVersion);
  w.U8((uint8_t)flag);
  return w.ok ? 1 : 0;
}

int ReadGfxHeader(const uint8_t* data, size_t size, bool* swap, int* version, size_t* headerSize) {
  if (!data || size < 1) return -1;
  const size_t bannerLength = data[0];
  if (size < 1 + bannerLength + 2) return -1;
  *swap = bannerLength == 0 || data[1] != 'I';
  *version = data[1 + bannerLength];
  *headerSize = bannerLength + 3;
  return data[2 + bannerLength];
}

bool Model::SaveGfx(char* path, int flag) {
  if (!path) return false;
  const size_t length = strlen(path);
  if (length < 3) return false;
  std::memcpy(path + length - 3, "gfx", 3);

  // A temporary file beside the target, renamed over it only when every
  // byte is written: a reader never sees half a model.
  char temporary[4096];
  int n = snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
  if (n < 0 || n >= (int)sizeof temporary) return false;
  int fd = mkstemp(temporary);
  if (fd < 0) return false;
  FILE* file = fdopen(fd, "w+b");
  if (!file) {
    close(fd);
    unlink(temporary);
    return false;
  }
  GfxWriter w{file, WriteGfxHeader(file, flag) == 1};
  const int32_t count = parts && partCount > 0 ? partCount : 0;
  w.I32(count);
  for (int p = 0; p < count; ++p) WritePart(&w, this, p, parts[p]);
  bool ok = w.ok && fflush(file) == 0 && fsync(fileno(file)) == 0;
  ok = fclose(file) == 0 && ok;
  // mkstemp makes the file private; a model file is as readable as any other.
  ok = ok && chmod(temporary, 0644) == 0;
  if (!ok || rename(temporary, path) != 0) {
    unlink(temporary);
    return false;
  }
  return true;
}

bool Model::ReadGfx(const uint8_t* data, size_t size) {
  FreeParts();
  bool swap = false;
  int version = 0;
  size_t headerSize = 0;
  if (ReadGfxHeader(data, size, &swap, &version, &headerSize) != 0) return false;
  GfxReader r{data + headerSize, size - headerSize, swap, true};
  const int32_t count = r.I32();
  // The smallest part record is 4 + 1 + 4 + 4 + 4 bytes (+ 4 from version 3).
  parts = (ModelPart*)r.Allocate(count, sizeof(ModelPart), 17);
  if (!r.ok) {
    FreeParts();
    return false;
  }
  partCount = count;
  for (int p = 0; p < count; ++p) {
    if (!ReadPart(&r, this, p, version)) {
      FreeParts();
      return false;
    }
  }
  // Version 1 files carry no normals at all; they are worked out here so
  // that such a model is lit like any other.
  if (version < 2) ComputeNormals();
  return true;
}

bool Model::LoadGfx(const char* path) {
  return ReadFileWith(path, [this](const uint8_t* data, size_t size) { return ReadGfx(data, size); });
}

void Model::FreeLightmapCoords() {
  for (int p = 0; p < partCount && parts; ++p) {
    for (int g = 0; g < parts[p].groupCount && parts[p].groups; ++g) {
      MaterialGroup& group = parts[p].groups[g];
      if (group.triangleCount <= 0) continue;
      free(group.lightmapCoords);
      group.lightmapCoords = nullptr;
    }
  }
}
