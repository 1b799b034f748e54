// The view frustum: six planes taken from the current projection and
// modelview matrices, in world coordinates once the camera is applied, and
// the point and box tests against them. The planes are not normalised: the
// tests only need the sign.
#include <GL/gl.h>

#include "engine/Engine.h"

namespace {

enum { kRight, kLeft, kBottom, kTop, kFar, kNear };

float DistanceTo(const float plane[4], const float p[3]) {
  return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

}  // namespace

void Engine::ExtractFrustumPlanes() {
  double projection[16], modelview[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  // C = P x M, column-major: element (row r, column c) is at c * 4 + r.
  double c[4][4];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[col * 4 + k];
      c[row][col] = sum;
    }
  }
  for (int i = 0; i < 4; ++i) {
    frustumPlanes[kRight][i] = (float)(c[3][i] - c[0][i]);
    frustumPlanes[kLeft][i] = (float)(c[3][i] + c[0][i]);
    frustumPlanes[kBottom][i] = (float)(c[3][i] + c[1][i]);
    frustumPlanes[kTop][i] = (float)(c[3][i] - c[1][i]);
    frustumPlanes[kFar][i] = (float)(c[3][i] - c[2][i]);
    frustumPlanes[kNear][i] = (float)(c[3][i] + c[2][i]);
  }
}

bool Engine::PointInFrustum(const float point[3]) const {
  // A point exactly on a plane is outside.
  for (int p = 0; p < 6; ++p) {
    if (DistanceTo(frustumPlanes[p], point) <= 0) return false;
  }
  return true;
}

bool Engine::BoxInFrustum(const float corners[8][3]) const {
  // Only a plane with all eight corners behind it rejects the box, so a box
  // near a frustum corner may pass without being inside.
  for (int p = 0; p < 6; ++p) {
    int outside = 0;
    for (int k = 0; k < 8; ++k) {
      if (DistanceTo(frustumPlanes[p], corners[k]) <= 0) ++outside;
    }
    if (outside == 8) return false;
  }
  return true;
}
