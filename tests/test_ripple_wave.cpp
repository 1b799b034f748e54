// Ripple and wave surfaces on square grid models: the grid side, the drops
// in their shapes and places, the springs' decay, the wave equation over
// written heights, the binding rules, and grids they must refuse to touch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;
using testing_support::FakeClock;

class GridTest : public EngineTest {
 protected:
  // A flat grid of side x side vertices in the xz plane, one unit apart,
  // stored row by row; vertexCount overrides the count for degenerate grids.
  int AddGrid(int side, int vertexCount = -1) {
    int slot = e->AddModel("no such model", false);
    Model* m = e->GetModel(slot);
    int count = vertexCount >= 0 ? vertexCount : side * side;
    EXPECT_TRUE(Model::CreateProceduralPart(m, count, 0));
    for (int k = 0; k < count; ++k) {
      m->parts[0].vertices[k * 3] = (float)(side > 0 ? k % side : k);
      m->parts[0].vertices[k * 3 + 2] = (float)(side > 0 ? k / side : 0);
    }
    m->SetEnabled(1);
    return slot;
  }
  float* Heights(int model) { return e->GetModel(model)->parts[0].vertices; }
  float H(int model, int row, int col, int side) { return Heights(model)[(row * side + col) * 3 + 1]; }
  void Advance(int ms) {
    FakeClock::now += ms;
    e->nowMs = FakeClock::now;
  }
};

TEST_F(GridTest, RippleDropsLandInsideTheGridInTheirShapes) {
  int grid = AddGrid(32);
  RippleEffect* r = e->GetRippleEffect(e->AddRippleEffectFor(grid));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->bound, 1);
  EXPECT_EQ(r->gridSide, 32);
  EXPECT_EQ(r->vertexCount, 1024);
  ModelPart* part = &e->GetModel(grid)->parts[0];

  srand(7);
  r->SetDrop(2, 1, 0.02f);
  for (int n = 0; n < 500; ++n) r->Drop(part);
  int raised = 0;
  for (int row = 0; row < 32; ++row) {
    for (int col = 0; col < 32; ++col) {
      if (H(grid, row, col, 32) == 0) continue;
      ++raised;
      EXPECT_LE(row, 30);
      EXPECT_LE(col, 30);
    }
  }
  EXPECT_GT(raised, 300);

  struct Case {
    int shape, x, y;
    std::vector<std::pair<int, int>> raised;  // row, column
  } cases[] = {
      {0, 4, 6, {{6, 4}, {6, 5}, {7, 4}, {7, 5}}},
      // A placed drop that would leave the grid is moved back onto it.
      {0, 31, 40, {{30, 30}, {30, 31}, {31, 30}, {31, 31}}},
      {2, 31, 31, {{31, 31}}},
      {2, 3, 9, {{9, 3}}},
      {7, 3, 9, {}},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 1024; ++k) part->vertices[k * 3 + 1] = 0;
    r->SetDrop(c.shape, 5, 0.02f);
    r->dropX = (int16_t)c.x;
    r->dropY = (int16_t)c.y;
    r->Drop(part);
    int count = 0;
    for (int k = 0; k < 1024; ++k) count += part->vertices[k * 3 + 1] != 0;
    EXPECT_EQ(count, (int)c.raised.size()) << "shape " << c.shape;
    for (auto& rc : c.raised) EXPECT_EQ(H(grid, rc.first, rc.second, 32), 5) << "shape " << c.shape;
  }

  // The row shape runs from its column to the last but one.
  for (int k = 0; k < 1024; ++k) part->vertices[k * 3 + 1] = 0;
  r->SetDrop(1, 5, 0.02f);
  r->dropX = 5;
  r->dropY = 3;
  r->Drop(part);
  for (int col = 0; col < 32; ++col) EXPECT_EQ(H(grid, 3, col, 32), col >= 5 && col <= 30 ? 5 : 0) << col;
}

TEST_F(GridTest, RippleStepsSpreadAndDecay) {
  int grid = AddGrid(32);
  RippleEffect* r = e->GetRippleEffect(e->AddRippleEffectFor(grid));
  r->SetIntervals(10, 1000000);
  r->SetEnabled(1);
  Heights(grid)[(16 * 32 + 16) * 3 + 1] = 32;

  // Not yet due: nothing moves.
  Advance(5);
  e->UpdateObjects();
  EXPECT_EQ(H(grid, 16, 16, 32), 32);

  // Without springs a lone vertex only decays, by 1/side per step.
  r->springFactor = 0;
  Advance(5);
  e->UpdateObjects();
  EXPECT_FLOAT_EQ(H(grid, 16, 16, 32), 31);
  EXPECT_EQ(H(grid, 16, 17, 32), 0);

  // With springs it also passes height to its eight neighbours.
  r->springFactor = 0.02f;
  Advance(10);
  e->UpdateObjects();
  EXPECT_LT(H(grid, 16, 16, 32), 31 - 31.0f / 32);
  EXPECT_GT(H(grid, 16, 17, 32), 0);
  EXPECT_GT(H(grid, 15, 15, 32), 0);
  EXPECT_LT(H(grid, 15, 15, 32), H(grid, 15, 16, 32)) << "diagonals pull less";

  // A disabled model stops the ripple.
  e->GetModel(grid)->SetEnabled(0);
  float before = H(grid, 16, 16, 32);
  Advance(10);
  e->UpdateObjects();
  EXPECT_EQ(H(grid, 16, 16, 32), before);
}

