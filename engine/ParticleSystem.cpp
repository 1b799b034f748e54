// Particle systems: a fixed array of particles, each drawn as a square that
// faces the camera (a billboard), in the additive pass.
//
// A system either stands free, respawning its particles in a box around its
// emitter and turned as a whole about the world axes, or is attached to a
// model, respawning them at chosen vertices of it; attached particles either
// move with the model or stay behind in world space as trails. Drawing also
// advances the simulation, on the system's own 10 ms timer: a system that is
// not drawn does not move. Motion is per tick, not per second.
//
// The live set grows by emitRate + 1 particles per update from the front of
// the array, so a new system fills up over its first frames. A particle whose
// life runs out respawns the next time it is visited; with manualParticles
// the theme owns positions and colours and a respawn only renews the life.
#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/VectorSet.h"

namespace {

// Above this an emit box would overflow the int of the respawn offset.
const float kLargestEmitBox = 1.0e9f;

float ClampEmitBox(float width) {
  // A negative width (or NaN) would make the respawn offset a modulo by zero
  // or by a negative number.
  if (!(width >= 0)) return 0;
  return width > kLargestEmitBox ? kLargestEmitBox : width;
}

// rand() % (int)(width + 1), the respawn offset along one axis.
float RandomOffset(float width) {
  int span = (int)(ClampEmitBox(width) + 1);
  return (float)(rand() % span);
}

void Respawn(ParticleSystem* s, Particle* p) {
  int maxLife = s->maxLife < 1 ? 1 : s->maxLife;
  p->life = rand() % maxLife + 1;
  if (s->randomColor) {
    float r = (float)(rand() % 101) / 100;
    float g = (float)(rand() % 101) / 100;
    float b = (float)(rand() % 101) / 100;
    Set4(s->startColor, r, g, b, 1);
  }
  if (s->manualParticles) return;
  float life = (float)p->life;
  for (int c = 0; c < 4; ++c) {
    p->color[c] = s->startColor[c];
    p->colorStep[c] = (s->endColor[c] - s->startColor[c]) / life;
  }
  Set3(p->gravityVelocity, 0, 0, 0);
  for (int a = 0; a < 3; ++a) {
    p->position[a] = s->position[a] + RandomOffset(s->emitBox[a]) - s->emitBox[a] * 0.5f;
  }
  for (int a = 0; a < 3; ++a) {
    p->velocity[a] = ((float)(rand() % 100) / 50 - 1) * s->speed;
  }
}

void Advance(const ParticleSystem* s, Particle* p) {
  p->life -= s->lifeDecrement;
  for (int a = 0; a < 3; ++a) {
    p->position[a] += s->drift[a] + p->velocity[a] + p->gravityVelocity[a];
    p->gravityVelocity[a] += s->gravity[a];
  }
  for (int c = 0; c < 4; ++c) p->color[c] += p->colorStep[c];
}

const float kWholeSquare[4] = {0, 0, 1, 1};

// A billboard's corners in drawing order: texture coordinates, and offsets
// from the particle. Coordinate (s, t) sits at right (2s - 1) + up (2t - 1),
// so the whole square spans -right..right and -up..up, a trimmed box part of it.
struct BillboardCorners {
  float coords[8];
  float offsets[12];
};

void FindBillboardCorners(const float box[4], const float right[3], const float up[3], BillboardCorners* c) {
  const float coords[8] = {box[0], box[3], box[2], box[3], box[2], box[1], box[0], box[1]};
  memcpy(c->coords, coords, sizeof coords);
  for (int k = 0; k < 4; ++k) {
    const float a = 2 * coords[2 * k] - 1, b = 2 * coords[2 * k + 1] - 1;
    for (int axis = 0; axis < 3; ++axis) c->offsets[3 * k + axis] = a * right[axis] + b * up[axis];
  }
}

bool IsTrimmed(const ParticleSystem* s, const float position[3]) {
  if (s->trimMode != 1) return s->trimMode == 2;
  const float* row = s->trimDepthRow;
  float depth = -(row[0] * position[0] + row[1] * position[1] + row[2] * position[2] + row[3]);
  return depth > 0 && depth <= s->trimDepth;
}

void WriteBillboard(ParticleSystem* s, int i, int slot, const BillboardCorners& corners) {
  const Particle& p = s->particles[i];
  float* corner = s->corners + 12 * slot;
  for (int k = 0; k < 4; ++k) {
    for (int a = 0; a < 3; ++a) corner[3 * k + a] = p.position[a] + corners.offsets[3 * k + a];
  }
  memcpy(s->texCoords + 8 * slot, corners.coords, sizeof corners.coords);
  float* color = s->colors + 16 * slot;
  for (int k = 0; k < 4; ++k) memcpy(color + 4 * k, p.color, 4 * sizeof(float));
}

// The camera's right and up axes in the current modelview m (read here),
// scaled by size.
void ReadBillboardAxes(float size, float m[16], float right[3], float up[3]) {
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  Set3(right, size * m[0], size * m[4], size * m[8]);
  Set3(up, size * m[1], size * m[5], size * m[9]);
}

// Which billboards may cover only the texture's lit box, from the modelview
// and projection they are about to be drawn with (see trimMode). Mixed
// billboards never are: a black texel darkens what lies under it.
void ChooseTrimmedBillboards(ParticleSystem* s, bool textured, const float m[16], const float right[3],
                             const float up[3]) {
  s->trimMode = 0;
  if (!textured || s->blendMode == 0) return;
  const TextureSlot& t = s->engine->textures[s->texture];
  const float* box = t.litBox;
  if (!(box[2] > box[0] && box[3] > box[1]) || memcmp(box, kWholeSquare, sizeof kWholeSquare) == 0) return;
  float p[16];
  GLint view[4];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  glGetIntegerv(GL_VIEWPORT, view);
  // The half-width and half-height of a billboard in eye space.
  float rx = m[0] * right[0] + m[4] * right[1] + m[8] * right[2];
  float ry = m[1] * right[0] + m[5] * right[1] + m[9] * right[2];
  float ux = m[0] * up[0] + m[4] * up[1] + m[8] * up[2];
  float uy = m[1] * up[0] + m[5] * up[1] + m[9] * up[2];
  float halfWidth = std::sqrt(rx * rx + ry * ry), halfHeight = std::sqrt(ux * ux + uy * uy);
  // Its size on screen, in pixels at eye depth 1 (perspective) or anywhere
  // (orthographic), against the texture's largest side with some room for
  // the rasteriser's estimate of the level.
  float across = halfWidth * std::fabs(p[0]) * view[2], down = halfHeight * std::fabs(p[5]) * view[3];
  float needed = 1.125f * (t.width > t.height ? t.width : t.height);
  if (!(needed > 0)) return;
  float reach = (across < down ? across : down) / needed;
  bool perspective = p[11] == -1 && p[15] == 0 && p[3] == 0 && p[7] == 0;
  bool orthographic = p[11] == 0 && p[15] == 1 && p[3] == 0 && p[7] == 0;
  if (perspective && reach > 0) {
    s->trimMode = 1;
    s->trimDepth = reach;
    const float row[4] = {m[2], m[6], m[10], m[14]};
    memcpy(s->trimDepthRow, row, sizeof row);
  } else if (orthographic && reach >= 1) {
    s->trimMode = 2;
  }
  if (s->trimMode != 0) memcpy(s->trimBox, box, sizeof s->trimBox);
}

void DrawLiveParticles(ParticleSystem* s) {
  // A count lowered by SetCount keeps drawnCount until the next update has
  // visited the array; never draw past what the arrays hold.
  int drawn = s->drawnCount < s->count ? s->drawnCount : s->count;
  if (drawn < 1 || !s->corners) return;
  glDrawArrays(GL_QUADS, 0, 4 * drawn);
  s->engine->trianglesDrawn += 2 * drawn;
}

void TransformPoint(const float m[16], float p[3]) {
  float x = p[0], y = p[1], z = p[2];
  p[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
  p[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
  p[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

void DrawAttached(ParticleSystem* s, bool textured) {
  Model* model = s->engine->GetModel(s->attachedModel);
  if (!model || !model->visible || !model->enabled) return;
  if (!s->worldSpace) model->PushTransform();
  float right[3], up[3];
  float m[16];
  ReadBillboardAxes(s->size, m, right, up);
  ChooseTrimmedBillboards(s, textured, m, right, up);
  for (int k = 0; k < s->attachmentCount; ++k) {
    float point[3];
    if (!FindAttachmentPoint(model, s->attachments[k], s->attachmentOffsets[k], point)) continue;
    if (s->worldSpace) TransformPoint(model->matrix, point);
    memcpy(s->position, point, sizeof point);
    s->Update(right, up);
    DrawLiveParticles(s);
  }
  if (!s->worldSpace) model->PopTransform();
}

// The range, along one axis, of a particle's offset from where it was born
// after k = 0 .. ticks ticks: k (drift + velocity) + gravity k (k - 1) / 2,
// with the velocity anywhere in [-speed, speed]. Each bound is a parabola in
// k, so its extreme lies at an end or at the vertex.
void FindPathRange(float drift, float speed, float gravity, double ticks, double* low, double* high) {
  *low = 0;
  *high = 0;
  for (int side = 0; side < 2; ++side) {
    double pace = side == 0 ? (double)drift - speed : (double)drift + speed;
    double candidates[3] = {ticks, ticks, ticks};
    if (gravity != 0) {
      double vertex = 0.5 - pace / gravity;
      if (vertex > 0 && vertex < ticks) {
        candidates[1] = std::floor(vertex);
        candidates[2] = std::ceil(vertex);
      }
    }
    for (double k : candidates) {
      double offset = k * pace + gravity * k * (k - 1) / 2;
      if (side == 0 && offset < *low) *low = offset;
      if (side == 1 && offset > *high) *high = offset;
    }
  }
}

// Whether any particle of a free-standing system in depth mode 0 can be in
// view. Its particles are born in the emit box and carried by their
// velocity, the drift and the gravity for as long as they live, so the test
// is the box they can reach, not the emitter alone: streams that flow in
// from beyond the edges of the view still show. A system whose particles
// stay on the emitter is tested by that point, strictly inside. The theme
// places manual particles itself, so only their emitter is known.
bool CanReachView(const ParticleSystem* s) {
  if (s->manualParticles) return s->engine->PointInFrustum(s->position);
  float speed = std::fabs(s->speed);
  bool moves = speed != 0;
  for (int a = 0; a < 3; ++a) moves = moves || s->drift[a] != 0 || s->gravity[a] != 0;
  // Particles that never age and move go anywhere in time.
  if (moves && s->lifeDecrement <= 0) return true;
  int maxLife = s->maxLife < 1 ? 1 : s->maxLife;
  double ticks = moves ? std::ceil((double)maxLife / s->lifeDecrement) : 0;
  float corners[8][3];
  for (int a = 0; a < 3; ++a) {
    double low, high;
    FindPathRange(s->drift[a], speed, s->gravity[a], ticks, &low, &high);
    double half = s->emitBox[a] * 0.5;
    for (int k = 0; k < 8; ++k) {
      double offset = (k >> a) & 1 ? high + half : low - half;
      corners[k][a] = (float)(s->position[a] + offset);
    }
  }
  return s->engine->BoxInFrustum(corners);
}

// The texture of the billboards: slot 0 (a texture that failed to load) and
// slots without a GL texture draw untextured. Slot 0 holds the font after a
// reset, so binding it would paint glyphs on the particles.
bool BindParticleTexture(const ParticleSystem* s) {
  int slot = s->texture;
  if (slot <= 0 || slot >= kTextureSlotCount) return false;
  const TextureSlot& t = s->engine->textures[slot];
  if (!t.inUse || t.glName == 0) return false;
  glBindTexture(GL_TEXTURE_2D, t.glName);
  return true;
}

}  // namespace

void ParticleSystem::Init(Engine* owner) {
  engine = owner;
  Set3(position, 0, 0, 0);
  size = 10;
  maxLife = 20;
  speed = 0;
  Set3(drift, 0, 0, 0);
  Set3(gravity, 0, 0, 0);
  Set3(rotation, 0, 0, 0);
  Set3(emitBox, 0, 0, 0);
  particles = nullptr;
  corners = nullptr;
  texCoords = nullptr;
  colors = nullptr;
  liveCount = 0;
  drawnCount = 0;
  emitRate = 1;
  worldSpace = 0;
  randomColor = 0;
  manualParticles = 0;
  depthMode = 1;
  blendMode = 1;
  lifeDecrement = 1;
  texture = 0;
  active = 0;
  Set4(startColor, 1, 1, 1, 1);
  Set4(endColor, 0, 0, 0, 1);
  attachedModel = -1;
  memset(attachments, 0, sizeof attachments);
  memset(attachmentOffsets, 0, sizeof attachmentOffsets);
  attachmentCount = 0;
  nextTick = (owner ? owner->nowMs : 0) + 10;
  tickInterval = 10;
  count = 0;
  memcpy(trimBox, kWholeSquare, sizeof trimBox);
  memset(trimDepthRow, 0, sizeof trimDepthRow);
  trimDepth = 0;
  trimMode = 0;
  SetCount(50);
}

void ParticleSystem::FreeArrays() {
  free(particles);
  free(corners);
  free(texCoords);
  free(colors);
  particles = nullptr;
  corners = nullptr;
  texCoords = nullptr;
  colors = nullptr;
}

void ParticleSystem::SetActive(int on) { active = (uint8_t)on; }
void ParticleSystem::SetRandomColor(int on) { randomColor = (uint8_t)on; }

void ParticleSystem::SetMaxLife(int ticks) {
  // rand() % maxLife needs at least 1.
  if (ticks < 1) ticks = 1;
  if (ticks > INT16_MAX) ticks = INT16_MAX;
  maxLife = (int16_t)ticks;
}

void ParticleSystem::SetSpeed(float value) { speed = value; }
void ParticleSystem::SetBlendMode(int mode) { blendMode = mode & 0xFF; }
void ParticleSystem::SetFollowModel(int follow) { worldSpace = (uint8_t)(follow ^ 1); }
void ParticleSystem::SetTexture(int slot) { texture = (int16_t)slot; }

void ParticleSystem::SetStartColor(float r, float g, float b, float a) {
  Set4(startColor, r, g, b, a);
  if (lifeDecrement != 0 || !particles) return;
  for (int i = 0; i < count; ++i) Set4(particles[i].color, r, g, b, a);
}

void ParticleSystem::SetEndColor(float r, float g, float b, float a) { Set4(endColor, r, g, b, a); }
void ParticleSystem::SetSize(float value) { size = value; }
void ParticleSystem::SetRotation(float x, float y, float z) { Set3(rotation, x, y, z); }
void ParticleSystem::SetPosition(float x, float y, float z) { Set3(position, x, y, -z); }
void ParticleSystem::SetDrift(float x, float y, float z) { Set3(drift, x, y, z); }
void ParticleSystem::SetGravity(float x, float y, float z) { Set3(gravity, x, y, z); }

void ParticleSystem::SetEmitBox(float x, float y, float z) {
  Set3(emitBox, ClampEmitBox(2 * x), ClampEmitBox(2 * y), ClampEmitBox(2 * z));
}

void ParticleSystem::SetLifeDecrement(int decrement) { lifeDecrement = decrement & 0xFF; }

void ParticleSystem::SetDepthMode(int mode) {
  if (mode == 0 || mode == 1) depthMode = mode;
}

void ParticleSystem::SetEmitRate(int rate) { emitRate = rate; }

void ParticleSystem::SetCount(int n) {
  FreeArrays();
  if (n > INT16_MAX) n = INT16_MAX;
  if (n < 1) {
    // No particles: Update and Render then do nothing.
    count = (int16_t)(n < 0 ? 0 : n);
    return;
  }
  particles = (Particle*)calloc((size_t)n, sizeof(Particle));
  corners = (float*)calloc((size_t)n * 12, sizeof(float));
  colors = (float*)calloc((size_t)n * 16, sizeof(float));
  texCoords = (float*)malloc((size_t)n * 8 * sizeof(float));
  if (!particles || !corners || !colors || !texCoords) {
    FreeArrays();
    count = 0;
    return;
  }
  static const float kCornerCoords[8] = {0, 1, 1, 1, 1, 0, 0, 0};
  for (int i = 0; i < n; ++i) memcpy(texCoords + 8 * i, kCornerCoords, sizeof kCornerCoords);
  count = (int16_t)n;
}

int ParticleSystem::AddAttachment(int model, int part, int vertex, float dx, float dy, float dz) {
  if (attachmentCount >= kMaxAttachments - 1) return 0;
  attachedModel = model;
  StoreAttachment(&attachments[attachmentCount], attachmentOffsets[attachmentCount], part, vertex, dx, dy, dz);
  return ++attachmentCount;
}

void ParticleSystem::Update(const float right[3], const float up[3]) {
  if (count < 1 || !particles) return;
  // Summed wide: a huge emit rate must not wrap round to a small one.
  int64_t reach = (int64_t)liveCount + emitRate + 1;
  int n = reach < count ? (int)reach : count;
  bool due = engine->nowMs >= nextTick;
  // Both blend functions of the pass weigh a billboard by its colour's alpha
  // (the texture modulates it), and the pass writes no depth: a particle of
  // alpha 0 or less changes no pixel, so it is not drawn at all. The rest
  // keep their order, which the mixing blend needs.
  BillboardCorners whole, trimmed;
  FindBillboardCorners(kWholeSquare, right, up, &whole);
  FindBillboardCorners(trimBox, right, up, &trimmed);
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    liveCount = i + 1;
    Particle* p = &particles[i];
    // A decrement above 1 can step a life past 0 without meeting it.
    if (p->life <= 0) {
      Respawn(this, p);
    } else if (due) {
      Advance(this, p);
    }
    if (!(p->color[3] <= 0)) WriteBillboard(this, i, drawn++, IsTrimmed(this, p->position) ? trimmed : whole);
  }
  drawnCount = drawn;
}

int ParticleSystem::Render() {
  if (!active) return 0;
  bool freeStanding = attachedModel < 0;
  if (freeStanding && depthMode == 0 && !CanReachView(this)) return 0;
  if (depthMode == 0) glDisable(GL_DEPTH_TEST);

  bool textured = BindParticleTexture(this);
  if (!textured) glDisable(GL_TEXTURE_2D);
  if (blendMode == 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glPushMatrix();
  // A normal array left on by the opaque pass would be read from the last
  // model's pointer.
  GLboolean normals = glIsEnabled(GL_NORMAL_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, corners);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  glColorPointer(4, GL_FLOAT, 0, colors);

  if (freeStanding) {
    glPushMatrix();
    glRotatef(rotation[0], 1, 0, 0);
    glRotatef(rotation[1], 0, 1, 0);
    glRotatef(rotation[2], 0, 0, 1);
    float right[3], up[3];
    float m[16];
    ReadBillboardAxes(size, m, right, up);
    ChooseTrimmedBillboards(this, textured, m, right, up);
    Update(right, up);
    DrawLiveParticles(this);
    glPopMatrix();
  } else {
    DrawAttached(this, textured);
  }

  if (engine->nowMs >= nextTick) nextTick = engine->nowMs + tickInterval;

  glPopMatrix();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDisableClientState(GL_COLOR_ARRAY);
  if (normals) glEnableClientState(GL_NORMAL_ARRAY);
  if (!textured) glEnable(GL_TEXTURE_2D);
  return count;
}
