// The 3D Studio importer: the meshes of a "3ds" file as parts, their
// material lists as material groups.
//
// A 3DS file is a tree of chunks (uint16 id, uint32 length counting the six
// header bytes, content), little-endian, under one main chunk 0x4D4D. Only
// what a mesh needs is read: the editor chunk's materials (name, diffuse and
// specular colour, a percentage used as alpha, the texture file name) and
// named objects holding triangle meshes (vertices, faces, material lists,
// texture coordinates); every other chunk is skipped. The whole file is
// first parsed into a small scene, then built into the model.
//
// The chunk tree is checked as it is walked: a chunk shorter than its header
// or running past its parent (or the file), an array longer than its chunk,
// or a face naming a face-list entry that does not exist makes the file
// refused as damaged, never read past. Names without a terminator end at
// their chunk's end. A material list names faces of the face list it sits
// in, so a mesh's second face list takes the place of the first together
// with the first one's material lists.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileBytes.h"
#include "engine/ImportedMesh.h"
#include "engine/Model.h"

namespace {

enum : uint16_t {
  kMainChunk = 0x4D4D,
  kEditorChunk = 0x3D3D,
  kMaterialChunk = 0xAFFF,
  kMaterialNameChunk = 0xA000,
  kDiffuseChunk = 0xA020,
  kSpecularChunk = 0xA030,
  kPercentageChunk = 0xA050,
  kTextureMapChunk = 0xA200,
  kTextureFileChunk = 0xA300,
  kColor24Chunk = 0x0011,
  kLinearColor24Chunk = 0x0012,
  kIntPercentChunk = 0x0030,
  kObjectChunk = 0x4000,
  kTriMeshChunk = 0x4100,
  kVertexListChunk = 0x4110,
  kFaceListChunk = 0x4120,
  kMaterialListChunk = 0x4130,
  kTexCoordChunk = 0x4140,
  kLocalMatrixChunk = 0x4160,
};

struct Material3ds {
  char name[80];
  char texture[80];
  float ambient[3];
  float diffuse[3];
  float specular[3];
  float alpha;
};

struct MeshFaceSet3ds {
  int material;  // index into the scene's materials, -1 when not found
  std::vector<uint16_t> faces;
};

struct Mesh3ds {
  std::vector<uint16_t> faces;  // a, b, c, flags
  std::vector<float> vertices;
  std::vector<float> texCoords;
  float matrix[12];
  bool hasMatrix;
  char name[16];
  std::vector<MeshFaceSet3ds> faceSets;
};

struct Scene3ds {
  std::vector<Mesh3ds> meshes;
  // The last material is always the empty one the next material chunk fills.
  std::vector<Material3ds> materials;
};

Material3ds EmptyMaterial() {
  Material3ds m{};
  m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 1;
  m.alpha = 1;
  return m;
}

struct Chunk {
  uint16_t id;
  size_t start;
  size_t end;
};

struct Reader3ds {
  const uint8_t* data;
  size_t size;
  size_t pos;
  bool ok;
  bool colorSeen;
  Scene3ds* scene;

  bool Has(size_t n, size_t end) const { return ok && pos <= end && n <= end - pos; }
  uint8_t U8(size_t end) {
    if (!Has(1, end)) return Fail(), 0;
    return data[pos++];
  }
  uint16_t U16(size_t end) {
    if (!Has(2, end)) return Fail(), 0;
    uint16_t v = (uint16_t)(data[pos] | data[pos + 1] << 8);
    pos += 2;
    return v;
  }
  uint32_t U32(size_t end) {
    if (!Has(4, end)) return Fail(), 0;
    uint32_t v = (uint32_t)data[pos] | (uint32_t)data[pos + 1] << 8 | (uint32_t)data[pos + 2] << 16 |
                 (uint32_t)data[pos + 3] << 24;
    pos += 4;
    return v;
  }
  float F32(size_t end) {
    uint32_t bits = U32(end);
    float v;
    memcpy(&v, &bits, 4);
    return v;
  }
  void Fail() { ok = false; }

  // The next child chunk before end; false at the end of the parent or when
  // the chunk is damaged (then the reader has failed).
  bool NextChunk(size_t end, Chunk* chunk) {
    if (!ok || pos >= end) return false;
    if (!Has(6, end)) return Fail(), false;
    chunk->start = pos;
    chunk->id = U16(end);
    uint32_t length = U32(end);
    if (length < 6 || length > end - chunk->start) return Fail(), false;
    chunk->end = chunk->start + length;
    return true;
  }