TEST_F(GridTest, WaveSurfaceStaysFlatAndIntegratesWrittenHeights) {
  int grid = AddGrid(32);
  WaveSurface* w = e->GetWaveSurface(e->AddWaveSurfaceFor(grid));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->attached, 1);
  EXPECT_EQ(w->gridSide, 32);
  const float* normals = e->GetModel(grid)->parts[0].normals;
  EXPECT_EQ(normals[1], 1);
  EXPECT_EQ(normals[1023 * 3 + 1], 1);
  w->SetInterval(0);
  w->SetEnabled(1);
  for (int n = 0; n < 50; ++n) {
    Advance(16);
    e->UpdateObjects();
  }
  for (int k = 0; k < 1024; ++k) ASSERT_EQ(Heights(grid)[k * 3 + 1], 0) << k;

  // One written height: L = -4 at it and 1 at its four neighbours.
  w->SetHeight(10, 12, 1);
  EXPECT_EQ(H(grid, 10, 12, 32), 1);
  Advance(16);
  e->UpdateObjects();
  const float dt = 0.004f, divisor = 0.0002f;
  EXPECT_NEAR(H(grid, 10, 12, 32), -4 * dt / divisor * dt, 1e-5);
  EXPECT_NEAR(H(grid, 10, 13, 32), 1 * dt / divisor * dt, 1e-5);
  EXPECT_NEAR(H(grid, 9, 12, 32), 1 * dt / divisor * dt, 1e-5);
  EXPECT_EQ(H(grid, 11, 13, 32), 0);

  // Outside the grid nothing is written.
  float* v = Heights(grid);
  float before[1024];
  for (int k = 0; k < 1024; ++k) before[k] = v[k * 3 + 1];
  w->SetHeight(32, 0, 9);
  w->SetHeight(-1, 5, 9);
  w->SetHeight(0, -1, 9);
  for (int k = 0; k < 1024; ++k) EXPECT_EQ(v[k * 3 + 1], before[k]) << k;

  // A second binding is ignored.
  int other = AddGrid(16);
  w->Attach(other, 0);
  EXPECT_EQ(w->model, grid);
  EXPECT_EQ(w->vertexCount, 1024);
}

TEST_F(GridTest, DegenerateGridsAreLeftAlone) {
  struct Case {
    const char* what;
    int side, count, part;
    bool exists;
  } cases[] = {
      {"no model", 32, 1024, 0, false}, {"no such part", 32, 1024, 1, true},
      {"empty part", 0, 0, 0, true},    {"side 2", 2, 4, 0, true},
      {"not a square", 10, 10, 0, true}, {"one short of a square", 32, 1023, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int grid = c.exists ? AddGrid(c.side, c.count) : 500;
    RippleEffect* r = e->GetRippleEffect(e->AddRippleEffect());
    r->Bind(grid, c.part);
    EXPECT_EQ(r->bound, 0);
    r->SetEnabled(1);
    WaveSurface* w = e->GetWaveSurface(e->AddWaveSurface());
    w->Attach(grid, c.part);
    EXPECT_EQ(w->attached, 0);
    w->SetEnabled(1);
    w->SetInterval(0);
    w->SetHeight(0, 0, 3);
    for (int n = 0; n < 3; ++n) {
      Advance(20);
      e->UpdateObjects();
    }
    if (c.exists && c.count > 0) {
      EXPECT_EQ(Heights(grid)[1], 0);
    }
  }

  // Stepped before being bound at all. Their model index is 0, and model 0
  // (the "no such part" case's grid) is a whole 32 x 32 grid with a raised
  // point that a step would spread: it stays as it was.
  ASSERT_EQ(e->GetModel(0)->parts[0].vertexCount, 1024);
  Heights(0)[(16 * 32 + 16) * 3 + 1] = 4;
  std::vector<float> before(Heights(0), Heights(0) + 3 * 1024);
  RippleEffect* unbound = e->GetRippleEffect(e->AddRippleEffect());
  unbound->SetEnabled(1);
  WaveSurface* unattached = e->GetWaveSurface(e->AddWaveSurface());
  unattached->SetEnabled(1);
  unattached->SetInterval(0);
  const int64_t nextStep = unbound->nextStepTime, nextUpdate = unattached->nextUpdateTime;
  const float time = unattached->time;
  for (int n = 0; n < 3; ++n) {
    Advance(20);
    unbound->Update();
    unattached->Update();
  }
  EXPECT_EQ(std::vector<float>(Heights(0), Heights(0) + 3 * 1024), before);
  EXPECT_EQ(unbound->nextStepTime, nextStep);
  EXPECT_EQ(unattached->nextUpdateTime, nextUpdate);
  EXPECT_EQ(unattached->time, time);

  // A grid that shrinks after binding is no longer stepped.
  int grid = AddGrid(8);
  RippleEffect* r = e->GetRippleEffect(e->AddRippleEffectFor(grid));
  WaveSurface* w = e->GetWaveSurface(e->AddWaveSurfaceFor(grid));
  ASSERT_EQ(r->bound, 1);
  ASSERT_EQ(w->attached, 1);
  r->SetEnabled(1);
  w->SetEnabled(1);
  w->SetInterval(0);
  ASSERT_TRUE(Model::CreateProceduralPart(e->GetModel(grid), 9, 0));
  e->GetModel(grid)->parts[0].vertices[4 * 3 + 1] = 2;
  Advance(20);
  e->UpdateObjects();
  w->SetHeight(7, 7, 5);
  EXPECT_EQ(e->GetModel(grid)->parts[0].vertices[4 * 3 + 1], 2);
}

}  // namespace
