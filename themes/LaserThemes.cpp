// The laser families: 32 thin objects, each driven by one of the waveform's
// 32 bands (band j is entries 32j .. 32j + 31, bands 16..31 the right
// channel), so the scene reads the sound as 32 strands side by side.
//
//   LaserShow:WaveRibbons  ribbons whose outline is their band's samples
//   LaserShow, LightSabers beams from one hub, spun and lit by the band's
//                          power, with a flare on each beam's hub and far end
//   PsyEchoes              the beams as slabs of scrolling smoke
//   NeonTubes, PulpComputer  thin bars stretched by the band's level
//
// Beams, slabs and bars fade out completely in silence: what is seen is the
// sound. The file keeps no colour or vector table.
#include <GL/gl.h>

#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

enum { kStrands = 32, kBandSize = 32, kBackdrop = kStrands, kRibbonColumns = 32 };

void DrawLaserDrift(float divisor = 200.0f) {
  themeDrift[0] = DrawDrift(divisor);
  themeDrift[1] = DrawDrift(divisor);
  themeDrift[2] = DrawDrift(divisor);
}

void EnableLaserFeedback(float tint, float scale) {
  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(tint, tint, tint, 1);
    feedback->SetScale(scale);
    feedback->SetInterval(0);
    feedback->SetEnabled(1);
  }
}

// A glow that cannot be switched on is dropped when dropIfOff is set, so
// the Updates see no glow at all rather than one that never shows.
void EnableLaserGlow(int taps, int spread, float threshold, bool dropIfOff) {
  engine->CreateGlowEffect();
  GlowEffect* glow = engine->GetGlowEffect();
  if (!glow) return;
  glow->size = 512;
  glow->taps = taps;
  glow->spread = spread;
  glow->SetThreshold(threshold, threshold, threshold, 0.5f);
  glow->SetEnabled(1);
  if (dropIfOff && !glow->enabled) engine->DestroyGlowEffect();
}

// Three draws of RandomBelow(396) - 180, in the order x, y, z.
void DrawTurn(float angles[3]) {
  for (int c = 0; c < 3; ++c) angles[c] = RandomBelow(396) - 180;
}

// The band level of strand j, read left-first.
float StrandLevel(int j) { return BandLevel(BandSum(waveform, j, kBandSize, kLeftFirst)); }

// A dynamic texture for the model's first group, scrolling every interval
// ms; a model without that group gets an idle one, so the slot numbers of
// the scene stay as they are.
void AddScroll(int model, int intervalMs, float du, float dv) {
  DynamicTexture* scroll = engine->GetDynamicTexture(engine->AddDynamicTextureFor(model));
  if (!scroll || !FindGroupColour(engine->GetModel(model))) return;
  scroll->SetTarget(model, 0, 0);
  scroll->SetScroll(intervalMs, du, dv);
  scroll->SetEnabled(1);
}

void AddStillAnimator(int model) {
  if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(model))) {
    animator->SetSpin(0, 0, 0);
    animator->SetEnabled(1);
  }
}

// A loaded beam: the model, centred, stretched twelvefold along y and moved
// 30 down, turned to `angles` and placed at (x, y, z). A centred pointer of
// 5 ends up spanning 0 to -60 with its tip (vertex 0) at the origin, so
// beams placed at one point radiate from it.
Model* AddBeam(const char* name, int16_t texture, float x, float y, float z, const float angles[3]) {
  Model* beam = engine->GetModel(engine->AddModel(name, true));
  if (!beam) return nullptr;
  beam->SetTexture(texture);
  beam->SetFaceCulling(2);
  beam->ScaleVertices(1, 12, 1);
  beam->TranslateVertices(0, -30, 0);
  beam->SetRotation(angles[0], angles[1], angles[2]);
  beam->SetPosition(x, y, z);
  beam->SetFrustumCulling(0);
  beam->SetColor(1, 1, 1);
  beam->SetAlpha(0.9f);
  beam->SetEnabled(1);
  return beam;
}

