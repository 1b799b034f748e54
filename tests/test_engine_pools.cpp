// The object table: fixed slot ranges, the lowest free slot, full ranges, the
// for-model bindings, the two screen-effect singletons, the removal of a
// dynamic texture and the teardown of the whole scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;

// Checks how the engine hands out, counts and frees entries in its one table of object pointers.
// Each pool owns a fixed stretch of that table, an add call returns an index relative to the start
// of its stretch, and a separate count per pool follows the highest occupied slot. The tests work
// through the fixture's engine, and a shared list of pools drives those that fill the whole table.
// The rest cover binding to a model, screen effects, missing model files, clearing the scene and
// the blank model part.
class PoolsTest : public EngineTest {};

// One pool as the tests see it: slots is its capacity, while countIndex is a position in
// objectCounts, not a count. add returns the new slot, or -1 when the pool is full.
struct RangeCase {
  const char* kind;
  int first;
  int slots;
  int countIndex;
  std::function<int(Engine*)> add;
};

// The lambdas capture nothing and take the engine as an argument, so the list can be built afresh
// by any test.
std::vector<RangeCase> Ranges() {
  return {
      {"model", kModelFirst, 999, kModelCount, [](Engine* e) { return e->AddModel("none", false); }},
      {"lens flare", kLensFlareFirst, 999, kLensFlareCount, [](Engine* e) { return e->AddLensFlare(); }},
      {"light", kLightFirst, 8, kLightCount, [](Engine* e) { return e->AddLight(); }},
      {"ripple", kRippleEffectFirst, 999, kRippleEffectCount,
       [](Engine* e) { return e->AddRippleEffect(); }},
      {"wave", kWaveSurfaceFirst, 999, kWaveSurfaceCount, [](Engine* e) { return e->AddWaveSurface(); }},
      {"dynamic texture", kDynamicTextureFirst, 999, kDynamicTextureCount,
       [](Engine* e) { return e->AddDynamicTexture(); }},
      {"particle system", kParticleSystemFirst, 999, kParticleSystemCount,
       [](Engine* e) { return e->AddParticleSystem(); }},
      {"animator", kAnimatorFirst, 999, kAnimatorCount, [](Engine* e) { return e->AddAnimator(); }},
      {"motion path", kMotionPathFirst, 999, kMotionPathCount,
       [](Engine* e) { return e->AddMotionPath(); }},
  };
}

// The pools stay full as the loop moves on, so the order of the rows matters: a pool lying
// directly behind another must come after it, or the check of the next entry would find an object
// there.
TEST_F(PoolsTest, EachRangeFillsFromItsFirstEntryAndRefusesWhenFull) {
  for (const RangeCase& range : Ranges()) {
    SCOPED_TRACE(range.kind);
    for (int i = 0; i < range.slots; ++i) {
      ASSERT_EQ(range.add(e), i);
      ASSERT_NE(e->objects[range.first + i], nullptr);
    }
    EXPECT_EQ(e->objectCounts[range.countIndex], range.slots);
    // Full: -1, and nothing outside the range was touched.
    EXPECT_EQ(range.add(e), -1);
    EXPECT_EQ(e->objectCounts[range.countIndex], range.slots);
    // The first condition keeps the read inside the table when a range ends at its very end.
    if (range.first + range.slots < kObjectTableSize && range.first + range.slots != kSingletonFirst) {
      EXPECT_EQ(e->objects[range.first + range.slots], nullptr);
    }
  }
  // Every pool is full by now, so a zero here shows that none of them counts in this entry.
  EXPECT_EQ(e->objectCounts[4], 0);
  EXPECT_EQ(e->objects[kUnusedSingletonEntry], nullptr);
}

TEST_F(PoolsTest, AddTakesTheLowestFreeSlotAndTheCountIsAHighWaterMark) {
  EXPECT_EQ(e->AddParticleSystem(), 0);
  // Literal entries pin the table layout itself; a moved range would still pass the test above,
  // which uses the constants.
  EXPECT_NE(e->objects[7001], nullptr);
  EXPECT_EQ(e->AddParticleSystem(), 1);
  EXPECT_NE(e->objects[7002], nullptr);
  EXPECT_EQ(e->AddLight(), 0);
  EXPECT_NE(e->objects[3996], nullptr);

  for (int i = 0; i < 4; ++i) e->AddDynamicTexture();
  e->RemoveDynamicTexture(1);
  // Slots 0, 2 and 3 remain, so the count is 3 + 1 = 4 and not the number of live objects.
  EXPECT_EQ(e->objectCounts[kDynamicTextureCount], 4);
  EXPECT_EQ(e->AddDynamicTexture(), 1);  // the hole is filled first
  EXPECT_EQ(e->objectCounts[kDynamicTextureCount], 4);
}

