// The arithmetic follows the usual software GL: angles in double precision
// rounded to float, products summed in float in the same order, so results
// match a readback of the GL's own matrix to the last bit in the common cases.
#include "engine/Matrix4.h"

#include <cmath>
#include <cstring>

void MatrixIdentity(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void MatrixMultiply(float m[16], const float b[16]) {
  float a[16];
  std::memcpy(a, m, sizeof a);
  for (int row = 0; row < 4; ++row) {
    const float a0 = a[row], a1 = a[4 + row], a2 = a[8 + row], a3 = a[12 + row];
    for (int col = 0; col < 4; ++col) {
      m[col * 4 + row] = a0 * b[col * 4] + a1 * b[col * 4 + 1] + a2 * b[col * 4 + 2] + a3 * b[col * 4 + 3];
    }
  }
}

void MatrixTranslate(float m[16], float x, float y, float z) {
  for (int row = 0; row < 4; ++row) m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}

void MatrixRotate(float m[16], float degrees, float x, float y, float z) {
  const float s = (float)std::sin(degrees * M_PI / 180.0);
  const float c = (float)std::cos(degrees * M_PI / 180.0);
  float r[16];
  MatrixIdentity(r);
  // Rotations about one coordinate axis are written out, so that a rotation
  // by 0 or by a right angle is exact.
  if (x == 0 && y == 0 && z != 0) {
    float cs = z < 0 ? -s : s;
    r[0] = c;
    r[5] = c;
    r[1] = cs;
    r[4] = -cs;
  } else if (x == 0 && z == 0 && y != 0) {
    float cs = y < 0 ? -s : s;
    r[0] = c;
    r[10] = c;
    r[2] = -cs;
    r[8] = cs;
  } else if (y == 0 && z == 0 && x != 0) {
    float cs = x < 0 ? -s : s;
    r[5] = c;
    r[10] = c;
    r[6] = cs;
    r[9] = -cs;
  } else {
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis leaves the matrix as it is.
    if (length <= 1.0e-4f) return;
    x /= length;
    y /= length;
    z /= length;
    const float one_c = 1.0f - c;
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
    const float xs = x * s, ys = y * s, zs = z * s;
    r[0] = one_c * xx + c;
    r[4] = one_c * xy - zs;
    r[8] = one_c * zx + ys;
    r[1] = one_c * xy + zs;
    r[5] = one_c * yy + c;
    r[9] = one_c * yz - xs;
    r[2] = one_c * zx - ys;
    r[6] = one_c * yz + xs;
    r[10] = one_c * zz + c;
  }
  MatrixMultiply(m, r);
}

void MatrixScale(float m[16], float x, float y, float z) {
  for (int row = 0; row < 4; ++row) {
    m[row] *= x;
    m[4 + row] *= y;
    m[8 + row] *= z;
  }
}

void MatrixTransformPoint(const float m[16], const float p[3], float out[3]) {
  for (int row = 0; row < 3; ++row)
    out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
}
