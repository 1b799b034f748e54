// The ghost families: 32 polyhedra turning (GhostProjection) or flying
// through a box of space (MorningStars) on looping random paths, each swelling
// with one band; and a ball of 1,024 small loose triangles whose every
// triangle swells with one waveform sample (Expander, Expander:Painted), with
// the procedural cloud it is made of.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "themes/ThemeFramework.h"

namespace {

// This file's tables. Expander keeps its animator's spin in vector 0, so the
// MIDI branch can scale it afresh every tick, and writes its cloud's colour
// into colour `variant` on each change tick; GhostProjection uses neither.
float themeColors[128][4];
float themeVectors[kThemeVectorCount][3];
const bool themeTablesFilled =
    FillThemeColors(themeColors, 128) && ClearThemeVectors(themeVectors, kThemeVectorCount);

enum {
  kCloudVertices = 3072,
  kCloudTriangles = 1024,
  kPolyhedra = 32,
  kPathKeys = 20,
  kPathKeyTicks = 200,
};

// Degrees to radians as the cloud and the orbit work them: the product and
// quotient in double, rounded to float.
float Radians(double degrees) { return (float)(degrees * 3.14159265359 / 180); }

}  // namespace

// The Expander cloud: a ball of radius 50 made of small independent
// triangles, each the three jittered corners of one latitude-longitude step.
// The part's tangent array, which this model uses for nothing else, keeps a
// copy of the positions, from which the Update rebuilds the drawn ones every
// tick; the part's release frees it with the rest.
bool Model::BuildExpanderCloud(Model* model, int painted) {
  if (!CreateProceduralPart(model, kCloudVertices, kCloudTriangles)) return false;
  ModelPart& part = model->parts[0];
  part.tangents = (float*)calloc((size_t)kCloudVertices * 3, sizeof(float));
  if (!part.tangents) {
    model->FreeParts();
    return false;
  }
  // Tangent space would overwrite the copy: the cloud never asks for it.
  model->wantsTangentSpace = 0;
  const float a = painted ? 5.0f : 10.0f;
  const float h = (a + a) / 10 + a + a;
  for (int L = 0; L < 18; ++L) {
    const float phi = Radians(-90 + 10 * L);
    for (int M = 0; M < 60; ++M) {
      const float lambda = Radians(6 * M);
      const int first = 180 * L + 3 * M;
      // The test leaves the last step of the last row unwritten, and with it
      // vertices 3069..3071 at the origin.
      if (first + 3 >= kCloudVertices) continue;
      for (int i = first; i < first + 3; ++i) {
        float* v = &part.vertices[3 * i];
        v[0] = RandomBelow(h) - a + (float)(std::cos((double)lambda) * std::cos((double)phi) * 50);
        v[1] = RandomBelow(h) - a + (float)(std::sin((double)lambda) * std::cos((double)phi) * 50);
        v[2] = RandomBelow(h) - a + (float)(std::sin((double)phi) * 50);
        for (int c = 0; c < 3; ++c) part.tangents[3 * i + c] = v[c];
      }
    }
  }
  uint16_t* indices = part.groups[0].indices;
  for (int i = 0; i < 3 * kCloudTriangles; ++i) indices[i] = (uint16_t)i;
  model->ComputeNormals();
  // Bounds of the ball as built, so the frustum test sees the cloud where it
  // is rather than as a point.
  model->ComputeBounds();
  return true;
}

// GhostProjection and MorningStars: 32 sphere-mapped polyhedra on looping
// random paths of 20 keys; GhostProjection's only turn at the origin inside a
// faint op-art sky box, MorningStars' fly through a box of space under a
// glow, and the feedback tint changes on every change tick.

