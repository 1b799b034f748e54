// The generated model library against what its themes rely on: every model
// loads through Model::Load as one part with one white group, carries the
// engine's own normals, winds counter-clockwise seen from outside, and has
// the vertex order its themes address (the grid's rows and edge pairs, the
// rings of "sphere2", the ship's exhausts, the chain's links, the cursor's
// tip). The 3DS and OBJ samples load through the importers.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"

namespace {

const std::string kFolder = std::string(LUMIVEX_BIN_DIR) + "/Contents/Resources/";

struct Box {
  float lo[3] = {1e30f, 1e30f, 1e30f};
  float hi[3] = {-1e30f, -1e30f, -1e30f};
  float Size(int k) const { return hi[k] - lo[k]; }
  float Middle(int k) const { return (hi[k] + lo[k]) * 0.5f; }
};

struct V3 {
  float x, y, z;
};

V3 At(const ModelPart& p, int i) { return {p.vertices[i * 3], p.vertices[i * 3 + 1], p.vertices[i * 3 + 2]}; }

Box BoxOf(const ModelPart& p, int first = 0, int count = -1) {
  Box b;
  if (count < 0) count = p.vertexCount - first;
  for (int i = first; i < first + count; ++i) {
    const float* v = &p.vertices[i * 3];
    for (int k = 0; k < 3; ++k) {
      b.lo[k] = std::min(b.lo[k], v[k]);
      b.hi[k] = std::max(b.hi[k], v[k]);
    }
  }
  return b;
}

// Positive for a closed surface wound counter-clockwise seen from outside.
double SignedVolume(const ModelPart& p) {
  double volume = 0;
  const MaterialGroup& g = p.groups[0];
  for (int t = 0; t < g.triangleCount; ++t) {
    V3 a = At(p, g.indices[t * 3]), b = At(p, g.indices[t * 3 + 1]), c = At(p, g.indices[t * 3 + 2]);
    volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
  }
  return volume;
}

// The share of the triangles whose face normal points along `outward`
// (evaluated at the triangle's centre).
template <typename F>
double ShareFacing(const ModelPart& p, F outward) {
  const MaterialGroup& g = p.groups[0];
  int facing = 0, counted = 0;
  for (int t = 0; t < g.triangleCount; ++t) {
    const float* n = &g.faceNormals[t * 3];
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) continue;
    V3 a = At(p, g.indices[t * 3]), b = At(p, g.indices[t * 3 + 1]), c = At(p, g.indices[t * 3 + 2]);
    V3 m = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    V3 d = outward(m);
    ++counted;
    if (n[0] * d.x + n[1] * d.y + n[2] * d.z > 0) ++facing;
  }
  return counted ? (double)facing / counted : 0;
}

class GeneratedModels : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    snprintf(e->resourceFolder, sizeof e->resourceFolder, "%s", kFolder.c_str());
  }
  Model* LoadModel(const char* name) {
    int index = e->AddModel(name, false);
    Model* m = index >= 0 ? e->GetModel(index) : nullptr;
    return m && m->partCount > 0 ? m : nullptr;
  }
  // Part 0 of a library model, or null.
  const ModelPart* LoadPart(const char* name) {
    Model* m = LoadModel(name);
    return m ? &m->parts[0] : nullptr;
  }
};

const char* const kLibrary[] = {"cube",  "plane", "plane2",   "grid",  "floor", "tube",   "sphere",
                                "sphere2", "cursor", "chain",  "ship",  "elektro", "hammer", "torus",
                                "cdbottom", "cdtop", "cddisk", "ast1",  "skydome", "hedra",  "hexa"};

TEST_F(GeneratedModels, EveryModelIsOneWhitePartWrittenByTheEngine) {
  for (const char* name : kLibrary) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> file = testing_support::ReadBytes(kFolder + name + ".gfx");
    ASSERT_GT(file.size(), 37u);
    EXPECT_EQ(file[0], 34);
    EXPECT_EQ(file[1], 'I');
    EXPECT_EQ(file[35], 3) << "version";
    EXPECT_EQ(file[36], 0) << "flag";
    Model* m = LoadModel(name);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->partCount, 1);
    const ModelPart& p = m->parts[0];
    ASSERT_EQ(p.groupCount, 1);
    EXPECT_GE(p.vertexCount, 4);
    EXPECT_LT(p.vertexCount, 65536);
    EXPECT_EQ(p.texCoordCount, p.vertexCount);
    EXPECT_EQ(p.tangents, nullptr);
    const MaterialGroup& g = p.groups[0];
    EXPECT_GT(g.triangleCount, 0);
    EXPECT_EQ(g.lightmapCoords, nullptr);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g.diffuse[k], 1.0f);
    EXPECT_EQ(g.specular[0], 0.0f);
    EXPECT_EQ(g.specular[3], 1.0f);
    for (int i = 0; i < g.triangleCount * 3; ++i) ASSERT_LT(g.indices[i], p.vertexCount);
    // Only the floor names a texture of its own, and it is in the folder.
    if (std::string(name) == "floor") {
      ASSERT_GT(g.diffuseTexture, 0);
      EXPECT_STREQ(e->textures[g.diffuseTexture].name, "floortiles");
    } else {
      EXPECT_EQ(g.diffuseTexture, 0);
    }
    // Every vertex is used, and its normal is what the engine computes.
    std::vector<bool> used(p.vertexCount, false);
    for (int i = 0; i < g.triangleCount * 3; ++i) used[g.indices[i]] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    std::vector<float> stored(p.normals, p.normals + p.vertexCount * 3);
    m->ComputeNormals();
    for (int i = 0; i < p.vertexCount * 3; ++i) ASSERT_NEAR(p.normals[i], stored[i], 1e-5f) << i / 3;
  }
}

