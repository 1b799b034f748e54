// The rigid-body world: created with the engine, stepped once per tick by the
// real time since the last step (nothing on the first), destroyed last at shutdown. Models receive
// their bodies from the model code; the world only owns the simulation and
// its four companions.
#include <btBulletDynamicsCommon.h>

#include "engine/Engine.h"

void Engine::CreatePhysicsWorld(float gx, float gy, float gz) {
  collisionConfiguration = new btDefaultCollisionConfiguration();
  collisionDispatcher = new btCollisionDispatcher(collisionConfiguration);
  broadphase = new btDbvtBroadphase();
  constraintSolver = new btSequentialImpulseConstraintSolver();
  physicsWorld = new btDiscreteDynamicsWorld(collisionDispatcher, broadphase, constraintSolver,
                                             collisionConfiguration);
  physicsWorld->setGravity(btVector3(gx, gy, gz));
}

void Engine::DestroyPhysicsWorld() {
  for (int i = 0; i < objectCounts[kModelCount]; ++i) {
    if (Model* model = GetModel(i)) model->DestroyRigidBody();
  }
  delete physicsWorld;
  physicsWorld = nullptr;
  delete constraintSolver;
  constraintSolver = nullptr;
  delete broadphase;
  broadphase = nullptr;
  delete collisionDispatcher;
  collisionDispatcher = nullptr;
  delete collisionConfiguration;
  collisionConfiguration = nullptr;
}

void Engine::StepPhysics() {
  if (!physicsWorld) return;
  double now = (double)readClock();
  // The first step has no previous one to measure from: it moves nothing
  // rather than the whole time since the machine started.
  float step = lastPhysicsStepMs < 0 ? 0.0f : (float)((now - lastPhysicsStepMs) * 0.001);
  physicsWorld->stepSimulation(step, 1, 1.0f / 60.0f);
  lastPhysicsStepMs = now;
}
