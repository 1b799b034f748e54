// The 3DS and OBJ importers on files made here (3DS from a small chunk
// writer), well-formed and damaged, and the load dispatch on a real engine:
// an import writes its cache file, the next load reads it, and a damaged
// cache falls back to the import.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

namespace {

using testing_support::ByteWriter;
using testing_support::FreeModel;
using testing_support::NewModel;

// --- 3DS files -----------------------------------------------------------------

struct Material {
  using Rgb = std::array<int, 3>;
  explicit Material(std::string n, Rgb d = {-1, -1, -1}, Rgb s = {-1, -1, -1})
      : name(std::move(n)), diffuse(d), specular(s) {}
  std::string name;
  Rgb diffuse;  // -1: no colour chunk
  Rgb specular;
  int percent = -2;  // -2: no percentage chunk, -1: one without its child
  std::string texture;
};

struct Mesh {
  std::string name;
  std::vector<float> vertices;
  std::vector<float> texCoords;
  std::vector<uint16_t> faces;  // a, b, c per face (flags written as 0)
  std::vector<std::pair<std::string, std::vector<uint16_t>>> materialLists;
};

void WriteColor(ByteWriter* w, uint16_t id, const Material::Rgb& rgb) {
  if (rgb[0] < 0) return;
  size_t c = w->BeginChunk(id);
  size_t b = w->BeginChunk(0x0011);
  for (int i = 0; i < 3; ++i) w->U8((uint8_t)rgb[i]);
  w->EndChunk(b);
  w->EndChunk(c);
}

std::vector<uint8_t> Write3ds(const std::vector<Material>& materials, const std::vector<Mesh>& meshes) {
  ByteWriter w;
  size_t main = w.BeginChunk(0x4D4D);
  size_t version = w.BeginChunk(0x0002);
  w.I32(3);
  w.EndChunk(version);
  size_t editor = w.BeginChunk(0x3D3D);
  for (const Material& m : materials) {
    size_t mat = w.BeginChunk(0xAFFF);
    size_t name = w.BeginChunk(0xA000);
    w.CString(m.name);
    w.EndChunk(name);
    WriteColor(&w, 0xA020, m.diffuse);
    WriteColor(&w, 0xA030, m.specular);
    if (m.percent >= -1) {
      size_t pc = w.BeginChunk(0xA050);
      if (m.percent >= 0) {
        size_t i = w.BeginChunk(0x0030);
        w.U16((uint16_t)m.percent);
        w.EndChunk(i);
      }
      w.EndChunk(pc);
    }
    if (!m.texture.empty()) {
      size_t map = w.BeginChunk(0xA200);
      size_t file = w.BeginChunk(0xA300);
      w.CString(m.texture);
      w.EndChunk(file);
      w.EndChunk(map);
    }
    w.EndChunk(mat);
  }
  for (const Mesh& mesh : meshes) {
    size_t object = w.BeginChunk(0x4000);
    w.CString(mesh.name);
    size_t tri = w.BeginChunk(0x4100);
    size_t vl = w.BeginChunk(0x4110);
    w.U16((uint16_t)(mesh.vertices.size() / 3));
    w.Floats(mesh.vertices);
    w.EndChunk(vl);
    if (!mesh.texCoords.empty()) {
      size_t tc = w.BeginChunk(0x4140);
      w.U16((uint16_t)(mesh.texCoords.size() / 2));
      w.Floats(mesh.texCoords);
      w.EndChunk(tc);
    }
    size_t fl = w.BeginChunk(0x4120);
    w.U16((uint16_t)(mesh.faces.size() / 3));
    for (size_t i = 0; i < mesh.faces.size(); i += 3) {
      for (int k = 0; k < 3; ++k) w.U16(mesh.faces[i + k]);
      w.U16(0);
    }
    for (const auto& list : mesh.materialLists) {
      size_t ml = w.BeginChunk(0x4130);
      w.CString(list.first);
      w.U16((uint16_t)list.second.size());
      for (uint16_t f : list.second) w.U16(f);
      w.EndChunk(ml);
    }
    w.EndChunk(fl);
    w.EndChunk(tri);
    w.EndChunk(object);
  }
  w.EndChunk(editor);
  w.EndChunk(main);
  return w.bytes;
}

Mesh Quad(const std::string& name, const std::vector<std::pair<std::string, std::vector<uint16_t>>>& lists) {
  Mesh m;
  m.name = name;
  m.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  m.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
  m.faces = {0, 1, 2, 0, 2, 3};
  m.materialLists = lists;
  return m;
}

class Import3dsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = nullptr;
    model = NewModel(nullptr);
  }
  void TearDown() override { FreeModel(model); }
  bool Read(const std::vector<uint8_t>& bytes) { return model->Read3ds(bytes.data(), bytes.size()); }
  Model* model;
};

