// The "ship": a small faceted fighter 3 long, nose towards -z, with three
// engines at the rear whose nozzle centres are vertices 42, 57 and 75, where
// the themes attach the exhaust flares and trails.
#include <cmath>

#include "tools/make_resources/Models.h"

namespace resources {

namespace {

// Top-down texture projection over the ship's length and span.
void ShipUv(Vec3 p, float* u, float* v) {
  *u = 0.5f + p.x / 2.4f;
  *v = 0.5f - p.z / 3.2f + p.y * 0.2f;
}

struct Station {
  float z, halfWidth, halfHeight;
};

// The hull's cross-section at a station: a flattened hexagon, widest a
// little below the middle.
std::vector<Vec3> Section(const Station& s) {
  const float corners[6][2] = {{0, 1}, {0.75f, 0.45f}, {1, -0.25f}, {0, -0.8f}, {-1, -0.25f}, {-0.75f, 0.45f}};
  std::vector<Vec3> points;
  for (const auto& c : corners) points.push_back({c[0] * s.halfWidth, c[1] * s.halfHeight, s.z});
  return points;
}

void AddHull(Mesh& mesh) {
  const Vec3 nose = {0, -0.02f, -1.5f};
  const Station stations[] = {{-1.05f, 0.12f, 0.1f}, {-0.35f, 0.26f, 0.2f}, {0.55f, 0.31f, 0.23f}, {1.3f, 0.27f, 0.19f}};
  std::vector<Vec3> previous = Section(stations[0]);
  for (int k = 0; k < 6; ++k) {
    Vec3 a = previous[k], b = previous[(k + 1) % 6];
    mesh.AddFlatPolygonFacing({nose, a, b}, (a + b) * 0.5f - Vec3{0, 0, -1.05f}, ShipUv);
  }
  for (size_t s = 1; s < sizeof stations / sizeof stations[0]; ++s) {
    std::vector<Vec3> next = Section(stations[s]);
    for (int k = 0; k < 6; ++k) {
      int k1 = (k + 1) % 6;
      Vec3 middle = (previous[k] + previous[k1] + next[k] + next[k1]) * 0.25f;
      mesh.AddFlatPolygonFacing({previous[k], previous[k1], next[k1], next[k]}, middle - Vec3{0, 0, middle.z}, ShipUv);
    }
    previous = next;
  }
  mesh.AddFlatPolygonFacing(previous, {0, 0, 1}, ShipUv);
}

// A canopy: a low faceted wedge on the spine ahead of the wings.
void AddCanopy(Mesh& mesh) {
  const Vec3 front = {0, 0.12f, -0.85f}, back = {0, 0.2f, 0.05f}, top = {0, 0.33f, -0.3f};
  const Vec3 left = {-0.15f, 0.17f, -0.35f}, right = {0.15f, 0.17f, -0.35f};
  const Vec3 centre = {0, 0.12f, -0.35f};
  const Vec3 faces[4][3] = {{front, right, top}, {right, back, top}, {back, left, top}, {left, front, top}};
  for (const auto& f : faces) mesh.AddFlatPolygonFacing({f[0], f[1], f[2]}, (f[0] + f[1] + f[2]) * (1.0f / 3) - centre, ShipUv);
}

// A swept wing from the hull's side to its tip, thin at the tip.
void AddWing(Mesh& mesh, float side) {
  const Vec3 rootFront = {side * 0.24f, 0, -0.25f}, rootBack = {side * 0.24f, 0, 1.15f};
  const Vec3 tipFront = {side * 1.15f, -0.06f, 0.85f}, tipBack = {side * 1.15f, -0.06f, 1.2f};
  const float root = 0.045f, tip = 0.015f;
  const Vec3 up = {0, 1, 0};
  Vec3 t[4] = {rootFront + up * root, tipFront + up * tip, tipBack + up * tip, rootBack + up * root};
  Vec3 b[4] = {rootFront - up * root, tipFront - up * tip, tipBack - up * tip, rootBack - up * root};
  mesh.AddFlatPolygonFacing({t[0], t[1], t[2], t[3]}, up, ShipUv);
  mesh.AddFlatPolygonFacing({b[0], b[1], b[2], b[3]}, up * -1, ShipUv);
  Vec3 centre = (rootFront + rootBack + tipFront + tipBack) * 0.25f;
  for (int k = 0; k < 3; ++k) {
    Vec3 middle = (t[k] + t[k + 1]) * 0.5f;
    mesh.AddFlatPolygonFacing({t[k], t[k + 1], b[k + 1], b[k]}, middle - centre, ShipUv);
  }
}

// The fin on the spine above the rear.
void AddFin(Mesh& mesh) {
  const float w = 0.025f;
  const Vec3 baseFront = {0, 0.15f, 0.45f}, baseBack = {0, 0.15f, 1.3f}, topFront = {0, 0.55f, 1.1f},
             topBack = {0, 0.55f, 1.32f};
  const Vec3 side = {w, 0, 0};
  Vec3 r[4] = {baseFront + side, topFront + side, topBack + side, baseBack + side};
  Vec3 l[4] = {baseFront - side, topFront - side, topBack - side, baseBack - side};
  mesh.AddFlatPolygonFacing({r[0], r[1], r[2], r[3]}, side, ShipUv);
  mesh.AddFlatPolygonFacing({l[0], l[1], l[2], l[3]}, side * -1, ShipUv);
  Vec3 centre = (baseFront + baseBack + topFront + topBack) * 0.25f;
  for (int k = 0; k < 3; ++k) {
    Vec3 middle = (r[k] + r[k + 1]) * 0.5f;
    mesh.AddFlatPolygonFacing({r[k], r[k + 1], l[k + 1], l[k]}, middle - Vec3{0, centre.y, centre.z}, ShipUv);
  }
}

// An engine pod along z ending in a nozzle; returns the number of the
// nozzle's centre vertex, the exhaust.
int AddEngine(Mesh& mesh, Vec3 at, float radius, float front, float back) {
  Mesh pod;
  const int slices = 8;
  pod.AddLathe({{0, front, 0}, {radius * 0.7f, front + 0.08f, 0.1f}, {radius, front + 0.25f, 0.2f}, {radius, back, 1}},
               slices, 1);
  pod.AddLathe({{radius, back, 0}, {radius * 0.8f, back + 0.06f, 0.2f}}, slices, 1);
  pod.AddLathe({{radius * 0.8f, back + 0.06f, 0.2f}, {radius * 0.55f, back + 0.02f, 0.6f}, {0, back + 0.02f, 1}}, slices, 1);
  int exhaust = pod.VertexCount() - 1;
  pod.Translate(at);
  return mesh.Append(pod) + exhaust;
}

}  // namespace

Mesh BuildShip() {
  Mesh mesh;
  AddHull(mesh);
  AddCanopy(mesh);
  AddWing(mesh, 1);
  AddWing(mesh, -1);
  AddFin(mesh);
  int exhausts[3];
  exhausts[0] = AddEngine(mesh, {0, -0.01f, 0}, 0.13f, 0.8f, 1.4f);
  exhausts[1] = AddEngine(mesh, {0.62f, -0.02f, 0}, 0.1f, 0.35f, 1.35f);
  exhausts[2] = AddEngine(mesh, {-0.62f, -0.02f, 0}, 0.1f, 0.35f, 1.35f);
  // Renumber so the exhausts get the numbers the themes attach to; a swap
  // may move an exhaust not yet placed, so its number is followed.
  for (int k = 0; k < 3; ++k) {
    int from = exhausts[k], to = kShipExhausts[k];
    mesh.SwapVertices(from, to);
    for (int j = k + 1; j < 3; ++j) {
      if (exhausts[j] == to) exhausts[j] = from;
    }
  }
  return mesh;
}

}  // namespace resources
