// The frame pipeline the frame timer runs once per tick.
//
// A tick always reads the clock, steps the physics and runs the per-tick
// object updates; the governor's gate then decides whether the tick also
// draws. A drawn frame renders into the dynamic textures first, clears, draws
// the world (once in mono, once per eye in side-by-side stereo), then the
// screen-effect post-passes, the overlay and the fade, and presents. Each
// pooled kind is called only for the objects in its pool, each screen effect
// only when its singleton exists.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "engine/Engine.h"
#include "platform/Window.h"

void Engine::RenderFrame() {
  glViewport(0, 0, viewportWidth, viewportHeight);
  if (BeginFrame() == 1) {
    DrawWorld();
    EndFrame();
  }
}

void Engine::RenderStereoFrame() {
  // The scene advances once and is drawn twice, right eye first.
  if (BeginFrame() == 1) {
    ApplyRightEyeView();
    DrawWorld();
    ApplyLeftEyeView();
    DrawWorld();
    EndFrame();
  }
}

int Engine::BeginFrame() {
  nowMs = readClock();
  trianglesDrawn = 0;
  if (!ready || !glContext) return 0;
  // Physics and the object updates run on refused ticks too, so the scene
  // keeps its pace whatever the drawing rate.
  StepPhysics();
  platform::MakeContextCurrent(glContext);
  UpdateObjects();

  if (frameDelay + lastFrameTime > nowMs) {
    sleepFor(10);
    return 0;
  }

  for (int i = 0; i < objectCounts[kDynamicTextureCount]; ++i) {
    DynamicTexture* texture = GetDynamicTexture(i);
    if (!texture || !texture->renderViewOn) continue;
    if (texture->channel == kCubeMapChannel) {
      texture->RenderCubeMap();
    } else {
      texture->RenderView();
    }
  }

  if (GodRaysEffect* godRays = GetGodRaysEffect()) godRays->PrePass();
  if (LightmapGlowEffect* lightmapGlow = GetLightmapGlowEffect()) lightmapGlow->Prepare();
  GlowEffect* glow = GetGlowEffect();
  if (glow && glow->mode == 0) glow->Prepare();

  glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (FeedbackEffect* feedback = GetFeedbackEffect()) feedback->Draw();
  return 1;
}

void Engine::UpdateObjects() {
  // Counts are re-read after every call: an update may add objects.
  for (int i = 0; i < objectCounts[kMotionPathCount]; ++i) {
    MotionPath* path = GetMotionPath(i);
    if (!path) continue;
    float p[3] = {0, 0, 0};
    float r[3] = {0, 0, 0};
    if (!path->Update(p, r)) continue;
    if (path->target < 0) {
      cameraPosition[0] = -p[0];
      cameraPosition[1] = -p[1];
      cameraPosition[2] = p[2];
      InvalidateAllModels();
      if (!path->positionOnly) {
        cameraRotation[0] = -r[0];
        cameraRotation[1] = r[1];
        cameraRotation[2] = r[2];
        InvalidateAllModels();
      }
    } else if (Model* model = GetModel(path->target)) {
      model->SetPosition(p[0], p[1], p[2]);
      if (!path->positionOnly) model->SetRotation(r[0], r[1], r[2]);
    }
  }
  for (int i = 0; i < objectCounts[kRippleEffectCount]; ++i) {
    if (RippleEffect* ripple = GetRippleEffect(i)) ripple->Update();
  }
  for (int i = 0; i < objectCounts[kWaveSurfaceCount]; ++i) {
    if (WaveSurface* wave = GetWaveSurface(i)) wave->Update();
  }
  for (int i = 0; i < objectCounts[kDynamicTextureCount]; ++i) {
    if (DynamicTexture* texture = GetDynamicTexture(i)) texture->Animate();
  }
  for (int i = 0; i < objectCounts[kAnimatorCount]; ++i) {
    if (Animator* animator = GetAnimator(i)) animator->Update();
  }
}

void Engine::DrawWorld() {
  if (!useSBS) ApplyMonoView();
  ShadowMap* shadowMap = GetShadowMap();
  if (shadowMap) shadowMap->RenderDepthPass();
  DrawOpaquePass();
  if (shadowMap) shadowMap->ApplyPass();
  DrawAdditivePass();
}

