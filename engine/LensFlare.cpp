// Lens flares: a glow sprite at a point, with a chain of circles along the
// line from the flare through the screen centre and a full-screen flash,
// drawn in the additive pass.
//
// A flare stands at its own position or sits on vertices of a model, one
// sprite per attachment. In depth mode 2 each point fades in and out by
// whether the opaque scene hides it, read back from the depth buffer; the
// fade runs on the wall clock in steps at least fadeInterval ms apart, at
// most one per draw, and the levels persist between draws.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/ScreenPasses.h"
#include "engine/VectorSet.h"

namespace {

// One circle of a chain preset: place along the axis (1 at the flare, 0 at
// the screen centre), size, colour (negative red = the flare's colour) and
// fill (-1 = the flare's own setting).
struct ChainCircle {
  float along;
  float size;
  float r, g, b;
  int fill;
};

const float kFlareColor = -1;

#define FLARE_TINT kFlareColor, 0, 0

const ChainCircle kStyle1[] = {
    {0.6f, 0.3f, 1, 0.3f, 0.3f, -1},      {0.3f, 0.6f, 0.8f, 0.8f, 0.3f, -1},
    {-0.1f, 0.4f, 0.3f, 1, 0.3f, -1},     {-0.4f, 0.2f, 0.3f, 0.8f, 0.8f, -1},
    {-0.7f, 0.5f, 0.3f, 0.3f, 1, -1},     {-0.9f, 0.5f, 0.8f, 0.3f, 0.8f, -1},
    {1.4f, 0.2f, 0.3f, 0.3f, 0.8f, -1},   {1.8f, 0.4f, 0.3f, 0.3f, 0.8f, -1},
};
const ChainCircle kStyle2[] = {
    {0.5f, 0.6f, 0.2f, 0.8f, 1, -1},  {-0.1f, 0.3f, 0.2f, 0.8f, 1, -1}, {-0.5f, 0.3f, 0.2f, 0.8f, 1, -1},
    {-0.9f, 0.6f, 0.2f, 0.8f, 1, -1}, {1.2f, 0.3f, 0.2f, 0.8f, 1, -1},  {1.4f, 0.6f, 0.2f, 0.8f, 1, -1},
    {0.7f, 0.3f, 1, 1, 0.5f, -1},     {-1.1f, 0.3f, 1, 1, 0.5f, -1},    {-1.0f, 1.0f, 1, 1, 0.4f, -1},
};
const ChainCircle kStyle3[] = {
    {-1.0f, 0.6f, FLARE_TINT, 0}, {-0.8f, 0.4f, FLARE_TINT, 0}, {-0.6f, 0.6f, FLARE_TINT, 1},
    {0.4f, 0.6f, FLARE_TINT, 0},  {0.2f, 0.8f, FLARE_TINT, 0},  {0.3f, 0.6f, FLARE_TINT, 1},
    {1.2f, 0.4f, FLARE_TINT, 0},
};
const ChainCircle kStyle4[] = {
    {0.7f, 0.2f, FLARE_TINT, -1},  {0.4f, 0.4f, FLARE_TINT, -1},  {0.2f, 0.5f, FLARE_TINT, -1},
    {-0.2f, 0.3f, FLARE_TINT, -1}, {-0.6f, 0.4f, FLARE_TINT, -1}, {-0.8f, 0.6f, FLARE_TINT, -1},
    {-1.2f, 0.3f, FLARE_TINT, -1},
};
const ChainCircle kStyle5[] = {
    {-1.0f, 1.0f, 0.4f, 0.4f, 0.6f, 0},  {-0.6f, 0.5f, 0.3f, 0.5f, 0.2f, 0}, {-0.3f, 0.4f, 0, 0, 1, 1},
    {-0.25f, 0.2f, 0.3f, 0.5f, 0.2f, 0}, {0, 0.4f, 0.7f, 0.5f, 0.2f, 0},     {0.1f, 0.6f, 0.7f, 0.5f, 0.2f, 1},
    {0.2f, 0.1f, 0.7f, 0.5f, 0.2f, 0},   {0.5f, 0.2f, 0.7f, 0.5f, 0.2f, 0},  {0.7f, 0.1f, 0.2f, 0.5f, 0.7f, 0},
    {1.7f, 0.3f, 0.4f, 0.4f, 0.6f, 0},
};

#undef FLARE_TINT

struct CircleList {
  const ChainCircle* circles;
  int count;
};

template <int N>
CircleList ListOf(const ChainCircle (&circles)[N]) {
  return {circles, N};
}

// Style 0 is style 4 followed by style 1; styles above 5 have no chain.
int ChainLists(int style, CircleList lists[2]) {
  switch (style) {
    case 0: lists[0] = ListOf(kStyle4); lists[1] = ListOf(kStyle1); return 2;
    case 1: lists[0] = ListOf(kStyle1); return 1;
    case 2: lists[0] = ListOf(kStyle2); return 1;
    case 3: lists[0] = ListOf(kStyle3); return 1;
    case 4: lists[0] = ListOf(kStyle4); return 1;
    case 5: lists[0] = ListOf(kStyle5); return 1;
    default: return 0;
  }
}

// A chain circle needs at least a triangle's rim.
const int kFewestSegments = 3;

// The sprite texture of the current frame, null when it has none to bind.
// Slot 0 (a texture that failed to load) and empty slots draw untextured:
// slot 0 holds the font after a reset, and its atlas would paint glyphs on
// the flare.
const TextureSlot* FindFrameTexture(const LensFlare* f) {
  int index = f->currentFrame >= 0 && f->currentFrame < kMaxFrames ? f->currentFrame : 0;
  int slot = f->frames[index];
  const TextureSlot* t = slot > 0 && slot < kTextureSlotCount ? &f->engine->textures[slot] : nullptr;
  return t && t->inUse && t->glName != 0 ? t : nullptr;
}

bool BindFrame(const LensFlare* f) {
  const TextureSlot* t = FindFrameTexture(f);
  if (!t) {
    glDisable(GL_TEXTURE_2D);
    return false;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, t->glName);
  return true;
}

// The part of the current frame's texture that adds light (the whole
// square for an untextured flare): the pass is additive, so the sprite's
// black rim needs no fragments.
void ReadFrameBox(const LensFlare* f, float box[4]) {
  box[0] = box[1] = 0;
  box[2] = box[3] = 1;
  const TextureSlot* t = FindFrameTexture(f);
  if (!t || !(t->litBox[2] > t->litBox[0] && t->litBox[3] > t->litBox[1])) return;
  for (int k = 0; k < 4; ++k) box[k] = t->litBox[k];
}

void SetDepthTestFor(int mode) {
  if (mode == 0 || mode == 2) {
    glDisable(GL_DEPTH_TEST);
  } else {
    glEnable(GL_DEPTH_TEST);
  }
}

// The client arrays the opaque pass leaves on; the flare draws in immediate
// mode and turns them off around it, as the particle draw does.
const GLenum kClientArrays[3] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY};