float InitGhostProjection(int variant) {
  (void)themeTablesFilled;
  const bool stars = variant == 1;
  engine->SetCameraRotation(0, 0, 0);
  engine->SetCameraPosition(0, 0, stars ? -100.0f : -60.0f);
  engine->SetFieldOfView(90);

  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(0.8f, 0.8f, 0.8f, 1);
    feedback->SetScale(stars ? 1.0f : 1.02f);
    feedback->SetEnabled(1);
  }
  if (stars) {
    const float threshold[4] = {0.4f, 0.4f, 0.4f, 0.5f};
    EnableGlow(6, 3, threshold);
  }

  // The sky box, seen from inside; MorningStars builds it but never shows it.
  if (Model* sky = engine->GetModel(engine->AddModel("cube", false))) {
    sky->SetTexture(engine->LoadTexture(stars ? "sky" : "optical1", GL_CLAMP, false));
    sky->SetFaceCulling(1);
    sky->ScaleVerticesUniform(20);
    sky->SetAnchor(1);
    sky->SetBlendMode(-1, 3);
    sky->SetAlpha(0.2f);
    sky->SetColor(1, 1, 1);
    sky->SetEnabled(stars ? 0 : 1);
  }

  const int16_t environment = engine->LoadTexture(stars ? "space2" : "optical1", GL_REPEAT, false);
  const int16_t black = engine->LoadTexture("black", GL_REPEAT, false);
  for (int k = 0; k < kPolyhedra; ++k) {
    const int index = engine->AddModel("hedra", false);
    if (Model* hedra = engine->GetModel(index)) {
      hedra->SetTextureChannel(black, kDiffuseChannel);
      hedra->SetTextureChannel(environment, kEnvironmentChannel);
      hedra->CenterOnOrigin();
      hedra->SetFrustumCulling(0);
      hedra->SetRotation(0, 0, 0);
      hedra->SetPosition(0, 0, 0);
      hedra->SetColor(1, 1, 1);
      if (!stars) {
        hedra->SetAlpha(0.99f);
        hedra->SetBlendMode(-1, 7);
      }
      hedra->SetScale(1, 1, 1, 1);
      hedra->SetEnabled(1);
    }
    MotionPath* path = engine->GetMotionPath(engine->AddMotionPathFor(index));
    if (!path) continue;
    path->SetTarget(index);
    path->AddKeys(kPathKeys, kPathKeyTicks);
    path->SetLoop(1);
    for (int j = 0; j < kPathKeys; ++j) {
      float look[3];
      for (float& l : look) l = RandomBelow(792) - 360;
      path->SetKeyLook(j, look[0], look[1], look[2]);
      if (!stars) continue;
      float p[3];
      for (float& c : p) c = RandomBelow(330) - 150;
      path->SetKeyPosition(j, p[0], p[1], p[2]);
    }
    path->Prepare();
    path->SetActive(1);
  }
  for (float& d : themeDrift) d = DrawDrift(100);
  return 0;
}

float UpdateGhostProjection(int variant) {
  if (mediaRefresh) {
    themeDrift[0] = DrawDrift();
    themeDrift[1] = DrawDrift();
    themeDrift[2] = 0;
    if (variant == 1) {
      if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
        float tint[3];
        DrawColor(tint, 0.99f, 0);
        feedback->SetColor(tint[0], tint[1], tint[2], 1);
      }
    }
  }

  MidiControls m = ReadMidi();
  for (int g = 0; g < kPolyhedra; ++g) {
    Model* hedra = engine->GetModel(g + 1);
    if (!hedra) continue;
    float s = 1 + BandSum(waveform, g, 32, kRightFirst) * 0.03125f * 0.0078125f * 1.2f;
    if (m.on) {
      s = (m.c1 + 0.1f) * s;
      hedra->SetAlpha(m.c0 + 0.1f);
    }
    hedra->SetScale(1, s, s, s);
  }
  const float drift = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * drift, themeDrift[1] * drift);
  return 0;
}

// Expander and Expander:Painted: the cloud turning under feedback and glow,
// each triangle scaled by one waveform sample; Painted lays it additively over
// a scrolling picture backdrop.

namespace {

// The cloud in slot k with its base copy, or null when the scene holds
// something else there (or nothing).
ModelPart* FindCloud(int k) {
  Model* model = engine->GetModel(k);
  if (!model || std::strcmp(model->name, "expander") != 0 || model->partCount != 1 || !model->parts) {
    return nullptr;
  }
  ModelPart* part = &model->parts[0];
  if (!part->vertices || !part->tangents || part->vertexCount < kCloudVertices) return nullptr;
  return part;
}

void DrawSpin(float spin[3]) {
  for (int c = 0; c < 3; ++c) spin[c] = RandomBelow(2.2f) - 1;
}

}  // namespace

