// The glow (bloom): the bright parts of the picture, blurred by shifted
// additive copies, added over the frame.
//
// Mode 0 re-renders the scene at the glow texture's size before the frame,
// takes what is brighter than the threshold, blurs it horizontally and then
// vertically, and adds the result once the frame is drawn: one extra scene
// render per frame. Mode 1 copies the finished frame instead, builds the glow
// from that copy after the frame was shown, and adds it to the next frame:
// cheaper, one frame late.
//
// Each pass renders into one of two glow-sized textures while reading the
// other, through the effect's own framebuffer, so no pass copies the window
// back: a copy waits for the rasteriser to finish and then moves the pixels
// on the calling thread, and a glow of four passes paid that four times a
// frame.
//
// The textures belong to the viewport they were made for. At another size
// they are made again as at the start: mode 1's glow texture holds the glow
// of the last frame, which would come back stretched or cropped over the
// first frame at the new size, and a glow texture fitted to a small window
// would stay small after the window grew.
//
// The bright pass needs the texture combine modes; without them the glow
// stays off. A glow that is off, or has no texture, draws nothing; so does
// one whose framebuffer the GL will not complete.
#include <GL/gl.h>

#include "engine/EffectTargets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ScreenPasses.h"
#include "engine/TextureSizes.h"
#include "engine/VectorSet.h"

