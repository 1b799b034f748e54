// Wave surfaces: a 2-D wave equation over a model part's vertex heights.
// The neighbour term reads the mesh, so heights written from outside between
// updates (a theme's waveform) drive the next step, which then replaces them
// with the integrated heights.
//
// The part must be a square grid of side at least 3; on a missing model or
// part, or any other vertex count, the surface stays unattached and does
// nothing.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"

void WaveSurface::Init(Engine* owner) {
  state = nullptr;
  engine = owner;
  driveEndTime = 0;
  nextUpdateTime = 0;
  driving = 1;
  interval = 10;
  model = 0;
  part = 0;
  vertexCount = 0;
  gridSide = 0;
  driveDuration = 2000;
  divisor = 0.0002f;
  time = 0;
  timeStep = 0.004f;
  attached = 0;
  enabled = 0;
}

void WaveSurface::SetEnabled(int on) { enabled = (uint8_t)on; }

void WaveSurface::SetInterval(int ms) {
  interval = ms;
  nextUpdateTime = (engine ? engine->nowMs : 0) + ms;
}

void WaveSurface::Excite(int ms) {
  driving = 1;
  driveDuration = ms;
  driveEndTime = 0;
}

void WaveSurface::SetTimeStep(float step) { timeStep = step; }

void WaveSurface::SetWaveDivisor(float d) { divisor = d; }

void WaveSurface::Attach(int attachedModel, int attachedPart) {
  // The first binding stays; one that found no grid binds nothing.
  if (attached) return;
  model = attachedModel;
  part = attachedPart;
  ModelPart* grid = FindGridPart(engine, model, part, -1);
  int side = grid ? GridSideOf(grid->vertexCount) : 0;
  if (side == 0) return;
  state = (WavePoint*)calloc((size_t)grid->vertexCount, sizeof(WavePoint));
  if (!state) return;
  vertexCount = grid->vertexCount;
  gridSide = side;
  for (int k = 0; k < vertexCount; ++k) {
    float* n = &grid->normals[k * 3];
    n[0] = 0;
    n[1] = 1;
    n[2] = 0;
  }
  attached = 1;
}

void WaveSurface::SetHeight(int row, int column, float value) {
  if (!attached || row < 0 || column < 0) return;
  int index = row * gridSide + column;
  ModelPart* grid = FindGridPart(engine, model, part, vertexCount);
  if (!grid || index >= vertexCount) return;
  grid->vertices[index * 3 + 1] = value;
}

void WaveSurface::Update() {
  if (!enabled || !attached || !engine) return;
  Model* owner = engine->GetModel(model);
  if (!owner || !owner->enabled) return;
  ModelPart* grid = FindGridPart(engine, model, part, vertexCount);
  if (!grid) return;
  int64_t now = engine->nowMs;
  if (driveEndTime == 0) driveEndTime = now + driveDuration;
  if (nextUpdateTime == 0) nextUpdateTime = now + interval;
  time += timeStep;
  if (now < nextUpdateTime) return;
  if (driveEndTime < now) driving = 0;

  int side = gridSide;
  float* v = grid->vertices;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      int k = j * side + i;
      WavePoint& p = state[k];
      if (p.driven && driving) p.height = std::sin(p.frequency * time) * p.amplitude;
      if (i == 0 || j == 0 || i == side - 1 || j == side - 1) continue;
      float laplacian = v[(k - 1) * 3 + 1] + v[(k + 1) * 3 + 1] + v[(k - side) * 3 + 1] +
                        v[(k + side) * 3 + 1] - 4 * v[k * 3 + 1];
      p.velocity += laplacian * timeStep / divisor;
      p.height += p.velocity * timeStep;
    }
  }
  for (int k = 0; k < vertexCount; ++k) v[k * 3 + 1] = state[k].height;
  ComputeGridNormals(grid, side);
  nextUpdateTime = now + interval;
}

void WaveSurface::Release() {
  free(state);
  state = nullptr;
}
