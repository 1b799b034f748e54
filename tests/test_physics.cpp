// The physics glue on the engine's own world: the step's time base on drawn
// and refused ticks, bodies built from a model's box, the pose read back,
// the kinds that make no body, the world's teardown over bodies left, and
// cubes that fall, rest, sleep and are woken, and fast ones that meet a thin
// wall.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;
using testing_support::FakeClock;

class PhysicsTest : public EngineTest {
 protected:
  // A model holding a cube of side `side` centred on the origin, placed at
  // (x, y, z) in the themes' coordinates.
  Model* AddCube(float side, float x, float y, float z) { return AddBox(side, side, side, x, y, z); }
  Model* AddBox(float width, float height, float depth, float x, float y, float z) {
    int slot = e->AddModel("no such model", false);
    Model* m = e->GetModel(slot);
    EXPECT_TRUE(Model::CreateProceduralPart(m, 8, 0));
    for (int v = 0; v < 8; ++v) {
      float* p = &m->parts[0].vertices[v * 3];
      p[0] = (v & 1) ? width * 0.5f : -width * 0.5f;
      p[1] = (v & 2) ? height * 0.5f : -height * 0.5f;
      p[2] = (v & 4) ? depth * 0.5f : -depth * 0.5f;
    }
    m->ComputeBounds();
    m->SetPosition(x, y, z);
    return m;
  }
  void Tick(int ms) {
    FakeClock::now += ms;
    e->StepPhysics();
  }
  btVector3 MotionOrigin(const Model* m) {
    btTransform t;
    m->body->getMotionState()->getWorldTransform(t);
    return t.getOrigin();
  }
};

TEST_F(PhysicsTest, FirstStepMovesNothingAndLaterStepsTakeTheTimeBetweenTicks) {
  Model* m = AddCube(10, 0, 0, 0);
  m->CreateRigidBody(1, 1, 1);
  ASSERT_NE(m->body, nullptr);
  m->SetBodyGravity(0, 0, 0);
  m->body->setLinearVelocity(btVector3(10, 0, 0));
  m->body->setInterpolationLinearVelocity(btVector3(10, 0, 0));
  // Every tick is refused by the governor; the world steps all the same.
  e->lastFrameTime = FakeClock::now;
  e->frameDelay = 100000;

  EXPECT_EQ(e->BeginFrame(), 0);
  EXPECT_EQ(e->lastPhysicsStepMs, (double)FakeClock::now);
  // The drawn pose lags the simulation by one fixed sub-step.
  const double lag = 1.0 / 60.0;
  EXPECT_NEAR(MotionOrigin(m).x(), 10 * (0 - lag), 1e-4) << "the first step must not pass the time since boot";
  EXPECT_FLOAT_EQ(m->body->getWorldTransform().getOrigin().x(), 0);

  FakeClock::now += 16;
  EXPECT_EQ(e->BeginFrame(), 0);
  // 0.016 s is less than one fixed sub-step: the body is only interpolated.
  EXPECT_NEAR(MotionOrigin(m).x(), 10 * (0.016 - lag), 1e-4);
  EXPECT_FLOAT_EQ(m->body->getWorldTransform().getOrigin().x(), 0);

  FakeClock::now += 16;
  EXPECT_EQ(e->BeginFrame(), 0);
  EXPECT_NEAR(m->body->getWorldTransform().getOrigin().x(), 10.0 / 60.0, 1e-4);
}

