// The full-screen passes shared by the feedback and glow effects.
#include "engine/ScreenPasses.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "engine/Engine.h"

bool IsRenderTexture(const Engine* e, int slot) {
  if (slot <= 0 || slot >= kTextureSlotCount) return false;
  const TextureSlot& t = e->textures[slot];
  return t.inUse && t.glName != 0;
}

int CreateRenderTexture(Engine* e, int width, int height, int wrap) {
  if (width <= 0 || height <= 0) return 0;
  uint8_t* pixels = (uint8_t*)calloc((size_t)width * height, 3);
  if (!pixels) return 0;
  int filter = e->textureFilter;
  int16_t limit = e->maxTextureSize;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  e->SetTextureFilter(kFilterLinear);
  e->maxTextureSize = (int16_t)(largest > INT16_MAX ? INT16_MAX : largest);
  int slot = e->CreateBufferTexture(pixels, width, height, wrap, 3);
  e->maxTextureSize = limit;
  e->SetTextureFilter(filter);
  free(pixels);
  // The table may answer 0 when it is full; 0 is the font's slot, never ours.
  return IsRenderTexture(e, slot) ? slot : 0;
}

bool ResizeRenderTexture(Engine* e, int* slot) {
  // A failed rebuild may already have released the slot, and the table may
  // hand it to someone else: forget it.
  if (e->ResizeBufferTexture(slot, false) != 1 || !IsRenderTexture(e, *slot)) {
    *slot = 0;
    return false;
  }
  return true;
}

void PushScreenMatrices() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void PopScreenMatrices() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void DrawScreenQuad(float u0, float v0, float u1, float v1) {
  glBegin(GL_QUADS);
  glTexCoord2f(u0, v1);
  glVertex3f(-1, 1, 0);
  glTexCoord2f(u1, v1);
  glVertex3f(1, 1, 0);
  glTexCoord2f(u1, v0);
  glVertex3f(1, -1, 0);
  glTexCoord2f(u0, v0);
  glVertex3f(-1, -1, 0);
  glEnd();
}

namespace {

// A blit is drawn by the rasteriser's threads; glCopyTexSubImage2D from the
// window reads the pixels back on this thread, which costs the software
// renderer a few milliseconds for each window-sized copy. The copy stays the
// fallback for a texture the GL will not render into.
void CopyFrameInto(Engine* e, GLuint texture, GLenum bindTarget, GLenum imageTarget, int width, int height) {
  // A multisampled frame buffer (a driver may force one) resolves in a blit
  // only into a texture of its own format, which ours are not.
  GLint samples = 0, draw = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  if (samples == 0 && e->frameCopyFramebuffer == 0) glGenFramebuffers(1, &e->frameCopyFramebuffer);
  bool blitted = false;
  if (samples == 0 && e->frameCopyFramebuffer != 0) {
    // Only the draw binding moves; the blit reads the frame bound for reading.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, e->frameCopyFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, imageTarget, texture, 0);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      blitted = true;
    }
    // Detached, so that deleting the texture later leaves nothing behind.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw);
  }
  glBindTexture(bindTarget, texture);
  if (!blitted) glCopyTexSubImage2D(imageTarget, 0, 0, 0, 0, 0, width, height);
}

}  // namespace

void CopyFrameToTexture(Engine* e, int slot, int width, int height) {
  CopyFrameInto(e, e->textures[slot].glName, GL_TEXTURE_2D, GL_TEXTURE_2D, width, height);
}

void CopyFrameToCubeFace(Engine* e, int slot, int face, int side) {
  CopyFrameInto(e, e->textures[slot].glName, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, side, side);
}

void SetTextureSampling(const Engine* e, int slot, bool nearest) {
  glBindTexture(GL_TEXTURE_2D, e->textures[slot].glName);
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void DrawBrightPass(const Engine* e, int slot, const float threshold[4], float u, float v) {
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glBindTexture(GL_TEXTURE_2D, e->textures[slot].glName);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_SUBTRACT);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, threshold);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
  DrawScreenQuad(0, 0, u, v);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPopAttrib();
}

void DrawBlurPass(const Engine* e, int slot, int taps, float d, float alpha, bool horizontal) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(1, 1, 1, alpha);
  glClear(GL_COLOR_BUFFER_BIT);
  glLoadIdentity();
  float dx = horizontal ? d : 0;
  float dy = horizontal ? 0 : d;
  // Integer division: four taps sit at -1, 0, 1 and 2 times d.
  float start = (float)(-((taps - 1) / 2));
  glTranslatef(start * dx, start * dy, 0);
  glBindTexture(GL_TEXTURE_2D, e->textures[slot].glName);
  for (int k = 0; k < taps; ++k) {
    DrawScreenQuad(0, 0, 1, 1);
    glTranslatef(dx, dy, 0);
  }
  glLoadIdentity();
}

void SuspendMultisample(const Engine* e) {
  if (e->multisample) glDisable(GL_MULTISAMPLE);
}

void ResumeMultisample(const Engine* e) {
  if (e->multisample) glEnable(GL_MULTISAMPLE);
}

void WidenToWindow(const Engine* e) {
  if (!e->useSBS) return;
  glPushAttrib(GL_VIEWPORT_BIT);
  glViewport(0, 0, e->viewportWidth, e->viewportHeight);
}

void RestoreFromWindow(const Engine* e) {
  if (e->useSBS) glPopAttrib();
}
