// Dynamic textures: one texture channel of one material group of one model,
// changed over time. A dynamic texture can scroll the part's texture
// coordinates, render the scene into the group's texture or into the
// model's cube map (a moving reflection), keep a live camera texture up to
// date, and flip through a list of slots.
//
// The engine drives them from two places: Animate on every timer tick
// (flip-book, scroll, video upload) and, before the frame's clear, one
// render for each texture with render-to-texture on. A render draws the
// whole scene again into the back buffer and copies it into the texture, so
// the frame's own clear afterwards hides it.
//
// The camera itself lives in the input layer; the engine reaches it through
// the hooks in Engine::videoCapture.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/ScreenPasses.h"
#include "engine/TextureSizes.h"

namespace {

// The camera rotation of each cube face, in the order of the GL face
// targets (+X, -X, +Y, -Y, +Z, -Z). The 180 degrees about x turn every face
// upside down, as cube-map faces are stored.
const float kCubeFaceRotations[6][3] = {
    {180, -90, 0}, {180, 90, 0}, {-90, 0, 0}, {90, 0, 0}, {180, 0, 0}, {180, 180, 0},
};

ModelPart* PartOf(Model* model, int part) {
  if (!model || !model->parts || part < 0 || part >= model->partCount) return nullptr;
  return &model->parts[part];
}

MaterialGroup* TargetGroupOf(const DynamicTexture* t) {
  if (!t->engine) return nullptr;
  ModelPart* part = PartOf(t->engine->GetModel(t->targetModel), t->targetPart);
  if (!part || !part->groups || t->targetGroup < 0 || t->targetGroup >= part->groupCount) return nullptr;
  return &part->groups[t->targetGroup];
}

// The camera, viewport size and field of view that a render replaces and
// puts back.
struct SavedView {
  float position[3];
  float rotation[3];
  int16_t width;
  int16_t height;
  float fieldOfView;
};

SavedView SaveView(const Engine* e) {
  SavedView v;
  for (int k = 0; k < 3; ++k) {
    v.position[k] = e->cameraPosition[k];
    v.rotation[k] = e->cameraRotation[k];
  }
  v.width = e->viewportWidth;
  v.height = e->viewportHeight;
  v.fieldOfView = e->fieldOfView;
  return v;
}

void RestoreCamera(Engine* e, const SavedView& v) {
  for (int k = 0; k < 3; ++k) {
    e->cameraPosition[k] = v.position[k];
    e->cameraRotation[k] = v.rotation[k];
  }
  e->viewportWidth = v.width;
  e->viewportHeight = v.height;
}

// A render is skipped while its model or part is hidden or disabled, and
// comes at most once a render interval.
bool RenderIsDue(const DynamicTexture* t) {
  if (!t->renderViewOn || !t->enabled || !t->engine) return false;
  Model* model = t->engine->GetModel(t->targetModel);
  ModelPart* part = PartOf(model, t->targetPart);
  if (!model || !model->enabled || !model->visible || !part || !part->visible) return false;
  return t->engine->nowMs >= t->nextRenderTime;
}

// The render target at the size a theme started in this viewport would
// render into: the size the theme made it while the viewport holds that,
// else square at the largest power of two that fits the viewport. Only a
// change of that size rebuilds it, so a resize within the same power of two
// costs no new texture; the render that follows fills the new one whole.
void FitRenderTarget(DynamicTexture* t, int* slot, bool cube) {
  Engine* e = t->engine;
  const TextureSlot& target = e->textures[*slot];
  if (t->sizedSlot != *slot) {
    t->sizedSlot = *slot;
    t->madeWidth = target.width;
    t->madeHeight = target.height;
  }
  int width = t->madeWidth, height = t->madeHeight;
  if (width > e->viewportWidth || height > e->viewportHeight) {
    width = height = FloorTextureSize(e->viewportWidth < e->viewportHeight ? e->viewportWidth : e->viewportHeight);
  }
  if (target.width == width && target.height == height) return;
  e->ResizeBufferTexture(slot, cube, width, height);
  t->sizedSlot = *slot;
}

void DrawSceneIntoTexture(Engine* e) {
  e->renderingToTexture = 1;
  e->DrawOpaquePass();
  e->DrawAdditivePass();
  e->renderingToTexture = 0;
}

}  // namespace

