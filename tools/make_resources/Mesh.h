// The stand-in models are built here as plain meshes: positions with one
// texture coordinate each, and triangles counter-clockwise seen from outside.
// A builder either shares a vertex between faces (smooth shading, since the
// engine averages the face normals at each vertex) or gives a face its own
// corners (a flat face with a hard edge). ModelFiles.cpp turns a mesh into
// the engine's model record and writes it through the engine's own writer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace resources {

struct Vec3 {
  float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalize(Vec3 a);

// A texture coordinate from a position (for planar and box projections).
using UvProjection = std::function<void(Vec3 p, float* u, float* v)>;

// One point of a revolved profile: radius from the axis, height along it, and
// the texture coordinate v there.
struct ProfilePoint {
  float radius, height, v;
};

struct Mesh {
  std::vector<float> positions;   // x, y, z per vertex
  std::vector<float> uvs;         // u, v per vertex
  std::vector<uint16_t> indices;  // three per triangle

  int VertexCount() const { return (int)(positions.size() / 3); }
  int TriangleCount() const { return (int)(indices.size() / 3); }
  Vec3 Position(int i) const { return {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]}; }

  int AddVertex(Vec3 p, float u, float v);
  void AddTriangle(int a, int b, int c);
  // a, b, c, d in counter-clockwise order seen from outside.
  void AddQuad(int a, int b, int c, int d);
  // A flat convex polygon with corners of its own, counter-clockwise seen
  // from outside, fanned from its first corner.
  void AddFlatPolygon(const std::vector<Vec3>& corners, const UvProjection& uv);
  // The same, with the corners in whichever order: they are put
  // counter-clockwise as seen from the side `outward` points to.
  void AddFlatPolygonFacing(std::vector<Vec3> corners, Vec3 outward, const UvProjection& uv);
  // A flat box (24 vertices), each face with its own corners and UV 0..1.
  void AddBox(Vec3 minimum, Vec3 maximum);
  // A box whose texture coordinates come from a projection.
  void AddBox(Vec3 minimum, Vec3 maximum, const UvProjection& uv);

  // A solid of revolution about the z axis, from a profile that runs with
  // the surface on its right-hand side as seen with the axis pointing up (so
  // bottom centre, out, up the side, back in over the top gives an outward
  // surface). Rings of `slices` vertices with no seam duplicate, so the
  // surface shades smoothly all the way round; u runs 0..uRepeat..0 around
  // so the texture meets itself without a jump. A profile point on the axis
  // is one vertex. Each call is one smooth strip: hard edges come from
  // separate calls.
  void AddLathe(const std::vector<ProfilePoint>& profile, int slices, float uRepeat);

  // A tube of `sides` around a closed loop of stations in a plane with the
  // given normal; u runs along the loop, v around the tube.
  void AddTubeLoop(const std::vector<Vec3>& stations, Vec3 planeNormal, float tubeRadius, int sides);

  // Turns every triangle added from `firstTriangle` on to face away from
  // `centre`; for closed shapes that every ray from the centre meets once.
  void OrientAwayFrom(Vec3 centre, int firstTriangle = 0);

  // Appends another mesh; returns the index its first vertex got.
  int Append(const Mesh& other);
  void Transform(const std::function<Vec3(Vec3)>& f);
  void Translate(Vec3 d);
  // Rotations keep the winding; degrees about the axis through the origin.
  void RotateX(float degrees);
  void RotateY(float degrees);
  void RotateZ(float degrees);
  // Exchanges the numbers of two vertices, keeping every triangle; for
  // models whose vertex numbers are addressed by their themes.
  void SwapVertices(int a, int b);
};

// Around-the-axis texture coordinate that rises and falls once per turn, so a
// ring without a seam vertex still maps continuously.
float WrapAround(float turn, float repeat);

}  // namespace resources
