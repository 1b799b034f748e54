// Mesh geometry without a GL context: boxes from truncated coordinates, the
// box centre, face and vertex normals, the tangent space of a flat quad,
// the model matrix, and culling against planes set by hand.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "engine/Engine.h"
#include "engine/Matrix4.h"
#include "engine/Model.h"
#include "support/ModelFixtures.h"

namespace {

using testing_support::FreeModel;
using testing_support::GroupSpec;
using testing_support::NewModel;
using testing_support::PartSpec;

PartSpec Part(std::vector<float> vertices, std::vector<uint16_t> indices = {}, std::vector<float> uv = {}) {
  PartSpec p;
  p.name = "p";
  p.vertices = std::move(vertices);
  p.texCoords = std::move(uv);
  if (!indices.empty()) p.groups = {GroupSpec{std::move(indices)}};
  return p;
}

void ExpectBox(const float box[8][3], float x0, float y0, float z0, float x1, float y1, float z1) {
  // Corner 7 holds the minima and corner 1 the maxima; corner 0 is (x-, y+, z+).
  EXPECT_EQ(box[7][0], x0);
  EXPECT_EQ(box[7][1], y0);
  EXPECT_EQ(box[7][2], z0);
  EXPECT_EQ(box[1][0], x1);
  EXPECT_EQ(box[1][1], y1);
  EXPECT_EQ(box[1][2], z1);
  EXPECT_EQ(box[0][0], x0);
  EXPECT_EQ(box[0][1], y1);
  EXPECT_EQ(box[0][2], z1);
  EXPECT_EQ(box[6][0], x1);
  EXPECT_EQ(box[6][1], y0);
  EXPECT_EQ(box[6][2], z0);
}

TEST(ModelGeometry, BoxesTruncateTowardZeroAndEmptyPartsAddNothing) {
  struct Case {
    const char* what;
    std::vector<float> vertices;
    float lo[3], hi[3];
    float centre[3];
  };
  const Case cases[] = {
      {"2.9 and -2.9", {2.9f, 0, 0, -2.9f, 1.5f, -7.99f}, {-2, 0, -7}, {2, 1, 0}, {0, 0.5f, -3.5f}},
      {"all within one unit", {0.9f, -0.9f, 0.5f, -0.5f, 0.2f, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"flat at y 5", {0, 5, 0, 4, 5, 2}, {0, 5, 0}, {4, 5, 2}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty part beside it leaves the model box alone and keeps its own
    // start values.
    Model* model = NewModel(nullptr, {Part(c.vertices), Part({})});
    model->ComputeBounds();
    ExpectBox(model->localBox, c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]);
    ExpectBox(model->parts[0].localBox, c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]);
    ExpectBox(model->parts[1].localBox, 65535, 65535, 65535, -65535, -65535, -65535);
    float centre[3];
    model->BoxCenter(centre);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(centre[i], c.centre[i]);
    FreeModel(model);
  }
}

TEST(ModelGeometry, CentringMovesTheBoxCentreToTheOrigin) {
  Model* model = NewModel(nullptr, {Part({10, 20, 30, 14, 24, 34, 10, 24, 30}, {0, 1, 2})});
  model->ComputeBounds();
  model->CenterOnOrigin();
  EXPECT_EQ(model->parts[0].vertices[0], -2);
  EXPECT_EQ(model->parts[0].vertices[4], 2);
  EXPECT_EQ(model->parts[0].vertices[5], 2);
  ExpectBox(model->localBox, -2, -2, -2, 2, 2, 2);
  EXPECT_EQ(model->dirty, 1);
  FreeModel(model);
}

TEST(ModelGeometry, NormalsPerTriangleAndTheirMeanPerVertex) {
  // Triangle 0 faces +z, triangle 1 (sharing vertices 0 and 1) faces -y,
  // triangle 2 is degenerate, triangle 3 names vertex 4 twice.
  Model* model = NewModel(nullptr, {Part({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1, 5, 5, 5, 6, 5, 5},
                                         {0, 1, 2, 0, 3, 1, 4, 4, 4, 4, 4, 5})});
  model->ComputeNormals();
  const MaterialGroup& g = model->parts[0].groups[0];
  const float faces[4][3] = {{0, 0, 1}, {0, -1, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(g.faceNormals[t * 3 + i], faces[t][i]) << t;
  }
  const float* n = model->parts[0].normals;
  // Shared corners take the mean, not normalised again.
  const float vertices[6][3] = {{0, -0.5f, 0.5f}, {0, -0.5f, 0.5f}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int v = 0; v < 6; ++v) {
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(n[v * 3 + i], vertices[v][i]) << v;
  }
  // Clockwise models have their face normals negated.
  model->SetFaceCulling(1);
  EXPECT_EQ(model->frontFace, GL_CW);
  EXPECT_FLOAT_EQ(g.faceNormals[2], -1);
  EXPECT_FLOAT_EQ(n[2 * 3 + 2], -1);
  FreeModel(model);
}

TEST(ModelGeometry, AFlatQuadHasTangentAlongUAndBinormalAlongV) {
  for (int frontFace : {GL_CCW, GL_CW}) {
    Model* model = NewModel(nullptr, {Part({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3},
                                           {0, 0, 1, 0, 1, 1, 0, 1})});
    model->frontFace = frontFace;
    model->ComputeNormals();
    model->ComputeTangentSpace(true);
    const ModelPart& p = model->parts[0];
    ASSERT_NE(p.tangents, nullptr);
    for (int v = 0; v < 4; ++v) {
      EXPECT_FLOAT_EQ(p.tangents[v * 3 + 0], 1) << v;
      EXPECT_FLOAT_EQ(p.tangents[v * 3 + 1], 0) << v;
      EXPECT_FLOAT_EQ(p.binormals[v * 3 + 1], 1) << v;
      EXPECT_FLOAT_EQ(p.binormals[v * 3 + 0], 0) << v;
    }
    EXPECT_EQ(p.groups[0].cornerTangents, nullptr);
    EXPECT_EQ(p.groups[0].cornerBinormals, nullptr);
    FreeModel(model);
  }
  // Not forced, nothing happens unless DOT3 is on and the model wants it.
  Model* model = NewModel(nullptr, {Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})});
  model->ComputeTangentSpace(false);
  EXPECT_EQ(model->parts[0].tangents, nullptr);
  FreeModel(model);
}

