// A model's rigid body: built from the model's box or vertices, placed from
// the model's stored pose, and read back into the model before each draw
// while the body is dynamic. Angles are degrees in the model and radians in
// the body.
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/Engine.h"

namespace {

const float kToRadians = 3.14159265359f / 180.0f;
const double kToDegrees = 57.29577951307855;

btTransform PoseTransform(const Model* model) {
  float q[4];
  EulerToQuaternion(q, model->rotation[1] * kToRadians, model->rotation[0] * kToRadians,
                    model->rotation[2] * kToRadians);
  btTransform transform;
  transform.setIdentity();
  transform.setRotation(btQuaternion(q[0], q[1], q[2], q[3]));
  transform.setOrigin(btVector3(model->position[0], model->position[1], model->position[2]));
  return transform;
}

btCollisionShape* CreateShape(const Model* model, int kind, float scale) {
  const float(*c)[3] = model->localBox;
  float hx = std::fabs(c[1][0] - c[0][0]) * 0.5f;
  float hy = std::fabs(c[1][1] - c[2][1]) * 0.5f;
  float hz = std::fabs(c[1][2] - c[5][2]) * 0.5f;
  switch (kind) {
    case 0:
      return new btStaticPlaneShape(btVector3(hx * scale, hy * scale, hz * scale), 10 * scale);
    case 1:
      return new btBoxShape(btVector3(hx * scale, hy * scale, hz * scale));
    case 2:
      return new btSphereShape(hx * scale);
    case 4: {
      btConvexHullShape* hull = new btConvexHullShape(nullptr, 0, 16);
      for (int p = 0; p < model->partCount && model->parts; ++p) {
        const ModelPart& part = model->parts[p];
        for (int v = 0; v < part.vertexCount && part.vertices; ++v) {
          const float* x = &part.vertices[v * 3];
          hull->addPoint(btVector3(x[0], x[1], x[2]), true);
        }
      }
      return hull;
    }
    default:
      return nullptr;
  }
}

// A dynamic body that moves far in one step can end it clear past a thin
// wall, or inside it beyond its middle, where the solver pushes it out on the
// far side: the Sandbox room's walls are 20 thick and a kicked cube of side
// 100 crosses 60 to 500 units a step. Past a quarter of its own thickness a
// step, the step sweeps a sphere that fits inside the body along its path
// and stops it at the first thing it meets.
void EnableContinuousCollision(btRigidBody* body, const btCollisionShape* shape) {
  btVector3 low, high;
  shape->getAabb(btTransform::getIdentity(), low, high);
  btVector3 half = (high - low) * 0.5f;
  float thinnest = half[half.minAxis()];
  if (!(thinnest > 0)) return;
  body->setCcdMotionThreshold(thinnest * 0.5f);
  body->setCcdSweptSphereRadius(thinnest * 0.9f);
}

}  // namespace

void EulerToQuaternion(float q[4], float yaw, float pitch, float roll) {
  float cy = std::cos(yaw * 0.5f), sy = std::sin(yaw * 0.5f);
  float cp = std::cos(pitch * 0.5f), sp = std::sin(pitch * 0.5f);
  float cr = std::cos(roll * 0.5f), sr = std::sin(roll * 0.5f);
  q[0] = sy * cp * sr + cy * sp * cr;
  q[1] = sy * cp * cr - cy * sp * sr;
  q[2] = cp * sr * cy - sp * cr * sy;
  q[3] = sp * sr * sy + cp * cr * cy;
}

void Model::CreateRigidBody(int shapeKind, int mass, float bodyScale) {
  if (!engine || !engine->physicsWorld || body) return;
  btCollisionShape* created = CreateShape(this, shapeKind, bodyScale);
  if (!created) return;
  shape = created;
  btVector3 inertia(0, 0, 0);
  shape->calculateLocalInertia((float)mass, inertia);
  staticTransform = mass == 0 ? 1 : 0;
  btDefaultMotionState* motion = new btDefaultMotionState(PoseTransform(this), btTransform::getIdentity());
  btRigidBody::btRigidBodyConstructionInfo info((float)mass, motion, shape, inertia);
  body = new btRigidBody(info);
  if (mass > 0) EnableContinuousCollision(body, shape);
  engine->physicsWorld->addRigidBody(body);
}

void Model::DestroyRigidBody() {
  if (!body || !shape) return;
  delete body->getMotionState();
  if (engine && engine->physicsWorld) engine->physicsWorld->removeRigidBody(body);
  delete body;
  body = nullptr;
  delete shape;
  shape = nullptr;
}

void Model::ResetRigidBody() {
  if (!body) return;
  body->setWorldTransform(PoseTransform(this));
  // A cube put back while asleep would otherwise hang where it was put.
  body->activate(true);
}

void Model::SyncFromRigidBody() {
  if (staticTransform || !body || !engine || !engine->physicsWorld) return;
  const btTransform& transform = body->getWorldTransform();
  const btVector3& o = transform.getOrigin();
  // The stored position is the body's origin as it is (z is stored negated,
  // and the body's z is that stored value). Written here rather than through
  // SetPosition, whose transform update the one below would only redo.
  position[0] = o.x();
  position[1] = o.y();
  position[2] = o.z();
  btQuaternion q = transform.getRotation();
  float x = q.x(), y = q.y(), z = q.z(), w = q.w();
  float zArgY = 2 * (w * z + x * y), zArgX = w * w + x * x - y * y - z * z;
  float xArgY = 2 * (w * x + y * z), xArgX = w * w - x * x - y * y + z * z;
  // Rounding can carry the sine a hair past 1 near a quarter turn of pitch.
  double sine = -2 * (x * z - w * y);
  if (sine > 1) sine = 1;
  if (sine < -1) sine = -1;
  rotation[2] = (float)(std::atan2((double)zArgY, (double)zArgX) * kToDegrees);
  rotation[0] = (float)(std::atan2((double)xArgY, (double)xArgX) * kToDegrees);
  rotation[1] = (float)(std::asin(sine) * kToDegrees);
  UpdateTransform();
  dirty = 1;
}

void Model::SetBodyDamping(float linear, float angular) {
  if (body) body->setDamping(linear, angular);
}

void Model::SetBodyRestitution(float r) {
  if (body) body->setRestitution(r);
}

void Model::ApplyBodyImpulse(float ix, float iy, float iz, float rx, float ry, float rz) {
  if (!body) return;
  // A sleeping body ignores impulses until it is woken.
  body->activate(true);
  body->applyImpulse(btVector3(ix, iy, iz), btVector3(rx, ry, rz));
}

void Model::SetBodyGravity(float gx, float gy, float gz) {
  if (!body) return;
  body->activate(true);
  body->setGravity(btVector3(gx, gy, gz));
}
