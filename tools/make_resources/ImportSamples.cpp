// Two small files in the formats the engine imports, written byte by byte as
// other programs write them: "crate.3ds" (a box with a textured and a plain
// material, texture coordinates, a local matrix and smoothing groups, and
// the version, scale, ambient and shininess chunks the importer skips) and
// "gem.obj" (two objects with texture coordinates, comments and object
// names). Loading either writes its cache file beside it, so a stale cache
// from an earlier run is removed first.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/make_resources/Mesh.h"
#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

// Little-endian chunks: id, length counting the 6 header bytes, content.
struct ChunkWriter {
  std::vector<uint8_t> bytes;
  std::vector<size_t> open;

  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8((uint8_t)v);
    U8((uint8_t)(v >> 8));
  }
  void U32(uint32_t v) {
    U16((uint16_t)v);
    U16((uint16_t)(v >> 16));
  }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Text(const char* s) { bytes.insert(bytes.end(), s, s + std::strlen(s) + 1); }
  void Begin(uint16_t id) {
    open.push_back(bytes.size());
    U16(id);
    U32(0);
  }
  void End() {
    size_t start = open.back();
    open.pop_back();
    uint32_t length = (uint32_t)(bytes.size() - start);
    for (int k = 0; k < 4; ++k) bytes[start + 2 + k] = (uint8_t)(length >> (8 * k));
  }
  void Colour(uint16_t id, uint8_t r, uint8_t g, uint8_t b) {
    Begin(id);
    Begin(0x0011);
    U8(r), U8(g), U8(b);
    End();
    End();
  }
};

bool WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> CrateBytes() {
  Mesh box;
  box.AddBox({-20, -20, -20}, {20, 20, 20});
  ChunkWriter w;
  w.Begin(0x4D4D);
  w.Begin(0x0002);  // file version, skipped by readers that do not need it
  w.U32(3);
  w.End();
  w.Begin(0x3D3D);
  w.Begin(0x3D3E);  // mesh version
  w.U32(3);
  w.End();
  w.Begin(0x0100);  // master scale, a float
  w.F32(1);
  w.End();
  w.Begin(0xAFFF);
  w.Begin(0xA000);
  w.Text("Wood");
  w.End();
  w.Colour(0xA010, 60, 50, 40);
  w.Colour(0xA020, 230, 200, 160);
  w.Colour(0xA030, 40, 40, 40);
  w.Begin(0xA040);  // shininess, as a percentage
  w.Begin(0x0030);
  w.U16(20);
  w.End();
  w.End();
  w.Begin(0xA200);
  w.Begin(0xA300);
  w.Text("plain.png");
  w.End();
  w.End();
  w.End();
  w.Begin(0xAFFF);
  w.Begin(0xA000);
  w.Text("Band");
  w.End();
  w.Colour(0xA020, 90, 110, 140);
  w.Begin(0xA050);  // transparency 0 %: opaque
  w.Begin(0x0030);
  w.U16(0);
  w.End();
  w.End();
  w.End();
  w.Begin(0x4000);
  w.Text("Crate");
  w.Begin(0x4100);
  w.Begin(0x4110);
  w.U16((uint16_t)box.VertexCount());
  for (float v : box.positions) w.F32(v);
  w.End();
  w.Begin(0x4140);
  w.U16((uint16_t)box.VertexCount());
  for (float v : box.uvs) w.F32(v);
  w.End();
  w.Begin(0x4160);
  const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (float v : identity) w.F32(v);
  w.End();
  w.Begin(0x4120);
  w.U16((uint16_t)box.TriangleCount());
  for (int t = 0; t < box.TriangleCount(); ++t) {
    for (int k = 0; k < 3; ++k) w.U16(box.indices[t * 3 + k]);
    w.U16(7);
  }
  // The first four faces (front and back) get the band, the rest the wood.
  w.Begin(0x4130);
  w.Text("Band");
  w.U16(4);
  for (int f = 0; f < 4; ++f) w.U16((uint16_t)f);
  w.End();
  w.Begin(0x4130);
  w.Text("Wood");
  w.U16((uint16_t)(box.TriangleCount() - 4));
  for (int f = 4; f < box.TriangleCount(); ++f) w.U16((uint16_t)f);
  w.End();
  w.Begin(0x4150);
  for (int t = 0; t < box.TriangleCount(); ++t) w.U32(1u << (t / 2));
  w.End();
  w.End();  // 0x4120
  w.End();  // 0x4100
  w.End();  // 0x4000
  w.End();  // 0x3D3D
  w.End();  // 0x4D4D
  return w.bytes;
}

// One object: its name, vertex and texture-coordinate lines, and faces
// written as v/t pairs numbered from `first`, the file's count so far plus 1.
void AppendObject(std::string& text, const char* name, const std::vector<Vec3>& vertices,
                  const std::vector<std::pair<float, float>>& uvs, const std::vector<std::vector<int>>& faces,
                  int first) {
  char line[128];
  text += std::string("o ") + name + "\n";
  for (const Vec3& v : vertices) {
    std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", v.x, v.y, v.z);
    text += line;
  }
  for (const auto& t : uvs) {
    std::snprintf(line, sizeof line, "vt %.4f %.4f\n", t.first, t.second);
    text += line;
  }
  for (const auto& f : faces) {
    int a = f[0] + first, b = f[1] + first, c = f[2] + first;
    std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
    text += line;
  }
}

// An octahedral gem over a square plinth, as two objects whose faces number
// their vertices across the whole file.
std::string GemText() {
  std::string text = "# gem.obj: a gem on a plinth\n# two objects, texture coordinates per vertex\n";
  AppendObject(text, "Gem", {{0, 40, 0}, {20, 15, 0}, {0, 15, 20}, {-20, 15, 0}, {0, 15, -20}, {0, -10, 0}},
               {{0.5f, 1}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}},
               {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 1, 4}, {5, 1, 2}, {5, 2, 3}, {5, 3, 4}, {5, 4, 1}}, 1);
  AppendObject(text, "Plinth", {{-30, -12, -30}, {30, -12, -30}, {30, -12, 30}, {-30, -12, 30}},
               {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 3, 2}, {0, 2, 1}}, 7);
  return text;
}

}  // namespace

bool WriteImportSamples(const std::string& folder) {
  std::vector<uint8_t> crate = CrateBytes();
  std::string gem = GemText();
  std::remove((folder + "/crate.gfx").c_str());
  std::remove((folder + "/gem.gfx").c_str());
  bool ok = WriteFile(folder + "/crate.3ds", crate.data(), crate.size());
  ok = WriteFile(folder + "/gem.obj", gem.data(), gem.size()) && ok;
  if (!ok) std::fprintf(stderr, "make_resources: cannot write the import samples\n");
  return ok;
}

}  // namespace resources
