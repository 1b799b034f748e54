// Motion paths: key positions and looks joined by cubic Hermite segments,
// moving the camera or a model one key tick per step.
//
// A path steps on the engine clock, at most once per timer tick and
// tickInterval ms apart, so a segment of 200 ticks lasts 200 steps. The
// first Prepare appends a copy of the last key one tick after it, so that
// the path comes to rest on its last key; a looping path starts again at
// tick 0 without appending another.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/VectorSet.h"

namespace {

// Ticks are 16-bit: the last key can lie no later than this.
const int kLastTick = 32767;

// tangent[i] of every key from the chosen field: the first and the last key
// carry their own value, the inner keys but the last-but-one a difference.
void BuildTangents(MotionPath* path, size_t valueOffset, size_t tangentOffset, float tension) {
  int n = path->keyCount;
  auto value = [&](int i) { return (float*)((char*)&path->keys[i] + valueOffset); };
  auto tangent = [&](int i) { return (float*)((char*)&path->keys[i] + tangentOffset); };
  for (int i = 0; i < n; ++i) Set3(tangent(i), 0, 0, 0);
  memcpy(tangent(0), value(0), 3 * sizeof(float));
  for (int i = 1; i <= n - 3; ++i) {
    for (int a = 0; a < 3; ++a) tangent(i)[a] = tension * (value(i + 1)[a] - value(i - 1)[a]);
  }
  memcpy(tangent(n - 1), value(n - 1), 3 * sizeof(float));
}

void Hermite(const float a[3], const float b[3], const float ta[3], const float tb[3], float u, float out[3]) {
  float u2 = u * u, u3 = u2 * u;
  float h00 = 1 - 3 * u2 + 2 * u3;
  float h01 = 3 * u2 - 2 * u3;
  float h10 = u - 2 * u2 + u3;
  float h11 = u3 - u2;
  for (int i = 0; i < 3; ++i) out[i] = h00 * a[i] + h01 * b[i] + h10 * ta[i] + h11 * tb[i];
}

}  // namespace

void MotionPath::Init(Engine* owner) {
  active = 0;
  loop = 0;
  tickInterval = 10;
  target = -1;
  engine = owner;
  nextTick = owner ? owner->nowMs : 0;
  keys = nullptr;
  positionOnly = 0;
  positionTension = 0.7f;
  lookTension = 0.7f;
  keyCount = 0;
  totalTicks = 0;
  prepared = 0;
  currentTick = 0;
}

void MotionPath::SetActive(int on) { active = (uint8_t)on; }
void MotionPath::SetTarget(int t) { target = t; }
void MotionPath::SetLoop(int on) { loop = (uint8_t)on; }

bool MotionPath::AddKey(int ticks, float px, float py, float pz, float lx, float ly, float lz) {
  if (keyCount >= kLastTick) return false;
  int tick = 0;
  if (keyCount > 0) {
    // A segment of no ticks would divide by zero in the step.
    if (ticks < 1) ticks = 1;
    if (ticks > kLastTick - totalTicks) return false;
    tick = totalTicks + ticks;
  }
  PathKey* grown = (PathKey*)realloc(keys, (size_t)(keyCount + 1) * sizeof(PathKey));
  if (!grown) return false;
  keys = grown;
  PathKey& k = keys[keyCount];
  memset(&k, 0, sizeof k);
  totalTicks = (int16_t)tick;
  k.tick = (int16_t)tick;
  Set3(k.position, px, py, pz);
  Set3(k.look, lx, ly, lz);
  ++keyCount;
  return true;
}

void MotionPath::AddKeys(int n, int ticks) {
  for (int i = 0; i < n; ++i) {
    if (!AddKey(ticks, 0, 0, 0, 0, 0, 0)) return;
  }
}

void MotionPath::SetKeyPosition(int i, float x, float y, float z) {
  if (i >= 0 && i < keyCount) Set3(keys[i].position, x, y, z);
}

void MotionPath::SetKeyLook(int i, float x, float y, float z) {
  if (i >= 0 && i < keyCount) Set3(keys[i].look, x, y, z);
}

void MotionPath::Prepare() {
  if (keyCount < 2) return;
  if (!prepared) {
    PathKey last = keys[keyCount - 1];
    // A path already at the last tick keeps its keys; it then rests on a
    // segment that ends on its own last key.
    AddKey(1, last.position[0], last.position[1], last.position[2], last.look[0], last.look[1], last.look[2]);
  }
  BuildTangents(this, offsetof(PathKey, position), offsetof(PathKey, positionTangent), positionTension);
  BuildTangents(this, offsetof(PathKey, look), offsetof(PathKey, lookTangent), lookTension);
  prepared = 1;
  active = 1;
  currentTick = 0;
}

int MotionPath::Update(float outPosition[3], float outLook[3]) {
  if (!active || !engine || engine->nowMs < nextTick) return 0;
  nextTick = engine->nowMs + tickInterval;
  if (!prepared) Prepare();
  // A segment needs two keys; a path without them goes to rest.
  if (keyCount < 2) {
    active = 0;
    return 0;
  }
  if (currentTick >= totalTicks) {
    if (!loop) {
      active = 0;
      return 0;
    }
    Prepare();
  }
  int b = 1;
  while (b < keyCount - 1 && keys[b].tick < currentTick) ++b;
  const PathKey& A = keys[b - 1];
  const PathKey& B = keys[b];
  int span = B.tick - A.tick;
  float u = span > 0 ? (float)(currentTick - A.tick) / (float)span : 0.0f;
  Hermite(A.position, B.position, A.positionTangent, B.positionTangent, u, outPosition);
  if (!positionOnly) Hermite(A.look, B.look, A.lookTangent, B.lookTangent, u, outLook);
  ++currentTick;
  return 1;
}

void MotionPath::DrawDebug() {
  if (!engine || !keys || keyCount < 1) return;
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  if (target < 0) {
    glColor3f(1, 1, 0);
  } else {
    glColor3f(0, 1, 0);
  }
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < keyCount; ++i) glVertex3f(keys[i].position[0], keys[i].position[1], -keys[i].position[2]);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  char label[48];
  for (int i = 0; i < keyCount; ++i) {
    if (target < 0) {
      snprintf(label, sizeof label, "cam pos %d", i);
    } else {
      snprintf(label, sizeof label, "obj %d pos %d", target, i);
    }
    const float* p = keys[i].position;
    engine->DrawText(label, p[0], p[1], -p[2], 0.2f, 0.2f, 1, 1, 1, 1);
  }
}

void MotionPath::ClearKeys() {
  free(keys);
  keys = nullptr;
  keyCount = 0;
}

void MotionPath::Release() { ClearKeys(); }