// The screen-anchored backdrop 20 in front of the camera, model and dynamic
// texture kBackdrop, that the media texture is painted on.
void AddBackdrop(int16_t texture) {
  int index = engine->AddModel("plane", true);
  if (Model* backdrop = engine->GetModel(index)) {
    backdrop->SetTexture(texture);
    backdrop->SetAnchor(2);
    backdrop->SetAlpha(0.6f);
    backdrop->SetBlendMode(-1, 3);
    backdrop->ScaleVerticesUniform(0.2f);
    backdrop->SetRotation(0, 0, 0);
    backdrop->SetPosition(0, 0, 20);
    backdrop->SetFrustumCulling(0);
    backdrop->SetColor(1, 1, 1);
    backdrop->SetEnabled(1);
  }
  AddScroll(index, 30, -0.005f, 0.005f);
}

// A new drift of the backdrop, up to a hundredth of its width per step each
// way. Divided as floats: a whole-number quotient of values under 1000 is 0
// and would stop the backdrop for good.
void RedirectBackdrop() {
  float du = (float)(rand() % 21 - 10) / 1000.0f;
  float dv = (float)(rand() % 21 - 10) / 1000.0f;
  if (DynamicTexture* scroll = engine->GetDynamicTexture(kBackdrop)) scroll->SetScroll(30, du, dv);
}

void SetSpin(int j, float s) {
  if (Animator* animator = FindAnimator(j)) {
    for (float& c : animator->spin) c = s;
  }
}

void SetGroupAlpha(int j, float alpha) {
  if (float* colour = FindGroupColour(engine->GetModel(j))) colour[3] = alpha;
}

}  // namespace

// LaserShow:WaveRibbons: 32 tumbling ribbons, each outlining the 32 samples
// of its band, mirrored about its centre line.

float InitLaserShowWaveRibbons(int) {
  engine->SetCameraPosition(0, 0, -200);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(50);
  EnableLaserFeedback(0.99f, 1.01f);
  EnableLaserGlow(4, 2, 0.4f, false);

  int16_t white = engine->LoadTexture("white", GL_REPEAT, false);
  for (int j = 0; j < kStrands; ++j) {
    int index = engine->AddModel("xStream", false);
    Model* ribbon = engine->GetModel(index);
    Model::BuildRibbonStrip(ribbon);
    float angles[3], colour[3];
    DrawTurn(angles);
    DrawColor(colour, 1.1f, 0);
    if (ribbon) {
      ribbon->SetTexture(white);
      ribbon->SetFaceCulling(2);
      ribbon->SetRotation(angles[0], angles[1], angles[2]);
      ribbon->SetPosition(0, 0, 0);
      ribbon->SetFrustumCulling(0);
      ribbon->SetColor(colour[0], colour[1], colour[2]);
      ribbon->SetEnabled(1);
    }
    float spin[3];
    DrawColor(spin, 1.1f, -0.5f);
    if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(index))) {
      animator->SetSpin(spin[0], spin[1], spin[2]);
      animator->SetEnabled(1);
    }
  }
  themeDrift[0] = themeDrift[1] = themeDrift[2] = 0;
  return 0;
}

float UpdateLaserShowWaveRibbons(int) {
  if (mediaRefresh) {
    StartTransitionFade();
    DrawLaserDrift(100);
    if (GlowEffect* glow = engine->GetGlowEffect()) {
      float t[4];
      for (float& c : t) c = RandomBelow(0.22f) + 0.3f;
      glow->SetThreshold(t[0], t[1], t[2], t[3]);
    }
    bool overlay = rand() % 2 != 0;
    for (int j = 0; j < kStrands; ++j) {
      Model* ribbon = engine->GetModel(j);
      float colour[3];
      if (ribbon) {
        ribbon->SetAlpha(overlay ? 0.4f : 1.0f);
        ribbon->SetBlendMode(-1, overlay ? 4 : 0);
      }
      DrawColor(colour, 1.1f, 0);
      if (ribbon) ribbon->SetColor(colour[0], colour[1], colour[2]);
    }
  }

  MidiControls m = ReadMidi();
  for (int j = 0; j < kStrands; ++j) {
    Model* ribbon = engine->GetModel(j);
    if (!ribbon) continue;
    // Only a strip of both rows has vertices to move.
    if (ribbon->partCount >= 1 && ribbon->parts && ribbon->parts[0].vertices &&
        ribbon->parts[0].vertexCount >= 2 * kRibbonColumns) {
      float* vertices = ribbon->parts[0].vertices;
      for (int b = 0; b < kRibbonColumns; ++b) {
        float d = SampleDeviation(waveform[kBandSize * j + b]) * 0.25f;
        if (m.on) d *= m.c1;
        vertices[3 * b + 1] = d;
        vertices[3 * (kRibbonColumns + b) + 1] = -d;
      }
    }
    if (!m.on) continue;
    ribbon->SetBlendMode(-1, 0);
    if (Animator* animator = FindAnimator(j)) {
      for (float& c : animator->spin) c *= m.c2;
    }
    SetGroupAlpha(j, m.c0 * 0.5f);
  }
  float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  return 0;
}

