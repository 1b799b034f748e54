// The model cache file: the exact bytes of a small model, a round trip over
// the features a file can carry, older and byte-swapped files, and damaged
// files (every prefix of a good one, impossible counts, stray indices), which
// must be refused without reading past the data or leaking.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "support/ImageFixtures.h"
#include "support/ModelFixtures.h"

namespace {

using testing_support::ByteWriter;
using testing_support::FreeModel;
using testing_support::GroupSpec;
using testing_support::NewModel;
using testing_support::PartSpec;

// The banner is 34 characters long, the value of the length byte that TriangleFile and
// HandMadeFile put before it. A change of its length moves every offset in the enum further down.
const char kBanner[] = "IX86 KestrinEngine <****qarvu****>";

// One counter-clockwise triangle in the plane z = 0, so its computed face and vertex normals are
// +z, as TriangleFile spells them out. Three vertices have three coordinates, so the reader has
// nothing to pad or cut.
PartSpec TrianglePart(const std::string& name) {
  PartSpec part;
  part.name = name;
  part.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  part.texCoords = {0, 0, 1, 0, 0, 1};
  part.groups = {GroupSpec{{0, 1, 2}}};
  return part;
}

// The file the writer must produce for TrianglePart("tri") with its
// normals computed, field by field; a group of other triangles (each with
// face normal +z) or other stored texture coordinates make damaged variants.
std::vector<uint8_t> TriangleFile(const std::vector<uint16_t>& indices = {0, 1, 2},
                                  const std::vector<float>& texCoords = {0, 0, 1, 0, 0, 1}) {
  ByteWriter w;
  w.U8(34);
  w.Text(kBanner);
  w.U8(3);
  w.U8(0);
  w.I32(1);                                    // parts
  w.I32(0);                                    // index
  w.U8(3);
  w.Text("tri");
  w.I32(3);
  w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});       // vertices
  w.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1});       // normals
  // The count is in pairs and follows the argument, not the three vertices, so a caller can store
  // one pair or five. The vertex count above stays 3 either way.
  w.I32((int32_t)texCoords.size() / 2);
  w.Floats(texCoords);
  w.I32(1);                                    // groups
  w.U8(0);                                     // no texture
  w.I32((int32_t)indices.size() / 3);
  for (uint16_t i : indices) w.U16(i);
  // Each triangle gets its face normal, a stray one included, because the reader has to step over
  // as many normals as the triangle count says.
  for (size_t t = 0; t < indices.size() / 3; ++t) w.Floats({0, 0, 1});
  w.I32(0);                                    // no lightmap
  // Twelve floats in fours. The second four are the diffuse colour, which is how later tests find
  // diffuse[0] at 1.
  w.Floats({0.2f, 0.2f, 0.2f, 0.2f, 1, 1, 1, 1, 0, 0, 0, 1});
  w.I32(0);                                    // no tangents
  return w.bytes;
}

// SaveGfx changes the extension inside the caller's buffer, so it needs writable, terminated
// storage and not a c_str(). The path to read back is then taken from that buffer: "m.obj" becomes
// "m.gfx", of equal length, so the buffer needs no spare room. Repeated calls with the default
// name replace the same file.
std::vector<uint8_t> SaveToBytes(Model* model, const std::string& folder, const char* file = "m.obj") {
  std::string path = folder + file;
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back(0);
  EXPECT_TRUE(model->SaveGfx(buffer.data(), 0));
  std::string written(buffer.data());
  EXPECT_EQ(written.substr(written.size() - 4), ".gfx");
  return testing_support::ReadBytes(written);
}

// The counts are asserted because they set the lengths of the comparisons below; a mismatch leaves
// this function, though not the calling test. Sizes are per element: 12 bytes for three floats, 8
// for a coordinate pair, 6 for three 16-bit indices, 16 for a colour. Comparing bytes means that
// even 0 and -0 differ. Names, lightmap coordinates and tangents are left to the caller.
void ExpectSameGeometry(const Model* a, const Model* b) {
  ASSERT_EQ(a->partCount, b->partCount);
  for (int p = 0; p < a->partCount; ++p) {
    const ModelPart& pa = a->parts[p];
    const ModelPart& pb = b->parts[p];
    ASSERT_EQ(pa.vertexCount, pb.vertexCount) << "part " << p;
    ASSERT_EQ(pa.texCoordCount, pb.texCoordCount);
    ASSERT_EQ(pa.groupCount, pb.groupCount);
    EXPECT_EQ(0, memcmp(pa.vertices, pb.vertices, pa.vertexCount * 12));
    EXPECT_EQ(0, memcmp(pa.normals, pb.normals, pa.vertexCount * 12));
    EXPECT_EQ(0, memcmp(pa.texCoords, pb.texCoords, pa.texCoordCount * 8));
    for (int g = 0; g < pa.groupCount; ++g) {
      const MaterialGroup& ga = pa.groups[g];
      const MaterialGroup& gb = pb.groups[g];
      ASSERT_EQ(ga.triangleCount, gb.triangleCount);
      EXPECT_EQ(0, memcmp(ga.indices, gb.indices, ga.triangleCount * 6));
      EXPECT_EQ(0, memcmp(ga.faceNormals, gb.faceNormals, ga.triangleCount * 12));
      EXPECT_EQ(0, memcmp(ga.diffuse, gb.diffuse, 16));
      EXPECT_EQ(0, memcmp(ga.ambient, gb.ambient, 16));
      EXPECT_EQ(0, memcmp(ga.specular, gb.specular, 16));
    }
  }
}

