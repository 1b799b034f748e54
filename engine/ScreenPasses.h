// The full-screen passes the screen effects are built from: quads over the
// whole viewport, copies of the frame buffer into textures, the bright pass
// and the shifted additive copies of the blur, and the render textures they
// work in.
//
// Every quad is drawn with identity matrices, so its corners (-1, 1), (1, 1),
// (1, -1), (-1, -1) are the corners of the viewport; they wind clockwise,
// which these passes make the front face.
#pragma once

struct Engine;

// A texture slot that an effect made and still holds: in the table, in use
// and with a GL texture. Slot 0 is the font's after a reset and is never an
// effect's.
bool IsRenderTexture(const Engine* e, int slot);
// A zeroed RGB texture of width x height for rendering into, made with mode-1
// filtering and no size limit so it is neither mip-mapped nor scaled down;
// the engine's filter mode and limit are restored. 0 when it cannot be made.
int CreateRenderTexture(Engine* e, int width, int height, int wrap);
// Rebuilds a render texture square at the largest power of two that fits the
// viewport's smaller side. False, with *slot := 0, when that fails.
bool ResizeRenderTexture(Engine* e, int* slot);

// Identity modelview and projection, each pushed; PopScreenMatrices undoes it.
void PushScreenMatrices();
void PopScreenMatrices();
// One quad over the viewport with texture coordinates u0..u1, v0..v1.
void DrawScreenQuad(float u0, float v0, float u1, float v1);
// The lower-left width x height of the frame buffer into the texture's
// lower-left corner.
void CopyFrameToTexture(Engine* e, int slot, int width, int height);
// The lower-left side x side of the frame buffer into face 0..5 (+x, -x, +y,
// -y, +z, -z) of the cube map in the slot.
void CopyFrameToCubeFace(Engine* e, int slot, int face, int side);

// Binds the texture with nearest (or linear) sampling. A pass that draws a
// texture 1:1 into the viewport, moved by whole texels or not at all, samples
// every texel at its centre, where linear filtering gives that texel alone:
// nearest sampling gives the very same values for a fraction of the
// rasteriser's work. A pass that scales the texture needs linear.
void SetTextureSampling(const Engine* e, int slot, bool nearest);

// The texture minus the threshold colour, doubled, over the whole viewport
// (texture coordinates 0..u, 0..v); identity matrices are in force.
void DrawBrightPass(const Engine* e, int slot, const float threshold[4], float u, float v);
// taps copies of the texture, each shifted by d (in viewport units) along x
// (horizontal) or y from -((taps - 1) / 2) d on, added at the given alpha.
void DrawBlurPass(const Engine* e, int slot, int taps, float d, float alpha, bool horizontal);

// In side-by-side stereo each eye drew into half the window; the effects
// work on the whole of it. Restore undoes the widening.
void WidenToWindow(const Engine* e);
void RestoreFromWindow(const Engine* e);

// Multisampling is turned off around the passes when the engine uses it.
void SuspendMultisample(const Engine* e);
void ResumeMultisample(const Engine* e);
