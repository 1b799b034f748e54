// Props: the pointer "cursor", the "chain", the electrode "elektro" and the
// "hammer".
#include <algorithm>
#include <cmath>

#include "tools/make_resources/Models.h"

namespace resources {

// A slender spike 5 long up +y from its base at the origin, vertex 0 at the
// tip: the carriers emit from vertex 0, the flares of the laser beams sit on
// vertices 0, 1 and 2 (the tip and two base corners), and the beams, scaled
// 12 along y and moved down by 30, cross their hub at their middle. The
// trail carriers scale it to 0.01 and move its vertices by -150 to 180 per
// axis, the sonar rings to 0.1 moved 5k (the comets k) along x: there only
// vertex 0 of part 0 counts, at 0.05 or 0.5 from the moved origin.
Mesh BuildCursor() {
  Mesh mesh;
  mesh.AddLathe({{0, 0, 0}, {0.5f, 0, 0}}, 8, 1);  // base
  int side = mesh.VertexCount();
  mesh.AddLathe({{0.5f, 0, 0}, {0, 5, 1}}, 8, 1);
  int tip = mesh.VertexCount() - 1;
  mesh.RotateX(-90);
  mesh.SwapVertices(tip, 0);
  // Vertices 1 and 2 are then base corners of the side (the base's centre
  // moved to the tip's old number), which carry the beam's far flares.
  mesh.SwapVertices(side, 1);
  mesh.SwapVertices(side + 1, 2);
  return mesh;
}

namespace {

// A link's loop: a lozenge pointed along the chain, so each link's tips
// hook through its neighbours. The stations turn counter-clockwise about
// along x across, the normal the callers pass, so the tube faces outward.
std::vector<Vec3> LinkLoop(Vec3 centre, Vec3 across, Vec3 along, float halfWidth, float halfLength) {
  return {centre - along * halfLength, centre + across * halfWidth, centre + along * halfLength,
          centre - across * halfWidth};
}

}  // namespace

// A ring at one end (vertices 0..99, a 10 x 10 torus), then 32 links of 16
// vertices each, one flare per link, alternating between the two planes
// through the chain's axis as a real chain's links do.
Mesh BuildChain() {
  const float tube = 0.9f, halfWidth = 2.4f, halfLength = 4.6f;
  const float pitch = 2 * (halfLength - tube) - 0.6f;
  Mesh mesh;
  const Vec3 x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
  // The ring, in the xz plane, hooked through the last link.
  float lastLink = (kChainLinks - 1) * pitch;
  float ringRadius = 10, ringTube = 1.6f;
  Vec3 ringCentre = {0, 0, lastLink + halfLength - tube + ringRadius - 0.2f};
  std::vector<Vec3> ring;
  for (int i = 0; i < 10; ++i) {
    float a = 6.2831853f * i / 10;
    // Counter-clockwise about +y: from +z towards +x.
    ring.push_back(ringCentre + Vec3{std::sin(a), 0, std::cos(a)} * ringRadius);
  }
  mesh.AddTubeLoop(ring, y, ringTube, 10);
  for (int i = 0; i < kChainLinks; ++i) {
    Vec3 centre = {0, 0, i * pitch};
    // Even links lie in the xz plane, odd ones in the yz plane; each loop
    // runs counter-clockwise about its plane's normal.
    if (i % 2 == 0) {
      mesh.AddTubeLoop(LinkLoop(centre, x, z, halfWidth, halfLength), y * -1, tube, 4);
    } else {
      mesh.AddTubeLoop(LinkLoop(centre, y, z, halfWidth, halfLength), x, tube, 4);
    }
  }
  // Centred, and scaled to 200 long, the length the flares are spread over.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < mesh.VertexCount(); ++i) {
    lo = std::min(lo, mesh.Position(i).z);
    hi = std::max(hi, mesh.Position(i).z);
  }
  float middle = (lo + hi) * 0.5f, scale = 200 / (hi - lo);
  mesh.Transform([middle, scale](Vec3 p) { return Vec3{p.x, p.y, p.z - middle} * scale; });
  return mesh;
}

