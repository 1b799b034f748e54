/*
 * Builds triangle meshes out of flat polygons, boxes, lathed profiles and tubes, and then merges,
 * moves and renumbers them. Every builder reaches the three arrays through AddVertex and
 * AddTriangle, which only append, so a count taken before a call marks where that call's vertices
 * or triangles begin. Triangles refer to vertices by number, and the position and texture arrays
 * must keep the same vertex count. Transforms act on everything in the mesh so far, so a part that
 * needs its own placement is built and moved in a separate mesh before Append joins it on.
 */
#include "tools/make_resources/Mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace resources {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalize(Vec3 a) {
  float l = Length(a);
  // A zero vector comes back unchanged instead of being divided by zero.
  return l > 0 ? a * (1 / l) : a;
}

// A triangle wave: with repeat 4, turns of 0, 0.25, 0.5 and 0.75 give 0, 2, 4 and 2, and a full
// turn is back at 0. Taking off the floor lets turns below 0 or above 1 work too.
float WrapAround(float turn, float repeat) {
  float t = turn - std::floor(turn);
  return repeat * (1 - std::fabs(1 - 2 * t));
}

int Mesh::AddVertex(Vec3 p, float u, float v) {
  positions.insert(positions.end(), {p.x, p.y, p.z});
  uvs.insert(uvs.end(), {u, v});
  return VertexCount() - 1;
}

// Indices are kept in 16 bits, so vertex numbers must not pass 65535; FillModel turns away meshes
// of 65536 vertices or more.
void Mesh::AddTriangle(int a, int b, int c) {
  indices.insert(indices.end(), {(uint16_t)a, (uint16_t)b, (uint16_t)c});
}

void Mesh::AddQuad(int a, int b, int c, int d) {
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

void Mesh::AddFlatPolygon(const std::vector<Vec3>& corners, const UvProjection& uv) {
  int first = VertexCount();
  for (Vec3 p : corners) {
    float u, v;
    // The projection has to set both values, as they hold nothing before the call.
    uv(p, &u, &v);
    AddVertex(p, u, v);
  }
  // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4; fewer than three give none.
  for (int i = 1; i + 1 < (int)corners.size(); ++i) AddTriangle(first, first + i, first + i + 1);
}

void Mesh::AddFlatPolygonFacing(std::vector<Vec3> corners, Vec3 outward, const UvProjection& uv) {
  // Newell's normal of the polygon as given.
  Vec3 n = {0, 0, 0};
  for (size_t i = 0; i < corners.size(); ++i) {
    Vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
    n = n + Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
  }
  // Newell's normal points to the side from which the corners run counter-clockwise, so a negative
  // dot product means they run the wrong way. The list is a copy, and reversing it leaves the
  // caller's corners alone.
  if (Dot(n, outward) < 0) std::reverse(corners.begin(), corners.end());
  AddFlatPolygon(corners, uv);
}

void Mesh::AddBox(Vec3 lo, Vec3 hi) {
  // Each face's corners in the order top-left, top-right, bottom-right,
  // bottom-left as seen from outside, so UV 0..1 shows a picture upright.
  const Vec3 faces[6][4] = {
      {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}},  // +z
      {{hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}},  // -z
      {{hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}},  // +x
      {{lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}},  // -x
      {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}},  // +y
      {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}},  // -y
  };
  const float corner[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (const auto& face : faces) {
    int first = VertexCount();
    for (int k = 0; k < 4; ++k) AddVertex(face[k], corner[k][0], corner[k][1]);
    // The corners are listed clockwise, so both triangles take them in reverse to face outward.
    AddTriangle(first, first + 3, first + 2);
    AddTriangle(first, first + 2, first + 1);
  }
}

void Mesh::AddBox(Vec3 lo, Vec3 hi, const UvProjection& uv) {
  int first = VertexCount();
  AddBox(lo, hi);
  // Overwrites the 0..1 coordinates just written, for this box's vertices only.
  for (int i = first; i < VertexCount(); ++i) uv(Position(i), &uvs[i * 2], &uvs[i * 2 + 1]);
}

void Mesh::AddLathe(const std::vector<ProfilePoint>& profile, int slices, float uRepeat) {
  // First vertex of each profile point's ring, and whether it is a single
  // vertex on the axis.
  std::vector<int> ring(profile.size());
  std::vector<bool> onAxis(profile.size());
  for (size_t k = 0; k < profile.size(); ++k) {
    const ProfilePoint& p = profile[k];
    ring[k] = VertexCount();
    onAxis[k] = p.radius <= 0;
    if (onAxis[k]) {
      // One vertex serves every slice here, so it takes the middle of the u range.
      AddVertex({0, 0, p.height}, uRepeat * 0.5f, p.v);
      continue;
    }
    for (int j = 0; j < slices; ++j) {
      float a = 6.2831853f * j / slices;
      AddVertex({p.radius * std::cos(a), p.radius * std::sin(a), p.height}, WrapAround((float)j / slices, uRepeat),
                p.v);
    }
  }
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    for (int j = 0; j < slices; ++j) {
      // The last slice joins back to vertex 0 of the ring, which closes the surface without a
      // duplicate seam.
      int j1 = (j + 1) % slices;
      int a = onAxis[k] ? ring[k] : ring[k] + j, b = onAxis[k] ? ring[k] : ring[k] + j1;
      int c = onAxis[k + 1] ? ring[k + 1] : ring[k + 1] + j1, d = onAxis[k + 1] ? ring[k + 1] : ring[k + 1] + j;
      // Two neighbouring points on the axis enclose no surface. Where just one is on it, the quad
      // shrinks to a triangle, since two of its corners are the same vertex.
      if (onAxis[k] && onAxis[k + 1]) continue;
      if (onAxis[k]) {
        AddTriangle(a, c, d);
      } else if (onAxis[k + 1]) {
        AddTriangle(a, b, c);
      } else {
        AddQuad(a, b, c, d);
      }
    }
  }
}

