// Records keep their vectors and colours as plain float arrays; these set one
// in a single call.
#pragma once

inline void Set3(float v[3], float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

inline void Set4(float v[4], float r, float g, float b, float a) {
  v[0] = r;
  v[1] = g;
  v[2] = b;
  v[3] = a;
}
