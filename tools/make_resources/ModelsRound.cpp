// Round models: "sphere", "sphere2", "ast1", "skydome", "torus", "hedra" and
// the hexagonal picture frame "hexa".
#include <algorithm>
#include <cmath>

#include "tools/make_resources/Models.h"
#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

const float kPi = 3.14159265f;

// A UV sphere about the y axis from pole to pole: `rings` rings of `slices`
// vertices between two pole vertices, no seam duplicate.
Mesh LatheSphere(float radius, int rings, int slices) {
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= rings + 1; ++k) {
    float theta = kPi * k / (rings + 1);
    profile.push_back({radius * std::sin(theta), -radius * std::cos(theta), (float)k / (rings + 1)});
  }
  profile.front().radius = profile.back().radius = 0;
  Mesh mesh;
  mesh.AddLathe(profile, slices, 1);
  mesh.RotateX(-90);  // the lathe's axis z becomes y
  return mesh;
}

}  // namespace

// GBalls' balls: smooth, about 200 vertices, radius 15 (50 apart).
Mesh BuildSphere() { return LatheSphere(15, 12, 16); }

// Rings of 16 from the north pole down, no pole or seam vertices: one flare
// per ring in the star themes, so vertex 0 starts at the top and the first
// 32 flare groups run north to south. The two polar holes are closed by
// fans over the first and last ring.
Mesh BuildSphere2() {
  const int rings = kSphere2Rings, n = kSphere2RingVertices;
  const float radius = 40;
  Mesh mesh;
  for (int i = 0; i < rings; ++i) {
    float theta = kPi * (i + 0.5f) / rings;
    for (int j = 0; j < n; ++j) {
      float phi = 2 * kPi * j / n;
      Vec3 p = {radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta), radius * std::sin(theta) * std::sin(phi)};
      mesh.AddVertex(p, WrapAround((float)j / n, 1), 1 - (i + 0.5f) / rings);
    }
  }
  for (int i = 0; i + 1 < rings; ++i) {
    for (int j = 0; j < n; ++j) {
      int j1 = (j + 1) % n;
      mesh.AddQuad(i * n + j, i * n + j1, (i + 1) * n + j1, (i + 1) * n + j);
    }
  }
  for (int j = 1; j + 1 < n; ++j) {
    mesh.AddTriangle(0, j, j + 1);
    mesh.AddTriangle((rings - 1) * n, (rings - 1) * n + j, (rings - 1) * n + j + 1);
  }
  mesh.OrientAwayFrom({0, 0, 0});
  return mesh;
}

// A lumpy rock: a sphere pushed in and out by a few seeded waves over the
// directions, dented by a few broad craters, then stretched unevenly.
Mesh BuildAsteroid() {
  Mesh mesh = LatheSphere(1, 12, 16);
  Random random(1701);
  struct Wave {
    Vec3 direction;
    float frequency, phase, amplitude;
  } waves[10];
  for (Wave& w : waves) {
    w.direction = Normalize({random.Unit() * 2 - 1, random.Unit() * 2 - 1, random.Unit() * 2 - 1});
    w.frequency = 2 + 5 * random.Unit();
    w.phase = 6.2831853f * random.Unit();
    w.amplitude = 0.03f + 0.05f * random.Unit();
  }
  Vec3 craters[4];
  for (Vec3& c : craters) c = Normalize({random.Unit() * 2 - 1, random.Unit() * 2 - 1, random.Unit() * 2 - 1});
  mesh.Transform([&waves, &craters](Vec3 p) {
    Vec3 d = Normalize(p);
    float r = 1;
    for (const Wave& w : waves) r += w.amplitude * std::sin(Dot(d, w.direction) * w.frequency + w.phase);
    for (Vec3 c : craters) {
      float a = std::acos(std::max(-1.0f, std::min(1.0f, Dot(d, c))));
      r += -0.14f * std::exp(-(a / 0.38f) * (a / 0.38f)) + 0.05f * std::exp(-((a - 0.5f) / 0.15f) * ((a - 0.5f) / 0.15f));
    }
    Vec3 q = d * (35 * r);
    return Vec3{q.x * 1.15f, q.y * 0.8f, q.z * 0.95f};
  });
  mesh.OrientAwayFrom({0, 0, 0});
  return mesh;
}

