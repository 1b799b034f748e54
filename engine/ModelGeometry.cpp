// Mesh geometry of a model: its matrix and world boxes, the local boxes,
// centring, face and vertex normals, the per-vertex tangent space of the DOT3
// passes, and the frustum test.
//
// Boxes are eight corners in a fixed order (x-/x+ are the minimum/maximum):
//   0 (x-, y+, z+)  1 (x+, y+, z+)  2 (x+, y-, z+)  3 (x-, y-, z+)
//   4 (x-, y+, z-)  5 (x+, y+, z-)  6 (x+, y-, z-)  7 (x-, y-, z-)
// Local boxes are built from coordinates truncated toward zero, so a model
// smaller than one unit has a box of zero size; the culling is coarse on
// purpose.
//
// Vertex normals and tangents are per-triangle sums spread onto the vertices
// in one pass over the triangles: a vertex gets the mean over the triangles
// that use it, each triangle counted once however often it names the vertex.
// Nothing here needs a GL context.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Matrix4.h"
#include "engine/Model.h"

namespace {

constexpr float kBoxStart = 65535.0f;

void WriteBox(float box[8][3], const float lo[3], const float hi[3]) {
  const float xs[8] = {lo[0], hi[0], hi[0], lo[0], lo[0], hi[0], hi[0], lo[0]};
  const float ys[8] = {hi[1], hi[1], lo[1], lo[1], hi[1], hi[1], lo[1], lo[1]};
  const float zs[8] = {hi[2], hi[2], hi[2], hi[2], lo[2], lo[2], lo[2], lo[2]};
  for (int k = 0; k < 8; ++k) {
    box[k][0] = xs[k];
    box[k][1] = ys[k];
    box[k][2] = zs[k];
  }
}

void TransformBox(const float m[16], const float local[8][3], float world[8][3]) {
  for (int k = 0; k < 8; ++k) MatrixTransformPoint(m, local[k], world[k]);
}

void Subtract(const float a[3], const float b[3], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void NormaliseIfNonZero(float v[3]) {
  float length = std::sqrt(Dot(v, v));
  if (length != 0) {
    for (int i = 0; i < 3; ++i) v[i] /= length;
  }
}

// Whether every index of triangle t names a vertex of the part.
bool TriangleInPart(const uint16_t* tri, int vertexCount) {
  return tri[0] < vertexCount && tri[1] < vertexCount && tri[2] < vertexCount;
}

// Adds value to the running sums of each distinct vertex of the triangle,
// the first corner naming a vertex being the one that counts for it; counts
// (when not null) tells how many triangles reached each vertex.
void AddToDistinctVertices(const uint16_t* tri, const float values[3][3], float* sums, int* counts) {
  for (int k = 0; k < 3; ++k) {
    bool seen = false;
    for (int j = 0; j < k; ++j) seen = seen || tri[j] == tri[k];
    if (seen) continue;
    float* sum = &sums[tri[k] * 3];
    for (int i = 0; i < 3; ++i) sum[i] += values[k][i];
    if (counts) counts[tri[k]]++;
  }
}

// out := sums / counts per vertex; a vertex no triangle uses gets zero.
void WriteMeans(const float* sums, const int* counts, int vertexCount, float* out) {
  for (int v = 0; v < vertexCount; ++v) {
    for (int i = 0; i < 3; ++i) out[v * 3 + i] = counts[v] ? sums[v * 3 + i] / (float)counts[v] : 0.0f;
  }
}

}  // namespace

void Model::UpdateTransform() {
  MatrixIdentity(matrix);
  MatrixTranslate(matrix, position[0], position[1], position[2]);
  if (!body) {
    MatrixRotate(matrix, rotation[0], 1, 0, 0);
    MatrixRotate(matrix, rotation[1], 0, 1, 0);
    MatrixRotate(matrix, rotation[2], 0, 0, 1);
  } else {
    MatrixRotate(matrix, rotation[2], 0, 0, 1);
    MatrixRotate(matrix, rotation[1], 0, 1, 0);
    MatrixRotate(matrix, rotation[0], 1, 0, 0);
  }
  TransformBox(matrix, localBox, worldBox);
  for (int p = 0; p < partCount && parts; ++p) TransformBox(matrix, parts[p].localBox, parts[p].worldBox);
}

void Model::ComputeBounds() {
  float modelLo[3] = {kBoxStart, kBoxStart, kBoxStart};
  float modelHi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
  for (int p = 0; p < partCount && parts; ++p) {
    ModelPart& part = parts[p];
    float lo[3] = {kBoxStart, kBoxStart, kBoxStart};
    float hi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
    for (int v = 0; v < part.vertexCount && part.vertices; ++v) {
      for (int i = 0; i < 3; ++i) {
        float whole = std::trunc(part.vertices[v * 3 + i]);
        if (whole < lo[i]) lo[i] = whole;
        if (whole > hi[i]) hi[i] = whole;
      }
    }
    WriteBox(part.localBox, lo, hi);
    for (int i = 0; i < 3; ++i) {
      if (lo[i] < modelLo[i]) modelLo[i] = lo[i];
      if (hi[i] > modelHi[i]) modelHi[i] = hi[i];
    }
  }
  WriteBox(localBox, modelLo, modelHi);
}

void Model::BoxCenter(float center[3]) const {
  // Corner 7 holds the minima and corner 1 the maxima.
  for (int i = 0; i < 3; ++i) {
    float lo = localBox[7][i], hi = localBox[1][i];
    center[i] = hi == lo ? 0.0f : lo + (hi - lo) * 0.5f;
  }
}

void Model::CenterOnOrigin() {
  float c[3];
  BoxCenter(c);
  ApplyVertexTranslation(-c[0], -c[1], -c[2]);
  ComputeNormals();
  ComputeBounds();
  UpdateTransform();
}

void Model::ComputeNormals() {
  for (int p = 0; p < partCount && parts; ++p) {
    ModelPart& part = parts[p];
    const int vertexCount = part.vertices ? part.vertexCount : 0;
    float* sums = vertexCount > 0 ? (float*)calloc((size_t)vertexCount * 3, sizeof(float)) : nullptr;
    int* counts = vertexCount > 0 ? (int*)calloc((size_t)vertexCount, sizeof(int)) : nullptr;
    for (int g = 0; g < part.groupCount && part.groups; ++g) {
      MaterialGroup& group = part.groups[g];
      if (!group.indices || !group.faceNormals) continue;
      for (int t = 0; t < group.triangleCount; ++t) {
        const uint16_t* tri = &group.indices[t * 3];
        float* n = &group.faceNormals[t * 3];
        n[0] = n[1] = n[2] = 0;
        if (!TriangleInPart(tri, vertexCount)) continue;
        const float* a = &part.vertices[tri[0] * 3];
        const float* b = &part.vertices[tri[1] * 3];
        const float* c = &part.vertices[tri[2] * 3];
        float ab[3], ac[3];
        Subtract(b, a, ab);
        Subtract(c, a, ac);
        Cross(ab, ac, n);
        NormaliseIfNonZero(n);
        if (frontFace == GL_CW) {
          for (int i = 0; i < 3; ++i) n[i] = -n[i];
        }
        if (sums && counts) {
          const float corner[3][3] = {{n[0], n[1], n[2]}, {n[0], n[1], n[2]}, {n[0], n[1], n[2]}};
          AddToDistinctVertices(tri, corner, sums, counts);
        }
      }
    }
    if (part.normals && sums && counts) WriteMeans(sums, counts, vertexCount, part.normals);
    free(sums);
    free(counts);
  }
  const Engine* e = engine;
  if (e && e->useDot3 && wantsTangentSpace) ComputeTangentSpace(false);
}

void Model::ComputeCornerTangent(const float previous[3], const float previousUv[2], const float here[3],
                                 const float hereUv[2], const float next[3], const float nextUv[2],
                                 const float normal[3], float tangent[3], float binormal[3]) const {
  float e1[3], e2[3];
  Subtract(previous, here, e1);
  Subtract(next, here, e2);
  const float du1 = previousUv[0] - hereUv[0], dv1 = previousUv[1] - hereUv[1];
  const float du2 = nextUv[0] - hereUv[0], dv2 = nextUv[1] - hereUv[1];
  for (int i = 0; i < 3; ++i) {
    tangent[i] = e1[i] * dv2 - e2[i] * dv1;
    binormal[i] = e1[i] * du2 - e2[i] * du1;
  }
  NormaliseIfNonZero(tangent);
  NormaliseIfNonZero(binormal);
  float* flipped = frontFace == GL_CW ? binormal : tangent;
  for (int i = 0; i < 3; ++i) flipped[i] = -flipped[i];
  float tb[3];
  Cross(tangent, binormal, tb);
  if (Dot(normal, tb) < 0) {
    for (int i = 0; i < 3; ++i) {
      tangent[i] = -tangent[i];
      binormal[i] = -binormal[i];
    }
  }
}

void Model::ComputeTangentSpace(bool force) {
  if (!force && !(engine && engine->useDot3 && wantsTangentSpace)) return;
  static const float kNoUv[2] = {0, 0};
  for (int p = 0; p < partCount && parts; ++p) {
    ModelPart& part = parts[p];
    const int vertexCount = part.vertices && part.normals ? part.vertexCount : 0;
    free(part.tangents);
    free(part.binormals);
    part.tangents = nullptr;
    part.binormals = nullptr;
    if (vertexCount <= 0) continue;
    part.tangents = (float*)calloc((size_t)vertexCount * 3, sizeof(float));
    part.binormals = (float*)calloc((size_t)vertexCount * 3, sizeof(float));
    float* tangentSums = (float*)calloc((size_t)vertexCount * 3, sizeof(float));
    float* binormalSums = (float*)calloc((size_t)vertexCount * 3, sizeof(float));
    int* counts = (int*)calloc((size_t)vertexCount, sizeof(int));
    if (!part.tangents || !part.binormals || !tangentSums || !binormalSums || !counts) {
      free(part.tangents);
      free(part.binormals);
      part.tangents = part.binormals = nullptr;
    }
    for (int g = 0; g < part.groupCount && part.groups && part.tangents; ++g) {
      MaterialGroup& group = part.groups[g];
      free(group.cornerTangents);
      free(group.cornerBinormals);
      group.cornerTangents = group.cornerBinormals = nullptr;
      if (!group.indices || group.triangleCount <= 0) continue;
      group.cornerTangents = (float*)calloc((size_t)group.triangleCount * 9, sizeof(float));
      group.cornerBinormals = (float*)calloc((size_t)group.triangleCount * 9, sizeof(float));
      if (!group.cornerTangents || !group.cornerBinormals) continue;
      for (int t = 0; t < group.triangleCount; ++t) {
        const uint16_t* tri = &group.indices[t * 3];
        if (!TriangleInPart(tri, vertexCount)) continue;
        float* cornerT = &group.cornerTangents[t * 9];
        float* cornerB = &group.cornerBinormals[t * 9];
        // Corner k is seen from the corner before it and the one after it.
        for (int k = 0; k < 3; ++k) {
          const int prev = tri[(k + 2) % 3], here = tri[k], next = tri[(k + 1) % 3];
          auto uv = [&](int v) {
            return part.texCoords && v < part.texCoordCount ? &part.texCoords[v * 2] : kNoUv;
          };
          ComputeCornerTangent(&part.vertices[prev * 3], uv(prev), &part.vertices[here * 3], uv(here),
                               &part.vertices[next * 3], uv(next), &part.normals[here * 3], &cornerT[k * 3],
                               &cornerB[k * 3]);
        }
        const float tangents[3][3] = {{cornerT[0], cornerT[1], cornerT[2]},
                                      {cornerT[3], cornerT[4], cornerT[5]},
                                      {cornerT[6], cornerT[7], cornerT[8]}};
        const float binormals[3][3] = {{cornerB[0], cornerB[1], cornerB[2]},
                                       {cornerB[3], cornerB[4], cornerB[5]},
                                       {cornerB[6], cornerB[7], cornerB[8]}};
        AddToDistinctVertices(tri, tangents, tangentSums, counts);
        AddToDistinctVertices(tri, binormals, binormalSums, nullptr);
      }
    }
    if (part.tangents) {
      WriteMeans(tangentSums, counts, vertexCount, part.tangents);
      WriteMeans(binormalSums, counts, vertexCount, part.binormals);
    }
    // The corner arrays only carry the per-triangle values to the vertices.
    for (int g = 0; g < part.groupCount && part.groups; ++g) {
      free(part.groups[g].cornerTangents);
      free(part.groups[g].cornerBinormals);
      part.groups[g].cornerTangents = part.groups[g].cornerBinormals = nullptr;
    }
    free(tangentSums);
    free(binormalSums);
    free(counts);
  }
}

bool Model::BoxInFrustum(const float corners[8][3]) const {
  const Engine* e = engine ? engine : ::engine;
  return !e || e->BoxInFrustum(corners);
}

void Model::Cull() {
  if (!frustumCulling) {
    visible = 1;
    for (int p = 0; p < partCount && parts; ++p) parts[p].visible = 1;
    return;
  }
  visible = BoxInFrustum(worldBox) ? 1 : 0;
  if (!visible) return;
  for (int p = 0; p < partCount && parts; ++p) parts[p].visible = BoxInFrustum(parts[p].worldBox) ? 1 : 0;
}