void ReadAxes(float size, float right[3], float up[3]) {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  Set3(right, size * m[0], size * m[4], size * m[8]);
  Set3(up, size * m[1], size * m[5], size * m[9]);
}

bool PointShows(Engine* e, const float point[3]) {
  return e->pointVisibility ? e->pointVisibility(e, point) : e->IsPointVisible(point);
}

}  // namespace

void LensFlare::Init(Engine* owner) {
  engine = owner;
  int64_t now = owner ? owner->nowMs : 0;
  Set3(position, 0, 0, 0);
  enabled = 0;
  Set4(color, 1, 1, 1, 1);
  size = 0;
  chainIntensity = 0;
  style = 0;
  attachedModel = -1;
  memset(frames, 0, sizeof frames);
  frameCount = 0;
  memset(attachments, 0, sizeof attachments);
  attachmentCount = 0;
  nextFrameTime = now + 10;
  frameInterval = 10;
  nextFadeTime = now + 10;
  fadeInterval = 10;
  currentFrame = 0;
  flashAlpha = 1;
  filled = 0;
  segments = 6;
  memset(attachmentAlpha, 0, sizeof attachmentAlpha);
  fadeStep = 25;
  memset(attachmentOffsets, 0, sizeof attachmentOffsets);
  depthMode = owner && owner->flareOcclusion ? 2 : 1;
  rotationSpeed = 0;
  angle = 0;
}

void LensFlare::Release() {}

void LensFlare::SetEnabled(int on) { enabled = (uint8_t)on; }
void LensFlare::SetStyle(int s) { style = (int16_t)s; }

void LensFlare::SetDepthMode(int mode) {
  if (mode >= 0 && mode <= 2) depthMode = mode;
  if (depthMode == 2 && !(engine && engine->flareOcclusion)) depthMode = 1;
}

void LensFlare::SetPosition(float x, float y, float z) { Set3(position, x, y, -z); }

void LensFlare::SetTexture(const char* name) {
  if (engine) frames[0] = engine->LoadTexture(name, GL_CLAMP, false);
}

