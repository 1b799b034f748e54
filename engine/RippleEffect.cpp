// Ripple effects: a spring grid over a model part's vertex heights. Drops
// raise a few vertices at a time; every step each interior vertex pulls on
// its eight neighbours and every height decays, which spreads rings.
//
// The part must be a square grid of side x side vertices (side at least 3),
// stored row by row. A missing model or part, or any other vertex count,
// leaves the effect unbound and every step does nothing.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"

// Looks the part up afresh on each call, so no pointer into the model is kept between steps. Bind
// passes -1 to accept any vertex count; Update passes the bound count, so a part whose size has
// changed is refused before the force and velocity arrays could be overrun.
ModelPart* FindGridPart(Engine* engine, int model, int part, int vertexCount) {
  Model* owner = engine ? engine->GetModel(model) : nullptr;
  if (!owner || !owner->parts || part < 0 || part >= owner->partCount) return nullptr;
  ModelPart* found = &owner->parts[part];
  if (!found->vertices || !found->normals) return nullptr;
  if (vertexCount >= 0 && found->vertexCount != vertexCount) return nullptr;
  return found;
}

// Multiplying the truncated root back exposes non-squares: 256 gives 16, but 250 gives 15, and 225
// is not 250, so the answer is 0.
int GridSideOf(int vertexCount) {
  int side = (int)std::sqrt((double)vertexCount);
  return side >= 3 && side * side == vertexCount ? side : 0;
}

// Each normal is the cross product of the differences between the right and left and the next and
// previous row's neighbours. A flat grid whose x grows along a row and whose z falls from row to
// row gets (0, 1, 0).
void ComputeGridNormals(ModelPart* part, int side) {
  const float* v = part->vertices;
  // Clamping makes a border vertex its own missing neighbour, so the difference there becomes
  // one-sided.
  auto at = [&](int i, int j) {
    i = i < 0 ? 0 : (i >= side ? side - 1 : i);
    j = j < 0 ? 0 : (j >= side ? side - 1 : j);
    return &v[(j * side + i) * 3];
  };
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const float* r = at(i + 1, j);
      const float* l = at(i - 1, j);
      const float* d = at(i, j + 1);
      const float* u = at(i, j - 1);
      float t1[3] = {r[0] - l[0], r[1] - l[1], r[2] - l[2]};
      float t2[3] = {d[0] - u[0], d[1] - u[1], d[2] - u[2]};
      float n[3] = {t1[1] * t2[2] - t1[2] * t2[1], t1[2] * t2[0] - t1[0] * t2[2],
                    t1[0] * t2[1] - t1[1] * t2[0]};
      float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // Coinciding neighbours give a zero vector, which is stored as it is rather than divided by
      // zero.
      if (length != 0) {
        for (float& c : n) c /= length;
      }
      std::memcpy(&part->normals[(j * side + i) * 3], n, sizeof n);
    }
  }
}

// Overwrites the array pointers without freeing them, so it belongs before the first Bind or after
// FreeArrays.
void RippleEffect::Init(Engine* owner) {
  enabled = 0;
  model = 0;
  part = 0;
  gridSide = 16;
  stepInterval = 10;
  dropInterval = 10;
  // A negative position makes Drop pick a random one.
  dropX = -1;
  dropY = -1;
  dropShape = 0;
  dropHeight = 30;
  engine = owner;
  vertexCount = 0;
  int64_t now = owner ? owner->nowMs : 0;
  nextDropTime = now + 10;
  nextStepTime = now + 10;
  bound = 0;
  springFactor = 0.02f;
  velocities = nullptr;
  forces = nullptr;
}

void RippleEffect::SetEnabled(int on) { enabled = (uint8_t)on; }

// Both deadlines restart from the current time. Non-positive intervals are kept here; only a new
// binding replaces them with 10.
void RippleEffect::SetIntervals(int stepMs, int dropMs) {
  stepInterval = (int16_t)stepMs;
  dropInterval = (int16_t)dropMs;
  int64_t now = engine ? engine->nowMs : 0;
  nextStepTime = now + stepMs;
  nextDropTime = now + dropMs;
}

void RippleEffect::SetDrop(int shape, float height, float factor) {
  dropShape = (int16_t)shape;
  dropHeight = height;
  springFactor = factor;
}