// An electrode 160 tall along +z from its base at the origin: a footing,
// a stack of insulator discs, the rod and a polished knob whose top is the
// tip the flare sits on.
Mesh BuildElektro() {
  Mesh mesh;
  const int slices = 24;
  mesh.AddLathe({{0, 0, 0}, {26, 0, 0.1f}}, slices, 1);
  mesh.AddLathe({{26, 0, 0.1f}, {26, 5, 0.15f}}, slices, 1);
  mesh.AddLathe({{26, 5, 0.15f}, {21, 9, 0.2f}, {9, 10, 0.25f}}, slices, 1);
  std::vector<ProfilePoint> insulators = {{9, 10, 0.25f}};
  float z = 11;
  for (int k = 0; k < 5; ++k, z += 10) {
    insulators.push_back({6, z + 1, 0.3f});
    insulators.push_back({15, z + 3.5f, 0.32f});
    insulators.push_back({15, z + 5.5f, 0.34f});
    insulators.push_back({6, z + 8.5f, 0.36f});
  }
  insulators.push_back({5, z + 1, 0.4f});
  mesh.AddLathe(insulators, slices, 1);
  mesh.AddLathe({{5, z + 1, 0.4f}, {3.5f, z + 4, 0.42f}, {3.5f, 142, 0.8f}}, slices, 1);
  std::vector<ProfilePoint> knob;
  const int rings = 10;
  for (int k = 0; k <= rings; ++k) {
    float theta = 3.14159265f * k / rings;
    knob.push_back({10 * std::sin(theta), 150 - 10 * std::cos(theta), 0.8f + 0.2f * k / rings});
  }
  knob.front().radius = knob.back().radius = 0;
  mesh.AddLathe(knob, slices, 1);
  return mesh;
}

// A sledgehammer 12 tall, centred: a turned handle with a grip and an end
// knob, and a steel head across the top with chamfered striking faces.
Mesh BuildHammer() {
  Mesh handle;
  const int slices = 12;
  handle.AddLathe({{0, -6, 0}, {0.5f, -6, 0}}, slices, 1);
  handle.AddLathe({{0.5f, -6, 0}, {0.56f, -5.75f, 0.03f}, {0.46f, -5.45f, 0.05f}, {0.42f, -5.2f, 0.07f}, {0.43f, -3.6f, 0.2f},
                   {0.42f, -2.4f, 0.3f}, {0.36f, -1.9f, 0.35f}, {0.33f, 1, 0.6f}, {0.34f, 4.3f, 0.9f}},
                  slices, 1);
  handle.AddLathe({{0.34f, 4.3f, 0.9f}, {0.6f, 3.8f, 0.92f}, {0.62f, 4.15f, 0.95f}, {0, 4.15f, 1}}, slices, 1);
  handle.RotateX(-90);
  Mesh mesh;
  mesh.Append(handle);
  // The head: a block with a chamfered frustum on each end.
  const float half = 2.5f, face = 3.2f, y0 = 4.15f, y1 = 6, d = 0.95f, inset = 0.22f;
  auto uv = [](Vec3 p, float* u, float* v) {
    *u = 0.5f + (p.x + p.z) / 7;
    *v = (p.y - 4) / 2.5f;
  };
  mesh.AddBox({-half, y0, -d}, {half, y1, d}, uv);
  float yc = (y0 + y1) * 0.5f;
  for (float s : {1.0f, -1.0f}) {
    Vec3 a[4] = {{s * half, y1, d}, {s * half, y1, -d}, {s * half, y0, -d}, {s * half, y0, d}};
    Vec3 b[4] = {{s * face, y1 - inset, d - inset},
                 {s * face, y1 - inset, -d + inset},
                 {s * face, y0 + inset, -d + inset},
                 {s * face, y0 + inset, d - inset}};
    for (int k = 0; k < 4; ++k) {
      int k1 = (k + 1) % 4;
      Vec3 middle = (a[k] + a[k1] + b[k] + b[k1]) * 0.25f - Vec3{s * half, yc, 0};
      mesh.AddFlatPolygonFacing({a[k], a[k1], b[k1], b[k]}, middle, uv);
    }
    mesh.AddFlatPolygonFacing({b[0], b[1], b[2], b[3]}, {s, 0, 0}, uv);
  }
  return mesh;
}

}  // namespace resources