void LensFlare::AddTextureFrame(int slot) {
  if (frameCount >= kMaxFrames) return;
  frames[frameCount] = (int16_t)slot;
  currentFrame = 0;
  ++frameCount;
}

int LensFlare::AddAttachment(int model, int part, int vertex, float dx, float dy, float dz) {
  if (attachmentCount >= kMaxAttachments) return 0;
  attachedModel = model;
  StoreAttachment(&attachments[attachmentCount], attachmentOffsets[attachmentCount], part, vertex, dx, dy, dz);
  return ++attachmentCount;
}

void LensFlare::SetFadeSteps(int n) {
  // The step is 255 / n: 0 would divide by zero, and a negative n would
  // turn the fade round.
  if (n < 1) n = 1;
  if (n > 255) n = 255;
  fadeInterval = (int16_t)n;
  fadeStep = (int16_t)(255 / n);
}

void LensFlare::SetColor(float r, float g, float b, float a) { Set4(color, r, g, b, a); }
void LensFlare::SetColorVec(const float c[4]) { Set4(color, c[0], c[1], c[2], c[3]); }
void LensFlare::SetSize(float s) { size = s; }

void LensFlare::SetChain(int n, int fill, float intensity, float flash) {
  segments = (int16_t)(n < kFewestSegments ? kFewestSegments : (n > 1024 ? 1024 : n));
  filled = (uint8_t)fill;
  chainIntensity = intensity;
  flashAlpha = flash;
}

void LensFlare::SetRotationSpeed(float degreesPerDraw) { rotationSpeed = degreesPerDraw; }

float LensFlare::StepFade(int k, bool visible, bool due) {
  if (depthMode != 2) return 1;
  int level = attachmentAlpha[k];
  if (due) {
    if (visible && level <= 254) {
      level += fadeStep;
    } else if (!visible && level > 0) {
      level -= fadeStep;
    }
  }
  // A step changed between a fade in and a fade out can overshoot 0.
  if (level < 0) level = 0;
  attachmentAlpha[k] = (int16_t)level;
  return (float)level / 255;
}

int LensFlare::Render() {
  if (!enabled || !engine) return 0;
  const bool attached = attachedModel >= 0;
  if (!attached && depthMode != 0 && !engine->PointInFrustum(position)) return 0;
  const int remembered = depthMode;
  // A view rendered into a texture has no use for the fade: the depth read
  // would see the texture's own scene.
  if (engine->renderingToTexture && depthMode == 2) depthMode = 1;
  const int64_t now = engine->readClock ? engine->readClock() : GetTimeMs();

  if (frameInterval != 0 && engine->nowMs > nextFrameTime) {
    currentFrame = (int16_t)(currentFrame + 1 < frameCount ? currentFrame + 1 : 0);
    nextFrameTime = engine->nowMs + frameInterval;
  }
  GLboolean arrays[3];
  for (int i = 0; i < 3; ++i) {
    arrays[i] = glIsEnabled(kClientArrays[i]);
    glDisableClientState(kClientArrays[i]);
  }
  if (depthMode == 0 || depthMode == 2) glDisable(GL_DEPTH_TEST);
  bool textured = BindFrame(this);

  bool due = false;
  // One point: its fade level stepped when due, then the sprite and chain.
  auto drawPoint = [&](int k, const float right[3], const float up[3]) {
    bool visible = true;
    if (depthMode == 2) {
      visible = PointShows(engine, position);
      if (now > nextFadeTime) {
        nextFadeTime = now + fadeInterval;
        due = true;
      }
    }
    float a = StepFade(k, visible, due);
    if (a <= 0) return;
    color[3] = a;
    glColor4fv(color);
    DrawSprite(right, up);
    if (chainIntensity != 0 && DrawChain() >= 0) {
      SetDepthTestFor(depthMode);
      textured = BindFrame(this);
    }
  };

  float right[3], up[3];
  if (attached) {
    Model* model = engine->GetModel(attachedModel);
    if (model && model->visible && model->enabled) {
      model->PushTransform();
      ReadAxes(size, right, up);
      for (int k = 0; k < attachmentCount; ++k) {
        if (!FindAttachmentPoint(model, attachments[k], attachmentOffsets[k], position)) continue;
        drawPoint(k, right, up);
      }
      model->PopTransform();
    }
  } else {
    ReadAxes(size, right, up);
    drawPoint(0, right, up);
  }

  depthMode = remembered;
  glEnable(GL_DEPTH_TEST);
  if (!textured) glEnable(GL_TEXTURE_2D);
  for (int i = 0; i < 3; ++i) {
    if (arrays[i]) glEnableClientState(kClientArrays[i]);
  }
  return 1;
}

