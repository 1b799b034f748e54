// The disc player: the tray "cdbottom", the lid "cdtop" and the disc
// "cddisk", each facing +z and under one unit deep, since the drive stacks
// them one unit apart.
#include <cmath>

#include "tools/make_resources/Models.h"

namespace resources {

namespace {

const float kHalf = 68;

// The picture projected straight onto the xy plane over the given half-size.
UvProjection Planar(float half) {
  return [half](Vec3 p, float* u, float* v) {
    *u = 0.5f + p.x / (2 * half);
    *v = 0.5f + p.y / (2 * half);
  };
}

// A flat ring (hole radius to outer radius) standing from z0 to z1, with
// hard edges all round.
void AddRing(Mesh& mesh, float inner, float outer, float z0, float z1, int slices) {
  mesh.AddLathe({{inner, z0, 0}, {outer, z0, 0}}, slices, 1);
  mesh.AddLathe({{outer, z0, 0}, {outer, z1, 0}}, slices, 1);
  mesh.AddLathe({{outer, z1, 0}, {inner, z1, 0}}, slices, 1);
  mesh.AddLathe({{inner, z1, 0}, {inner, z0, 0}}, slices, 1);
}

void ProjectAll(Mesh& mesh, float half) {
  UvProjection uv = Planar(half);
  for (int i = 0; i < mesh.VertexCount(); ++i) uv(mesh.Position(i), &mesh.uvs[i * 2], &mesh.uvs[i * 2 + 1]);
}

}  // namespace

// The tray: a base plate with a raised lip round its edge and the spindle
// hub the disc sits on.
Mesh BuildDiscTray() {
  Mesh mesh;
  UvProjection uv = Planar(kHalf);
  mesh.AddBox({-kHalf, -kHalf, -0.45f}, {kHalf, kHalf, 0}, uv);
  const float lip = 3, h = 0.4f;
  mesh.AddBox({-kHalf, kHalf - lip, 0}, {kHalf, kHalf, h}, uv);
  mesh.AddBox({-kHalf, -kHalf, 0}, {kHalf, -kHalf + lip, h}, uv);
  mesh.AddBox({-kHalf, -kHalf + lip, 0}, {-kHalf + lip, kHalf - lip, h}, uv);
  mesh.AddBox({kHalf - lip, -kHalf + lip, 0}, {kHalf, kHalf - lip, h}, uv);
  Mesh hub;
  AddRing(hub, 4, 15, 0, h, 32);
  ProjectAll(hub, kHalf);
  mesh.Append(hub);
  return mesh;
}

// The lid: a thin slab whose front shows the cover picture whole.
Mesh BuildDiscLid() {
  Mesh mesh;
  mesh.AddBox({-kHalf, -kHalf, -0.4f}, {kHalf, kHalf, 0.4f}, Planar(kHalf));
  return mesh;
}

// The disc: radius 116 with a centre hole, the label projected across it.
Mesh BuildDisc() {
  Mesh mesh;
  AddRing(mesh, 7.5f, 116, -0.3f, 0.3f, 64);
  ProjectAll(mesh, 116);
  return mesh;
}

}  // namespace resources
