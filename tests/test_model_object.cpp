// The model's setters on models built in memory: face culling's toggles,
// alpha and the transparent pass, blend modes, texture channels and the
// vertex operations.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "support/ModelFixtures.h"

namespace {

using testing_support::FreeModel;
using testing_support::GroupSpec;
using testing_support::NewModel;
using testing_support::PartSpec;

PartSpec Triangle(bool texCoords = true) {
  PartSpec p{"t", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {GroupSpec{{0, 1, 2}}, GroupSpec{{2, 1, 0}}}};
  if (texCoords) p.texCoords = {0, 0, 1, 0, 0, 1};
  return p;
}

class ModelObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = nullptr;
    e = (Engine*)calloc(1, sizeof(Engine));
    model = NewModel(e, {Triangle(), Triangle(false)});
  }
  void TearDown() override {
    FreeModel(model);
    free(e);
  }
  Engine* e;
  Model* model;
};

TEST_F(ModelObjectTest, FaceCullingTogglesBetweenCulledAndTwoSided) {
  EXPECT_EQ(model->frontFace, GL_CCW);
  EXPECT_EQ(model->frustumCulling, 1);
  struct Step {
    int mode;
    int frontFace;
    int frustumCulling;
  };
  // Mode 0 on a fresh model makes it two-sided and exempt from culling; a
  // second 0 culls it again (frustum culling stays off); 1 culls clockwise.
  const Step steps[] = {{0, 2, 0}, {0, GL_CCW, 0}, {1, GL_CW, 0}, {1, 2, 0}, {1, GL_CW, 0}, {7, 2, 0}};
  for (const Step& s : steps) {
    model->SetFaceCulling(s.mode);
    EXPECT_EQ(model->frontFace, s.frontFace) << s.mode;
    EXPECT_EQ(model->frustumCulling, s.frustumCulling) << s.mode;
  }
  // Back to counter-clockwise, the face normals face +z again.
  model->SetFaceCulling(0);
  EXPECT_FLOAT_EQ(model->parts[0].groups[0].faceNormals[2], 1);
}

TEST_F(ModelObjectTest, AlphaBelowOneMovesEveryGroupToTheTransparentPassForGood) {
  model->SetAlpha(0.5f);
  model->SetAlpha(1.0f);
  EXPECT_EQ(model->hasAlpha, 1);
  for (int p = 0; p < 2; ++p) {
    for (int g = 0; g < 2; ++g) {
      EXPECT_EQ(model->parts[p].groups[g].transparent, 1);
      EXPECT_EQ(model->parts[p].groups[g].diffuse[3], 1.0f);
    }
  }
  const float colour[4] = {0.1f, 0.2f, 0.3f, 0};
  model->SetColorAlpha(colour);
  EXPECT_EQ(model->parts[1].groups[1].diffuse[2], 0.3f);
  EXPECT_EQ(model->parts[1].groups[1].diffuse[3], 0.0f);
  model->SetDiffuse(1, 1, 1, 1);
  EXPECT_EQ(model->parts[0].groups[0].transparent, 1) << "the diffuse setter leaves the flags alone";
}

TEST_F(ModelObjectTest, BlendModesAreSetPerPartOrForAll) {
  model->SetBlendMode(-1, 6);
  EXPECT_EQ(model->parts[0].blendMode, 6);
  EXPECT_EQ(model->parts[1].blendMode, 6);
  model->SetBlendMode(-1, 9);  // no such mode
  model->SetBlendMode(2, 3);   // no such part
  model->SetBlendMode(1, 2);
  EXPECT_EQ(model->parts[0].blendMode, 6);
  EXPECT_EQ(model->parts[1].blendMode, 2);
}

TEST_F(ModelObjectTest, TextureChannelsReachOnlyPartsWithCoordinatesAndSlotsInUse) {
  e->textures[5].inUse = 1;
  e->textures[6].inUse = 1;
  e->textures[254].inUse = 1;
  model->SetTexture(5);
  EXPECT_EQ(model->parts[0].groups[1].diffuseTexture, 5);
  EXPECT_EQ(model->parts[1].groups[0].diffuseTexture, 0) << "a part without coordinates";
  model->SetTextureChannel(6, 1);
  model->SetTextureChannel(6, 2);
  model->SetTextureChannel(254, 99);  // any other channel is the diffuse one
  const MaterialGroup& g = model->parts[0].groups[0];
  EXPECT_EQ(g.envTexture, 6);
  EXPECT_EQ(g.lightmapTexture, 6);
  EXPECT_EQ(g.diffuseTexture, 254);
  model->SetTextureChannel(255, 0);
  model->SetTextureChannel(7, 0);  // free
  model->SetTextureChannel(-1, 0);
  EXPECT_EQ(g.diffuseTexture, 254);
  // A normal map with DOT3 on asks for the tangent space and builds it.
  e->useDot3 = 1;
  model->SetTextureChannel(6, 4);
  EXPECT_EQ(g.normalTexture, 6);
  EXPECT_EQ(model->wantsTangentSpace, 1);
  EXPECT_NE(model->parts[0].tangents, nullptr);
}

TEST_F(ModelObjectTest, VertexOperationsRecomputeTheModel) {
  model->ComputeNormals();
  model->dirty = 0;
  model->ScaleVertices(2, 3, 4);
  EXPECT_EQ(model->parts[0].vertices[3], 2);
  EXPECT_EQ(model->parts[0].vertices[7], 3);
  EXPECT_EQ(model->localBox[1][1], 3);
  EXPECT_EQ(model->dirty, 1);
  model->dirty = 0;
  model->OffsetVertices(10, 0, 0);
  EXPECT_EQ(model->parts[1].vertices[0], 10);
  EXPECT_EQ(model->localBox[7][0], 10);
  EXPECT_EQ(model->dirty, 0) << "an offset leaves the cull flag alone";
  model->TranslateVertices(-10, 0, 0);
  EXPECT_EQ(model->parts[1].vertices[0], 0);
  EXPECT_EQ(model->dirty, 1);
  EXPECT_FLOAT_EQ(model->parts[0].groups[0].faceNormals[2], 1);
  EXPECT_FLOAT_EQ(model->parts[0].groups[1].faceNormals[2], -1);
  model->SetSolid(false);
  EXPECT_EQ(model->primitive, GL_LINES);
  model->SetScale(1, 2, 2, 2);
  EXPECT_EQ(model->scaleOn, 1);
  EXPECT_EQ(model->parts[0].vertices[3], 2) << "the draw scale leaves the vertices alone";
}

TEST(ModelObject, SettersOnAModelWithoutPartsChangeOnlyTheModel) {
  Model* model = NewModel(nullptr);
  model->SetAlpha(0.5f);
  model->SetColor(1, 0, 0);
  model->SetBlendMode(-1, 2);
  model->ScaleVerticesUniform(3);
  model->SetFaceCulling(1);
  model->SetTexture(1);
  EXPECT_EQ(model->hasAlpha, 1);
  EXPECT_EQ(model->frontFace, GL_CW);
  // Moving or scaling the vertices of a model that has none changes nothing:
  // its box stays empty rather than turning inside out.
  model->dirty = 0;
  model->TranslateVertices(5, 6, 7);
  model->OffsetVertices(1, 1, 1);
  model->ScaleVertices(2, 2, 2);
  for (const auto& corner : model->localBox) {
    for (float c : corner) EXPECT_EQ(c, 0);
  }
  EXPECT_EQ(model->matrix[12], 0);
  EXPECT_EQ(model->dirty, 0);
  FreeModel(model);
}

}  // namespace
