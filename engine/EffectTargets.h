// The GL objects of the effects that render through programs and
// framebuffers of their own (the shadow map and the light scattering): a
// GLSL 1.10 program from two texts, and a square framebuffer with one
// texture attached. A part that fails to build is deleted again, the failure
// goes to the log under the effect's name, and the caller turns its effect
// off.
#pragma once
#include <cstdint>

struct Engine;

// The linked program, 0 on failure.
uint32_t BuildEffectProgram(const char* vertexText, const char* fragmentText, const char* effect);
// A size x size framebuffer whose only attachment is a depth texture (depth
// is true) or an RGBA colour texture; false on failure, with nothing left.
bool CreateEffectTarget(int size, bool depth, uint32_t* framebuffer, uint32_t* texture,
                        const char* effect);
void DeleteEffectTarget(uint32_t* framebuffer, uint32_t* texture);
// The framebuffer bound now, so that an effect puts back whatever it found.
uint32_t CurrentFramebuffer();
// The vertex, texture-coordinate and normal arrays the models draw from,
// on for a pass that may run before the frame's opaque pass has turned them
// on; PopModelArrays puts the client state back.
void PushModelArrays();
void PopModelArrays();
// The view of eye `eye` of the frame: the mono view, or in side-by-side
// stereo the right eye for 0 and the left for 1 (the frame's order).
void ApplyEffectEyeView(Engine* e, int eye);
// An orthographic projection of the unit square (0..1 both ways) and an
// identity modelview, each pushed; PopScreenMatrices undoes it.
void PushUnitSquareMatrices();
