// The feedback effect: each finished frame is copied into a texture and drawn
// back behind the next frame as a scaled, tinted full-screen quad. With a
// tint below 1 and a scale above 1 the scene leaves fading, zooming trails.
//
// The copy replaces the cleared background outright; the new frame's scene
// is then drawn over it. The texture is made on the first capture, at the
// powers of two that hold the viewport, and remade when the viewport
// outgrows it; a viewport too large for any texture turns the effect off.
//
// A copy belongs to the viewport it was taken of. After any change of size
// it would come back stretched (a grown window) or as its lower-left crop (a
// shrunk one), and a tint and scale that keep what they draw would keep that
// picture for good; so the copy is dropped and the effect goes on as it did
// after Init: nothing drawn back until the next capture, which makes a
// zeroed texture at the new size.
#include <GL/gl.h>

#include "engine/Engine.h"
#include "engine/ScreenPasses.h"
#include "engine/TextureSizes.h"
#include "engine/VectorSet.h"

void FeedbackEffect::Init(Engine* owner, float v) {
  engine = owner;
  interval = 0;
  frameCounter = 0;
  scale[0] = scale[1] = 1;
  tint[0] = tint[1] = tint[2] = v;
  tint[3] = 1;
  enabled = 0;
  texture = -1;
  copyWidth = copyHeight = 0;
}

namespace {

// The state of a fresh effect, with the copy gone, when the copy was taken
// of a viewport of another size; the frame count starts again too, so that
// the first capture at the new size comes when a fresh one's would.
void DropCopyOfAnotherSize(FeedbackEffect* f) {
  const Engine* e = f->engine;
  if (f->texture <= 0 || (f->copyWidth == e->viewportWidth && f->copyHeight == e->viewportHeight)) return;
  f->engine->DeleteTexture(f->texture);
  f->texture = -1;
  f->frameCounter = 0;
}

}  // namespace

void FeedbackEffect::SetEnabled(int on) { enabled = (engine && on == 1) ? 1 : 0; }
void FeedbackEffect::SetInterval(int frames) { interval = frames; }

void FeedbackEffect::SetScale(float s) {
  scale[0] = s;
  scale[1] = s;
}

void FeedbackEffect::SetScaleXY(float sx, float sy) {
  scale[0] = sx;
  scale[1] = sy;
}

void FeedbackEffect::SetColor(float r, float g, float b, float a) {
  Set4(tint, r, g, b, a);
}

void FeedbackEffect::Capture() {
  if (!enabled) return;
  DropCopyOfAnotherSize(this);
  ++frameCounter;
  if (frameCounter < interval) return;
  int w = engine->viewportWidth, h = engine->viewportHeight;
  if (w <= 0 || h <= 0) return;
  WidenToWindow(engine);
  SuspendMultisample(engine);

  bool fits = IsRenderTexture(engine, texture) && engine->textures[texture].width >= w &&
              engine->textures[texture].height >= h;
  if (!fits) {
    if (texture > 0) engine->DeleteTexture(texture);
    texture = -1;
    int tw = w, th = h;
    bool sized = FitTextureSize(&tw) && FitTextureSize(&th);
    int slot = sized ? CreateRenderTexture(engine, tw, th, GL_CLAMP_TO_EDGE) : 0;
    if (slot == 0) {
      // No texture to copy into: the effect turns itself off until a theme
      // enables it again.
      enabled = 0;
      ResumeMultisample(engine);
      RestoreFromWindow(engine);
      return;
    }
    texture = slot;
  }

  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  CopyFrameToTexture(engine, texture, w, h);
  copyWidth = w;
  copyHeight = h;
  ResumeMultisample(engine);
  frameCounter = 0;
  RestoreFromWindow(engine);
}

void FeedbackEffect::Draw() {
  if (!enabled) return;
  DropCopyOfAnotherSize(this);
  // Before the first capture there is nothing to draw back.
  if (!IsRenderTexture(engine, texture)) return;
  const TextureSlot& t = engine->textures[texture];
  SuspendMultisample(engine);
  WidenToWindow(engine);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  PushScreenMatrices();
  // At scale 1 the copy lies 1:1 over the frame it came from.
  SetTextureSampling(engine, texture, scale[0] == 1 && scale[1] == 1);
  glColor4fv(tint);
  float u = (float)engine->viewportWidth / t.width;
  float v = (float)engine->viewportHeight / t.height;
  float sx = scale[0], sy = scale[1];
  glBegin(GL_QUADS);
  glTexCoord2f(0, v);
  glVertex3f(-sx, sy, 0);
  glTexCoord2f(u, v);
  glVertex3f(sx, sy, 0);
  glTexCoord2f(u, 0);
  glVertex3f(sx, -sy, 0);
  glTexCoord2f(0, 0);
  glVertex3f(-sx, -sy, 0);
  glEnd();
  PopScreenMatrices();
  RestoreFromWindow(engine);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  ResumeMultisample(engine);
}

void FeedbackEffect::Release() {
  enabled = 0;
  // Slot 0 is the font's: a copy that was never made must not delete it.
  if (texture > 0) engine->DeleteTexture(texture);
  texture = -1;
}