// LaserShow and LaserShow:LightSabers: 32 beams radiating from one hub over
// a drifting backdrop; each band's power spins its beam and lights it and
// its flares. LaserShow trails them through feedback, LightSabers glows.

float InitLaserShow(int variant) {
  engine->SetCameraPosition(0, 0, -70);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(90);
  if (variant == 1) {
    EnableLaserGlow(6, 2, 0.3f, true);
  } else {
    engine->CreateFeedbackEffect();
    if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
      feedback->SetColor(0.9f, 0.9f, 0.9f, 1);
      feedback->SetInterval(0);
      feedback->SetEnabled(1);
    }
  }

  int16_t rgb = engine->LoadTexture("rgb", GL_REPEAT, false);
  int16_t star = engine->LoadTexture("star2", GL_REPEAT, false);
  for (int j = 0; j < kStrands; ++j) {
    float angles[3];
    DrawTurn(angles);
    Model* beam = AddBeam("cursor", rgb, 0, 0, 20, angles);
    if (LensFlare* flare = engine->GetLensFlare(engine->AddLensFlareFor(j))) {
      flare->AddTextureFrame(star);
      flare->SetColor(1, 1, 1, 1);
      flare->SetDepthMode(0);
      flare->SetSize(8);
      // The hub and the two far corners; a smaller model carries what it can.
      int vertices = beam && beam->partCount >= 1 && beam->parts ? beam->parts[0].vertexCount : 0;
      for (int v = 0; v < 3 && v < vertices; ++v) flare->AddAttachment(j, 0, v, 0, 0, 0);
      flare->SetEnabled(1);
    }
    AddScroll(j, 0, 0.001f, 0.001f);
    AddStillAnimator(j);
  }
  AddBackdrop(rgb);
  DrawLaserDrift();
  return 0;
}

float UpdateLaserShow() {
  if (mediaRefresh) {
    RefreshMediaTexture(kBackdrop, kBackdrop + 1, 0, "rgb");
    RedirectBackdrop();
  }

  MidiControls m = ReadMidi();
  for (int j = 0; j < kStrands; ++j) {
    float p = BandPower(BandSum(waveform, j, kBandSize, kLeftFirst));
    SetSpin(j, m.on ? m.c2 * p * m.c2 : 2 * p);
    SetGroupAlpha(j, m.on ? p * 0.5f * m.c1 : p);
    if (LensFlare* flare = FindLensFlare(j)) {
      float light = m.on ? p * 2 * m.c0 : p;
      for (int c = 0; c < 3; ++c) flare->color[c] = light;
    }
  }
  return 0;
}

// PsyEchoes: the beams as broad slabs of scrolling smoke (or the media
// texture) scattered over the view, under a glow whose threshold changes
// with every change tick.

float InitPsyEchoes(int) {
  engine->SetCameraPosition(0, 0, -80);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(90);
  EnableLaserGlow(6, 6, 0.5f, true);

  int16_t smoke = engine->LoadTexture("smoke", GL_REPEAT, false);
  for (int j = 0; j < kStrands; ++j) {
    float angles[3];
    DrawTurn(angles);
    float x = RandomBelow(440) - 200;
    float y = RandomBelow(440) - 200;
    AddBeam("cube", smoke, x, y, 0, angles);
    AddScroll(j, 0, 0.001f, 0.001f);
    AddStillAnimator(j);
  }
  AddBackdrop(engine->LoadTexture("rgb", GL_REPEAT, false));
  DrawLaserDrift();
  return 0;
}

