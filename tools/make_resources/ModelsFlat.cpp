// Flat and grid models: "cube", "plane", "plane2", "grid", "floor", "tube".
#include "tools/make_resources/Models.h"

namespace resources {

// Side 100; every face its own four corners with UV 0..1, so the faces shade
// flat and a picture sits upright on each.
Mesh BuildCube() {
  Mesh mesh;
  mesh.AddBox({-50, -50, -50}, {50, 50, 50});
  return mesh;
}

// A backdrop facing +z. Half-side 520: at 16:9 a copy scaled (4, 3, 1) at
// depth 2000 reaches the screen edges with a little to spare.
Mesh BuildPlane() {
  const float h = 520;
  Mesh mesh;
  mesh.AddFlatPolygon({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, [h](Vec3 p, float* u, float* v) {
    *u = (p.x + h) / (2 * h);
    *v = (p.y + h) / (2 * h);
  });
  return mesh;
}

namespace {

// Row-major square grid in the xz plane, index = row x side + column with
// rows along z, facing +y. The ripple, the wave surface and the waveform
// writes all address vertices by that index.
int AddFlatGrid(Mesh& mesh, int side, float halfSize) {
  int first = mesh.VertexCount();
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      float fc = (float)c / (side - 1), fr = (float)r / (side - 1);
      mesh.AddVertex({-halfSize + 2 * halfSize * fc, 0, -halfSize + 2 * halfSize * fr}, fc, fr);
    }
  }
  return first;
}

}  // namespace

Mesh BuildPlane2() {
  const int n = kGridSide;
  Mesh mesh;
  AddFlatGrid(mesh, n, 16);
  for (int r = 0; r + 1 < n; ++r) {
    for (int c = 0; c + 1 < n; ++c) {
      int i = r * n + c;
      mesh.AddTriangle(i, i + n, i + 1);
      mesh.AddTriangle(i + 1, i + n, i + n + 1);
    }
  }
  return mesh;
}

// Drawn as lines over its index list, so consecutive index pairs are grid
// edges. The list is also read as triangles (normals, bounds): each cell's
// block of six is two upward triangles whose pairs are the cell's edges
// towards +x and +z, the edges of the last row and column filling the third
// pair where the cell has one to give, and a zero-length pair elsewhere.
Mesh BuildGrid() {
  const int n = kGridSide;
  Mesh mesh;
  AddFlatGrid(mesh, n, 70);
  for (int r = 0; r + 1 < n; ++r) {
    for (int c = 0; c + 1 < n; ++c) {
      int a = r * n + c, b = a + 1, cc = a + n, d = a + n + 1;
      bool lastColumn = c + 2 == n, lastRow = r + 2 == n;
      // Pairs (a, cc) and (b, a); the triangle (a, cc, b) faces +y.
      mesh.AddTriangle(a, cc, b);
      if (lastColumn && !lastRow) {
        mesh.AddTriangle(a, d, b);  // pair (d, b)
      } else if (lastRow && !lastColumn) {
        mesh.AddTriangle(a, cc, d);  // pair (cc, d)
      } else {
        mesh.AddTriangle(a, a, a);
      }
      if (lastColumn && lastRow) {
        mesh.AddTriangle(d, b, cc);  // pairs (d, b) and (cc, d)
        mesh.AddTriangle(d, d, d);
      }
    }
  }
  return mesh;
}

// 2000 x 2000 with a real thickness of 20, centred: the room's walls get
// their physics boxes from the bounds, and the backdrops centre it anyway.
// Only the top and the rim are drawn: the top is the inside of a room built
// from six of them, and a camera standing behind one wall looks through its
// culled back into the room. The tiles cover the top once; the edges take a
// thin slice of the same tiling, so a wall's rim continues its face instead
// of squeezing the whole picture into it.
Mesh BuildFloor() {
  const float h = 1000, t = 10;
  auto top = [h](Vec3 p, float* u, float* v) {
    *u = (p.x + h) / (2 * h);
    *v = (h - p.z) / (2 * h);
  };
  auto alongX = [h](Vec3 p, float* u, float* v) {
    *u = (p.x + h) / (2 * h);
    *v = (p.y + h) / (2 * h);
  };
  auto alongZ = [h](Vec3 p, float* u, float* v) {
    *u = (p.z + h) / (2 * h);
    *v = (p.y + h) / (2 * h);
  };
  Mesh mesh;
  mesh.AddFlatPolygonFacing({{-h, t, -h}, {h, t, -h}, {h, t, h}, {-h, t, h}}, {0, 1, 0}, top);
  mesh.AddFlatPolygonFacing({{-h, -t, h}, {h, -t, h}, {h, t, h}, {-h, t, h}}, {0, 0, 1}, alongX);
  mesh.AddFlatPolygonFacing({{-h, -t, -h}, {h, -t, -h}, {h, t, -h}, {-h, t, -h}}, {0, 0, -1}, alongX);
  mesh.AddFlatPolygonFacing({{h, -t, -h}, {h, -t, h}, {h, t, h}, {h, t, -h}}, {1, 0, 0}, alongZ);
  mesh.AddFlatPolygonFacing({{-h, -t, -h}, {-h, -t, h}, {-h, t, h}, {-h, t, -h}}, {-1, 0, 0}, alongZ);
  return mesh;
}

// Open cylinder along z seen from inside; the texture repeats twice around
// and eight times along, so the scrolled op-art keeps its proportions.
Mesh BuildTube() {
  std::vector<ProfilePoint> profile;
  const int rings = 9;
  for (int k = 0; k < rings; ++k) {
    float f = (float)k / (rings - 1);
    profile.push_back({150, -2000 + 4000 * f, 8 * f});
  }
  Mesh mesh;
  mesh.AddLathe(profile, 24, 2);
  return mesh;
}

}  // namespace resources