TEST_F(Import3dsTest, MaterialsGiveTheGroupsTheirColoursAndAlpha) {
  struct Case {
    const char* what;
    Material material;
    float diffuse[3];
    float specular[3];
    float alpha;
  };
  Material red{"red", {255, 0, 51}, {0, 255, 0}};
  Material forty = red;
  forty.percent = 40;
  Material zero = red;
  zero.percent = 0;
  Material childless = red;
  childless.percent = -1;
  Material black{"black", {0, 0, 0}};
  Material plain{"plain"};
  const Case cases[] = {
      {"colours", red, {1, 0, 0.2f}, {0, 1, 0}, 1},
      {"40 percent", forty, {1, 0, 0.2f}, {0, 1, 0}, 0.4f},
      {"0 percent is opaque", zero, {1, 0, 0.2f}, {0, 1, 0}, 1},
      {"a percentage without its value", childless, {1, 0, 0.2f}, {0, 1, 0}, 0.1f},
      // No colour other than black anywhere: the groups get white light.
      {"all black", black, {1, 1, 1}, {0, 0, 0}, 1},
      {"no colour chunks", plain, {1, 1, 1}, {0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Read(Write3ds({c.material}, {Quad("quad", {{c.material.name, {0, 1}}})})));
    ASSERT_EQ(model->partCount, 1);
    ASSERT_EQ(model->parts[0].groupCount, 1);
    const MaterialGroup& g = model->parts[0].groups[0];
    EXPECT_EQ(g.triangleCount, 2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(g.diffuse[i], c.diffuse[i]);
      EXPECT_FLOAT_EQ(g.specular[i], c.specular[i]);
      EXPECT_FLOAT_EQ(g.ambient[i], 0);
    }
    EXPECT_FLOAT_EQ(g.diffuse[3], c.alpha);
    EXPECT_FLOAT_EQ(g.specular[3], c.alpha);
    EXPECT_EQ(g.transparent, 0) << "only a texture with alpha makes a group transparent";
  }
}

TEST_F(Import3dsTest, MeshesBecomePartsAndFaceSetsGroups) {
  Material a{"a", {255, 255, 255}};
  Material b{"b", {0, 0, 255}};
  Mesh first = Quad("tenletters", {{"b", {1}}, {"nothing", {0}}, {"a", {0}}});
  Mesh second = Quad("bare", {});
  second.texCoords.clear();
  ASSERT_TRUE(Read(Write3ds({a, b}, {first, second})));
  ASSERT_EQ(model->partCount, 2);
  const ModelPart& p0 = model->parts[0];
  EXPECT_STREQ(p0.name, "tenlett");
  EXPECT_EQ(p0.vertexCount, 4);
  EXPECT_FLOAT_EQ(p0.vertices[6], 1);
  EXPECT_FLOAT_EQ(p0.texCoords[5], 1);
  // The set naming no material is dropped; the others keep their order.
  ASSERT_EQ(p0.groupCount, 2);
  EXPECT_FLOAT_EQ(p0.groups[0].diffuse[0], 0);
  EXPECT_EQ(p0.groups[0].indices[0], 0);
  EXPECT_EQ(p0.groups[0].indices[1], 2);
  EXPECT_EQ(p0.groups[0].indices[2], 3);
  EXPECT_FLOAT_EQ(p0.groups[1].diffuse[0], 1);
  // A mesh without material lists draws nothing; without coordinates it
  // gets zero ones, one per vertex.
  const ModelPart& p1 = model->parts[1];
  EXPECT_EQ(p1.groupCount, 0);
  ASSERT_EQ(p1.texCoordCount, 4);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p1.texCoords[i], 0);
}