void RippleEffect::Bind(int boundModel, int boundPart) {
  // Binding the same part again keeps the waves in motion. After a failed attempt bound is 0, so
  // the same call tries again.
  if (bound && model == boundModel && part == boundPart) return;
  model = boundModel;
  part = boundPart;
  if (stepInterval <= 0) stepInterval = 10;
  if (dropInterval <= 0) dropInterval = 10;
  FreeArrays();
  bound = 0;
  vertexCount = 0;
  ModelPart* grid = FindGridPart(engine, model, part, -1);
  int side = grid ? GridSideOf(grid->vertexCount) : 0;
  if (side == 0) return;
  vertexCount = grid->vertexCount;
  gridSide = (int16_t)side;
  velocities = (float*)calloc((size_t)vertexCount, sizeof(float));
  forces = (float*)calloc((size_t)vertexCount, sizeof(float));
  if (!velocities || !forces) {
    FreeArrays();
    return;
  }
  bound = 1;
}

// Shape 0 raises a 2 x 2 block, 1 a run along the row up to column side - 2, 2 a single vertex;
// other values raise nothing.
void RippleEffect::Drop(ModelPart* grid) {
  int side = gridSide;
  // On a side of 16 this gives 0..14, leaving room for the block's second column. Binding demands
  // a side of at least 3, so the divisor is never zero.
  int col = dropX < 0 ? rand() % (side - 1) : dropX;
  int row = dropY < 0 ? rand() % (side - 1) : dropY;
  // A placed drop keeps its whole shape on the grid.
  int lastCol = dropShape == 2 ? side - 1 : side - 2;
  int lastRow = dropShape == 0 ? side - 2 : side - 1;
  if (col > lastCol) col = lastCol;
  if (row > lastRow) row = lastRow;
  float* v = grid->vertices;
  // Sets the height instead of adding to it; the vertex keeps its velocity.
  auto raise = [&](int r, int c) { v[(r * side + c) * 3 + 1] = dropHeight; };
  switch (dropShape) {
    case 0:
      raise(row, col);
      raise(row, col + 1);
      raise(row + 1, col);
      raise(row + 1, col + 1);
      break;
    case 1:
      for (int c = col; c <= side - 2; ++c) raise(row, c);
      break;
    case 2:
      raise(row, col);
      break;
    default:
      break;
  }
}

// Runs at most one step per call, and time missed is not caught up, because the next deadline
// counts from now. Drops are considered only on a step, so they cannot come more often than steps.
void RippleEffect::Update() {
  if (!enabled || !bound || !engine) return;
  Model* owner = engine->GetModel(model);
  if (!owner || !owner->enabled || engine->nowMs < nextStepTime) return;
  ModelPart* grid = FindGridPart(engine, model, part, vertexCount);
  if (!grid) return;
  int64_t now = engine->nowMs;
  nextStepTime = now + stepInterval;
  if (now > nextDropTime) {
    Drop(grid);
    nextDropTime = now + dropInterval;
  }

  int side = gridSide;
  float* v = grid->vertices;
  // Forces are summed from several neighbours below, so the previous step's must go first.
  std::memset(forces, 0, sizeof(float) * (size_t)vertexCount);
  // Border vertices are never centres, which keeps every neighbour index inside the grid; they
  // still receive force from interior ones.
  for (int j = 1; j <= side - 2; ++j) {
    for (int i = 1; i <= side - 2; ++i) {
      int c = j * side + i;
      for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
          if (di == 0 && dj == 0) continue;
          int n = (j + dj) * side + (i + di);
          float d = v[c * 3 + 1] - v[n * 3 + 1];
          // Diagonal neighbours are farther away by the square root of 2 and pull that much less.
          if (di != 0 && dj != 0) d *= 0.70710677f;
          // A pair of interior vertices is visited from both ends and so counts twice: heights 30
          // and 0 side by side give -60 and +60.
          forces[c] -= d;
          forces[n] += d;
        }
      }
    }
  }
  float sideF = (float)side;
  // Heights move only once all forces are known, so the result does not depend on visiting order.
  for (int k = 0; k < vertexCount; ++k) {
    velocities[k] += forces[k] * springFactor;
    float h = v[k * 3 + 1];
    // The decay takes 1/side of the old height: on a side of 16, a height of 30 loses 1.875 each
    // step besides the velocity's share.
    v[k * 3 + 1] = h + velocities[k] - h / sideF;
  }
  ComputeNormals(grid);
}

void RippleEffect::ComputeNormals(ModelPart* grid) { ComputeGridNormals(grid, gridSide); }

// Clearing the pointers makes a second call harmless.
void RippleEffect::FreeArrays() {
  free(velocities);
  free(forces);
  velocities = nullptr;
  forces = nullptr;
}