void Engine::DrawOpaquePass() {
  for (int i = 0; i < objectCounts[kLightCount]; ++i) {
    if (Light* light = GetLight(i)) light->Update();
  }
  if (Skybox* skybox = GetSkybox()) skybox->Draw();

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  if (objectCounts[kModelCount] == 0) return;

  int drawnModels = objectCounts[kModelCount] - overlayCount;
  for (int i = 0; i < drawnModels; ++i) {
    Model* model = GetModel(i);
    if (model && !model->drawnSeparately) model->Render(0);
  }

  if (stencilEffects) {
    if (objectCounts[kShadowVolumeCount] != 0) {
      glDepthMask(GL_FALSE);
      glDisable(GL_LIGHTING);
      glDisable(GL_TEXTURE_2D);
      glShadeModel(GL_FLAT);
      ShadowVolume* last = nullptr;
      for (int i = 0; i < objectCounts[kShadowVolumeCount]; ++i) {
        ShadowVolume* volume = GetShadowVolume(i);
        if (!volume) continue;
        volume->Draw();
        last = volume;
      }
      if (last) last->DrawShadowOverlay();
      glShadeModel(GL_SMOOTH);
      glDepthMask(GL_TRUE);
      glEnable(GL_TEXTURE_2D);
    }
    for (int i = 0; i < objectCounts[kCsgPairCount]; ++i) {
      if (CsgPair* pair = GetCsgPair(i)) pair->Draw();
    }
  }

  for (int i = 0; i < drawnModels; ++i) {
    Model* model = GetModel(i);
    if (model && model->hasAlpha) model->Render(1);
  }
}

void Engine::DrawAdditivePass() {
  glDisable(GL_LIGHTING);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_FOG);
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  if (alphaRef != 0) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, alphaRef);
  }

  for (int i = 0; i < objectCounts[kLensFlareCount]; ++i) {
    if (LensFlare* flare = GetLensFlare(i)) flare->Render();
  }
  for (int i = 0; i < objectCounts[kParticleSystemCount]; ++i) {
    if (ParticleSystem* system = GetParticleSystem(i)) system->Render();
  }

  glDisable(GL_ALPHA_TEST);
  glFrontFace(GL_CCW);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

void Engine::EndFrame() {
  if (ShadowMap* shadowMap = GetShadowMap()) shadowMap->ApplyPass();
  if (GodRaysEffect* godRays = GetGodRaysEffect()) godRays->PostPass();
  if (LightmapGlowEffect* lightmapGlow = GetLightmapGlowEffect()) lightmapGlow->Composite();
  GlowEffect* glow = GetGlowEffect();
  if (glow) glow->Composite();
  if (FeedbackEffect* feedback = GetFeedbackEffect()) feedback->Capture();

  if (debugOverlay != 0) DrawDebugOverlay();
  // The overlay is drawn with the viewport of the last view: in stereo, the
  // left eye's.
  if (overlayHook) overlayHook(this);
  glViewport(0, 0, viewportWidth, viewportHeight);
  if (fadeActive) Fade(0, 0, 0, 0, 0);
  if (overlayCount != 0 || showInfo) Draw2DLayer();
  if (presentHook) presentHook(this);

  if (glContext) platform::PresentContext(glContext);
  // Mode 1 builds the glow from the finished frame, shown on the next one.
  glow = GetGlowEffect();
  if (glow && glow->mode != 0) glow->Prepare();

  CountFrame();
  StepFrameGovernor();
}

void Engine::ClearAndPresent() {
  if (!glContext) return;
  platform::MakeContextCurrent(glContext);
  glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  platform::PresentContext(glContext);
}

void Engine::DrawDebugOverlay() {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_LIGHTING);
  if (debugOverlay >= 1 && debugOverlay <= 3) {
    for (int i = 0; i < objectCounts[kModelCount]; ++i) {
      Model* model = GetModel(i);
      if (!model) continue;
      if (debugOverlay == 1) model->DrawDebugBoxes();
      if (debugOverlay == 2) model->DrawVertexLabels();
      if (debugOverlay == 3) model->DrawTriangleLabels();
    }
  } else if (debugOverlay == 4) {
    for (int i = 0; i < objectCounts[kMotionPathCount]; ++i) {
      if (MotionPath* path = GetMotionPath(i)) path->DrawDebug();
    }
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void Engine::Draw2DLayer() {
  // The models counted by overlayCount are skipped by the 3-D passes; with
  // no operation setting the count, the layer draws only the info text.
  if (!showInfo || overlayCount != 0) return;
  Enter2DLayer(viewportWidth, viewportHeight);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  DrawInfoText();
  Leave2DLayer();
}

void Engine::DrawInfoText() {
  char line[64];
  snprintf(line, sizeof line, "%d @%d", trianglesDrawn, fps);
  DrawText(line, 10, 10, 0, 0.6f, 0.6f, 1, 1, 1, 1);
  if (useSBS) {
    snprintf(line, sizeof line, "Eye %.2f Len %.2f", eyeAngle, eyeDistance);
    DrawText(line, 10, 45, 0, 0.6f, 0.6f, 1, 1, 1, 1);
  }
}