TEST_F(Import3dsTest, StrayFacesAreDroppedAndShortCoordinateListsPadded) {
  Material a{"a", {255, 255, 255}};
  Mesh mesh = Quad("q", {{"a", {0, 1, 2}}});
  mesh.faces.insert(mesh.faces.end(), {0, 1, 9});  // vertex 9 of 4
  mesh.texCoords.resize(2);
  ASSERT_TRUE(Read(Write3ds({a}, {mesh})));
  const ModelPart& p = model->parts[0];
  EXPECT_EQ(p.groups[0].triangleCount, 2);
  ASSERT_EQ(p.texCoordCount, 4);
  EXPECT_EQ(p.texCoords[7], 0);
}

TEST_F(Import3dsTest, DamagedFilesAreRefused) {
  Material a{"a", {255, 255, 255}};
  const std::vector<uint8_t> good = Write3ds({a}, {Quad("q", {{"a", {0, 1}}})});
  ASSERT_TRUE(Read(good));
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + at);
    return out;
  };
  // Offsets: main chunk 0, version chunk 6 (10 bytes), editor 16, material
  // 22, material name chunk 28.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"another first chunk", patched(0, {0x3D, 0x3D})},
      {"a main chunk longer than the file", patched(2, {0xFF, 0xFF, 0, 0})},
      {"a chunk shorter than its header", patched(8, {5, 0, 0, 0})},
      {"a child running past its parent", patched(24, {0xFF, 0x0F, 0, 0})},
      {"empty", {}},
      {"half a header", {0x4D, 0x4D, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Read(c.bytes)) << c.what;
    EXPECT_EQ(model->parts, nullptr) << c.what;
  }
  // Every prefix of a good file is refused, never read past.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> prefix(good.begin(), good.begin() + n);
    EXPECT_FALSE(Read(prefix)) << n;
  }
}

// A file of one mesh, object "o", whose chunks fill writes.
std::vector<uint8_t> WriteMesh(const std::function<void(ByteWriter*)>& fill) {
  ByteWriter w;
  size_t main = w.BeginChunk(0x4D4D);
  size_t editor = w.BeginChunk(0x3D3D);
  size_t object = w.BeginChunk(0x4000);
  w.CString("o");
  size_t tri = w.BeginChunk(0x4100);
  fill(&w);
  w.EndChunk(tri);
  w.EndChunk(object);
  w.EndChunk(editor);
  w.EndChunk(main);
  return w.bytes;
}

TEST_F(Import3dsTest, ArraysLongerThanTheirChunkAndNamesWithoutEndAreHandled) {
  // A vertex list claiming more vertices than its chunk holds.
  EXPECT_FALSE(Read(WriteMesh([](ByteWriter* w) {
    size_t vl = w->BeginChunk(0x4110);
    w->U16(100);
    w->Floats({0, 0, 0});
    w->EndChunk(vl);
  })));

  // An object name with no terminator ends at its chunk: no mesh, no read
  // beyond.
  ByteWriter n;
  size_t main = n.BeginChunk(0x4D4D);
  size_t editor = n.BeginChunk(0x3D3D);
  size_t object = n.BeginChunk(0x4000);
  n.Text("unterminated");
  n.EndChunk(object);
  n.EndChunk(editor);
  n.EndChunk(main);
  EXPECT_TRUE(Read(n.bytes));
  EXPECT_EQ(model->partCount, 0);
}

// A mesh with two face lists: the first of two faces, with a material list
// naming its second face; the second list of one face, with the material
// lists given. The material list names the unnamed material, the one every
// scene holds.
std::vector<uint8_t> WriteTwoFaceLists(const std::vector<std::vector<uint16_t>>& secondLists) {
  return WriteMesh([&](ByteWriter* w) {
    size_t vl = w->BeginChunk(0x4110);
    w->U16(3);
    w->Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    w->EndChunk(vl);
    auto faceList = [&](const std::vector<uint16_t>& faces, const std::vector<std::vector<uint16_t>>& lists) {
      size_t fl = w->BeginChunk(0x4120);
      w->U16((uint16_t)(faces.size() / 3));
      for (size_t i = 0; i < faces.size(); i += 3) {
        for (int k = 0; k < 3; ++k) w->U16(faces[i + k]);
        w->U16(0);
      }
      for (const std::vector<uint16_t>& list : lists) {
        size_t ml = w->BeginChunk(0x4130);
        w->CString("");
        w->U16((uint16_t)list.size());
        for (uint16_t f : list) w->U16(f);
        w->EndChunk(ml);
      }
      w->EndChunk(fl);
    };
    faceList({0, 1, 2, 2, 1, 0}, {{1}});
    faceList({0, 1, 2}, secondLists);
  });
}