namespace {

bool Fits(const Engine* e, int slot, int w, int h, bool atLeast) {
  const TextureSlot& t = e->textures[slot];
  return atLeast ? (t.width >= w && t.height >= h) : (t.width <= w && t.height <= h);
}

// The glow texture: made at `size` when there is none, rebuilt to fit when
// the viewport is smaller than it. False when there is none to use.
bool PrepareGlowTexture(GlowEffect* g, int w, int h) {
  Engine* e = g->engine;
  if (!IsRenderTexture(e, g->glowTexture)) {
    g->glowTexture = CreateRenderTexture(e, g->size, g->size, GL_CLAMP);
    if (g->glowTexture == 0) return false;
  }
  if (!Fits(e, g->glowTexture, w, h, false)) return ResizeRenderTexture(e, &g->glowTexture);
  return true;
}

// Drops the glow and screen textures when they were made for a viewport of
// another size, so that they are made again as a fresh glow's would be.
void DropTexturesOfAnotherSize(GlowEffect* g, int w, int h) {
  if (g->builtWidth == w && g->builtHeight == h) return;
  Engine* e = g->engine;
  if (g->glowTexture > 0) e->DeleteTexture(g->glowTexture);
  if (g->screenTexture > 0) e->DeleteTexture(g->screenTexture);
  g->glowTexture = 0;
  g->screenTexture = 0;
  g->builtWidth = w;
  g->builtHeight = h;
}

// The spare texture, at the glow texture's size.
bool PrepareSpareTexture(GlowEffect* g) {
  Engine* e = g->engine;
  const TextureSlot& glow = e->textures[g->glowTexture];
  if (IsRenderTexture(e, g->spareTexture) && e->textures[g->spareTexture].width == glow.width &&
      e->textures[g->spareTexture].height == glow.height) {
    return true;
  }
  if (g->spareTexture > 0) e->DeleteTexture(g->spareTexture);
  g->spareTexture = CreateRenderTexture(e, glow.width, glow.height, GL_CLAMP);
  return g->spareTexture != 0;
}

// The scene pass's depth and stencil, at the given size.
void PrepareDepthBuffer(GlowEffect* g, int width, int height) {
  if (g->depthBuffer != 0 && g->depthWidth == width && g->depthHeight == height) return;
  if (g->depthBuffer == 0) glGenRenderbuffers(1, &g->depthBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, g->depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  g->depthWidth = width;
  g->depthHeight = height;
}

// Points the effect's framebuffer at a texture slot, with the depth buffer
// or without; false, with the effect off, when the GL cannot render there.
bool RenderInto(GlowEffect* g, int slot, bool withDepth) {
  if (g->framebuffer == 0) glGenFramebuffers(1, &g->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->engine->textures[slot].glName, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            withDepth ? g->depthBuffer : 0);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  LogMessage("Glow: framebuffer incomplete (0x%x)", status);
  g->enabled = 0;
  return false;
}

// The blur of what the glow texture holds: across into the spare, then up
// and down back into the glow texture.
bool DrawBlur(GlowEffect* g, float d) {
  // The copies sit 1:1 over the texture they read, each moved by d, which
  // in the viewport's -1..1 is spread / 2 texels.
  const bool wholeTexels = g->spread % 2 == 0;
  SetTextureSampling(g->engine, g->glowTexture, wholeTexels);
  SetTextureSampling(g->engine, g->spareTexture, wholeTexels);
  if (!RenderInto(g, g->spareTexture, false)) return false;
  DrawBlurPass(g->engine, g->glowTexture, g->taps, d, g->intensity, true);
  if (!RenderInto(g, g->glowTexture, false)) return false;
  DrawBlurPass(g->engine, g->spareTexture, g->taps, d, g->intensity, false);
  return true;
}

// The glow texture added over the whole viewport.
void AddGlowOverFrame(GlowEffect* g) {
  Engine* e = g->engine;
  WidenToWindow(e);
  SuspendMultisample(e);
  glEnable(GL_TEXTURE_2D);
  PushScreenMatrices();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);
  // Magnified over the window.
  SetTextureSampling(e, g->glowTexture, false);
  DrawScreenQuad(0, 0, 1, 1);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  PopScreenMatrices();
  ResumeMultisample(e);
  RestoreFromWindow(e);
}

void PrepareFromScene(GlowEffect* g) {
  Engine* e = g->engine;
  int w = e->viewportWidth, h = e->viewportHeight;
  if (w <= 0 || h <= 0) return;
  DropTexturesOfAnotherSize(g, w, h);
  SuspendMultisample(e);
  glEnable(GL_TEXTURE_2D);
  if (!PrepareGlowTexture(g, w, h) || !PrepareSpareTexture(g)) {
    ResumeMultisample(e);
    return;
  }
  int tw = e->textures[g->glowTexture].width, th = e->textures[g->glowTexture].height;
  PrepareDepthBuffer(g, tw, th);
  const uint32_t window = CurrentFramebuffer();

  // The scene at texture size into the spare, keeping the window's
  // proportions. This pass steps particle systems and flares like the main
  // draw.
  if (RenderInto(g, g->spareTexture, true)) {
    float aspect = (float)w / (float)h;
    e->ResizeViewport(tw, th, aspect);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (e->useSBS) {
      e->ApplyRightEyeView();
      e->DrawOpaquePass();
      e->DrawAdditivePass();
      e->ApplyLeftEyeView();
      e->DrawOpaquePass();
      e->DrawAdditivePass();
    } else {
      e->ApplyMonoView();
      e->DrawOpaquePass();
      e->DrawAdditivePass();
    }
    e->viewportWidth = (int16_t)w;
    e->viewportHeight = (int16_t)h;
    glViewport(0, 0, tw, th);

    PushScreenMatrices();
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    if (RenderInto(g, g->glowTexture, false)) {
      // The scene pass's texture, read 1:1.
      SetTextureSampling(e, g->spareTexture, true);
      DrawBrightPass(e, g->spareTexture, g->threshold, 1, 1);
      DrawBlur(g, (float)g->spread / tw);
    }
    PopScreenMatrices();
    e->ResizeViewport(w, h, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, window);

  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  ResumeMultisample(e);
}

void PrepareFromCopy(GlowEffect* g) {
  Engine* e = g->engine;
  if (!IsRenderTexture(e, g->glowTexture) || !IsRenderTexture(e, g->screenTexture)) return;
  if (!PrepareSpareTexture(g)) return;
  int w = e->viewportWidth, h = e->viewportHeight;
  const TextureSlot& glow = e->textures[g->glowTexture];
  const TextureSlot& screen = e->textures[g->screenTexture];
  const uint32_t window = CurrentFramebuffer();
  SuspendMultisample(e);
  glEnable(GL_TEXTURE_2D);
  PushScreenMatrices();
  glViewport(0, 0, glow.width, glow.height);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  if (RenderInto(g, g->glowTexture, false)) {
    float u = (float)w / screen.width, v = (float)h / screen.height;
    DrawBrightPass(e, g->screenTexture, g->threshold, u, v);
    DrawBlur(g, (float)g->spread / glow.width);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, window);
  PopScreenMatrices();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glViewport(0, 0, w, h);
  ResumeMultisample(e);
}

void CompositeFromCopy(GlowEffect* g) {
  Engine* e = g->engine;
  int w = e->viewportWidth, h = e->viewportHeight;
  if (w <= 0 || h <= 0) return;
  DropTexturesOfAnotherSize(g, w, h);
  bool reuse = IsRenderTexture(e, g->screenTexture) && IsRenderTexture(e, g->glowTexture) &&
               Fits(e, g->screenTexture, w, h, true) && Fits(e, g->glowTexture, w, h, false);
  if (!reuse) {
    if (g->screenTexture > 0) e->DeleteTexture(g->screenTexture);
    g->screenTexture = 0;
    int sw = w, sh = h;
    bool sized = FitTextureSize(&sw) && FitTextureSize(&sh);
    g->screenTexture = sized ? CreateRenderTexture(e, sw, sh, GL_CLAMP) : 0;
    if (g->screenTexture == 0) {
      g->enabled = 0;
      return;
    }
    if (!PrepareGlowTexture(g, w, h)) return;
  }
  const TextureSlot& screen = e->textures[g->screenTexture];
  SuspendMultisample(e);
  glEnable(GL_TEXTURE_2D);
  glViewport(0, 0, screen.width, screen.height);
  CopyFrameToTexture(e, g->screenTexture, screen.width, screen.height);
  glViewport(0, 0, w, h);
  ResumeMultisample(e);
  AddGlowOverFrame(g);
}

}  // namespace

void GlowEffect::Init(Engine* owner, int side, int copies, int glowMode, float step, float alpha) {
  engine = owner;
  size = side;
  glowTexture = 0;
  threshold[0] = threshold[1] = threshold[2] = 0.5f;
  threshold[3] = 1;
  taps = copies;
  spread = (int32_t)step;
  intensity = alpha;
  enabled = 0;
  mode = (uint8_t)glowMode;
  screenTexture = 0;
  spareTexture = 0;
  framebuffer = 0;
  depthBuffer = 0;
  depthWidth = depthHeight = 0;
  builtWidth = builtHeight = 0;
}

void GlowEffect::SetEnabled(int on) {
  bool combine = engine && engine->HasGLExtension("GL_ARB_multitexture") &&
                 engine->HasGLExtension("GL_ARB_texture_env_combine");
  enabled = (combine && on == 1) ? 1 : 0;
}

void GlowEffect::SetThreshold(float r, float g, float b, float a) {
  Set4(threshold, r, g, b, a);
}

void GlowEffect::Prepare() {
  if (!enabled) return;
  if (mode == 0) {
    PrepareFromScene(this);
  } else {
    PrepareFromCopy(this);
  }
}

void GlowEffect::Composite() {
  // A glow that is off, or never got its texture, adds nothing: slot 0 is
  // the font's.
  if (!enabled) return;
  if (mode == 0) {
    if (IsRenderTexture(engine, glowTexture)) AddGlowOverFrame(this);
  } else {
    CompositeFromCopy(this);
  }
}

void GlowEffect::Release() {
  enabled = 0;
  if (glowTexture > 0) engine->DeleteTexture(glowTexture);
  if (screenTexture > 0) engine->DeleteTexture(screenTexture);
  if (spareTexture > 0) engine->DeleteTexture(spareTexture);
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (depthBuffer != 0) glDeleteRenderbuffers(1, &depthBuffer);
  glowTexture = 0;
  screenTexture = 0;
  spareTexture = 0;
  framebuffer = 0;
  depthBuffer = 0;
  depthWidth = depthHeight = 0;
  builtWidth = builtHeight = 0;
}