TEST_F(PhysicsTest, BoxHalfExtentsFollowTheModelBoxAndScale) {
  struct Case {
    int kind;
    float scale;
    float expected;
  } cases[] = {{1, 1, 50}, {1, 2, 100}, {2, 1, 50}, {2, 0.5f, 25}};
  for (const Case& c : cases) {
    Model* m = AddCube(100, 0, 0, 0);
    m->CreateRigidBody(c.kind, 1, c.scale);
    ASSERT_NE(m->shape, nullptr);
    if (c.kind == 1) {
      btVector3 half = static_cast<btBoxShape*>(m->shape)->getHalfExtentsWithMargin();
      EXPECT_FLOAT_EQ(half.x(), c.expected);
      EXPECT_FLOAT_EQ(half.y(), c.expected);
      EXPECT_FLOAT_EQ(half.z(), c.expected);
    } else {
      EXPECT_FLOAT_EQ(static_cast<btSphereShape*>(m->shape)->getRadius(), c.expected);
    }
    EXPECT_EQ(m->staticTransform, 0);
  }
  Model* hull = AddCube(100, 0, 0, 0);
  hull->CreateRigidBody(4, 1, 3);
  ASSERT_NE(hull->shape, nullptr);
  EXPECT_EQ(static_cast<btConvexHullShape*>(hull->shape)->getNumPoints(), 8);
  btVector3 lo, hi;
  hull->shape->getAabb(btTransform::getIdentity(), lo, hi);
  EXPECT_NEAR(hi.x(), 50, 0.1) << "the hull is not scaled";
}

TEST_F(PhysicsTest, KindsWithoutAShapeMakeNoBody) {
  for (int kind : {3, 5, -1}) {
    Model* m = AddCube(100, 0, 0, 0);
    m->CreateRigidBody(kind, 1, 1);
    EXPECT_EQ(m->shape, nullptr);
    EXPECT_EQ(m->body, nullptr);
    EXPECT_EQ(m->staticTransform, 1);
  }
  EXPECT_EQ(e->physicsWorld->getNumCollisionObjects(), 0);
}

TEST_F(PhysicsTest, StaticBodyLeavesTheModelItsOwnPose) {
  Model* m = AddCube(100, 1, 2, 3);
  m->CreateRigidBody(1, 0, 1);
  ASSERT_NE(m->body, nullptr);
  EXPECT_EQ(m->staticTransform, 1);
  btTransform moved = btTransform::getIdentity();
  moved.setOrigin(btVector3(40, 50, 60));
  m->body->setWorldTransform(moved);
  m->SyncFromRigidBody();
  EXPECT_FLOAT_EQ(m->position[0], 1);
  EXPECT_FLOAT_EQ(m->position[1], 2);
  EXPECT_FLOAT_EQ(m->position[2], -3);
}

TEST_F(PhysicsTest, PoseReadsBackThroughTheBody) {
  Model* m = AddCube(10, 4, 5, 6);
  m->SetRotation(0, 30, 0);
  m->CreateRigidBody(1, 1, 1);
  ASSERT_NE(m->body, nullptr);
  EXPECT_FLOAT_EQ(m->body->getWorldTransform().getOrigin().z(), -6) << "the stored z goes in as it is";
  m->position[0] = m->position[1] = m->position[2] = 0;
  m->rotation[1] = 0;
  m->dirty = 0;
  m->SyncFromRigidBody();
  EXPECT_NEAR(m->rotation[0], 0, 1e-3);
  EXPECT_NEAR(m->rotation[1], 30, 1e-3);
  EXPECT_NEAR(m->rotation[2], 0, 1e-3);
  EXPECT_FLOAT_EQ(m->position[0], 4);
  EXPECT_FLOAT_EQ(m->position[1], 5);
  EXPECT_FLOAT_EQ(m->position[2], -6);
  EXPECT_EQ(m->dirty, 1);
}

TEST_F(PhysicsTest, QuarterTurnsReadBackFinite) {
  // Near a quarter turn the arcsine's argument rounds past 1.
  for (float yaw : {90.0f, -90.0f, 89.999f, 90.001f, 270.0f}) {
    Model* m = AddCube(10, 0, 0, 0);
    m->SetRotation(0, yaw, 0);
    m->CreateRigidBody(1, 1, 1);
    ASSERT_NE(m->body, nullptr);
    m->SyncFromRigidBody();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(m->rotation[i])) << yaw;
    EXPECT_NEAR(std::fabs(m->rotation[1]), 90, 0.1) << yaw;
  }
  float q[4];
  EulerToQuaternion(q, 0, 0, 0);
  EXPECT_FLOAT_EQ(q[3], 1);
}

