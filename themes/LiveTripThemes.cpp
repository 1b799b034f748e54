// The live families: the media texture (the default picture, the live video
// or the user's pictures) on spinning shapes. LiveTrip turns two nested
// picture frames behind three flares that swell with the whole spectrum;
// HexaLive spins 64 small panels about the line of sight under feedback, each
// fading with one band; LivePanels hangs six panels in two rows while six
// cursors fly random flights in front of them, trailing sparks.
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

// This file's tables. LiveTrip keeps its flare colours in colours 0..2 and its
// frames' spins in vectors 0 and 1; HexaLive the spin of panel k in vector k;
// LivePanels the spin each panel got in its Init in vectors 0..5. The MIDI
// branches scale these afresh every tick rather than the last tick's product.
float themeColors[128][4];
float themeVectors[kThemeVectorCount][3];
const bool themeTablesFilled =
    FillThemeColors(themeColors, 128) && ClearThemeVectors(themeVectors, kThemeVectorCount);

enum {
  kFrames = 2,
  kFlares = 3,
  kSpinningPanels = 64,
  kHangingPanels = 6,
  kFlightKeys = 10,
};

void StoreVector(int k, const float v[3]) {
  for (int c = 0; c < 3; ++c) themeVectors[k][c] = v[c];
}

// An animator for the model with the given spin, switched on.
void SpinModel(int model, const float spin[3]) {
  if (Animator* spinner = engine->GetAnimator(engine->AddAnimatorFor(model))) {
    spinner->SetSpin(spin[0], spin[1], spin[2]);
    spinner->SetEnabled(1);
  }
}

// The animators add their spin every step: brought back into one turn the
// angles keep their precision, and the spin its smoothness, however long the
// theme runs.
void WrapRotations(int first, int last) {
  for (int k = first; k < last; ++k) {
    Model* model = engine->GetModel(k);
    if (!model) continue;
    for (float& angle : model->rotation) angle = WrapTurn(angle);
  }
}

void ScaleSpin(int k, const float spin[3], float factor) {
  if (Animator* spinner = FindAnimator(k)) {
    for (int c = 0; c < 3; ++c) spinner->spin[c] = spin[c] * factor;
  }
}

// LiveTrip: two "hexa" frames of different sizes, one inside the other, each
// turning its own way, and three flares at their centre.

float InitLiveTripFrames() {
  engine->SetCameraPosition(0, 0, -45);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(50);

  const int16_t picture = engine->LoadTexture("hexapicture", GL_CLAMP, false);
  const int16_t environment = engine->LoadTexture("space2", GL_CLAMP, false);
  const float sizes[kFrames] = {0.3f, 0.8f};
  for (float size : sizes) {
    const int index = engine->AddModel("hexa", false);
    if (Model* frame = engine->GetModel(index)) {
      frame->SetFrustumCulling(1);
      frame->SetPosition(0, 0, 0);
      frame->ScaleVerticesUniform(size);
      frame->SetColor(1, 1, 1);
      frame->SetRotation(0, 0, 0);
      frame->SetTextureChannel(picture, kDiffuseChannel);
      frame->SetTextureChannel(environment, kEnvironmentChannel);
      frame->SetEnabled(1);
    }
    float spin[3];
    DrawColor(spin, 2.2f, -1);
    SpinModel(index, spin);
  }

  const int16_t sprite = engine->LoadTexture("esaflare", GL_CLAMP, false);
  for (int j = 0; j < kFlares; ++j) {
    LensFlare* flare = engine->GetLensFlare(engine->AddLensFlare());
    if (!flare) break;
    flare->SetSize(100);
    flare->SetDepthMode(1);
    flare->AddTextureFrame(sprite);
    flare->SetPosition(0, 0, 0);
    flare->SetEnabled(1);
  }
  return 0;
}

