// 4x4 column-major float matrices with the arithmetic of the fixed-function
// GL matrix calls (glLoadIdentity, glTranslatef, glRotatef, glScalef,
// glMultMatrixf), so that what the engine computes without a context is what
// the GL would have on its stack after the same calls.
#pragma once

void MatrixIdentity(float m[16]);
// m := m x b (b applied first, as glMultMatrixf).
void MatrixMultiply(float m[16], const float b[16]);
void MatrixTranslate(float m[16], float x, float y, float z);
// Degrees about the axis (x, y, z), normalised as glRotatef does.
void MatrixRotate(float m[16], float degrees, float x, float y, float z);
void MatrixScale(float m[16], float x, float y, float z);
// out := m x (p, 1), the w division left out (affine matrices only).
void MatrixTransformPoint(const float m[16], const float p[3], float out[3]);