float UpdatePsyEchoes(int) {
  if (mediaRefresh) {
    RefreshMediaTexture(0, kStrands, 0, "smoke");
    if (GlowEffect* glow = engine->GetGlowEffect()) {
      // Divided as floats: the threshold lies in [0, 0.6], and a whole-number
      // quotient of 0 would make the whole frame glow.
      float t[4];
      for (float& c : t) c = (float)(rand() % 61) / 100.0f;
      glow->SetThreshold(t[0], t[1], t[2], t[3]);
    }
    DrawLaserDrift();
    RedirectBackdrop();
  }

  MidiControls m = ReadMidi();
  for (int j = 0; j < kStrands; ++j) {
    if (!m.on) {
      float p = BandPower(BandSum(waveform, j, kBandSize, kLeftFirst));
      SetSpin(j, 2 * p);
      SetGroupAlpha(j, p);
      continue;
    }
    float sum = 0;
    for (int i = 0; i < kBandSize; ++i) sum += (m.c1 + 0.1f) * CentredSample(waveform[kBandSize * j + i]);
    float q = BandPower(sum);
    SetSpin(j, m.c2 * q);
    SetGroupAlpha(j, (m.c0 + 0.1f) * q);
  }
  return 0;
}

// NeonTubes and NeonTubes:PulpComputer: 32 thin bars stretched by their
// band's level. NeonTubes' bars turn and zoom out through the feedback;
// PulpComputer's stand still, upright or lying, and jump on change ticks.

float InitNeonTubes(int variant) {
  bool pulp = variant == 1;
  engine->SetCameraPosition(0, 0, -120);
  engine->SetFieldOfView(pulp ? 30 : 90);
  engine->SetCameraRotation(0, 0, 0);
  EnableLaserFeedback(pulp ? 0.9f : 0.99f, pulp ? 1.0f : 1.06f);
  EnableLaserGlow(6, 2, 0.4f, true);

  int16_t white = engine->LoadTexture("white", GL_REPEAT, false);
  for (int j = 0; j < kStrands; ++j) {
    Model* tube = engine->GetModel(engine->AddModel("cube", true));
    float x = RandomBelow(110) - 50;
    float y = RandomBelow(44) - 20;
    float colour[3];
    if (tube) {
      tube->SetTexture(white);
      tube->SetRotation(0, 0, 0);
      tube->SetPosition(x, y, 0);
      tube->SetFrustumCulling(0);
      tube->SetScale(1, 1, 1, 1);
    }
    DrawColor(colour, 0.77f, 0.3f);
    if (tube) {
      tube->SetColor(colour[0], colour[1], colour[2]);
      tube->SetAlpha(0.9f);
      tube->CenterOnOrigin();
      tube->SetEnabled(1);
    }
    if (!pulp) {
      if (tube) tube->ScaleVertices(0.02f, 0.1f, 0.02f);
      // Divided as floats: up to two degrees a tick either way, not only
      // the whole degrees -2 .. 2.
      float roll = (float)(rand() % 401 - 200) / 100.0f;
      if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(j))) {
        animator->SetSpin(0, 0, roll);
        animator->SetEnabled(1);
      }
      continue;
    }
    bool upright = rand() % 2 != 0;
    float length = (float)(rand() % 36 + 5) / 100.0f;
    if (tube) {
      tube->SetRotation(0, 0, upright ? 0 : 90);
      tube->ScaleVertices(0.02f, length, 0.02f);
    }
  }
  DrawLaserDrift();
  return 0;
}

float UpdateNeonTubes(int variant) {
  bool pulp = variant == 1;
  if (mediaRefresh) {
    for (int j = 0; j < kStrands; ++j) {
      Model* tube = engine->GetModel(j);
      if (pulp) {
        bool upright = rand() % 2 != 0;
        float x = RandomBelow(110) - 50;
        float y = RandomBelow(66) - 30;
        if (tube) {
          tube->SetRotation(0, 0, upright ? 0 : 90);
          tube->SetPosition(x, y, 0);
        }
      }
      // Divided as floats, for a colour anywhere in [0.3, 1.0].
      float colour[3];
      for (float& c : colour) c = (float)(rand() % 71 + 30) / 100.0f;
      if (tube) tube->SetColor(colour[0], colour[1], colour[2]);
    }
  }

  MidiControls m = ReadMidi();
  for (int j = 0; j < kStrands; ++j) {
    float level = StrandLevel(j);
    float s = pulp ? level : 2 * level;
    SetGroupAlpha(j, m.on ? m.c0 * level : level);
    if (Model* tube = engine->GetModel(j)) tube->SetScale(1, 1, m.on ? s * m.c1 : s, 1);
  }
  if (m.on) {
    if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) feedback->SetScale(m.c2 * 1.06f);
  }
  return 0;
}