// One model, made on the first Read, takes all later reads of a test. Each read must therefore
// replace what the one before left, and a refused one must leave the model empty.
class ModelCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = nullptr;
    folder = testing_support::MakeScratchFolder();
  }
  void TearDown() override {
    FreeModel(read);
    testing_support::RemoveFolder(folder);
  }
  // The size is passed apart from the vector, and the model is created without an engine, so these
  // files name no textures.
  bool Read(const std::vector<uint8_t>& bytes, size_t size) {
    if (!read) read = NewModel(nullptr);
    return read->ReadGfx(bytes.data(), size);
  }
  bool Read(const std::vector<uint8_t>& bytes) { return Read(bytes, bytes.size()); }
  std::string folder;
  Model* read = nullptr;
};

// The 236 bytes are 37 up to the part count, 12 for count, index and name, 76 for vertices and
// normals, 28 for coordinates, 27 for the group up to its face normal, then 4, 48 and 4 for
// lightmap count, colours and tangent count.
TEST_F(ModelCacheTest, AOneTrianglePartIsWrittenByteForByte) {
  Model* model = NewModel(nullptr, {TrianglePart("tri")});
  model->ComputeNormals();
  std::vector<uint8_t> bytes = SaveToBytes(model, folder);
  EXPECT_EQ(bytes.size(), 236u);
  EXPECT_EQ(bytes, TriangleFile());
  // Nothing but the model file is left in the folder.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);

  ASSERT_TRUE(Read(bytes));
  ExpectSameGeometry(model, read);
  EXPECT_STREQ(read->parts[0].name, "tri");
  FreeModel(model);
}

TEST_F(ModelCacheTest, FeaturesSurviveARoundTrip) {
  struct Case {
    const char* what;
    std::string name;
    // The name as it comes back: "tenletters" keeps its first eight characters, and an empty name
    // returns as "unknow".
    std::string readName;
    bool lightmap;
    bool tangents;
    bool texCoords;
  };
  const Case cases[] = {
      {"long name", "tenletters", "tenlette", false, false, true},
      {"empty name", "", "unknow", false, false, true},
      {"lightmap coordinates", "lit", "lit", true, false, true},
      {"tangents", "bumpy", "bumpy", false, true, true},
      {"no texture coordinates", "bare", "bare", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartSpec spec = TrianglePart(c.name);
    if (!c.texCoords) spec.texCoords.clear();
    // The varied part comes first, so an optional block written or read at the wrong length would
    // shift the plain second part, and its comparison would fail.
    Model* model = NewModel(nullptr, {spec, TrianglePart("second")});
    model->ComputeNormals();
    ModelPart& part = model->parts[0];
    if (c.lightmap) {
      part.groups[0].lightmapCoords = (int32_t*)malloc(12 * sizeof(int32_t));
      // The values run from -3 to 10997, so the sign and more than one byte of each number have to
      // survive.
      for (int i = 0; i < 12; ++i) part.groups[0].lightmapCoords[i] = i * 1000 - 3;
    }
    // The argument forces the computation; with false a plain model like this one would keep null
    // tangents.
    if (c.tangents) model->ComputeTangentSpace(true);
    std::vector<uint8_t> bytes = SaveToBytes(model, folder);
    ASSERT_TRUE(Read(bytes));
    if (!c.texCoords) {
      // Drawn per vertex: the reader gives every vertex a zero coordinate.
      part.texCoordCount = 3;
      part.texCoords = (float*)calloc(6, sizeof(float));
    }
    ExpectSameGeometry(model, read);
    EXPECT_STREQ(read->parts[0].name, c.readName.c_str());
    const MaterialGroup& group = read->parts[0].groups[0];
    // Asserted, since the comparison that follows goes through the pointer.
    ASSERT_EQ(group.lightmapCoords != nullptr, c.lightmap);
    if (c.lightmap) {
      EXPECT_EQ(0, memcmp(group.lightmapCoords, part.groups[0].lightmapCoords, 48));
    }
    ASSERT_EQ(read->parts[0].tangents != nullptr, c.tangents);
    if (c.tangents) {
      EXPECT_EQ(0, memcmp(read->parts[0].tangents, part.tangents, 36));
      EXPECT_EQ(0, memcmp(read->parts[0].binormals, part.binormals, 36));
    }
    FreeModel(model);
  }
}

// A file in the older layout or the other byte order, made by hand.
std::vector<uint8_t> HandMadeFile(bool bigEndian, int version, int flag) {
  // The versions differ by what they leave out: version 1 has neither vertex nor face normals, and
  // versions 1 and 2 lack the tangent count that ends a part. The byte order must be set before
  // the first number is written.
  ByteWriter w;
  w.bigEndian = bigEndian;
  w.U8(34);
  std::string banner = kBanner;
  if (bigEndian) banner[0] = 'M';
  w.Text(banner);
  w.U8((uint8_t)version);
  w.U8((uint8_t)flag);
  w.I32(2);
  for (int p = 0; p < 2; ++p) {
    w.I32(p);
    w.U8(2);
    w.Text(p ? "p1" : "p0");
    w.I32(3);
    // The part number is the z of its vertices, so the two parts cannot be mistaken for each
    // other.
    w.Floats({0, 0, (float)p, 2, 0, (float)p, 0, 2, (float)p});
    if (version >= 2) w.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1});
    w.I32(3);
    w.Floats({0, 0, 1, 0, 0, 1});
    w.I32(1);
    w.U8(0);
    w.I32(1);
    w.U16(0);
    w.U16(1);
    w.U16(2);
    if (version >= 2) w.Floats({0, 0, 1});
    w.I32(0);
    w.Floats({0.1f, 0.2f, 0.3f, 1, 0.5f, 0.6f, 0.7f, 0.8f, 0, 0, 0, 1});
    if (version >= 3) w.I32(0);
  }
  return w.bytes;
}