void Mesh::AddTubeLoop(const std::vector<Vec3>& stations, Vec3 planeNormal, float tubeRadius, int sides) {
  int m = (int)stations.size();
  Vec3 n = Normalize(planeNormal);
  int first = VertexCount();
  for (int i = 0; i < m; ++i) {
    Vec3 prev = stations[(i + m - 1) % m], next = stations[(i + 1) % m];
    // The chord between both neighbours makes each ring split the bend at its station. At least
    // three stations are needed: with two, the neighbours coincide and the tangent is zero.
    Vec3 tangent = Normalize(next - prev);
    Vec3 out = Normalize(Cross(tangent, n));
    for (int s = 0; s < sides; ++s) {
      float b = 6.2831853f * s / sides;
      Vec3 p = stations[i] + (out * std::cos(b) + n * std::sin(b)) * tubeRadius;
      AddVertex(p, WrapAround((float)i / m, 1), WrapAround((float)s / sides, 1));
    }
  }
  // The ring's outward direction (tangent x normal) and the loop's sense
  // decide the winding; a loop running counter-clockwise about the normal has
  // `out` pointing away from its centre.
  for (int i = 0; i < m; ++i) {
    int i1 = (i + 1) % m;
    for (int s = 0; s < sides; ++s) {
      int s1 = (s + 1) % sides;
      // Tangent crossed with the direction of growing s gives the way out of the tube, so these
      // quads face outward whichever way the loop runs.
      AddQuad(first + i * sides + s, first + i1 * sides + s, first + i1 * sides + s1, first + i * sides + s1);
    }
  }
}

void Mesh::OrientAwayFrom(Vec3 centre, int firstTriangle) {
  for (int t = firstTriangle; t < TriangleCount(); ++t) {
    uint16_t* tri = &indices[t * 3];
    Vec3 a = Position(tri[0]), b = Position(tri[1]), c = Position(tri[2]);
    Vec3 middle = (a + b + c) * (1.0f / 3);
    // The cross product is the face normal under the present winding; swapping two indices flips
    // it without touching the vertices.
    if (Dot(Cross(b - a, c - a), middle - centre) < 0) std::swap(tri[1], tri[2]);
  }
}

int Mesh::Append(const Mesh& other) {
  // Taken before the insert, while it still equals the number of the first new vertex: with 8
  // vertices here, the other mesh's index 3 becomes 11.
  int base = VertexCount();
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  for (uint16_t i : other.indices) indices.push_back((uint16_t)(i + base));
  return base;
}

// Only positions change, not winding, so a function that mirrors the mesh leaves its triangles
// facing inward.
void Mesh::Transform(const std::function<Vec3(Vec3)>& f) {
  for (int i = 0; i < VertexCount(); ++i) {
    Vec3 p = f(Position(i));
    positions[i * 3] = p.x, positions[i * 3 + 1] = p.y, positions[i * 3 + 2] = p.z;
  }
}

void Mesh::Translate(Vec3 d) {
  Transform([d](Vec3 p) { return p + d; });
}

// The factor turns degrees into radians. A positive quarter turn takes +y to +z here, +z to +x in
// RotateY and +x to +y in RotateZ.
void Mesh::RotateX(float degrees) {
  float c = std::cos(degrees * 0.017453293f), s = std::sin(degrees * 0.017453293f);
  Transform([c, s](Vec3 p) { return Vec3{p.x, p.y * c - p.z * s, p.y * s + p.z * c}; });
}

void Mesh::RotateY(float degrees) {
  float c = std::cos(degrees * 0.017453293f), s = std::sin(degrees * 0.017453293f);
  Transform([c, s](Vec3 p) { return Vec3{p.x * c + p.z * s, p.y, -p.x * s + p.z * c}; });
}

void Mesh::RotateZ(float degrees) {
  float c = std::cos(degrees * 0.017453293f), s = std::sin(degrees * 0.017453293f);
  Transform([c, s](Vec3 p) { return Vec3{p.x * c - p.y * s, p.x * s + p.y * c, p.z}; });
}

void Mesh::SwapVertices(int a, int b) {
  if (a == b) return;
  for (int k = 0; k < 3; ++k) std::swap(positions[a * 3 + k], positions[b * 3 + k]);
  for (int k = 0; k < 2; ++k) std::swap(uvs[a * 2 + k], uvs[b * 2 + k]);
  // Data and indices trade places together, so the shape stays as it was. The else matters: a
  // second plain test would turn an index just changed to b back into a.
  for (uint16_t& i : indices) {
    if (i == a) {
      i = (uint16_t)b;
    } else if (i == b) {
      i = (uint16_t)a;
    }
  }
}

}  // namespace resources