TEST_F(GeneratedModels, ClosedModelsWindOutwardAndOpenOnesFaceTheirViewers) {
  const char* closed[] = {"cube", "sphere", "sphere2", "ast1",     "torus", "hedra", "hexa",
                          "chain", "ship", "elektro", "hammer", "cdbottom", "cdtop", "cddisk", "cursor"};
  for (const char* name : closed) {
    SCOPED_TRACE(name);
    Model* m = LoadModel(name);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(SignedVolume(m->parts[0]), 0);
  }
  struct Open {
    const char* name;
    V3 (*outward)(V3);
  } open[] = {
      {"plane", [](V3) { return V3{0, 0, 1}; }},
      {"plane2", [](V3) { return V3{0, 1, 0}; }},
      // A room's wall: the top faces in, the rim out.
      {"floor", [](V3 c) { return V3{c.x, 1, c.z}; }},
      {"tube", [](V3 c) { return V3{c.x, c.y, 0}; }},
      {"skydome", [](V3 c) { return c; }},
  };
  for (const Open& o : open) {
    SCOPED_TRACE(o.name);
    Model* m = LoadModel(o.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ShareFacing(m->parts[0], o.outward), 1.0);
  }
  // The star-shaped ones face away from their centre triangle by triangle.
  for (const char* name : {"sphere", "sphere2", "ast1", "hedra", "cube"}) {
    SCOPED_TRACE(name);
    Model* m = LoadModel(name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ShareFacing(m->parts[0], [](V3 c) { return c; }), 1.0);
  }
}

TEST_F(GeneratedModels, SizesAreWhatTheThemesScaleAndPlace) {
  struct Size {
    const char* name;
    float lo[3], hi[3];  // each bound between lo and hi (x, y, z extents)
  };
  // Extents per axis: the smallest and largest size allowed.
  const Size sizes[] = {
      {"cube", {100, 100, 100}, {100, 100, 100}},     {"plane", {1028, 1028, 0}, {1060, 1060, 0}},
      {"plane2", {20, 0, 20}, {32, 0, 32}},           {"grid", {120, 0, 120}, {160, 0, 160}},
      {"floor", {2000, 10, 2000}, {2000, 30, 2000}},  {"tube", {280, 280, 3900}, {310, 310, 4100}},
      {"sphere", {20, 20, 20}, {40, 40, 40}},         {"sphere2", {50, 50, 50}, {100, 100, 100}},
      {"cursor", {0.2f, 4, 0.2f}, {2, 6, 2}},         {"chain", {2, 2, 190}, {40, 40, 210}},
      {"ship", {1, 0.3f, 2.6f}, {3, 1.5f, 3.4f}},     {"elektro", {20, 20, 150}, {70, 70, 170}},
      {"hammer", {3, 11, 1}, {9, 13, 4}},             {"torus", {140, 140, 16}, {170, 170, 24}},
      {"cdbottom", {136, 136, 0}, {136, 136, 0.99f}}, {"cdtop", {136, 136, 0}, {136, 136, 0.99f}},
      {"cddisk", {220, 220, 0}, {240, 240, 0.99f}},   {"ast1", {40, 40, 40}, {100, 100, 100}},
      {"skydome", {60, 30, 60}, {120, 60, 120}},      {"hedra", {30, 30, 30}, {50, 50, 50}},
      {"hexa", {50, 50, 1}, {60, 60, 10}},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.name);
    Model* m = LoadModel(s.name);
    ASSERT_NE(m, nullptr);
    Box b = BoxOf(m->parts[0]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(b.Size(k), s.lo[k] - 0.01f) << "axis " << k;
      EXPECT_LE(b.Size(k), s.hi[k] + 0.01f) << "axis " << k;
    }
  }
  // Centred on the origin, except the ones placed from their base or
  // standing above the ground plane.
  for (const char* name : {"cube", "plane", "plane2", "grid", "floor", "tube", "sphere", "sphere2", "chain", "hammer",
                           "torus", "cdtop", "cddisk", "hedra", "hexa"}) {
    SCOPED_TRACE(name);
    Model* m = LoadModel(name);
    ASSERT_NE(m, nullptr);
    Box b = BoxOf(m->parts[0]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.Middle(k), 0, 0.02f * std::max(1.0f, b.Size(k))) << "axis " << k;
  }
  Model* elektro = LoadModel("elektro");
  ASSERT_NE(elektro, nullptr);
  Box rod = BoxOf(elektro->parts[0]);
  EXPECT_NEAR(rod.lo[2], 0, 0.01f);
  EXPECT_NEAR(rod.hi[2], 160, 0.5f);
  Model* dome = LoadModel("skydome");
  ASSERT_NE(dome, nullptr);
  EXPECT_NEAR(BoxOf(dome->parts[0]).lo[1], 0, 0.01f);
}