// The material lists belong to the face list they sit in: a second face list
// replaces the first with its lists, and a list of the first never indexes
// the shorter second one (the 121-byte file is also a fuzzing seed).
TEST_F(Import3dsTest, ASecondFaceListReplacesTheFirstWithItsMaterialLists) {
  const std::vector<uint8_t> bare = WriteTwoFaceLists({});
  ASSERT_EQ(bare.size(), 121u);
  ASSERT_TRUE(Read(bare));
  ASSERT_EQ(model->partCount, 1);
  EXPECT_EQ(model->parts[0].groupCount, 0);

  ASSERT_TRUE(Read(WriteTwoFaceLists({{0}})));
  ASSERT_EQ(model->parts[0].groupCount, 1);
  const MaterialGroup& g = model->parts[0].groups[0];
  ASSERT_EQ(g.triangleCount, 1);
  EXPECT_EQ(std::vector<int>(g.indices, g.indices + 3), (std::vector<int>{0, 1, 2}));

  // A list naming a face beyond its own face list is damaged.
  EXPECT_FALSE(Read(WriteTwoFaceLists({{1}})));
}

// --- OBJ files -----------------------------------------------------------------

class ImportObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = nullptr;
    model = NewModel(nullptr);
  }
  void TearDown() override { FreeModel(model); }
  bool Read(const std::string& text) {
    FILE* f = fmemopen((void*)text.data(), text.size(), "r");
    if (text.empty()) f = fopen("/dev/null", "r");
    bool ok = model->ReadObj(f);
    fclose(f);
    return ok;
  }
  std::vector<int> Indices(int part) {
    const MaterialGroup& g = model->parts[part].groups[0];
    return std::vector<int>(g.indices, g.indices + g.triangleCount * 3);
  }
  Model* model;
};