float InitExpander(int variant) {
  const bool painted = variant == 1;
  engine->SetCameraPosition(0, 0, painted ? -50.0f : -150.0f);
  engine->SetFieldOfView(painted ? 120 : 60);
  engine->SetCameraRotation(0, 0, 0);

  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    if (painted) {
      feedback->SetColor(0.6f, 0.6f, 0.6f, 1);
      const float sx = RandomBelow(0.044f) + 1;
      feedback->SetScaleXY(sx, RandomBelow(0.044f) + 1);
    } else {
      float tint[3];
      DrawColor(tint, 0.66f, 0.4f);
      feedback->SetColor(tint[0], tint[1], tint[2], 0.5f);
      feedback->SetScale(1.02f);
    }
    feedback->SetInterval(0);
    feedback->SetEnabled(1);
  }
  const float threshold[4] = {0.4f, 0.4f, 0.4f, 0.5f};
  EnableGlow(6, 2, threshold);

  if (painted) {
    const int index = engine->AddModel("plane", false);
    if (Model* backdrop = engine->GetModel(index)) {
      backdrop->SetTexture(engine->LoadTexture("rgb", GL_REPEAT, false));
      backdrop->SetAnchor(2);
      backdrop->SetAlpha(0.99f);
      backdrop->ScaleVerticesUniform(20);
      backdrop->SetRotation(0, 0, 0);
      backdrop->SetPosition(0, 0, 2000);
      backdrop->SetFrustumCulling(0);
      backdrop->SetBlendMode(-1, 3);
      backdrop->SetColor(1, 1, 1);
      backdrop->SetEnabled(1);
    }
    if (DynamicTexture* scroll = engine->GetDynamicTexture(engine->AddDynamicTextureFor(index))) {
      scroll->SetTarget(index, 0, 0);
      scroll->SetScroll(30, 0.001f, 0);
      scroll->SetEnabled(1);
    }
  }

  const int index = engine->AddModel("expander", false);
  if (Model* cloud = engine->GetModel(index)) {
    Model::BuildExpanderCloud(cloud, painted ? 1 : 0);
    cloud->SetTextureChannel(engine->LoadTexture("black", GL_REPEAT, false), kDiffuseChannel);
    cloud->SetTextureChannel(engine->LoadTexture("space", GL_REPEAT, false), kEnvironmentChannel);
    cloud->SetFaceCulling(2);
    cloud->SetRotation(0, 0, 0);
    cloud->SetPosition(0, 0, 0);
    cloud->SetFrustumCulling(1);
    float c[3];
    DrawColor(c, 0.88f, 0.2f);
    cloud->SetColor(c[0], c[1], c[2]);
    if (painted) {
      cloud->SetColor(1, 1, 1);
      cloud->SetAlpha(0.6f);
      cloud->SetBlendMode(-1, 5);
    }
    cloud->SetEnabled(1);
  }
  if (Animator* spinner = engine->GetAnimator(engine->AddAnimatorFor(index))) {
    float spin[3];
    DrawSpin(spin);
    spinner->SetSpin(spin[0], spin[1], spin[2]);
    spinner->SetEnabled(1);
    for (int c = 0; c < 3; ++c) themeVectors[0][c] = spin[c];
  }
  return 0;
}

float UpdateExpander(int variant) {
  // The variant is also the cloud's model slot.
  if (variant < 0 || variant > 1) return 0;
  const bool painted = variant == 1;
  if (mediaRefresh) {
    if (painted) {
      RefreshMediaTexture(0, 1, 0, "rgb");
    } else {
      RefreshMediaTexture(0, 1, 1, "space");
      if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
        float tint[3];
        DrawColor(tint, 0.66f, 0.4f);
        feedback->SetColor(tint[0], tint[1], tint[2], 0.5f);
      }
    }
    if (GlowEffect* glow = engine->GetGlowEffect()) {
      float t[4];
      for (float& c : t) c = RandomBelow(0.22f) + 0.3f;
      glow->SetThreshold(t[0], t[1], t[2], t[3]);
    }
    // Painted's backdrop scroller; in the plain variant the live-video
    // texture the media refresh adds for the cloud, when there is one.
    if (engine->objectCounts[kDynamicTextureCount] > 0) {
      if (DynamicTexture* scroll = engine->GetDynamicTexture(0)) {
        const float du = RandomBelow(0.0066f) - 0.003f;
        scroll->SetScroll(30, du, RandomBelow(0.0066f) - 0.003f);
      }
    }
    if (Animator* spinner = FindAnimator(0)) {
      DrawSpin(spinner->spin);
      for (int c = 0; c < 3; ++c) themeVectors[0][c] = spinner->spin[c];
    }
    Model* cloud = engine->GetModel(variant);
    if (painted && cloud) {
      float c[3];
      DrawColor(c, 0.88f, 0.2f);
      cloud->SetColor(c[0], c[1], c[2]);
    }
    if (const float* colour = FindGroupColour(cloud)) {
      for (int c = 0; c < 4; ++c) themeColors[variant][c] = colour[c];
    }
  }

  MidiControls m = ReadMidi();
  if (ModelPart* part = FindCloud(variant)) {
    for (int t = 0; t < kCloudTriangles; ++t) {
      float c = waveform[t] * 0.0078125f;
      if (c == 0) c = 1;
      for (int i = 9 * t; i < 9 * t + 9; ++i) {
        part->vertices[i] = m.on ? part->tangents[i] * c * m.c1 : part->tangents[i] * c;
      }
    }
    Model* cloud = engine->GetModel(variant);
    if (m.on) cloud->SetAlpha(m.c0);
    // The animator adds its spin every step; brought back into one turn the
    // angles keep their precision, and the spin its smoothness, however long
    // the theme runs.
    for (float& angle : cloud->rotation) angle = WrapTurn(angle);
  }
  if (m.on) {
    if (Animator* spinner = FindAnimator(0)) {
      for (int c = 0; c < 3; ++c) spinner->spin[c] = themeVectors[0][c] * m.c2;
    }
  }
  return 0;
}