void DynamicTexture::Init(Engine* owner) {
  engine = owner;
  int64_t now = owner ? owner->nowMs : 0;
  targetModel = targetPart = targetGroup = 0;
  channel = 0;
  enabled = 0;
  flipBookOn = 0;
  frameCount = 0;
  frameInterval = 10;
  nextFrameTime = now + 10;
  for (int i = 0; i < kMaxFrames; ++i) frames[i] = 0;
  currentFrame = 0;
  scrollOn = 0;
  scrollInterval = 10;
  nextScrollTime = now + 10;
  scrollStep[0] = scrollStep[1] = 0;
  renderViewOn = 0;
  for (int k = 0; k < 3; ++k) eyePosition[k] = eyeRotation[k] = 0;
  fieldOfView = -1;
  videoOn = 0;
  renderInterval = 10;
  nextRenderTime = now + 10;
  scrolled[0] = scrolled[1] = 0;
  sizedSlot = -1;
  madeWidth = madeHeight = 0;
}

void DynamicTexture::SetEnabled(int on) { enabled = (uint8_t)on; }

void DynamicTexture::SetTarget(int model, int part, int group) {
  targetModel = model;
  targetPart = part;
  targetGroup = group;
}

void DynamicTexture::SetChannel(int value) {
  // Without cube maps a reflection falls back to the environment channel.
  channel = (engine && engine->HasGLExtension("GL_ARB_texture_cube_map")) ? value : 1;
}

void DynamicTexture::SetScroll(int intervalMs, float du, float dv) {
  scrollStep[0] = du;
  scrollStep[1] = dv;
  scrollInterval = (int16_t)intervalMs;
  scrollOn = 1;
}

void DynamicTexture::SetRenderView(int intervalMs, int degrees) {
  renderInterval = intervalMs;
  fieldOfView = degrees;
  renderViewOn = 1;
}

void DynamicTexture::StartVideo(int slot, float grabIntervalMs) {
  const VideoCaptureHooks* camera = engine ? engine->videoCapture : nullptr;
  videoOn = (camera && camera->start && camera->start(slot, grabIntervalMs)) ? 1 : 0;
}

void DynamicTexture::StopVideo() {
  const VideoCaptureHooks* camera = engine ? engine->videoCapture : nullptr;
  if (camera && camera->stop) camera->stop(this);
  videoOn = 0;
}

int16_t* DynamicTexture::ChannelField() const {
  if (channel == kCubeMapChannel || channel > kRenderChannelBase) return nullptr;
  MaterialGroup* group = TargetGroupOf(this);
  if (!group) return nullptr;
  switch (channel) {
    case 1: return &group->envTexture;
    case 2: return &group->lightmapTexture;
    case 3: return &group->bumpTexture;
    case 4: return &group->normalTexture;
    default: return &group->diffuseTexture;
  }
}

int DynamicTexture::DestinationSlot() const {
  if (!engine) return -1;
  int slot;
  if (channel == kCubeMapChannel) {
    Model* model = engine->GetModel(targetModel);
    if (!model) return -1;
    slot = model->cubeMap != 0 ? model->cubeMap : engine->environmentCubeMap;
  } else if (channel > kRenderChannelBase) {
    slot = channel - kRenderChannelBase;
  } else {
    int16_t* field = ChannelField();
    if (!field) return -1;
    slot = *field;
  }
  // A slot past the table is refused rather than read out of it.
  return (slot >= 0 && slot < kTextureSlotCount) ? slot : -1;
}

void DynamicTexture::Animate() {
  if (!enabled || !engine) return;
  Model* model = engine->GetModel(targetModel);
  if (!model || !model->enabled) return;
  const int64_t now = engine->nowMs;

  if (flipBookOn && now > nextFrameTime) {
    int16_t* field = ChannelField();
    int count = frameCount < (int)kMaxFrames ? frameCount : (int)kMaxFrames;
    if (currentFrame < 0 || currentFrame >= count) currentFrame = 0;
    if (field && count > 0) {
      *field = frames[currentFrame];
      if (channel == 3) TargetGroupOf(this)->bumpInverseTexture = frames[currentFrame];
    }
    currentFrame = (int16_t)(currentFrame + 1 < count ? currentFrame + 1 : 0);
    nextFrameTime = now + frameInterval;
  }

  if (scrollOn && now > nextScrollTime) {
    ModelPart* part = PartOf(model, targetPart);
    if (part && part->texCoords) {
      // Coordinates that only ever grow lose their fraction to float
      // precision after long runs, and the scroll judders. Whole units are
      // taken back out of every coordinate alike, invisible under repeat.
      float whole[2];
      for (int k = 0; k < 2; ++k) {
        scrolled[k] += scrollStep[k];
        whole[k] = std::trunc(scrolled[k]);
        scrolled[k] -= whole[k];
      }
      float* uv = part->texCoords;
      for (int i = 0; i < part->texCoordCount; ++i) {
        uv[2 * i] += scrollStep[0] - whole[0];
        uv[2 * i + 1] += scrollStep[1] - whole[1];
      }
    }
    nextScrollTime = now + scrollInterval;
  }

  if (videoOn && engine->videoCapture && engine->videoCapture->update) engine->videoCapture->update(this);
}

