// The waveform drawn as one procedural mesh whose vertices the Updates move
// every tick:
//
//   TheWave      a flat ribbon, the left channel lifting the top row and the
//                right one pulling the bottom row down
//   TheRing      the ribbon bent into a ring, spinning about its axis
//   MorphoTube   a lit, spinning tube whose rings swell with the samples
//   MorphoChaos  the same tube seen from inside, blended over its trail
//   Radial       the two channels as a ribbon turning about the view axis
//   Radial3D     a ring around the camera, bent out of its plane
//
// The file's tables: the model colour of the last change tick of TheWave,
// and the spin of the last change tick (both families), which the MIDI
// branches scale; a switch between the two families keeps them.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "themes/ThemeFramework.h"

namespace {

float themeColors[128][4];
float themeVectors[kThemeVectorCount][3];
const bool themeTablesFilled =
    FillThemeColors(themeColors, 128) && ClearThemeVectors(themeVectors, kThemeVectorCount);

enum {
  kRow = kChannelEntries,           // one channel, one row of the mesh
  kWaveVertices = 2 * kRow,         // two rows, or 128 rings of 8 for the tube
  kWaveTriangles = 2 * (kRow - 1),  // 511 quads, the strip left open
  kTubeSides = 8,
};

const float kRingStep = 0.01227185f;   // a turn over 512 vertices
const float kTubeStep = 0.7853982f;    // an eighth of a turn
const float kRingRadius = 35, kRingInner = 34.5f, kTubeRadius = 50;

// Model 0's vertex array when it has the mesh the Updates move; null when
// the scene lacks it (cleared under the theme, or out of memory at Init).
float* WaveVertices() {
  if (!engine || engine->objectCounts[kModelCount] < 1) return nullptr;
  Model* model = engine->GetModel(0);
  if (!model || model->partCount < 1 || !model->parts) return nullptr;
  ModelPart& part = model->parts[0];
  if (part.vertexCount < kWaveVertices || !part.vertices) return nullptr;
  return part.vertices;
}

// The divisor of the deviations as the change tick drew it. Only a foreign
// value (an Update run before its first change tick) can be below the
// family's floor; that floor also keeps the mesh finite.
float Divisor(float floor) { return std::max(themeDrift[0], floor); }

// The animator turns the model a little every step; the angles are brought
// back into one revolution so they keep their precision, and the spin its
// speed, however long the theme runs.
void KeepTurnsBounded() {
  if (!engine || engine->objectCounts[kModelCount] < 1) return;
  if (Model* model = engine->GetModel(0)) {
    for (float& angle : model->rotation) angle = WrapTurn(angle);
  }
}

void DrawSpin(float spin[3]) {
  for (int c = 0; c < 3; ++c) spin[c] = RandomBelow(2.2f) - 1;
}

void SetWaveFeedback(const float tint[4], float scale, bool setInterval) {
  engine->CreateFeedbackEffect();
  FeedbackEffect* feedback = engine->GetFeedbackEffect();
  if (!feedback) return;
  feedback->SetColor(tint[0], tint[1], tint[2], tint[3]);
  if (setInterval) feedback->SetInterval(0);
  feedback->SetScale(scale);
  feedback->SetEnabled(1);
}

// The glow at the family's size, kept (disabled) where it cannot show.
void SetWaveGlow(int size, int taps, int spread, float threshold) {
  engine->CreateGlowEffect();
  GlowEffect* glow = engine->GetGlowEffect();
  if (!glow) return;
  glow->size = size;
  glow->taps = taps;
  glow->spread = spread;
  glow->SetThreshold(threshold, threshold, threshold, 0.5f);
  glow->SetEnabled(1);
}

// A new grey-ish trail tint and, for the ribbons and rings, a new zoom.
void RedrawFeedback(bool zoomXY) {
  FeedbackEffect* feedback = engine->GetFeedbackEffect();
  if (!feedback) return;
  float tint[3];
  DrawColor(tint, 0.66f, 0.4f);
  feedback->SetColor(tint[0], tint[1], tint[2], 0.5f);
  if (zoomXY) {
    float sx = RandomBelow(0.11f) + 1;
    float sy = RandomBelow(0.11f) + 1;
    feedback->SetScaleXY(sx, sy);
  } else {
    feedback->SetScale(1.04f);
  }
}

// Model 0 "xxx" with the shape's mesh and the white texture, turned and
// placed at the origin, drawn from both sides and never culled.
Model* AddWaveModel(int shape) {
  Model* model = engine->GetModel(engine->AddModel("xxx", false));
  if (!model) return nullptr;
  Model::BuildWaveMesh(model, shape);
  model->SetTexture(engine->LoadTexture("white", GL_REPEAT, false));
  model->SetFaceCulling(2);
  model->SetRotation(0, 0, 0);
  model->SetPosition(0, 0, 0);
  model->SetFrustumCulling(0);
  return model;
}

void SetBlended(Model* model) {
  if (!model) return;
  model->SetAlpha(0.99f);
  model->SetBlendMode(-1, 5);
}

void SetRandomColour(Model* model) {
  float colour[3];
  DrawColor(colour, 0.88f, 0.2f);
  if (model) model->SetColor(colour[0], colour[1], colour[2]);
}

void AddSpinningAnimator(const float spin[3]) {
  if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(0))) {
    animator->SetSpin(spin[0], spin[1], spin[2]);
    animator->SetEnabled(1);
  }
}

