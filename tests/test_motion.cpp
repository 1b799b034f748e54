// Animators and motion paths on the engine clock: the key ticks, the
// tangents before and after Prepare, the Hermite end points, looping and
// non-looping paths, the camera and model targets, the step timing, and
// the animators' spin, drift and morph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;

class MotionTest : public EngineTest {
 protected:
  MotionPath* AddPath(int target) { return e->GetMotionPath(e->AddMotionPathFor(target)); }
  // Three keys 200 ticks apart.
  MotionPath* AddThreeKeyPath(int target = -1) {
    MotionPath* path = AddPath(target);
    path->AddKeys(3, 200);
    path->SetKeyPosition(0, 1, 0, 0);
    path->SetKeyPosition(1, 2, 4, 0);
    path->SetKeyPosition(2, 5, 1, 3);
    path->SetKeyLook(1, 0, 90, 0);
    return path;
  }
  // One step of the path on the next timer tick.
  int Step(MotionPath* path, float p[3], float r[3]) {
    e->nowMs += 10;
    return path->Update(p, r);
  }
  void ExpectVector(const float* got, float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(got[0], x) << what;
    EXPECT_FLOAT_EQ(got[1], y) << what;
    EXPECT_FLOAT_EQ(got[2], z) << what;
  }
};

TEST_F(MotionTest, KeyTicksAndTheCopyAfterPrepare) {
  MotionPath* path = AddPath(-1);
  EXPECT_EQ(path->target, -1);
  EXPECT_EQ(path->nextTick, e->nowMs);
  path->AddKey(500, 1, 2, 3, 4, 5, 6);
  path->AddKey(200, 0, 0, 0, 0, 0, 0);
  path->AddKey(200, 7, 8, 9, 10, 11, 12);
  std::vector<int> ticks;
  for (int i = 0; i < path->keyCount; ++i) ticks.push_back(path->keys[i].tick);
  EXPECT_EQ(ticks, (std::vector<int>{0, 200, 400}));
  EXPECT_EQ(path->totalTicks, 400);
  path->Prepare();
  ASSERT_EQ(path->keyCount, 4);
  EXPECT_EQ(path->keys[3].tick, 401);
  ExpectVector(path->keys[3].position, 7, 8, 9, "copied position");
  ExpectVector(path->keys[3].look, 10, 11, 12, "copied look");
  EXPECT_EQ(path->active, 1);

  // A segment of no ticks is made one tick long; a tick past the 16-bit
  // range is refused.
  path->AddKey(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(path->keys[4].tick, 402);
  EXPECT_FALSE(path->AddKey(40000, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(path->keyCount, 5);
  // Indices outside the keys are ignored (a write past the last key is the
  // sanitizer build's to catch); the last one is still set.
  std::vector<PathKey> before(path->keys, path->keys + 5);
  path->SetKeyPosition(5, 1, 1, 1);
  path->SetKeyLook(5, 1, 1, 1);
  path->SetKeyPosition(-1, 1, 1, 1);
  path->SetKeyLook(-1, 1, 1, 1);
  EXPECT_EQ(path->keyCount, 5);
  EXPECT_EQ(std::memcmp(before.data(), path->keys, 5 * sizeof(PathKey)), 0);
  path->SetKeyPosition(4, 1, 2, 3);
  path->SetKeyLook(4, 4, 5, 6);
  ExpectVector(path->keys[4].position, 1, 2, 3, "last key's position");
  ExpectVector(path->keys[4].look, 4, 5, 6, "last key's look");
}

TEST_F(MotionTest, TangentsBeforeAndAfterPrepare) {
  MotionPath* path = AddThreeKeyPath();
  for (int i = 0; i < 3; ++i) ExpectVector(path->keys[i].positionTangent, 0, 0, 0, "before Prepare");
  path->Prepare();
  ASSERT_EQ(path->keyCount, 4);
  ExpectVector(path->keys[0].positionTangent, 1, 0, 0, "the first key's own position");
  ExpectVector(path->keys[1].positionTangent, 0.7f * 4, 0.7f * 1, 0.7f * 3, "a difference");
  ExpectVector(path->keys[2].positionTangent, 0, 0, 0, "the last-but-one key");
  ExpectVector(path->keys[3].positionTangent, 5, 1, 3, "the copy's own position");
  ExpectVector(path->keys[1].lookTangent, 0, 0, 0, "looks of keys 0 and 2 are equal");
  ExpectVector(path->keys[0].lookTangent, 0, 0, 0, "the first look");

  // Cleared and filled again: no second copy is appended.
  path->ClearKeys();
  EXPECT_EQ(path->keyCount, 0);
  path->AddKeys(3, 100);
  path->Prepare();
  EXPECT_EQ(path->keyCount, 3);
}

TEST_F(MotionTest, ANonLoopingPathRunsItsTicksAndRestsOnItsLastKey) {
  MotionPath* path = AddThreeKeyPath();
  path->SetActive(1);  // the first step prepares it
  float p[3], r[3];
  ASSERT_EQ(Step(path, p, r), 1);
  ExpectVector(p, 1, 0, 0, "the first key");
  int steps = 1;
  while (Step(path, p, r) == 1) {
    ++steps;
    if (path->currentTick == 201) {
      ExpectVector(p, 2, 4, 0, "the second key at its tick");
      ExpectVector(r, 0, 90, 0, "its look");
    }
    ASSERT_LT(steps, 1000);
  }
  EXPECT_EQ(steps, 401);
  EXPECT_EQ(path->active, 0);
  // The last step's result is the last key.
  path->SetActive(1);
  path->currentTick = 400;
  ASSERT_EQ(Step(path, p, r), 1);
  ExpectVector(p, 5, 1, 3, "the last key");
}

TEST_F(MotionTest, ALoopingPathStartsAgainWithoutAnotherKey) {
  MotionPath* path = AddThreeKeyPath();
  path->SetLoop(1);
  path->Prepare();
  float p[3], r[3];
  for (int i = 0; i < 401; ++i) ASSERT_EQ(Step(path, p, r), 1);
  ASSERT_EQ(Step(path, p, r), 1);
  ExpectVector(p, 1, 0, 0, "back at the first key");
  EXPECT_EQ(path->keyCount, 4);
  EXPECT_EQ(path->currentTick, 1);
}

TEST_F(MotionTest, PathsTooShortForASegmentGoToRest) {
  float p[3], r[3];
  MotionPath* none = AddPath(-1);
  none->SetActive(1);
  EXPECT_EQ(Step(none, p, r), 0);
  EXPECT_EQ(none->active, 0);
  MotionPath* one = AddPath(-1);
  one->AddKey(10, 1, 1, 1, 0, 0, 0);
  one->SetLoop(1);
  one->Prepare();
  EXPECT_EQ(one->active, 0) << "Prepare does nothing with one key";
  one->SetActive(1);
  EXPECT_EQ(Step(one, p, r), 0);
  EXPECT_EQ(one->active, 0);
}

TEST_F(MotionTest, StepsComeAtMostOncePerTickAndTenMillisecondsApart) {
  MotionPath* path = AddThreeKeyPath();
  path->Prepare();
  float p[3], r[3];
  ASSERT_EQ(path->Update(p, r), 1) << "the first step may run at once";
  EXPECT_EQ(path->Update(p, r), 0);
  e->nowMs += 9;
  EXPECT_EQ(path->Update(p, r), 0);
  e->nowMs += 1;
  EXPECT_EQ(path->Update(p, r), 1);
  EXPECT_EQ(path->currentTick, 2);
}

TEST_F(MotionTest, UpdateObjectsMovesTheCameraOrTheModel) {
  Model* m = e->GetModel(e->AddModel("no such model", false));
  MotionPath* camera = AddThreeKeyPath(-1);
  camera->Prepare();
  for (int i = 0; i < 201; ++i) {
    e->nowMs += 10;
    e->UpdateObjects();
  }
  // At tick 200: key 1 at (2, 4, 0) looking (0, 90, 0), stored as the
  // camera setters store it.
  ExpectVector(e->cameraPosition, -2, -4, 0, "camera position");
  ExpectVector(e->cameraRotation, 0, 90, 0, "camera rotation");

  e->ClearScene();
  m = e->GetModel(e->AddModel("no such model", false));
  MotionPath* model = AddPath(0);
  model->AddKey(1, 0, 0, 0, 0, 0, 0);
  model->AddKey(10, 3, 4, 5, 6, 7, 8);
  model->Prepare();
  for (int i = 0; i < 11; ++i) {
    e->nowMs += 10;
    e->UpdateObjects();
  }
  ExpectVector(m->position, 3, 4, -5, "model position through SetPosition");
  ExpectVector(m->rotation, 6, 7, -8, "model rotation through SetRotation");
}

TEST_F(MotionTest, AnimatorsSpinAndDriftOncePerTickOnlyWhileTheirModelIsEnabled) {
  Model* m = e->GetModel(e->AddModel("no such model", false));
  m->SetEnabled(1);
  Animator* a = e->GetAnimator(e->AddAnimatorFor(0));
  EXPECT_EQ(a->nextTick, e->nowMs + 10);
  a->SetSpin(0, 0, 2);
  a->SetDrift(1, 0, 3);
  a->Update();
  EXPECT_EQ(m->rotation[2], 0) << "disabled animator";
  a->SetEnabled(1);
  a->Update();
  EXPECT_EQ(m->rotation[2], 0) << "not yet 10 ms";
  e->nowMs += 10;
  a->Update();
  a->Update();
  EXPECT_EQ(m->rotation[2], -2) << "one step of 2 degrees, stored as SetRotation stores z";
  EXPECT_EQ(m->position[0], 1);
  EXPECT_EQ(m->position[2], -3);
  e->nowMs += 9;
  a->Update();
  EXPECT_EQ(m->rotation[2], -2);

  // A disabled model: no step, and none scheduled until it is enabled.
  m->SetEnabled(0);
  e->nowMs += 100;
  int64_t next = a->nextTick;
  a->Update();
  EXPECT_EQ(m->rotation[2], -2);
  EXPECT_EQ(a->nextTick, next);
  m->SetEnabled(1);
  a->Update();
  EXPECT_EQ(m->rotation[2], -4);
  EXPECT_EQ(a->nextTick, e->nowMs + 10);
}

TEST_F(MotionTest, AMorphBlendsItsKeyFramesAndStaysInsideThem) {
  Model* m = e->GetModel(e->AddModel("no such model", false));
  ASSERT_TRUE(Model::CreateProceduralPart(m, 1, 1));
  m->SetEnabled(1);
  Animator* a = e->GetAnimator(e->AddAnimatorFor(0));
  a->keyFrames = (float*)calloc(6, sizeof(float));
  a->keyFrames[3] = 8;  // frame 1: x = 8
  a->keyFrameCount = 2;
  a->lastFrame = 1;
  a->morphOn = 1;
  a->SetEnabled(1);
  std::vector<float> xs;
  for (int i = 0; i < 6; ++i) {
    e->nowMs += 10;
    a->Update();
    xs.push_back(m->parts[0].vertices[0]);
  }
  // Factors 0, 0.25, 0.5, 0.75 towards frame 1, then from frame 1 back.
  EXPECT_EQ(xs, (std::vector<float>{0, 2, 4, 6, 8, 6}));
  // A last frame past the stored ones is not read.
  a->lastFrame = 5;
  a->currentFrame = 1;
  e->nowMs += 10;
  a->Update();
  EXPECT_EQ(m->parts[0].vertices[0], 6);
}

}  // namespace