void LensFlare::DrawSprite(const float right[3], const float up[3]) {
  const float* p = position;
  glPushMatrix();
  glTranslatef(p[0], p[1], p[2]);
  angle += rotationSpeed;
  glRotatef(angle, 0, 0, 1);
  glTranslatef(-p[0], -p[1], -p[2]);
  // Texture coordinate (s, t) sits at p + right (2s - 1) + up (1 - 2t): the
  // square's corners for the whole texture, the lit box's for a trimmed one.
  float box[4];
  ReadFrameBox(this, box);
  const float s[4] = {box[0], box[2], box[2], box[0]};
  const float t[4] = {box[1], box[1], box[3], box[3]};
  glBegin(GL_QUADS);
  for (int k = 0; k < 4; ++k) {
    const float a = 2 * s[k] - 1, b = 1 - 2 * t[k];
    glTexCoord2f(s[k], t[k]);
    glVertex3f(p[0] + a * right[0] + b * up[0], p[1] + a * right[1] + b * up[1], p[2] + a * right[2] + b * up[2]);
  }
  glEnd();
  engine->trianglesDrawn += 2;
  glPopMatrix();
}

int LensFlare::DrawChain() {
  if (engine->renderingToTexture) return -1;
  const int32_t* vp = engine->viewport;
  if (vp[2] <= 0 || vp[3] <= 0) return -1;
  GLdouble model[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  GLdouble wx = 0, wy = 0, wz = 0;
  if (gluProject(position[0], position[1], position[2], model, projection, vp, &wx, &wy, &wz) != GL_TRUE) {
    return -1;
  }
  float x = (float)((wx - vp[0]) / vp[2] * 2 - 1);
  float y = (float)((wy - vp[1]) / vp[3] * 2 - 1);
  float d = (1.2f - std::sqrt(x * x + y * y)) * color[3] * chainIntensity;

  glFrontFace(GL_CW);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  PushScreenMatrices();

  if (flashAlpha != 0) {
    glColor4f(color[0], color[1], color[2], flashAlpha * d);
    DrawScreenQuad(0, 0, 1, 1);
  }
  CircleList lists[2];
  int listCount = ChainLists(style, lists);
  int drawn = 0;
  for (int l = 0; l < listCount; ++l) {
    for (int i = 0; i < lists[l].count; ++i) {
      const ChainCircle& c = lists[l].circles[i];
      if (c.fill >= 0) filled = (uint8_t)c.fill;
      bool tinted = c.r == kFlareColor;
      DrawCircle(x, y, c.along, c.size, tinted ? color[0] : c.r, tinted ? color[1] : c.g,
                 tinted ? color[2] : c.b, d);
      ++drawn;
    }
  }
  // The presets that set the fill themselves leave it clear.
  if (style == 3 || style == 5) filled = 0;

  PopScreenMatrices();
  glShadeModel(GL_FLAT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  return drawn;
}

void LensFlare::DrawCircle(float x, float y, float along, float s, float r, float g, float b, float d) {
  const float cx = x * along, cy = y * along;
  const float a = 0.5f * d;
  const float twoPi = 6.2831855f;
  const float step = twoPi / (float)(segments < kFewestSegments ? kFewestSegments : segments);
  glBegin(GL_TRIANGLE_FAN);
  if (filled) {
    glColor4f(r, g, b, a);
  } else {
    glColor4f(0, 0, 0, 0);
  }
  glVertex2f(cx, cy);
  if (filled) {
    glColor4f(0, 0, 0, 0);
  } else {
    glColor4f(r, g, b, a);
  }
  for (float t = 0; t < twoPi; t += step) glVertex2f(std::sin(t) * s * d + cx, std::cos(t) * s * d + cy);
  glEnd();
}

bool Engine::IsPointVisible(const float point[3]) {
  GLdouble model[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  GLdouble x = 0, y = 0, z = 0;
  if (gluProject(point[0], point[1], point[2], model, projection, viewport, &x, &y, &z) != GL_TRUE) {
    return false;
  }
  // Off the viewport there is no depth to compare with, and a read there
  // returns whatever lies beside the view (or nothing at all).
  if (!(x >= viewport[0] && x < viewport[0] + viewport[2] && y >= viewport[1] && y < viewport[1] + viewport[3])) {
    return false;
  }
  GLfloat stored = 0;
  glReadPixels((GLint)x, (GLint)y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &stored);
  return stored >= z;
}