TEST_F(ImportObjTest, ObjectsBecomePartsWithIndicesRebased) {
  ASSERT_TRUE(Read("# two triangles\n"
                   "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 9 9 9\n"
                   "f 2 3 4\n"
                   "v 5 0 0\nv 6 0 0\nv 5 1 0\n"
                   "vn 0 0 1\n"
                   "f 5 6 7\n"));
  ASSERT_EQ(model->partCount, 2);
  EXPECT_EQ(model->parts[0].vertexCount, 4);
  EXPECT_EQ(Indices(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(model->parts[1].vertexCount, 3);
  EXPECT_EQ(Indices(1), (std::vector<int>{0, 1, 2}));
  EXPECT_FLOAT_EQ(model->parts[1].vertices[3], 6);
  EXPECT_STREQ(model->parts[1].name, "");
  const MaterialGroup& g = model->parts[0].groups[0];
  EXPECT_FLOAT_EQ(g.ambient[0], 1);
  EXPECT_FLOAT_EQ(g.diffuse[0], 0);
  EXPECT_FLOAT_EQ(g.diffuse[3], 1);
}

TEST_F(ImportObjTest, FaceFormsAreReadOrTheFaceDropped) {
  const std::string vertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  struct Case {
    const char* face;
    std::vector<int> indices;
  };
  const Case cases[] = {
      {"f 1 2 3", {0, 1, 2}},
      {"f 1/1 2/2 3/3", {0, 1, 2}},
      {"f 1/1/1 2/2/1 3/3/1", {0, 1, 2}},
      {"f 1//1 2//1 3//1", {0, 1, 2}},
      {"f -4 -3 -2", {0, 1, 2}},
      {"f 1 2 3 4", {0, 1, 2, 0, 2, 3}},      // a quad as a fan
      {"f 1 2 5", {}},                        // a vertex beyond the part
      {"f 1 2", {}},
      {"f 1/x 2/2 3/3", {}},
      {"f 0 1 2", {}},
      {"f 1,2,3", {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Read(vertices + c.face + "\r\n"));
    ASSERT_EQ(model->partCount, 1) << c.face;
    EXPECT_EQ(Indices(0), c.indices) << c.face;
  }
  ASSERT_TRUE(Read(vertices + "f 1/1 2/2 3/3\n"));
  EXPECT_FLOAT_EQ(model->parts[0].texCoords[4], 1);
  EXPECT_FLOAT_EQ(model->parts[0].texCoords[7], 1);
}

TEST_F(ImportObjTest, EmptyFilesLongLinesAndShortCoordinateLists) {
  ASSERT_TRUE(Read(""));
  ASSERT_EQ(model->partCount, 1);
  EXPECT_EQ(model->parts[0].vertexCount, 0);
  EXPECT_EQ(model->parts[0].groupCount, 1);
  EXPECT_EQ(model->parts[0].groups[0].triangleCount, 0);

  // A comment far longer than any buffer, holding what looks like lines.
  std::string comment = "# " + std::string(300, 'x') + " v 7 7 7 f 1 2 3 " + std::string(5000, 'y') + "\n";
  ASSERT_TRUE(Read(comment + "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + comment + "vt 0.5 0.5\nf 1/1 2/1 3/1\n"));
  ASSERT_EQ(model->partCount, 1);
  EXPECT_EQ(model->parts[0].vertexCount, 3);
  EXPECT_EQ(Indices(0), (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(model->parts[0].texCoordCount, 3);
  EXPECT_FLOAT_EQ(model->parts[0].texCoords[0], 0.5f);
  EXPECT_FLOAT_EQ(model->parts[0].texCoords[2], 0);
}

TEST_F(ImportObjTest, APartBeyondSixteenBitIndicesIsRefused) {
  std::string text;
  text.reserve(70000 * 8);
  for (int i = 0; i < kMaxPartVertices + 1; ++i) text += "v 0 0 0\n";
  text += "f 1 2 3\n";
  EXPECT_FALSE(Read(text));
  EXPECT_EQ(model->parts, nullptr);
  EXPECT_FALSE(model->LoadObj(testing_support::PathThatCannotExist("file.obj").c_str()));
}

// --- Files from another writer ---------------------------------------------------

// A textured cube written as 3DS and OBJ by the Open Asset Import Library's
// command-line tool, a writer that owes nothing to these readers: both load
// whole, twelve triangles within the cube's bounds.
TEST(ImportForeign, FilesFromAnotherWriterLoadWhole) {
  const std::string folder = testing_support::MakeScratchFolder();
  const std::string source =
      "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "f 1/1 4/4 3/3 2/2\nf 5/1 6/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\n"
      "f 3/1 4/2 8/3 7/4\nf 2/1 3/2 7/3 6/4\nf 1/1 5/2 8/3 4/4\n";
  ASSERT_TRUE(testing_support::WriteBytes(folder + "cube.obj", source.data(), source.size()));
  engine = nullptr;
  for (const char* extension : {"3ds", "obj"}) {
    SCOPED_TRACE(extension);
    const std::string out = folder + "written." + extension;
    const std::string command = "assimp export '" + folder + "cube.obj' '" + out + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "assimp-utils is in scripts/packages.txt";
    Model* model = NewModel(nullptr);
    ASSERT_TRUE(std::string(extension) == "3ds" ? model->Load3ds(out.c_str()) : model->LoadObj(out.c_str()));
    int triangles = 0;
    for (int p = 0; p < model->partCount; ++p) {
      const ModelPart& part = model->parts[p];
      for (int g = 0; g < part.groupCount; ++g) triangles += part.groups[g].triangleCount;
      for (int i = 0; i < part.vertexCount * 3; ++i) EXPECT_LE(std::fabs(part.vertices[i]), 1.0f);
    }
    EXPECT_EQ(triangles, 12);
    model->ComputeBounds();
    EXPECT_EQ(model->localBox[7][0], -1);
    EXPECT_EQ(model->localBox[1][2], 1);
    FreeModel(model);
  }
  testing_support::RemoveFolder(folder);
}

// --- The load dispatch -----------------------------------------------------------

class ModelLoadTest : public testing_support::ScratchResourcesTest {
 protected:
  void TearDown() override {
    FreeModel(model);
    ScratchResourcesTest::TearDown();
  }
  void Write(const std::string& file, const std::string& text) {
    ASSERT_TRUE(testing_support::WriteBytes(resources + file, text.data(), text.size()));
  }
  Model* Load(const char* name, bool center) {
    FreeModel(model);
    model = NewModel(e);
    loaded = model->Load(name, center);
    return model;
  }
  std::vector<float> Vertices() {
    const ModelPart& p = model->parts[0];
    return std::vector<float>(p.vertices, p.vertices + p.vertexCount * 3);
  }
  Model* model = nullptr;
  bool loaded = false;
};

TEST_F(ModelLoadTest, AnImportIsCachedAndTheNextLoadReadsTheCache) {
  Write("tri.obj", "v 10 10 10\nv 14 10 10\nv 10 14 10\nf 1 2 3\n");
  Load("tri", true);
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(std::filesystem::exists(resources + "tri.gfx"));
  // Centred, with normals and bounds; a flat axis has no centre to move to.
  EXPECT_EQ(Vertices(), (std::vector<float>{-2, -2, 10, 2, -2, 10, -2, 2, 10}));
  EXPECT_FLOAT_EQ(model->parts[0].normals[2], 1);
  EXPECT_FLOAT_EQ(model->localBox[1][0], 2);
  EXPECT_EQ(model->dirty, 1);
  const std::vector<float> imported = Vertices();

  // The import itself is gone: the cache alone gives the same model.
  std::filesystem::remove(resources + "tri.obj");
  Load("tri", true);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Vertices(), imported);
  EXPECT_FLOAT_EQ(model->parts[0].normals[2], 1);

  // A damaged cache is refused and the import read again, which mends it.
  Write("tri.obj", "v 0 0 0\nv 3 0 0\nv 0 3 0\nf 1 2 3\n");
  Write("tri.gfx", "broken");
  Load("tri", false);
  ASSERT_TRUE(loaded);
  EXPECT_FLOAT_EQ(model->parts[0].vertices[3], 3);
  EXPECT_GT(std::filesystem::file_size(resources + "tri.gfx"), 100u);

  Load("missing", false);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(model->partCount, 0);
  EXPECT_STREQ(model->name, "missing");
}

TEST_F(ModelLoadTest, A3dsFileIsPreferredToAnObjAndItsTexturesFoundWithoutExtension) {
  ASSERT_TRUE(testing_support::SaveGradient(resources + "wood.png", 8, 8, FIF_PNG));
  Material wood{"wood", {255, 255, 255}};
  wood.texture = "wood.jpg";
  std::vector<uint8_t> bytes = Write3ds({wood}, {Quad("board", {{"wood", {0, 1}}})});
  ASSERT_TRUE(testing_support::WriteBytes(resources + "board.3ds", bytes.data(), bytes.size()));
  Write("board.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  Load("board", false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(model->parts[0].vertexCount, 4);
  const int slot = model->parts[0].groups[0].diffuseTexture;
  ASSERT_GT(slot, 0);
  EXPECT_STREQ(e->textures[slot].name, "wood");
  // The cache keeps the texture's name and finds it again.
  ASSERT_TRUE(std::filesystem::exists(resources + "board.gfx"));
  std::filesystem::remove(resources + "board.3ds");
  Load("board", false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(model->parts[0].groups[0].diffuseTexture, slot);
}

TEST_F(ModelLoadTest, ACacheWithoutTangentsGetsThemWhenItsMaterialsNeedThem) {
  ASSERT_TRUE(testing_support::SaveGradient(resources + "metal.png", 8, 8, FIF_PNG));
  ASSERT_TRUE(testing_support::SaveGradient(resources + "metal_NORMAL.png", 8, 8, FIF_PNG));
  e->useDot3 = 1;
  // A cache written while the material had no normal map: no tangents.
  Model* writer = NewModel(e, {testing_support::PartSpec{"p", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1},
                                                         {testing_support::GroupSpec{{0, 1, 2}}}}});
  writer->parts[0].groups[0].diffuseTexture = e->LoadTexture("metal", 0x2901, false);
  writer->ComputeNormals();
  char path[512];
  snprintf(path, sizeof path, "%splate.gfx", resources.c_str());
  ASSERT_TRUE(writer->SaveGfx(path, 0));
  FreeModel(writer);

  Load("plate", false);
  ASSERT_TRUE(loaded);
  EXPECT_GT(model->parts[0].groups[0].normalTexture, 0);
  EXPECT_EQ(model->wantsTangentSpace, 1);
  ASSERT_NE(model->parts[0].tangents, nullptr);
  ASSERT_NE(model->parts[0].binormals, nullptr);
  // The flat triangle's tangent lies in its plane.
  EXPECT_FLOAT_EQ(model->parts[0].tangents[2], 0);
}

}  // namespace