TEST_F(PhysicsTest, WorldTeardownRemovesEveryBodyLeft) {
  Model* a = AddCube(10, 0, 0, 0);
  Model* b = AddCube(10, 0, 20, 0);
  Model* none = AddCube(10, 0, 40, 0);
  a->CreateRigidBody(1, 1, 1);
  b->CreateRigidBody(1, 0, 1);
  none->CreateRigidBody(3, 1, 1);
  ASSERT_EQ(e->physicsWorld->getNumCollisionObjects(), 2);
  e->DestroyPhysicsWorld();
  EXPECT_EQ(e->physicsWorld, nullptr);
  EXPECT_EQ(e->broadphase, nullptr);
  for (Model* m : {a, b, none}) {
    EXPECT_EQ(m->body, nullptr);
    EXPECT_EQ(m->shape, nullptr);
  }
  // The scene's teardown then finds no body to delete a second time.
  e->ClearScene();
  e->StepPhysics();
  Model* late = AddCube(10, 0, 0, 0);
  late->CreateRigidBody(1, 1, 1);
  EXPECT_EQ(late->body, nullptr) << "no world, no body";
  late->SyncFromRigidBody();
}

TEST_F(PhysicsTest, AFastSmallCubeStopsAtAThinWallRatherThanPassingIt) {
  // 6000 units a second carry a cube of side 10 a hundred units a step, five
  // times the wall's thickness: between two steps it would be clear of the
  // wall on either side, and a step that ended inside it past its middle
  // would have it pushed out on the far side.
  Model* wall = AddBox(20, 1000, 1000, 0, 0, 0);
  wall->CreateRigidBody(1, 0, 1);
  struct Case {
    const char* path;
    float start[2], velocity[2];
  } cases[] = {
      {"straight at it", {-130, 0}, {6000, 0}},
      {"on a slant", {-130, 50}, {6000, -4500}},
      {"five times as fast", {-240, 0}, {30000, 0}},
      {"ending a step just past its middle", {-108, 0}, {6600, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Model* cube = AddCube(10, c.start[0], c.start[1], 0);
    cube->CreateRigidBody(1, 1, 1);
    ASSERT_NE(cube->body, nullptr);
    cube->SetBodyGravity(0, 0, 0);
    cube->body->setLinearVelocity(btVector3(c.velocity[0], c.velocity[1], 0));
    e->StepPhysics();
    for (int i = 0; i < 10; ++i) Tick(16);
    cube->SyncFromRigidBody();
    EXPECT_LT(cube->position[0], -10) << "the cube's centre is on the side it came from";
    cube->DestroyRigidBody();
  }
}

TEST_F(PhysicsTest, DroppedCubeRestsOnTheFloorSleepsAndWakes) {
  Model* floor = AddCube(100, 0, -50, 0);
  floor->CreateRigidBody(1, 0, 1);
  Model* cube = AddCube(10, 0, 30, 0);
  cube->CreateRigidBody(1, 1, 1);
  ASSERT_NE(cube->body, nullptr);
  e->StepPhysics();
  // Falling 25 units takes about 2.2 s; sleeping takes 2 s of rest more.
  for (int i = 0; i < 2000 && cube->body->isActive(); ++i) Tick(16);
  ASSERT_FALSE(cube->body->isActive()) << "the cube never came to rest";
  cube->SyncFromRigidBody();
  EXPECT_NEAR(cube->position[1], 5, 0.5) << "resting on the floor's top at 0";
  EXPECT_NEAR(cube->position[0], 0, 0.5);

  cube->ApplyBodyImpulse(0, 20, 0, 0, 0, 0);
  for (int i = 0; i < 10; ++i) Tick(16);
  cube->SyncFromRigidBody();
  EXPECT_GT(cube->position[1], 6) << "a sleeping cube must take the impulse";

  for (int i = 0; i < 2000 && cube->body->isActive(); ++i) Tick(16);
  ASSERT_FALSE(cube->body->isActive());
  cube->SetPosition(0, 40, 0);
  cube->ResetRigidBody();
  for (int i = 0; i < 10; ++i) Tick(16);
  cube->SyncFromRigidBody();
  EXPECT_LT(cube->position[1], 40) << "a cube put back while asleep falls again";
  EXPECT_GT(cube->position[1], 30);
}

}  // namespace