// A hemisphere over the xz plane, open below; texture coordinates projected
// from above, so the sky has no seam and no pinch at the top. Radius 35: the
// theme that looks at it from 50 away scales it by 1.3, which keeps the
// camera outside it and the dome inside the central flare's halo.
Mesh BuildSkydome() {
  const float radius = 35;
  std::vector<ProfilePoint> profile;
  const int rings = 10;
  for (int k = 0; k <= rings; ++k) {
    float theta = 0.5f * kPi * k / rings;
    profile.push_back({radius * std::cos(theta), radius * std::sin(theta), 0});
  }
  profile.back().radius = 0;
  Mesh mesh;
  mesh.AddLathe(profile, 32, 1);
  mesh.RotateX(-90);
  for (int i = 0; i < mesh.VertexCount(); ++i) {
    Vec3 p = mesh.Position(i);
    mesh.uvs[i * 2] = 0.5f + p.x / (2 * radius);
    mesh.uvs[i * 2 + 1] = 0.5f - p.z / (2 * radius);
  }
  return mesh;
}

// A ring around the z axis, major radius 65, minor 10.
Mesh BuildTorus() {
  std::vector<Vec3> stations;
  const int m = 32;
  for (int i = 0; i < m; ++i) {
    float a = 2 * kPi * i / m;
    stations.push_back({65 * std::cos(a), 65 * std::sin(a), 0});
  }
  Mesh mesh;
  mesh.AddTubeLoop(stations, {0, 0, 1}, 10, 12);
  return mesh;
}

// A star of twenty flat three-sided spikes: an icosahedron with a pyramid
// raised on every face. Faceted, so the sphere map breaks into sharp glints.
Mesh BuildHedra() {
  const float g = 1.6180340f;
  const Vec3 corners[12] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                            {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
  const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                            {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                            {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  const float cornerRadius = 14, spikeRadius = 22;
  auto uv = [spikeRadius](Vec3 p, float* u, float* v) {
    *u = 0.5f + p.x / (2 * spikeRadius);
    *v = 0.5f + p.y / (2 * spikeRadius);
  };
  Mesh mesh;
  for (const auto& f : faces) {
    Vec3 a = Normalize(corners[f[0]]) * cornerRadius, b = Normalize(corners[f[1]]) * cornerRadius,
         c = Normalize(corners[f[2]]) * cornerRadius;
    Vec3 apex = Normalize(a + b + c) * spikeRadius;
    const Vec3 sides[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& s : sides) {
      Vec3 middle = (s[0] + s[1] + apex) * (1.0f / 3);
      mesh.AddFlatPolygonFacing({s[0], s[1], apex}, middle, uv);
    }
  }
  return mesh;
}

// A hexagonal picture frame, radius 30: on each side a recessed picture
// panel inside a flat rim. The picture is projected straight on: across the
// panel's own height, so the panel shows it from edge to edge, and across
// the frame's on the rim, which so carries the picture's outer border.
Mesh BuildHexa() {
  const float outer = 30, inner = 25, rimDepth = 3, panelDepth = 1.5f;
  auto planar = [outer](Vec3 p, float* u, float* v) {
    *u = 0.5f + p.x / (2 * outer);
    *v = 0.5f + p.y / (2 * outer);
  };
  auto picture = [inner](Vec3 p, float* u, float* v) {
    *u = 0.5f + p.x / (2 * inner);
    *v = 0.5f + p.y / (2 * inner);
  };
  auto corner = [](float radius, int k, float z) {
    float a = kPi / 6 + kPi / 3 * k;
    return Vec3{radius * std::cos(a), radius * std::sin(a), z};
  };
  Mesh mesh;
  for (float side : {1.0f, -1.0f}) {
    std::vector<Vec3> panel;
    for (int k = 0; k < 6; ++k) panel.push_back(corner(inner, k, side * panelDepth));
    mesh.AddFlatPolygonFacing(panel, {0, 0, side}, picture);
    for (int k = 0; k < 6; ++k) {
      int k1 = (k + 1) % 6;
      // The rim's face, then the wall down to the panel, facing the axis.
      mesh.AddFlatPolygonFacing({corner(outer, k, side * rimDepth), corner(outer, k1, side * rimDepth),
                                 corner(inner, k1, side * rimDepth), corner(inner, k, side * rimDepth)},
                                {0, 0, side}, planar);
      Vec3 wallMiddle = (corner(inner, k, 0) + corner(inner, k1, 0)) * 0.5f;
      mesh.AddFlatPolygonFacing({corner(inner, k, side * rimDepth), corner(inner, k1, side * rimDepth),
                                 corner(inner, k1, side * panelDepth), corner(inner, k, side * panelDepth)},
                                wallMiddle * -1, planar);
    }
  }
  for (int k = 0; k < 6; ++k) {
    int k1 = (k + 1) % 6;
    Vec3 middle = (corner(outer, k, 0) + corner(outer, k1, 0)) * 0.5f;
    mesh.AddFlatPolygonFacing({corner(outer, k, rimDepth), corner(outer, k1, rimDepth), corner(outer, k1, -rimDepth),
                               corner(outer, k, -rimDepth)},
                              middle, planar);
  }
  return mesh;
}

}  // namespace resources