// The ribbon's two rows: the left channel lifts the top row by its
// deviation, the right one pulls the bottom row down; along y, or along z
// for the bent ring of Radial3D.
void MoveRibbonRows(float* vertices, int axis, float divisor, float gain) {
  for (int i = 0; i < kRow; ++i) {
    vertices[3 * i + axis] = SampleDeviation(waveform[i]) / divisor * gain;
    vertices[3 * (kRow + i) + axis] = -(SampleDeviation(waveform[kRow + i]) / divisor * gain);
  }
}

}  // namespace

bool Model::BuildWaveMesh(Model* model, int shape) {
  if (!CreateProceduralPart(model, kWaveVertices, kWaveTriangles)) return false;
  ModelPart& part = model->parts[0];
  float* v = part.vertices;
  uint16_t* index = part.groups[0].indices;
  if (shape <= 1) {
    for (int i = 0; i < kRow; ++i) {
      float* outer = v + 3 * i;
      float* inner = v + 3 * (kRow + i);
      if (shape == 0) {
        float x = 128 - i * 0.5f;
        outer[0] = inner[0] = x;
        outer[1] = 0.5f;
        inner[1] = -0.5f;
      } else {
        double a = (double)(i * kRingStep);
        outer[0] = (float)(std::cos(a) * kRingRadius);
        outer[1] = (float)(std::sin(a) * kRingRadius);
        inner[0] = (float)(std::cos(a) * kRingInner);
        inner[1] = (float)(std::sin(a) * kRingInner);
      }
      outer[2] = inner[2] = 0;
    }
    for (int i = 0; i + 1 < kRow; ++i) {
      const uint16_t quad[6] = {(uint16_t)i,
                                (uint16_t)(i + 1),
                                (uint16_t)(i + kRow),
                                (uint16_t)(i + 1),
                                (uint16_t)(i + 1 + kRow),
                                (uint16_t)(i + kRow)};
      for (uint16_t k : quad) *index++ = k;
    }
  } else {
    // Rings of eight, 4 apart, from -128 up; joining consecutive vertices
    // winds the surface round the tube as a helix.
    for (int k = 0; k < kWaveVertices; ++k) {
      int ring = k / kTubeSides, j = k % kTubeSides;
      double a = (double)(j * kTubeStep);
      v[3 * k] = (float)(std::cos(a) * kTubeRadius);
      v[3 * k + 1] = -128.0f + 4.0f * ring;
      v[3 * k + 2] = (float)(std::sin(a) * kTubeRadius);
    }
    for (int i = 0; i + 1 < kRow; ++i) {
      const uint16_t pair[6] = {(uint16_t)i,
                                (uint16_t)(i + kTubeSides),
                                (uint16_t)(i + kTubeSides + 1),
                                (uint16_t)(i + kTubeSides + 1),
                                (uint16_t)(i + 1),
                                (uint16_t)i};
      for (uint16_t k : pair) *index++ = k;
    }
  }
  model->ComputeNormals();
  return true;
}

// TheWave (variants 0 to 3): ribbon, ring, tube, and the tube from inside.

float InitTheWave(int variant) {
  const bool tube = variant >= 2;
  engine->SetCameraPosition(0, 0, tube ? -250.0f : -100.0f);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(60);
  const float tint[4] = {0.9f, 0.9f, 0.9f, 0.5f};
  SetWaveFeedback(tint, 1.02f, true);
  SetWaveGlow(512, 4, 2, 0.3f);

  Model* model = AddWaveModel(variant);
  if (tube) {
    if (Light* light = engine->GetLight(engine->AddLight())) {
      light->SetPosition(1000, 0, -1000, 1);
      light->SetEnabled(1);
    }
    if (model) {
      model->SetTextureChannel(engine->LoadTexture("skytex", GL_REPEAT, false), 1);
      model->SetLighting(1);
    }
    float spin[3];
    DrawSpin(spin);
    AddSpinningAnimator(spin);
  }
  if (!tube) SetBlended(model);
  SetRandomColour(model);
  if (variant == 3) {
    SetBlended(model);
    engine->SetCameraPosition(0, 0, -40);
    engine->SetFieldOfView(140);
  }
  if (variant == 1) {
    const float spin[3] = {0, 0, RandomBelow(2.2f) - 1};
    AddSpinningAnimator(spin);
  }
  if (model) model->SetEnabled(1);
  return 0;
}