void DynamicTexture::RenderView() {
  if (!RenderIsDue(this)) return;
  Engine* e = engine;
  int slot = DestinationSlot();
  if (slot < 0) return;

  if (e->multisample) glDisable(GL_MULTISAMPLE);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  nextRenderTime = e->nowMs + renderInterval;
  SavedView saved = SaveView(e);
  for (int k = 0; k < 3; ++k) {
    e->cameraPosition[k] = eyePosition[k];
    e->cameraRotation[k] = eyeRotation[k];
  }

  // Slot 0 holds no render target: the scene is drawn but copied nowhere.
  int width = saved.width, height = saved.height;
  if (slot != 0) {
    FitRenderTarget(this, &slot, false);
    width = e->textures[slot].width;
    height = e->textures[slot].height;
  }
  e->viewportWidth = (int16_t)width;
  e->viewportHeight = (int16_t)height;
  e->ResizeViewport(width, height, 0);
  if (fieldOfView != -1) e->SetFieldOfView((float)fieldOfView);
  e->InvalidateAllModels();

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  e->ApplyMonoView();
  glViewport(0, 0, width, height);
  glGetIntegerv(GL_VIEWPORT, e->viewport);
  DrawSceneIntoTexture(e);
  if (slot != 0) {
    CopyFrameToTexture(e, slot, width, height);
    ResetLitBox(&e->textures[slot]);
  }

  glPopAttrib();
  RestoreCamera(e, saved);
  e->ResizeViewport(saved.width, saved.height, 0);
  if (fieldOfView == -1) {
    e->InvalidateAllModels();
  } else {
    e->SetFieldOfView(saved.fieldOfView);
  }
  glViewport(e->viewport[0], e->viewport[1], e->viewport[2], e->viewport[3]);
  if (e->multisample) glEnable(GL_MULTISAMPLE);
}

void DynamicTexture::RenderCubeMap() {
  if (!engine || !engine->useCubeMaps || !RenderIsDue(this)) return;
  Engine* e = engine;
  Model* model = e->GetModel(targetModel);
  // Slot 0 is the font's 2-D texture, never a cube map: nothing to render
  // into.
  int slot = DestinationSlot();
  if (slot <= 0) return;

  const int savedFilter = e->textureFilter;
  e->SetTextureFilter(kFilterLinear);
  FitRenderTarget(this, &slot, true);
  const int face = e->textures[slot].width;

  if (e->multisample) glDisable(GL_MULTISAMPLE);
  SavedView saved = SaveView(e);
  e->viewportWidth = e->viewportHeight = (int16_t)face;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  nextRenderTime = e->nowMs + renderInterval;
  e->ResizeViewport(face, face, 0);
  e->SetFieldOfView(90);

  const bool eyeGiven = eyePosition[0] != 0 || eyePosition[1] != 0 || eyePosition[2] != 0;
  for (int i = 0; i < 6; ++i) {
    e->InvalidateAllModels();
    for (int k = 0; k < 3; ++k) {
      // The camera is stored as applied: at the model means the model's
      // position negated.
      e->cameraPosition[k] = eyeGiven ? eyePosition[k] * saved.position[k] : -model->position[k];
      e->cameraRotation[k] = kCubeFaceRotations[i][k];
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    e->ApplyMonoView();
    e->CaptureViewMatrices();
    // The model does not see itself in its own reflection.
    model->enabled = 0;
    DrawSceneIntoTexture(e);
    model->enabled = 1;
    CopyFrameToCubeFace(e, slot, i, face);
  }

  glPopAttrib();
  RestoreCamera(e, saved);
  e->ResizeViewport(saved.width, saved.height, 0);
  e->SetFieldOfView(saved.fieldOfView);
  glViewport(e->viewport[0], e->viewport[1], e->viewport[2], e->viewport[3]);
  e->SetTextureFilter(savedFilter);
  if (e->multisample) glEnable(GL_MULTISAMPLE);
}