  // A NUL-terminated name, of which at most size - 1 characters are kept;
  // one without a terminator ends at the chunk's end.
  void Name(char* out, size_t size, size_t end) {
    size_t kept = 0;
    while (ok && pos < end) {
      char c = (char)data[pos++];
      if (c == '\0') break;
      if (kept + 1 < size) out[kept++] = c;
    }
    out[kept] = '\0';
  }
};

void ReadColor(Reader3ds* r, const Chunk& parent, float rgb[3]) {
  Chunk c;
  while (r->NextChunk(parent.end, &c)) {
    if (c.id == kColor24Chunk || c.id == kLinearColor24Chunk) {
      for (int i = 0; i < 3; ++i) rgb[i] = r->U8(c.end) / 255.0f;
      if (rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0) r->colorSeen = true;
    }
    r->pos = c.end;
  }
}

float ReadPercentage(Reader3ds* r, const Chunk& parent) {
  int percent = 10;
  Chunk c;
  while (r->NextChunk(parent.end, &c)) {
    if (c.id == kIntPercentChunk) percent = r->U16(c.end);
    r->pos = c.end;
  }
  float value = percent / 100.0f;
  return value < 0.01f ? 1.0f : value;
}

void ReadMaterial(Reader3ds* r, const Chunk& parent) {
  Chunk c;
  while (r->NextChunk(parent.end, &c)) {
    // Looked up again each time: nothing below adds materials.
    Material3ds& m = r->scene->materials.back();
    switch (c.id) {
      case kMaterialNameChunk: r->Name(m.name, sizeof m.name, c.end); break;
      case kDiffuseChunk: ReadColor(r, c, m.diffuse); break;
      case kSpecularChunk: ReadColor(r, c, m.specular); break;
      case kPercentageChunk: m.alpha = ReadPercentage(r, c); break;
      case kTextureMapChunk: {
        Chunk t;
        while (r->NextChunk(c.end, &t)) {
          if (t.id == kTextureFileChunk) r->Name(m.texture, sizeof m.texture, t.end);
          r->pos = t.end;
        }
        break;
      }
      default: break;
    }
    r->pos = c.end;
  }
  r->scene->materials.push_back(EmptyMaterial());
}

void ReadMaterialList(Reader3ds* r, const Chunk& c, Mesh3ds* mesh) {
  MeshFaceSet3ds set;
  char name[80];
  r->Name(name, sizeof name, c.end);
  set.material = -1;
  const std::vector<Material3ds>& materials = r->scene->materials;
  for (size_t i = 0; i < materials.size(); ++i) {
    if (strcmp(materials[i].name, name) == 0) {
      set.material = (int)i;
      break;
    }
  }
  const uint16_t n = r->U16(c.end);
  if (!r->Has((size_t)n * 2, c.end)) return r->Fail();
  const size_t faceCount = mesh->faces.size() / 4;
  for (int i = 0; i < n; ++i) {
    uint16_t face = r->U16(c.end);
    if (face >= faceCount) return r->Fail();
    set.faces.push_back(face);
  }
  mesh->faceSets.push_back(std::move(set));
}

void ReadFaceList(Reader3ds* r, const Chunk& parent, Mesh3ds* mesh) {
  const uint16_t n = r->U16(parent.end);
  if (!r->Has((size_t)n * 8, parent.end)) return r->Fail();
  mesh->faces.resize((size_t)n * 4);
  for (size_t i = 0; i < mesh->faces.size(); ++i) mesh->faces[i] = r->U16(parent.end);
  // The material lists and smoothing groups follow the faces inside this
  // chunk; those of an earlier face list named faces that are gone.
  mesh->faceSets.clear();
  Chunk c;
  while (r->NextChunk(parent.end, &c)) {
    if (c.id == kMaterialListChunk) ReadMaterialList(r, c, mesh);
    r->pos = c.end;
  }
}

void ReadFloatArray(Reader3ds* r, const Chunk& c, int perItem, std::vector<float>* out) {
  const uint16_t n = r->U16(c.end);
  if (!r->Has((size_t)n * perItem * 4, c.end)) return r->Fail();
  out->resize((size_t)n * perItem);
  for (float& v : *out) v = r->F32(c.end);
}

void ReadTriMesh(Reader3ds* r, const Chunk& parent, const char* objectName) {
  r->scene->meshes.emplace_back();
  Mesh3ds& mesh = r->scene->meshes.back();
  mesh.hasMatrix = false;
  snprintf(mesh.name, sizeof mesh.name, "%s", objectName);
  Chunk c;
  while (r->NextChunk(parent.end, &c)) {
    switch (c.id) {
      case kVertexListChunk: ReadFloatArray(r, c, 3, &mesh.vertices); break;
      case kFaceListChunk: ReadFaceList(r, c, &mesh); break;
      case kTexCoordChunk: ReadFloatArray(r, c, 2, &mesh.texCoords); break;
      case kLocalMatrixChunk:
        for (float& v : mesh.matrix) v = r->F32(c.end);
        mesh.hasMatrix = true;
        break;
      default: break;
    }
    r->pos = c.end;
  }
}

void ReadObject(Reader3ds* r, const Chunk& parent) {
  char name[16];
  r->Name(name, sizeof name, parent.end);
  Chunk c;
  while (r->NextChunk(parent.end, &c)) {
    if (c.id == kTriMeshChunk) ReadTriMesh(r, c, name);
    r->pos = c.end;
  }
}

void ReadEditor(Reader3ds* r, const Chunk& parent) {
  Chunk c;
  while (r->NextChunk(parent.end, &c)) {
    if (c.id == kMaterialChunk) ReadMaterial(r, c);
    if (c.id == kObjectChunk) ReadObject(r, c);
    r->pos = c.end;
  }
}

// The parsed scene, or false when the data is not a 3DS file or is damaged.
bool Read3dsFile(const uint8_t* data, size_t size, Scene3ds* scene) {
  Reader3ds r{data, size, 0, true, false, scene};
  scene->materials.push_back(EmptyMaterial());
  Chunk main;
  if (!r.NextChunk(size, &main) || main.id != kMainChunk) return false;
  Chunk c;
  while (r.NextChunk(main.end, &c)) {
    if (c.id == kEditorChunk) ReadEditor(&r, c);
    r.pos = c.end;
  }
  if (!r.ok) return false;
  // A file that gave no colour at all would draw every material black:
  // the materials in use get white diffuse light instead.
  if (!r.colorSeen) {
    for (const Mesh3ds& mesh : scene->meshes) {
      for (const MeshFaceSet3ds& set : mesh.faceSets) {
        if (set.material < 0) continue;
        Material3ds& m = scene->materials[set.material];
        for (int i = 0; i < 3; ++i) {
          m.ambient[i] = 0;
          m.diffuse[i] = 1;
        }
      }
    }
  }
  return true;
}

bool UsedFaceSet(const MeshFaceSet3ds& set) { return set.material >= 0 && !set.faces.empty(); }

bool BuildPart(Model* model, int p, const Mesh3ds& mesh, const Scene3ds& scene) {
  ModelPart& part = model->parts[p];
  int groups = 0;
  for (const MeshFaceSet3ds& set : mesh.faceSets) groups += UsedFaceSet(set);
  if (!FillImportedPart(&part, mesh.vertices.data(), (int)(mesh.vertices.size() / 3), mesh.texCoords.data(),
                        (int)(mesh.texCoords.size() / 2), mesh.name, 7, groups)) {
    return false;
  }
  int g = 0;
  std::vector<int64_t> triangles;
  for (const MeshFaceSet3ds& set : mesh.faceSets) {
    if (!UsedFaceSet(set)) continue;
    const Material3ds& m = scene.materials[set.material];
    MaterialGroup& group = part.groups[g];
    triangles.clear();
    for (uint16_t face : set.faces) {
      if ((size_t)face * 4 + 3 >= mesh.faces.size()) return false;  // damaged: a face the list lacks
      for (int k = 0; k < 3; ++k) triangles.push_back(mesh.faces[(size_t)face * 4 + k]);
    }
    if (!FillImportedGroup(&group, triangles.data(), (int)set.faces.size(), part.vertexCount)) return false;
    for (int i = 0; i < 3; ++i) {
      group.ambient[i] = m.ambient[i];
      group.diffuse[i] = m.diffuse[i];
      group.specular[i] = m.specular[i];
    }
    group.ambient[3] = group.diffuse[3] = group.specular[3] = m.alpha;
    if (m.texture[0] != '\0') {
      // The loaders find the picture by its name without the extension.
      char texture[80];
      snprintf(texture, sizeof texture, "%s", m.texture);
      if (char* dot = strchr(texture, '.')) *dot = '\0';
      model->LoadMaterialTextures(p, g, texture);
    }
    ++g;
  }
  return true;
}

}  // namespace

bool Model::Read3ds(const uint8_t* data, size_t size) {
  FreeParts();
  if (!data) return false;
  Scene3ds scene;
  if (!Read3dsFile(data, size, &scene)) return false;
  const size_t meshes = scene.meshes.size();
  parts = (ModelPart*)calloc(meshes > 0 ? meshes : 1, sizeof(ModelPart));
  if (!parts) return false;
  partCount = (int32_t)meshes;
  for (size_t p = 0; p < meshes; ++p) {
    if (!BuildPart(this, (int)p, scene.meshes[p], scene)) {
      FreeParts();
      return false;
    }
  }
  return true;
}

bool Model::Load3ds(const char* path) {
  return ReadFileWith(path, [this](const uint8_t* data, size_t size) { return Read3ds(data, size); });
}