float UpdateLiveTripFrames() {
  if (mediaRefresh) {
    RefreshMediaTexture(0, kFrames, 0, "hexapicture");
    for (int j = 0; j < kFlares; ++j) {
      float c[3];
      DrawColor(c, 0.77f, 0.3f);
      if (LensFlare* flare = FindLensFlare(j)) flare->SetColor(c[0], c[1], c[2], 1);
      for (int ch = 0; ch < 3; ++ch) themeColors[j][ch] = c[ch];
      themeColors[j][3] = 1;
    }
    for (int k = 0; k < kFrames; ++k) {
      float spin[3];
      DrawColor(spin, 1.1f, -0.5f);
      if (Animator* spinner = FindAnimator(k)) spinner->SetSpin(spin[0], spin[1], spin[2]);
      StoreVector(k, spin);
    }
  }

  // Spectrum entries come in equal pairs across the two halves.
  float sum = 0;
  for (int i = 0; i < kChannelEntries; ++i) sum += (float)(spectrum[i] + spectrum[kChannelEntries + i]);
  const MidiControls m = ReadMidi();
  const float gains[kFlares] = {5, 10, 20};
  for (int j = 0; j < kFlares; ++j) {
    LensFlare* flare = FindLensFlare(j);
    if (!flare) continue;
    if (!m.on) {
      flare->size = gains[j] * (sum * 0.0009765625f * 0.015625f);
      continue;
    }
    const float a = sum * 0.0009765625f * 0.25f;
    flare->size = (m.c1 + 0.2f) * (gains[j] * 10 * a);
    for (int ch = 0; ch < 3; ++ch) flare->color[ch] = themeColors[j][ch] * (m.c0 + 0.2f);
    flare->color[3] = 1;
  }
  if (m.on) {
    for (int k = 0; k < kFrames; ++k) ScaleSpin(k, themeVectors[k], m.c2);
  }
  WrapRotations(0, kFrames);
  return 0;
}

// HexaLive: 64 small "floor" panels, each moved out along its own normal by
// 100 to 1200 and sideways by up to 100 before it is stood up facing the
// camera, so that spinning about z they wheel round the line of sight at
// many depths.