TEST_F(ModelCacheTest, OlderAndByteSwappedFilesAreReadAndAFlaggedFileIsRefused) {
  ASSERT_TRUE(Read(HandMadeFile(false, 3, 0)));
  Model* reference = read;
  // The fixture gives up the model, so the next Read makes a new one and the reference stays
  // intact. From here the test has to free it.
  read = nullptr;
  // Version 2 has no tangent block: the second part follows the groups.
  ASSERT_TRUE(Read(HandMadeFile(false, 2, 0)));
  ExpectSameGeometry(reference, read);
  EXPECT_STREQ(read->parts[1].name, "p1");
  EXPECT_FLOAT_EQ(read->parts[1].vertices[2], 1);
  // The other byte order, every number reversed.
  ASSERT_TRUE(Read(HandMadeFile(true, 3, 0)));
  ExpectSameGeometry(reference, read);
  EXPECT_FLOAT_EQ(read->parts[0].groups[0].diffuse[3], 0.8f);
  // Version 1 has no normals; they are worked out on reading.
  ASSERT_TRUE(Read(HandMadeFile(false, 1, 0)));
  // The comparison is bytewise, so the computed normals must equal the stored (0, 0, 1) exactly.
  ExpectSameGeometry(reference, read);

  // The model still holds two parts from the read before, so the empty result shows that a refusal
  // clears them.
  EXPECT_FALSE(Read(HandMadeFile(false, 3, 1)));
  EXPECT_EQ(read->partCount, 0);
  EXPECT_EQ(read->parts, nullptr);
  FreeModel(reference);
}

// Two parts, tangents and a lightmap block put every optional section somewhere under the cuts.
// Reading the whole file at the end shows that the refusals came from the cuts and not from the
// content.
TEST_F(ModelCacheTest, EveryPrefixOfAGoodFileIsRefused) {
  Model* model = NewModel(nullptr, {TrianglePart("a"), TrianglePart("b")});
  model->ComputeNormals();
  model->ComputeTangentSpace(true);
  model->parts[1].groups[0].lightmapCoords = (int32_t*)calloc(12, sizeof(int32_t));
  std::vector<uint8_t> bytes = SaveToBytes(model, folder);
  FreeModel(model);
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so that a read past them is caught.
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + n);
    EXPECT_FALSE(Read(prefix)) << n << " bytes";
    ASSERT_EQ(read->partCount, 0);
    ASSERT_EQ(read->parts, nullptr);
  }
  EXPECT_TRUE(Read(bytes));
}

// Offsets into the triangle file of ExpectedTriangleFile.
enum {
  // Length byte 1, banner 34, version 1 and flag 1 make 37.
  kPartCountAt = 37,
  // 37 plus part count 4, index 4, name length 1 and "tri" 3.
  kVertexCountAt = 49,
  // 49 plus the count 4 and 36 bytes each of vertices and normals.
  kTexCoordCountAt = 125,
  // 125 plus the count 4 and three pairs of 8 bytes.
  kGroupCountAt = 153,
  // 153 plus the count 4 and the texture byte 1.
  kTriangleCountAt = 158,
};