float UpdateTheWave(int variant) {
  Model* model = engine->objectCounts[kModelCount] > 0 ? engine->GetModel(0) : nullptr;
  float* colour = FindGroupColour(model);
  if (mediaRefresh) {
    themeDrift[0] = RandomBelow(8.8f) + 2;
    SetRandomColour(model);
    if (colour) std::copy(colour, colour + 4, themeColors[0]);
    if (Animator* animator = FindAnimator(0)) {
      DrawSpin(animator->spin);
      if (variant == 1) animator->spin[0] = animator->spin[1] = 0;
      std::copy(animator->spin, animator->spin + 3, themeVectors[0]);
    }
    RedrawFeedback(variant <= 1);
  }
  KeepTurnsBounded();

  MidiControls m = ReadMidi();
  const float gain = m.on ? m.c1 : 1;
  const float d = Divisor(2);
  float* v = WaveVertices();
  if (variant == 0) {
    if (v) MoveRibbonRows(v, 1, d, gain);
    if (m.on && colour) colour[3] = m.c0;
  } else if (variant == 1) {
    if (v) {
      for (int i = 0; i < kRow; ++i) {
        double a = (double)(i * kRingStep);
        float outer = SampleDeviation(waveform[i]) / d * gain + kRingRadius;
        float inner = kRingRadius - SampleDeviation(waveform[kRow + i]) / d * gain;
        float* o = v + 3 * i;
        float* n = v + 3 * (kRow + i);
        o[0] = (float)(std::cos(a) * outer);
        o[1] = (float)(std::sin(a) * outer);
        o[2] = 0;
        n[0] = (float)(std::cos(a) * inner);
        n[1] = (float)(std::sin(a) * inner);
        n[2] = 0;
      }
      std::copy(v + 3 * (kWaveVertices - 1), v + 3 * kWaveVertices, v);
    }
    if (m.on && colour) colour[3] = m.c0 + 0.3f;
  } else {
    if (v) {
      for (int k = 0; k < kWaveVertices; ++k) {
        double a = (double)((k % kTubeSides) * kTubeStep);
        float h = (float)(waveform[k] - 128) / d * gain + kTubeRadius;
        v[3 * k] = (float)(std::sin(a) * h);
        v[3 * k + 2] = (float)(std::cos(a) * h);
      }
    }
    if (m.on) {
      if (colour) {
        for (int c = 0; c < 3; ++c) colour[c] = (float)((double)themeColors[0][c] * m.c0 + 0.05);
      }
      Animator* animator = FindAnimator(0);
      if (variant == 2 && animator) {
        for (int c = 0; c < 3; ++c) animator->spin[c] = themeVectors[0][c] * m.c2;
      }
    }
  }
  return 0;
}

// Radial (variant 0) and Radial3D (variant 1).

float InitRadial(int variant) {
  const bool bent = variant == 1;
  engine->SetCameraPosition(0, 0, bent ? 0.0f : -160.0f);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(bent ? 120.0f : 50.0f);
  const float tint[4] = {0.95f, 0.95f, 0.95f, 0.95f};
  SetWaveFeedback(tint, bent ? 1.01f : 1.02f, !bent);
  if (bent) {
    SetWaveGlow(512, 6, 2, 0.5f);
  } else {
    SetWaveGlow(256, 8, 5, 0.5f);
  }

  Model* model = AddWaveModel(bent ? 1 : 0);
  SetBlended(model);
  SetRandomColour(model);
  if (model) model->SetEnabled(1);

  const float spin[3] = {bent ? 0.5f : 0.0f, bent ? 0.5f : 0.0f, bent ? 0.5f : 20.0f};
  std::copy(spin, spin + 3, themeVectors[0]);
  AddSpinningAnimator(spin);
  return 0;
}

float UpdateRadial(int variant) {
  const bool bent = variant == 1;
  Model* model = engine->objectCounts[kModelCount] > 0 ? engine->GetModel(0) : nullptr;
  if (mediaRefresh) {
    themeDrift[0] = RandomBelow(2.2f) + 1;
    SetRandomColour(model);
    if (GlowEffect* glow = engine->GetGlowEffect()) {
      float t[3];
      DrawColor(t, 0.55f, 0.3f);
      glow->SetThreshold(t[0], t[1], t[2], 0.5f);
    }
    if (bent) {
      float spin[3];
      DrawSpin(spin);
      if (Animator* animator = FindAnimator(0)) {
        animator->SetSpin(spin[0], spin[1], spin[2]);
        std::copy(animator->spin, animator->spin + 3, themeVectors[0]);
      }
    } else {
      RedrawFeedback(true);
    }
  }
  KeepTurnsBounded();

  MidiControls m = ReadMidi();
  if (float* v = WaveVertices()) MoveRibbonRows(v, bent ? 2 : 1, Divisor(1), m.on ? m.c1 : 1);
  if (m.on) {
    if (float* colour = FindGroupColour(model)) colour[3] = m.c0 + 0.1f;
    Animator* animator = FindAnimator(0);
    if (bent && animator) {
      for (int c = 0; c < 3; ++c) animator->spin[c] = themeVectors[0][c] * m.c2;
    }
  }
  return 0;
}
