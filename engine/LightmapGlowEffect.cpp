// The lightmap glow: the models' lightmap channel alone, rendered small,
// blurred both ways and added over the finished frame, so that lit areas
// bleed light around them. Nothing in the system creates one; the pipeline
// runs it when present.
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/EffectTargets.h"
#include "engine/Engine.h"
#include "engine/ScreenPasses.h"

// Sets the defaults with the effect off. bufferTexture is zeroed without deleting anything, so an
// effect that already holds a texture needs Release first.
void LightmapGlowEffect::Init(Engine* owner) {
  engine = owner;
  copyAlpha = 0.3f;
  bufferTexture = 0;
  active = 0;
  maxBufferSide = 256;
  copies = 4;
  spread = 3;
  bufferSide = 0;
}

// Draws and blurs in the frame buffer itself, so it must run before the frame is drawn; Composite
// adds the stored result afterwards.
void LightmapGlowEffect::Prepare() {
  if (!active || !engine) return;
  int smaller = engine->viewportWidth < engine->viewportHeight ? engine->viewportWidth : engine->viewportHeight;
  // The square is drawn inside the window, so it must fit there: 1920 by 1080 gives 256, 300 by
  // 200 gives 200.
  int side = smaller < maxBufferSide ? smaller : maxBufferSide;
  if (side <= 0) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // The texture is kept from frame to frame and replaced only when too narrow, so after the window
  // shrinks only a corner of it is used.
  if (!IsRenderTexture(engine, bufferTexture) || engine->textures[bufferTexture].width < side) {
    if (IsRenderTexture(engine, bufferTexture)) engine->DeleteTexture(bufferTexture);
    bufferTexture = CreateRenderTexture(engine, side, side, GL_CLAMP_TO_EDGE);
  }
  const TextureSlot* buffer = bufferTexture ? &engine->textures[bufferTexture] : nullptr;
  if (!buffer || buffer->width < side || buffer->height < side) {
    glPopAttrib();
    return;
  }
  const int width = buffer->width;
  const int height = buffer->height;
  glMatrixMode(GL_MODELVIEW);
  // The attribute stack does not cover the matrix stacks, so the modelview matrix is saved
  // separately.
  glPushMatrix();
  SuspendMultisample(engine);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  const int eyes = engine->useSBS ? 2 : 1;
  for (int eye = 0; eye < eyes; ++eye) {
    ApplyEffectEyeView(engine, eye);
    // In stereo with side 256, the eyes get columns 0 to 127 and 128 to 255, the same halves
    // Composite stretches over the window.
    glViewport(eye * side / eyes, 0, side / eyes, side);
    PushModelArrays();
    for (int i = 0; i < engine->objectCounts[kModelCount]; ++i) {
      if (Model* model = engine->GetModel(i)) model->RenderPass(kLightmapChannel, 0);
    }
    PopModelArrays();
  }
  glViewport(0, 0, side, side);
  glEnable(GL_TEXTURE_2D);
  CopyFrameToTexture(engine, bufferTexture, side, side);

  PushScreenMatrices();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  const float u = (float)side / (float)width, v = (float)side / (float)height;
  for (int pass = 0; pass < 2; ++pass) {
    // Shifted copies of the buffer's used corner, spread pixels apart.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, copyAlpha);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, engine->textures[bufferTexture].glName);
    float d = 2 * spread / (float)side;
    for (int k = 0; k < copies; ++k) {
      // Centres the copies on the original: four of them, 3 pixels apart, land at -4.5, -1.5, 1.5
      // and 4.5 pixels.
      float offset = ((float)k - (float)(copies - 1) * 0.5f) * d;
      glLoadIdentity();
      glTranslatef(pass == 0 ? offset : 0, pass == 0 ? 0 : offset, 0);
      DrawScreenQuad(0, 0, u, v);
    }
    glLoadIdentity();
    // The vertical pass reads this horizontal result, so two passes of 4 quads spread each texel
    // over 16 places.
    CopyFrameToTexture(engine, bufferTexture, side, side);
  }
  PopScreenMatrices();
  // Wipes the scratch drawing and its depths before the real frame is drawn.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ResumeMultisample(engine);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  bufferSide = side;
}

void LightmapGlowEffect::Composite() {
  if (!active || !engine || !IsRenderTexture(engine, bufferTexture) || bufferSide <= 0) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // Over the whole window, both eyes' halves at once in stereo.
  glViewport(0, 0, engine->viewportWidth, engine->viewportHeight);
  PushScreenMatrices();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, engine->textures[bufferTexture].glName);
  glEnable(GL_BLEND);
  // Purely additive, so black texels leave the frame unchanged.
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(1, 1, 1, 1);
  const TextureSlot& t = engine->textures[bufferTexture];
  DrawScreenQuad(0, 0, (float)bufferSide / (float)t.width, (float)bufferSide / (float)t.height);
  PopScreenMatrices();
  glPopAttrib();
  engine->trianglesDrawn += 2;
}

// Clearing active also keeps a later Prepare from creating the texture again.
void LightmapGlowEffect::Release() {
  active = 0;
  if (engine && IsRenderTexture(engine, bufferTexture)) engine->DeleteTexture(bufferTexture);
  bufferTexture = 0;
}