// Row-major grids: vertex r x 32 + c at column c along x and row r along z.
TEST_F(GeneratedModels, GridsAreSquareAndRowMajor) {
  for (const char* name : {"plane2", "grid"}) {
    SCOPED_TRACE(name);
    Model* m = LoadModel(name);
    ASSERT_NE(m, nullptr);
    const ModelPart& p = m->parts[0];
    ASSERT_EQ(p.vertexCount, 32 * 32);
    float step = At(p, 1).x - At(p, 0).x;
    ASSERT_GT(step, 0);
    for (int r = 0; r < 32; ++r) {
      for (int c = 0; c < 32; ++c) {
        V3 v = At(p, r * 32 + c);
        ASSERT_NEAR(v.x, At(p, 0).x + c * step, 1e-3f);
        ASSERT_NEAR(v.z, At(p, 0).z + r * step, 1e-3f);
        ASSERT_EQ(v.y, 0.0f);
        ASSERT_NEAR(p.texCoords[(r * 32 + c) * 2], c / 31.0f, 1e-5f);
      }
    }
  }
  // The grid's index pairs, drawn as lines, are its edges, each once.
  Model* grid = LoadModel("grid");
  ASSERT_NE(grid, nullptr);
  const MaterialGroup& g = grid->parts[0].groups[0];
  ASSERT_EQ(g.triangleCount * 3 % 2, 0);
  std::set<std::pair<int, int>> edges;
  for (int i = 0; i < g.triangleCount * 3; i += 2) {
    int a = g.indices[i], b = g.indices[i + 1];
    if (a == b) continue;
    int dr = std::abs(a / 32 - b / 32), dc = std::abs(a % 32 - b % 32);
    ASSERT_EQ(dr + dc, 1) << a << "-" << b;
    EXPECT_TRUE(edges.insert({std::min(a, b), std::max(a, b)}).second) << a << "-" << b;
  }
  EXPECT_EQ(edges.size(), 2u * 32 * 31);
}

// One flare per 16 consecutive vertices: each run of 16 is one ring, the
// rings run from the north pole down, and no position repeats.
TEST_F(GeneratedModels, Sphere2IsRingsOfSixteenFromTheNorthPole) {
  const ModelPart* part = LoadPart("sphere2");
  ASSERT_NE(part, nullptr);
  const ModelPart& p = *part;
  ASSERT_EQ(p.vertexCount, 512);
  float previousY = 1e30f;
  for (int ring = 0; ring < 32; ++ring) {
    float y = At(p, ring * 16).y;
    for (int j = 1; j < 16; ++j) ASSERT_NEAR(At(p, ring * 16 + j).y, y, 1e-4f) << ring;
    EXPECT_LT(y, previousY);
    previousY = y;
  }
  EXPECT_GT(At(p, 0).y, 0.95f * BoxOf(p).hi[1]);
  std::set<std::vector<float>> seen;
  for (int i = 0; i < p.vertexCount; ++i) {
    V3 v = At(p, i);
    EXPECT_TRUE(seen.insert({std::round(v.x * 100), std::round(v.y * 100), std::round(v.z * 100)}).second) << i;
  }
}

TEST_F(GeneratedModels, TheShipsExhaustsAreAtItsRearAndItsNoseAhead) {
  const ModelPart* part = LoadPart("ship");
  ASSERT_NE(part, nullptr);
  const ModelPart& p = *part;
  ASSERT_GE(p.vertexCount, 76);
  Box b = BoxOf(p);
  // The nose is the one point at the -z end, on the centre line.
  int nose = 0;
  for (int i = 0; i < p.vertexCount; ++i) {
    if (At(p, i).z < At(p, nose).z) nose = i;
  }
  EXPECT_NEAR(At(p, nose).x, 0, 0.01f);
  EXPECT_LT(At(p, nose).z, b.Middle(2) - 1.2f);
  std::set<float> xs;
  for (int exhaust : {42, 57, 75}) {
    SCOPED_TRACE(exhaust);
    V3 v = At(p, exhaust);
    EXPECT_GT(v.z, b.hi[2] - 0.15f) << "at the rear";
    xs.insert(std::round(v.x * 100));
  }
  EXPECT_EQ(xs.size(), 3u) << "three engines side by side";
}