TEST_F(ModelCacheTest, ImpossibleCountsAreRefused) {
  const std::vector<uint8_t> good = TriangleFile();
  ASSERT_TRUE(Read(good));
  struct Case {
    const char* what;
    size_t at;
    // Unsigned, to hold the bit pattern of a negative count: 0xFFFFFFFF is read as -1. The pattern
    // 0x40000000 times 8 bytes a pair is 2^33, which wraps to 0 in 32 bits, so a size check has to
    // be made in wider arithmetic or by division.
    uint32_t value;
  };
  const Case cases[] = {
      {"negative part count", kPartCountAt, 0xFFFFFFFFu},
      {"huge part count", kPartCountAt, 0x7FFFFFFFu},
      {"two parts in a file of one", kPartCountAt, 2},
      {"more vertices than 16-bit indices reach", kVertexCountAt, kMaxPartVertices + 1},
      {"negative vertex count", kVertexCountAt, 0x80000000u},
      {"huge texture-coordinate count", kTexCoordCountAt, 0x40000000u},
      {"negative texture-coordinate count", kTexCoordCountAt, 0xFFFFFFFFu},
      {"most negative texture-coordinate count", kTexCoordCountAt, 0x80000000u},
      {"more texture coordinates than the file holds", kTexCoordCountAt, 64},
      {"negative group count", kGroupCountAt, 0xFFFFFFFEu},
      {"huge triangle count", kTriangleCountAt, 0x7FFFFFFFu},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    // Every case starts from the good bytes, so just one count is wrong at a time.
    w.bytes = good;
    w.PatchU32(c.at, c.value);
    EXPECT_FALSE(Read(w.bytes)) << c.what;
    EXPECT_EQ(read->parts, nullptr) << c.what;
  }
}

TEST_F(ModelCacheTest, StrayTrianglesAreDroppedAndTextureCoordinatesFitTheVertices) {
  // The middle triangle names vertex 3 of a part of three.
  ASSERT_TRUE(Read(TriangleFile({0, 1, 2, 3, 1, 2, 2, 1, 0})));
  const MaterialGroup& group = read->parts[0].groups[0];
  ASSERT_EQ(group.triangleCount, 2);
  // The third triangle moves up into the place of the dropped one, and the order is kept.
  const uint16_t kept[6] = {0, 1, 2, 2, 1, 0};
  EXPECT_EQ(0, memcmp(group.indices, kept, sizeof kept));

  // One stored coordinate for three vertices: padded with zeros.
  ASSERT_TRUE(Read(TriangleFile({0, 1, 2}, {0.5f, 0.25f})));
  ASSERT_EQ(read->parts[0].texCoordCount, 3);
  EXPECT_EQ(read->parts[0].texCoords[0], 0.5f);
  EXPECT_EQ(read->parts[0].texCoords[5], 0.0f);

  // Five for three: cut, and what follows them is still read in place.
  ASSERT_TRUE(Read(TriangleFile({0, 1, 2}, {0, 0, 1, 0, 0, 1, 7, 7, 8, 8})));
  ASSERT_EQ(read->parts[0].texCoordCount, 3);
  EXPECT_EQ(read->parts[0].texCoords[5], 1.0f);
  EXPECT_EQ(read->parts[0].groups[0].triangleCount, 1);
  // Only 24 of the 40 coordinate bytes are kept, but all 40 must be passed over; otherwise the
  // group count and the colours would be read 16 bytes too early.
  EXPECT_EQ(read->parts[0].groups[0].diffuse[0], 1.0f);
}

TEST_F(ModelCacheTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  Model* model = NewModel(nullptr, {TrianglePart("tri")});
  char missing[512];
  snprintf(missing, sizeof missing, "%snot/there/m.3ds", folder.c_str());
  EXPECT_FALSE(model->SaveGfx(missing, 0));
  // The extension is replaced in the buffer even when the save fails.
  EXPECT_STREQ(missing + strlen(missing) - 4, ".gfx");

  // A target that is a folder cannot be replaced; what is there stays.
  std::filesystem::create_directory(folder + "busy.gfx");
  char busy[512];
  snprintf(busy, sizeof busy, "%sbusy.obj", folder.c_str());
  EXPECT_FALSE(model->SaveGfx(busy, 0));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "busy.gfx"));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries += entry.exists();
  // The one entry is the folder busy.gfx itself.
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";

  EXPECT_FALSE(model->LoadGfx((folder + "absent.gfx").c_str()));
  FreeModel(model);
}

}  // namespace