// No model exists here: the adds store the given number as it is, even -1.
TEST_F(PoolsTest, ForModelAddsBindTheirObjectOrReturnMinusOneWhenFull) {
  int light = e->AddLightFor(3);
  ASSERT_EQ(light, 0);
  EXPECT_EQ(e->GetLight(light)->followModel, 3);
  EXPECT_EQ(e->GetLensFlare(e->AddLensFlareFor(4))->attachedModel, 4);
  EXPECT_EQ(e->GetParticleSystem(e->AddParticleSystemFor(5))->attachedModel, 5);
  EXPECT_EQ(e->GetMotionPath(e->AddMotionPathFor(-1))->target, -1);
  EXPECT_EQ(e->GetAnimator(e->AddAnimatorFor(6))->model, 6);
  EXPECT_EQ(e->GetDynamicTexture(e->AddDynamicTextureFor(7))->targetModel, 7);
  RippleEffect* ripple = e->GetRippleEffect(e->AddRippleEffectFor(8));
  EXPECT_EQ(ripple->model, 8);
  EXPECT_EQ(ripple->part, 0);
  WaveSurface* wave = e->GetWaveSurface(e->AddWaveSurfaceFor(9));
  EXPECT_EQ(wave->model, 9);
  EXPECT_EQ(wave->part, 0);

  // Slot 0 is already taken by the bound wave, so this fills what is left and stops at the first
  // -1.
  while (e->AddWaveSurface() >= 0) {
  }
  EXPECT_EQ(e->AddWaveSurfaceFor(2), -1);
  for (int i = 1; i < 8; ++i) e->AddLight();
  EXPECT_EQ(e->AddLightFor(2), -1);  // the ninth light
}

// A failed load shows only in partCount, since the add still returns a valid index. Equal names
// are not merged: the second add gets slot 1.
TEST_F(PoolsTest, AModelWhoseFileIsMissingKeepsItsSlot) {
  EXPECT_EQ(e->AddModel("no such model", true), 0);
  Model* model = e->GetModel(0);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->partCount, 0);
  EXPECT_STREQ(model->name, "no such model");
  EXPECT_EQ(e->AddModel("no such model", true), 1);
  // A name longer than the field is not found either, and not cut.
  const std::string longName(400, 'n');
  EXPECT_EQ(e->AddModel(longName.c_str(), false), 2);
  EXPECT_EQ(e->GetModel(2)->partCount, 0);
  EXPECT_STREQ(e->GetModel(2)->name, "");
}

TEST_F(PoolsTest, SingletonsAreCreatedOnceAndTheGlowCanBeRemade) {
  EXPECT_TRUE(e->CreateFeedbackEffect());
  FeedbackEffect* feedback = e->GetFeedbackEffect();
  EXPECT_FALSE(e->CreateFeedbackEffect());
  // The refused call must leave the first object in place, so pointers already held stay good.
  EXPECT_EQ(e->GetFeedbackEffect(), feedback);

  EXPECT_TRUE(e->CreateGlowEffect());
  EXPECT_FALSE(e->CreateGlowEffect());
  EXPECT_TRUE(e->DestroyGlowEffect());
  EXPECT_EQ(e->objects[kGlowEffectEntry], nullptr);
  EXPECT_TRUE(e->DestroyGlowEffect());  // nothing there: still true
  EXPECT_TRUE(e->CreateGlowEffect());
  EXPECT_NE(e->GetGlowEffect(), nullptr);
}