// A 100-vertex end piece, then 32 links of 16 vertices kept together, in
// order along z.
TEST_F(GeneratedModels, TheChainsLinksAreRunsOfSixteenAlongZ) {
  const ModelPart* part = LoadPart("chain");
  ASSERT_NE(part, nullptr);
  const ModelPart& p = *part;
  ASSERT_GE(p.vertexCount, 612);
  float pitch = 0, previous = 0;
  for (int link = 0; link < 32; ++link) {
    SCOPED_TRACE(link);
    Box b = BoxOf(p, 100 + 16 * link, 16);
    for (int k = 0; k < 3; ++k) EXPECT_LT(b.Size(k), 12.0f) << "axis " << k;
    if (link > 0) {
      float step = b.Middle(2) - previous;
      EXPECT_GT(step, 3.0f);
      if (link > 1) {
        EXPECT_NEAR(step, pitch, 0.01f);
      }
      pitch = step;
    }
    previous = b.Middle(2);
  }
  // Each link's triangles stay within its own vertices.
  const MaterialGroup& g = p.groups[0];
  for (int t = 0; t < g.triangleCount; ++t) {
    int run = g.indices[t * 3] < 100 ? -1 : (g.indices[t * 3] - 100) / 16;
    for (int k = 1; k < 3; ++k) {
      int i = g.indices[t * 3 + k];
      ASSERT_EQ(i < 100 ? -1 : (i - 100) / 16, run) << "triangle " << t;
    }
  }
}

TEST_F(GeneratedModels, TheCursorEmitsFromItsTip) {
  const ModelPart* part = LoadPart("cursor");
  ASSERT_NE(part, nullptr);
  const ModelPart& p = *part;
  ASSERT_GE(p.vertexCount, 3);
  Box b = BoxOf(p);
  EXPECT_EQ(At(p, 0).y, b.hi[1]);
  EXPECT_NEAR(b.lo[1], 0, 0.01f);
  EXPECT_NEAR(At(p, 0).x, 0, 1e-4f);
  // The texture runs along its length.
  EXPECT_NEAR(p.texCoords[1], 1, 1e-5f);
  EXPECT_LT(At(p, 1).y, 1.0f);
  EXPECT_LT(At(p, 2).y, 1.0f);
}

// The importers' samples load whole, each writing its cache beside it, and
// the cache gives the same vertices again.
TEST_F(GeneratedModels, TheImportSamplesLoadAndCache) {
  std::string scratch = testing_support::MakeScratchFolder();
  struct Sample {
    const char* file;
    const char* name;
    int parts, vertices, triangles;
  } samples[] = {{"crate.3ds", "crate", 1, 24, 12}, {"gem.obj", "gem", 2, 10, 10}};
  snprintf(e->resourceFolder, sizeof e->resourceFolder, "%s", scratch.c_str());
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    std::vector<uint8_t> bytes = testing_support::ReadBytes(kFolder + s.file);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(testing_support::WriteBytes(scratch + s.file, bytes.data(), bytes.size()));
    std::vector<float> first;
    for (int pass = 0; pass < 2; ++pass) {
      Model* m = LoadModel(s.name);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(m->partCount, s.parts);
      int vertices = 0, triangles = 0;
      std::vector<float> all;
      for (int i = 0; i < m->partCount; ++i) {
        vertices += m->parts[i].vertexCount;
        for (int g = 0; g < m->parts[i].groupCount; ++g) triangles += m->parts[i].groups[g].triangleCount;
        all.insert(all.end(), m->parts[i].vertices, m->parts[i].vertices + m->parts[i].vertexCount * 3);
      }
      EXPECT_EQ(vertices, s.vertices);
      EXPECT_EQ(triangles, s.triangles);
      if (pass == 0) {
        first = all;
        EXPECT_TRUE(std::filesystem::exists(scratch + s.name + ".gfx"));
      } else {
        EXPECT_EQ(all, first);
      }
    }
  }
  // The crate's two materials are its two groups, the wood textured.
  Model* crate = LoadModel("crate");
  ASSERT_NE(crate, nullptr);
  ASSERT_EQ(crate->parts[0].groupCount, 2);
  testing_support::RemoveFolder(scratch);
}

}  // namespace