TEST(ModelGeometry, TheMatrixTranslatesThenRotatesAndMovesTheWorldBoxes) {
  Model* model = NewModel(nullptr, {Part({-1, -1, -1, 1, 1, 1}, {})});
  model->ComputeBounds();
  model->SetPosition(1, 2, 3);
  EXPECT_EQ(model->position[0], 1);
  EXPECT_EQ(model->position[1], 2);
  EXPECT_EQ(model->position[2], -3);
  EXPECT_EQ(model->matrix[12], 1);
  EXPECT_EQ(model->matrix[14], -3);
  EXPECT_EQ(model->worldBox[1][0], 2);
  EXPECT_EQ(model->parts[0].worldBox[7][2], -4);
  // 90 degrees about y then a stored z: x goes to -z.
  model->SetRotation(0, 90, 0);
  float p[3] = {1, 0, 0}, out[3];
  MatrixTransformPoint(model->matrix, p, out);
  EXPECT_FLOAT_EQ(out[0], 1);
  EXPECT_NEAR(out[2], -4, 1e-6);
  FreeModel(model);
}

TEST(ModelGeometry, CullingTestsTheModelBoxThenEachPart) {
  Engine* e = (Engine*)calloc(1, sizeof(Engine));
  // One plane (x > 0) and five that pass everything.
  float planes[6][4] = {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  memcpy(e->frustumPlanes, planes, sizeof planes);
  Model* model = NewModel(e, {Part({2, 0, 0, 3, 1, 1}), Part({-3, 0, 0, -2, 1, 1})});
  model->ComputeBounds();
  model->SetPosition(0, 0, 0);
  model->Cull();
  EXPECT_EQ(model->visible, 1);
  EXPECT_EQ(model->parts[0].visible, 1);
  EXPECT_EQ(model->parts[1].visible, 0);
  // Moved fully behind the plane: the parts keep their last answer.
  model->SetPosition(-10, 0, 0);
  model->Cull();
  EXPECT_EQ(model->visible, 0);
  EXPECT_EQ(model->parts[0].visible, 1);
  // A box touching the plane from behind (part 1 now from x -1 to 0) is
  // outside it.
  model->SetPosition(2, 0, 0);
  model->Cull();
  EXPECT_EQ(model->visible, 1);
  EXPECT_EQ(model->parts[0].visible, 1);
  EXPECT_EQ(model->parts[1].visible, 0);
  // Without frustum culling everything is visible, wherever it is.
  model->SetPosition(-1000, 0, 0);
  model->SetFrustumCulling(0);
  model->Cull();
  EXPECT_EQ(model->visible, 1);
  EXPECT_EQ(model->parts[0].visible, 1);
  EXPECT_EQ(model->parts[1].visible, 1);
  FreeModel(model);
  free(e);
}

TEST(ModelGeometry, ARibbonStripIsTwoRowsOf32WithTheBandBetweenThem) {
  // Built over a model that already has parts: they go, the strip is all.
  Model* model = NewModel(nullptr, {Part({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}), Part({0, 0, 0})});
  ASSERT_TRUE(Model::BuildRibbonStrip(model));
  ASSERT_EQ(model->partCount, 1);
  const ModelPart& part = model->parts[0];
  ASSERT_EQ(part.vertexCount, 64);
  ASSERT_EQ(part.groupCount, 1);
  ASSERT_EQ(part.groups[0].triangleCount, 62);
  for (int i = 0; i < 32; ++i) {
    const float* top = part.vertices + 3 * i;
    const float* bottom = part.vertices + 3 * (32 + i);
    EXPECT_EQ(top[0], 5.0f * i);
    EXPECT_EQ(top[1], 5);
    EXPECT_EQ(bottom[0], 5.0f * i);
    EXPECT_EQ(bottom[1], -5);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(bottom[2], 0);
  }
  const uint16_t* t = part.groups[0].indices;
  const uint16_t first[6] = {0, 1, 32, 1, 33, 32};
  const uint16_t last[6] = {30, 31, 62, 31, 63, 62};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(t[k], first[k]);
    EXPECT_EQ(t[6 * 30 + k], last[k]);
  }
  // Every triangle winds the same way, so the whole band faces one side,
  // and every vertex gets that normal.
  for (int f = 0; f < 62; ++f) ASSERT_FLOAT_EQ(part.groups[0].faceNormals[3 * f + 2], -1) << f;
  for (int v = 0; v < 64; ++v) ASSERT_FLOAT_EQ(part.normals[3 * v + 2], -1) << v;
  FreeModel(model);
  EXPECT_FALSE(Model::BuildRibbonStrip(nullptr));
}

}  // namespace