float InitHexaLive() {
  engine->SetCameraPosition(0, -50, 0);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(50);
  EnableFeedback(0.8f, 1, 2);
  const float threshold[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  EnableGlow(8, 2, threshold);

  const int16_t picture = engine->LoadTexture("space2", GL_CLAMP, false);
  for (int k = 0; k < kSpinningPanels; ++k) {
    const int index = engine->AddModel("floor", false);
    float out;
    do {
      out = RandomBelow(2200) - 1000;
    } while (out < 100);
    const float aside = (float)(rand() % 201 - 100);
    if (Model* panel = engine->GetModel(index)) {
      panel->SetFrustumCulling(1);
      panel->SetPosition(0, 0, 0);
      panel->ScaleVerticesUniform(0.06f);
      panel->OffsetVertices(0, out, aside);
      panel->SetPosition(0, 0, 0);
      panel->SetColor(1, 1, 1);
      panel->SetRotation(90, 0, 0);
      panel->SetFaceCulling(0);
      panel->SetTexture(picture);
      panel->SetEnabled(1);
    }
    const float spin[3] = {0, 0, RandomBelow(2.2f) - 1};
    SpinModel(index, spin);
  }
  return 0;
}

float UpdateHexaLive() {
  if (mediaRefresh) {
    RefreshMediaTexture(0, kSpinningPanels, 0, "space2");
    for (int k = 0; k < kSpinningPanels; ++k) {
      const float spin[3] = {0, 0, RandomBelow(2.2f) - 1};
      if (Animator* spinner = FindAnimator(k)) spinner->SetSpin(spin[0], spin[1], spin[2]);
      StoreVector(k, spin);
    }
    const int k = rand() % kSpinningPanels;
    float c[3];
    DrawColor(c, 0.77f, 0.3f);
    if (Model* panel = engine->GetModel(k)) panel->SetColor(c[0], c[1], c[2]);
  }

  const MidiControls m = ReadMidi();
  for (int k = 0; k < kSpinningPanels; ++k) {
    Model* panel = engine->GetModel(k);
    if (!panel) continue;
    float alpha = BandSum(waveform, k, 16, kRightFirst) / 255 * 0.8f + 0.2f;
    if (m.on) {
      alpha *= m.c0;
      if (Animator* spinner = FindAnimator(k)) spinner->spin[2] = themeVectors[k][2] * m.c2;
      panel->SetScale(1, 2 * m.c1, 2 * m.c1, 1);
    }
    panel->SetAlpha(alpha);
  }
  WrapRotations(0, kSpinningPanels);
  return 0;
}

// LivePanels: six panels in two rows of three, each flipping about x or z,
// and six tiny cursors flying ten-key flights in front of them, trailing
// sparks from three of their vertices.

// A spin of s about x or z, as the parity of a fresh rand() chooses.
void DrawFlip(float spin[3], float range, float floor) {
  const int h = rand();
  const float s = RandomBelow(range) + floor;
  spin[0] = h % 2 ? s : 0;
  spin[1] = 0;
  spin[2] = h % 2 ? 0 : s;
}

// The box a flight's keys are drawn in: per axis RandomBelow(range) + floor.
struct FlightBox {
  float range[3];
  float floor[3];
};
const FlightBox kFirstFlight = {{440, 440, 440}, {-200 + 100, -200 + 150, -200}};
const FlightBox kLaterFlight = {{880, 880, 550}, {-400 + 100, -400 + 150, -100}};

// Ten keys `ticks` apart, each a roll about z and a place in the box; played
// once.
void PlanFlight(MotionPath* path, int ticks, const FlightBox& box) {
  if (path) path->AddKeys(kFlightKeys, ticks);
  for (int j = 0; j < kFlightKeys; ++j) {
    const float roll = RandomBelow(396) - 180;
    float p[3];
    for (int c = 0; c < 3; ++c) p[c] = RandomBelow(box.range[c]) + box.floor[c];
    if (!path) continue;
    path->SetKeyLook(j, 0, 0, roll);
    path->SetKeyPosition(j, p[0], p[1], p[2]);
  }
  if (!path) return;
  path->SetActive(1);
  path->Prepare();
}

float InitLivePanels() {
  engine->SetCameraPosition(100, 150, -250);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(50);
  const float threshold[4] = {0.6f, 0.6f, 0.6f, 0.6f};
  EnableGlow(8, 2, threshold);

  const int16_t picture = engine->LoadTexture("space2", GL_CLAMP, false);
  for (int i = 0; i < kHangingPanels; ++i) {
    const int index = engine->AddModel("floor", false);
    if (Model* panel = engine->GetModel(index)) {
      panel->SetFrustumCulling(0);
      panel->SetPosition(0, 0, 0);
      panel->ScaleVerticesUniform(0.045f);
      panel->SetPosition((float)(i % 3 * 100), i < 3 ? 100.0f : 200.0f, 0);
      panel->SetColor(1, 1, 1);
      panel->SetRotation(90, 0, 0);
      panel->SetFaceCulling(0);
      panel->SetTexture(picture);
      panel->SetEnabled(1);
    }
    float spin[3];
    DrawFlip(spin, 2.2f, -1);
    SpinModel(index, spin);
    StoreVector(i, spin);
  }

  const int16_t sprite = engine->LoadTexture("esaflare", GL_CLAMP, false);
  for (int i = 0; i < kHangingPanels; ++i) {
    const int cursor = engine->AddModel("cursor", false);
    if (Model* model = engine->GetModel(cursor)) {
      model->SetFrustumCulling(0);
      model->SetColor(0, 0, 0);
      model->ScaleVerticesUniform(0.01f);
      model->SetEnabled(1);
    }
    ParticleSystem* trail = engine->GetParticleSystem(engine->AddParticleSystem());
    SetUpParticleSystem(trail, 200, 4, 400, sprite, 0.1f);
    float start[3], end[3];
    DrawColor(start, 0.88f, 0.2f);
    DrawColor(end, 0.88f, 0.2f);
    if (trail) {
      // Trails stay where they were shed, in world space.
      trail->SetFollowModel(0);
      for (int v = 0; v < 3; ++v) trail->AddAttachment(cursor, 0, v, 0, 0, 0);
      trail->SetStartColor(start[0], start[1], start[2], 1);
      trail->SetEndColor(end[0], end[1], end[2], 0);
      trail->SetActive(1);
    }
    MotionPath* path = engine->GetMotionPath(engine->AddMotionPathFor(cursor));
    if (path) {
      path->SetTarget(cursor);
      path->SetLoop(0);
    }
    PlanFlight(path, 300, kFirstFlight);
  }
  return 0;
}

float UpdateLivePanels() {
  if (mediaRefresh) {
    RefreshMediaTexture(0, kHangingPanels, 0, "space2");
    for (int i = 0; i < kHangingPanels; ++i) {
      float c[3];
      DrawColor(c, 0.77f, 0.3f);
      if (Model* panel = engine->GetModel(i)) panel->SetColor(c[0], c[1], c[2]);
    }
    // One panel stands up straight again and flips anew, faster than any
    // Init spin; the table keeps the Init spins for the MIDI branch.
    const int r = rand() % kHangingPanels;
    if (Model* panel = engine->GetModel(r)) panel->SetRotation(90, 0, 0);
    float spin[3];
    DrawFlip(spin, 6.6f, -3);
    if (Animator* spinner = FindAnimator(r)) spinner->SetSpin(spin[0], spin[1], spin[2]);

    for (int i = 0; i < kHangingPanels; ++i) {
      float start[3], end[3];
      DrawColor(start, 0.88f, 0.2f);
      DrawColor(end, 1.1f, 0);
      if (ParticleSystem* trail = FindParticleSystem(i, 0)) {
        trail->SetStartColor(start[0], start[1], start[2], 1);
        trail->SetEndColor(end[0], end[1], end[2], 0);
      }
      MotionPath* path = engine->GetMotionPath(i);
      if (path) path->ClearKeys();
      PlanFlight(path, rand() % 151 + 50, kLaterFlight);
    }
  }

  const MidiControls m = ReadMidi();
  for (int i = 0; i < kHangingPanels; ++i) {
    // Panels 0..2 read the left channel, 3..5 the right, each a band of 128
    // from the start of its channel.
    const int band = i % 3 + (i < 3 ? 0 : 4);
    const float a = BandSum(waveform, band, 128, kLeftFirst) * 0.00390625f * 0.6f + 0.4f;
    const float alpha = std::max(0.2f, a);
    Model* panel = engine->GetModel(i);
    ParticleSystem* trail = FindParticleSystem(i, 0);
    if (!m.on) {
      if (panel) panel->SetAlpha(alpha);
      if (trail) trail->size = a * 4;
      continue;
    }
    if (panel) panel->SetAlpha(m.c0 * alpha);
    if (trail) trail->size = a * 4 * m.c1;
    ScaleSpin(i, themeVectors[i], m.c2);
  }
  WrapRotations(0, kHangingPanels);
  return 0;
}

}  // namespace

float InitLiveTrip(int variant) {
  (void)themeTablesFilled;
  switch (variant) {
    case 0: return InitLiveTripFrames();
    case 1: return InitHexaLive();
    case 2: return InitLivePanels();
    default: return 0;
  }
}

float UpdateLiveTrip(int variant) {
  switch (variant) {
    case 0: return UpdateLiveTripFrames();
    case 1: return UpdateHexaLive();
    case 2: return UpdateLivePanels();
    default: return 0;
  }
}