// The count becomes the highest occupied slot plus one: with 0 and 3 occupied, removing 3 leaves 0
// as the highest, so it drops from 4 to 1.
TEST_F(PoolsTest, RemovingADynamicTextureRecountsFromTheHighestOccupiedSlot) {
  struct Case {
    std::vector<int> occupied;
    int removed;
    int count;
  };
  const Case cases[] = {
      {{3}, 3, 0},
      {{0, 1, 2, 3}, 1, 4},
      {{0, 3}, 3, 1},
      {{0, 1}, 5, 2},  // an empty slot: nothing freed, count recomputed
  };
  for (const Case& c : cases) {
    e->ClearScene();
    // Adds take the lowest free slot, so a gap is made by filling up to the last wanted slot and
    // then removing the others. This needs each occupied list to be non-empty and ascending.
    for (int i = 0; i <= c.occupied.back(); ++i) e->AddDynamicTexture();
    for (int i = 0; i <= c.occupied.back(); ++i) {
      bool keep = false;
      for (int o : c.occupied) keep = keep || o == i;
      if (!keep) e->RemoveDynamicTexture(i);
    }
    EXPECT_TRUE(e->RemoveDynamicTexture(c.removed));
    EXPECT_EQ(e->GetDynamicTexture(c.removed), nullptr);
    EXPECT_EQ(e->objectCounts[kDynamicTextureCount], c.count) << "removed " << c.removed;
  }
}

TEST_F(PoolsTest, ClearSceneTwiceOnFullPoolsLeavesEveryEntryEmpty) {
  for (const RangeCase& range : Ranges()) {
    while (range.add(e) >= 0) {
    }
  }
  e->CreateFeedbackEffect();
  e->CreateGlowEffect();
  // Gives three models real part arrays, so that clearing has nested memory to free as well.
  for (int i = 0; i < 3; ++i) Model::CreateProceduralPart(e->GetModel(i), 64, 32);
  EXPECT_TRUE(e->ClearScene());
  EXPECT_TRUE(e->ClearScene());
  for (int i = 0; i < kObjectTableSize; ++i) ASSERT_EQ(e->objects[i], nullptr) << i;
  for (int k = 0; k < kPoolCountSize; ++k) EXPECT_EQ(e->objectCounts[k], 0) << k;
  // Clearing the scene drops the font tables too, so text needs a font loaded again afterwards.
  EXPECT_EQ(e->glyphs, nullptr);
  EXPECT_EQ(e->kerningPairs, nullptr);
  EXPECT_EQ(e->AddParticleSystem(), 0);
  EXPECT_EQ(e->AddLight(), 0);
}

TEST_F(PoolsTest, ProceduralPartIsOneBlankWhitePart) {
  int index = e->AddModel("builder", false);
  Model* model = e->GetModel(index);
  ASSERT_TRUE(Model::CreateProceduralPart(model, 1024, 1022));
  ASSERT_EQ(model->partCount, 1);
  const ModelPart& part = model->parts[0];
  EXPECT_STREQ(part.name, "unknow");
  EXPECT_EQ(part.vertexCount, 1024);
  EXPECT_EQ(part.texCoordCount, 1024);
  EXPECT_EQ(part.tangents, nullptr);
  EXPECT_EQ(part.binormals, nullptr);
  for (int i = 0; i < 1024 * 3; ++i) ASSERT_EQ(part.vertices[i], 0.0f);
  for (int i = 0; i < 1024 * 3; ++i) ASSERT_EQ(part.normals[i], 0.0f);
  for (int i = 0; i < 1024 * 2; ++i) ASSERT_EQ(part.texCoords[i], 0.0f);
  ASSERT_EQ(part.groupCount, 1);
  const MaterialGroup& group = part.groups[0];
  EXPECT_EQ(group.triangleCount, 1022);
  // 1022 triangles hold 3066 indices. All being zero, every triangle collapses onto vertex 0 until
  // the caller writes real ones.
  for (int i = 0; i < 1022 * 3; ++i) ASSERT_EQ(group.indices[i], 0);
  for (int i = 0; i < 1022 * 3; ++i) ASSERT_EQ(group.faceNormals[i], 0.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(group.diffuse[i], 1.0f);
    EXPECT_EQ(group.ambient[i], 0.0f);
    EXPECT_EQ(group.specular[i], 0.0f);
    EXPECT_EQ(group.shininess[i], 0.0f);
  }
  EXPECT_EQ(group.diffuseTexture, 0);
  EXPECT_EQ(group.lightmapTexture, 0);
  EXPECT_EQ(group.transparent, 0);
  EXPECT_EQ(group.lightmapCoords, nullptr);
  EXPECT_EQ(group.cornerTangents, nullptr);

  // A second call replaces the part instead of leaking it.
  ASSERT_TRUE(Model::CreateProceduralPart(model, 4, 2));
  EXPECT_EQ(model->partCount, 1);
  EXPECT_EQ(model->parts[0].vertexCount, 4);
}

}  // namespace
