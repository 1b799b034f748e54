// The meter families: a wall of dials whose needles follow sixteen bands
// (nGauge), two fans of needles (ElectroGauges), four emitters tracing the
// levels over a scrolling grid (Pulse) and a row of bars (ZySpectrum); and the
// procedural quads the gauges are built from.
#include <GL/gl.h>

#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

// This file's tables: the needle colours of ElectroGauges, the emitter
// colours of Pulse and the cube colours of zyVectorCombo; the cube spins of
// ZySpectrum.
float themeColors[128][4];
float themeVectors[kThemeVectorCount][3];
const bool themeTablesFilled =
    FillThemeColors(themeColors, 128) && ClearThemeVectors(themeVectors, kThemeVectorCount);

// Degrees of a whole turn per unit, in the double precision the needle
// angles are worked in.
const double kTurnDegrees = 6.283185308 * 57.29577951307855;

// Fills the model's one quad: four corners, their texture coordinates and
// the triangles (0, 1, 3) and (1, 2, 3).
bool FillQuad(Model* model, const float corners[4][3], const float uv[4][2]) {
  if (!Model::CreateProceduralPart(model, 4, 2)) return false;
  ModelPart& part = model->parts[0];
  for (int v = 0; v < 4; ++v) {
    for (int c = 0; c < 3; ++c) part.vertices[3 * v + c] = corners[v][c];
    part.texCoords[2 * v] = uv[v][0];
    part.texCoords[2 * v + 1] = uv[v][1];
  }
  const uint16_t triangles[6] = {0, 1, 3, 1, 2, 3};
  for (int i = 0; i < 6; ++i) part.groups[0].indices[i] = triangles[i];
  model->ComputeNormals();
  return true;
}

// The needles' texture runs along their length.
const float kNeedleUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

bool FillNeedle(Model* model, float x0, float x1, float halfWidth) {
  const float corners[4][3] = {{x0, halfWidth, 1}, {x1, halfWidth, 1}, {x1, -halfWidth, 1}, {x0, -halfWidth, 1}};
  if (!FillQuad(model, corners, kNeedleUv)) return false;
  for (float& c : model->parts[0].groups[0].diffuse) c = 1;
  return true;
}

void SetColourAlpha(Model* model, const float rgb[3], float alpha) {
  if (!model) return;
  const float c[4] = {rgb[0], rgb[1], rgb[2], alpha};
  model->SetColorAlpha(c);
}

void SetFlareColour(LensFlare* flare, const float rgb[3]) {
  if (!flare) return;
  const float c[4] = {rgb[0], rgb[1], rgb[2], 1};
  flare->SetColorVec(c);
}

void EnableFeedback(const float tint[3], float scale, int interval) {
  engine->CreateFeedbackEffect();
  FeedbackEffect* feedback = engine->GetFeedbackEffect();
  if (!feedback) return;
  feedback->SetColor(tint[0], tint[1], tint[2], 1);
  feedback->SetScale(scale);
  feedback->SetInterval(interval);
  feedback->SetEnabled(1);
}

void DrawGlowThreshold(float threshold[4], float range, float floor) {
  for (int c = 0; c < 4; ++c) threshold[c] = RandomBelow(range) + floor;
}

// A model that was just added, for the Inits: they set it up in full.
Model* AddBuiltModel(const char* name, int* index) {
  *index = engine->AddModel(name, false);
  return engine->GetModel(*index);
}

// A needle's rest and reading angle through the rotation setter, whose
// stored z is negated, so Init and Update agree on the needle's side.
void TurnNeedle(int model, float degrees) {
  if (Model* needle = engine->GetModel(model)) needle->SetRotation(0, 0, degrees);
}

// The sixteen bands the gauges read, left channel first, each 64 entries
// taken as 32 pairs: the centred waveform pair sum, and twice the second
// spectrum entry of each pair (the spectrum's entries come in equal pairs).
struct PairedBand {
  float wave;
  float spectrum;
};

PairedBand SumPairedBand(int band) {
  PairedBand sum = {0, 0};
  for (int e = 64 * band; e < 64 * band + 64; e += 2) {
    sum.wave += (float)(waveform[e] + waveform[e + 1] - 256);
    sum.spectrum += (float)(2 * spectrum[e + 1]);
  }
  return sum;
}

}  // namespace

bool Model::BuildGaugeDialMesh() {
  const float corners[4][3] = {{0, 50, 0}, {50, 50, 0}, {50, 0, 0}, {0, 0, 0}};
  const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  if (!FillQuad(this, corners, uv)) return false;
  ComputeBounds();
  SetPosition(0, 0, 0);
  SetRotation(0, 0, 0);
  return true;
}

bool Model::BuildGaugeNeedleMesh(int variant) {
  const bool thin = variant == 0 || variant == 1;
  const float w = thin ? 0.3f : 2, t = thin ? -2.0f : -4.0f;
  const float corners[4][3] = {{-w, 10, 1}, {w, 10, 1}, {w, t, 1}, {-w, t, 1}};
  if (!FillQuad(this, corners, kNeedleUv)) return false;
  for (float& c : parts[0].groups[0].diffuse) c = 1;
  return true;
}

bool Model::BuildNeedleMesh() { return FillNeedle(this, 0, 15, 0.1f); }

bool Model::BuildCentredNeedleMesh() { return FillNeedle(this, -15, 15, 0.1f); }

// nGauge: sixteen small dials and two big ones, each with a needle and (but
// for VintageSpectrum) a lamp flare; the small needles show one band each,
// the big ones the spectrum and waveform totals.

namespace {

enum {
  kSmallGauges = 16,
  kBigDial = 32,
  kGaugeBands = 16,
  kBigFlare = 16,
};

struct GaugeColours {
  float dial[3], needle[3], flare[3];
};

GaugeColours DrawGaugeColours() {
  GaugeColours c;
  DrawColor(c.dial, 0.66f, 0.2f);
  DrawColor(c.needle, 0.55f, 0.5f);
  DrawColor(c.flare, 0.55f, 0.5f);
  return c;
}

// The lamp flare of a dial, on its vertex 3 (the dial's corner at the
// origin) moved by the offset; a dial without that vertex gets none.
void AddDialFlare(int dial, const float rgb[3], float dx, float dy, int16_t sprite) {
  LensFlare* flare = engine->GetLensFlare(engine->AddLensFlare());
  if (!flare) return;
  flare->SetSize(1);
  flare->SetDepthMode(0);
  SetFlareColour(flare, rgb);
  Model* model = engine->GetModel(dial);
  if (model && model->partCount > 0 && model->parts && model->parts[0].vertexCount > 3) {
    flare->AddAttachment(dial, 0, 3, dx, dy, 0);
  }
  flare->AddTextureFrame(sprite);
  flare->SetEnabled(1);
}

void FinishGaugeModel(Model* model, float x, float y) {
  model->SetPosition(x, y, 0);
  model->SetFrustumCulling(0);
  model->SetEnabled(1);
}

// Gives a dial or a needle its picture: VintageSpectrum's own white-lit
// art, or the plain art in the theme's colour.
void DressGaugeModel(Model* model, bool vintage, int16_t art, const float rgb[3]) {
  model->SetTexture(art);
  if (vintage) {
    model->SetColor(1, 1, 1);
  } else {
    SetColourAlpha(model, rgb, 1);
  }
}

}  // namespace

float InitNGaugeSpectrum(int variant) {
  (void)themeTablesFilled;
  const bool vintage = variant == 2;
  engine->SetCameraPosition(0, 0, -380);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(30);
  if (!vintage) {
    float tint[3], threshold[4];
    DrawColor(tint, 0.429f, 0.6f);
    EnableFeedback(tint, 1, 0);
    DrawGlowThreshold(threshold, 0.22f, 0.7f);
    EnableGlow(8, 1, threshold);
  }
  const float rest = vintage ? -140.0f : 0.0f;
  GaugeColours colours = DrawGaugeColours();
  int16_t dialArt = engine->LoadTexture(vintage ? "meter" : "gauge", GL_REPEAT, false);
  int16_t needleArt = engine->LoadTexture(vintage ? "metera" : "white", GL_CLAMP_TO_EDGE, false);
  int16_t sprite = vintage ? 0 : engine->LoadTexture("particle", GL_CLAMP, false);

  for (int g = 0; g < kSmallGauges; ++g) {
    const float x = -150.0f + 50 * (g % 4), y = -100.0f + 50 * (g / 4);
    int dialIndex = -1, needleIndex = -1;
    if (Model* dial = AddBuiltModel("xxGauge", &dialIndex)) {
      dial->BuildGaugeDialMesh();
      DressGaugeModel(dial, vintage, dialArt, colours.dial);
      dial->SetFaceCulling(2);
      dial->SetAlpha(0.99f);
      FinishGaugeModel(dial, x, y);
    }
    if (!vintage) AddDialFlare(dialIndex, colours.flare, 8, 6, sprite);
    if (Model* needle = AddBuiltModel("xxArrow", &needleIndex)) {
      needle->BuildGaugeNeedleMesh(variant);
      DressGaugeModel(needle, vintage, needleArt, colours.needle);
      needle->SetFaceCulling(1);
      needle->SetRotation(0, 0, rest);
      FinishGaugeModel(needle, x + 25, y + 25);
    }
  }

  for (int b = 0; b < 2; ++b) {
    const float o = -100.0f + 100 * b;
    int dialIndex = -1, needleIndex = -1;
    if (Model* dial = AddBuiltModel("xxGauge", &dialIndex)) {
      dial->BuildGaugeDialMesh();
      DressGaugeModel(dial, vintage, dialArt, colours.dial);
      dial->SetFaceCulling(1);
      dial->ScaleVerticesUniform(2);
      dial->SetAlpha(0.99f);
      FinishGaugeModel(dial, 50, o);
    }
    if (Model* needle = AddBuiltModel("xxArrow", &needleIndex)) {
      needle->BuildGaugeNeedleMesh(variant);
      // Already loaded clamped to the edge by the small needles: the repeat
      // asked for here changes nothing.
      int16_t art = engine->LoadTexture(vintage ? "metera" : "white", GL_REPEAT, false);
      DressGaugeModel(needle, vintage, art, colours.needle);
      needle->SetFaceCulling(1);
      needle->ScaleVerticesUniform(2);
      needle->SetRotation(0, 0, b == 0 ? rest : 0);
      FinishGaugeModel(needle, 100, o + 50);
    }
    if (!vintage) AddDialFlare(dialIndex, colours.flare, 16, 12, sprite);
  }

  if (!vintage) {
    float c[3];
    DrawColor(c, 0.55f, 0.5f);
    SetFlareColour(FindLensFlare(kBigFlare + 1), c);
    for (int model = kBigDial + 2; model <= kBigDial + 3; ++model) {
      DrawColor(c, 0.66f, 0.2f);
      if (Model* m = engine->GetModel(model)) m->SetColor(c[0], c[1], c[2]);
    }
  }
  for (float& d : themeDrift) d = 0;
  return 0;
}

namespace {

// Every fourth change tick: new colours for the small gauges and big gauge
// 0, their flares, the second big gauge, the glow and the trail.
void RecolourGauges() {
  StartTransitionFade();
  GaugeColours colours = DrawGaugeColours();
  for (int g = 0; g <= kSmallGauges; ++g) {
    int dial = g < kSmallGauges ? 2 * g : kBigDial;
    SetColourAlpha(engine->GetModel(dial), colours.dial, 1);
    SetColourAlpha(engine->GetModel(dial + 1), colours.needle, 1);
    SetFlareColour(FindLensFlare(g), colours.flare);
  }
  float c[3];
  DrawColor(c, 0.55f, 0.5f);
  SetFlareColour(FindLensFlare(kBigFlare + 1), c);
  DrawColor(c, 0.66f, 0.2f);
  if (Model* m = engine->GetModel(kBigDial + 2)) m->SetColor(c[0], c[1], c[2]);
  DrawColor(c, 0.55f, 0.5f);
  if (Model* m = engine->GetModel(kBigDial + 3)) m->SetColor(c[0], c[1], c[2]);
  float threshold[4];
  DrawGlowThreshold(threshold, 0.22f, 0.7f);
  if (GlowEffect* glow = engine->GetGlowEffect()) {
    glow->SetThreshold(threshold[0], threshold[1], threshold[2], threshold[3]);
  }
  DrawColor(c, 0.429f, 0.6f);
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) feedback->SetColor(c[0], c[1], c[2], 1);
}

float GaugeAngle(float turns, const MidiControls& m) {
  float a = (float)(turns * kTurnDegrees);
  return m.on ? a * m.c2 : a;
}

}  // namespace

float UpdateNGaugeSpectrum(int variant) {
  const bool waveMode = variant == 1, withFlares = variant != 2;
  const float rest = variant == 2 ? -140.0f : 0.0f;
  if (mediaRefresh && withFlares) {
    // The counter lives in the drift slot, which this family never orbits by.
    float old = themeDrift[0];
    themeDrift[0] = old + 1;
    if (old > 2) {
      themeDrift[0] = 0;
      RecolourGauges();
    }
  }

  MidiControls m = ReadMidi();
  float totalSpectrum = 0, totalWave = 0;
  for (int b = 0; b < kGaugeBands; ++b) {
    PairedBand band = SumPairedBand(b);
    float x = waveMode ? band.wave * 0.03125f * 0.5f / 128 : band.spectrum * 0.03125f * 0.5f / 255;
    if (withFlares) {
      if (LensFlare* flare = FindLensFlare(b)) {
        float size = waveMode ? x * 1000 : x;
        flare->size = m.on ? size * m.c0 : size;
      }
    }
    TurnNeedle(2 * b + 1, GaugeAngle(x, m) + rest);
    totalSpectrum += band.spectrum;
    totalWave += band.wave;
  }
  float ts = totalSpectrum * 0.0009765625f / 255;
  float tw = totalWave * 0.0009765625f * 0.0078125f;
  TurnNeedle(waveMode ? kBigDial + 3 : kBigDial + 1, GaugeAngle(ts, m) + rest);
  TurnNeedle(waveMode ? kBigDial + 1 : kBigDial + 3, GaugeAngle(tw, m));
  if (withFlares) {
    for (int f = kBigFlare; f <= kBigFlare + 1; ++f) {
      if (LensFlare* flare = FindLensFlare(f)) flare->size = tw * 40;
    }
  }
  return 0;
}

// ElectroGauges: sixteen needles on one pivot column, the left bank showing
// the left channel's bands, the right bank the right's.

namespace {

enum { kElectroNeedles = 16, kBankSize = 8 };

float BankOffset(int i) { return i < kBankSize ? -180.0f : 0.0f; }

}  // namespace

float InitElectroGauges(int variant) {
  const bool shangai = variant == 1;
  engine->SetCameraPosition(0, shangai ? 0.0f : 7.0f, -10);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(90);
  float tint[3] = {0.9f, 0.9f, 0.9f};
  if (!shangai) DrawColor(tint, 0.429f, 0.6f);
  EnableFeedback(tint, shangai ? 1.0f : 1.02f, 0);
  float threshold[4];
  DrawGlowThreshold(threshold, 0.22f, 0.3f);
  EnableGlow(6, 2, threshold);
  float c[3];
  DrawColor(c, 0.55f, 0.5f);
  int16_t white = engine->LoadTexture("white", GL_CLAMP_TO_EDGE, false);
  for (int i = 0; i < kElectroNeedles; ++i) {
    for (int k = 0; k < 3; ++k) themeColors[i][k] = c[k];
    themeColors[i][3] = 1;
    int index = -1;
    Model* needle = AddBuiltModel("xxArrow", &index);
    if (!needle) continue;
    if (shangai) {
      needle->BuildCentredNeedleMesh();
    } else {
      needle->BuildNeedleMesh();
    }
    needle->SetTexture(white);
    SetColourAlpha(needle, c, 1);
    needle->SetFaceCulling(1);
    needle->SetRotation(0, 0, BankOffset(i));
    needle->SetPosition(0, shangai ? 0.0f : 2.0f * (i % kBankSize), 0);
    needle->SetFrustumCulling(0);
    needle->SetEnabled(1);
  }
  for (float& d : themeDrift) d = 0;
  return 0;
}

float UpdateElectroGauges(int variant) {
  if (mediaRefresh) {
    for (int i = 0; i < kElectroNeedles; ++i) {
      float c[3];
      DrawColor(c, 0.66f, 0.2f);
      Model* needle = engine->GetModel(i);
      if (needle) needle->SetColor(c[0], c[1], c[2]);
      if (const float* colour = FindGroupColour(needle)) {
        for (int k = 0; k < 4; ++k) themeColors[i][k] = colour[k];
      }
    }
    float t[3];
    DrawColor(t, 0.33f, 0.3f);
    if (GlowEffect* glow = engine->GetGlowEffect()) glow->SetThreshold(t[0], t[1], t[2], 0.5f);
    if (variant == 0) {
      float sx = RandomBelow(0.055f) + 1;
      float sy = RandomBelow(0.055f) + 1;
      DrawColor(t, 0.429f, 0.6f);
      if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
        feedback->SetScaleXY(sx, sy);
        feedback->SetColor(t[0], t[1], t[2], 1);
      }
    }
  }

  MidiControls m = ReadMidi();
  for (int i = 0; i < kElectroNeedles; ++i) {
    PairedBand band = SumPairedBand(i);
    float a = band.wave + band.spectrum;
    Model* needle = engine->GetModel(i);
    if (!needle) continue;
    if (!m.on) {
      float turns = a * 0.03125f * 0.5f / 200;
      needle->SetRotation(0, 0, (float)(turns * kTurnDegrees) + BankOffset(i));
      continue;
    }
    float reading = a * 0.03125f * 0.5f / 2000;
    needle->SetRotation(0, 0, (float)((double)reading * m.c2 * 57.29577951307855) + BankOffset(i));
    if (float* colour = FindGroupColour(needle)) {
      for (int k = 0; k < 3; ++k) colour[k] = themeColors[i][k] * (m.c0 + 0.2f);
      colour[3] = 1;
    }
  }
  return 0;
}

// Pulse: four emitters on the right edge whose heights follow the spectrum
// and waveform sums of each channel, leaving traces that drift left over a
// scrolling grid.

namespace {

enum { kEmitters = 4, kTraceParticles = 400 };

const float kEmitterHeights[kEmitters] = {35, 15, -25, -45};

}  // namespace

float InitPulse() {
  engine->SetCameraPosition(0, 0, -120);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(60);
  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(0.8f, 0.8f, 0.8f, 1);
    feedback->SetInterval(2);
    feedback->SetEnabled(1);
  }
  int16_t star = engine->LoadTexture("star", GL_CLAMP, false);
  int16_t sprite = engine->LoadTexture("particle", GL_CLAMP, false);
  for (int k = 0; k < kEmitters; ++k) {
    float c[3];
    DrawColor(c, 0.55f, 0.5f);
    for (int i = 0; i < 3; ++i) themeColors[k][i] = c[i];
    themeColors[k][3] = 1;
    if (ParticleSystem* trace = AddParticleSystemWith(kTraceParticles, 1.5f, 800, star, 0)) {
      trace->SetFollowModel(0);
      for (int i = 0; i < 3; ++i) {
        trace->startColor[i] = c[i];
        trace->endColor[i] = 0;
      }
      trace->startColor[3] = trace->endColor[3] = 1;
      trace->SetPosition(50, 0, 0);
      trace->SetGravity(0, 0, 0);
      trace->SetDrift(-0.2f, 0, 0);
      trace->SetActive(1);
    }
    if (LensFlare* flare = engine->GetLensFlare(engine->AddLensFlare())) {
      flare->SetSize(6);
      flare->SetDepthMode(1);
      flare->SetPosition(50, 0, 0);
      flare->AddTextureFrame(sprite);
      flare->SetEnabled(1);
    }
  }
  int index = -1;
  if (Model* grid = AddBuiltModel("plane", &index)) {
    grid->SetTexture(engine->LoadTexture("gridt", GL_REPEAT, false));
    grid->SetAnchor(2);
    grid->ScaleVertices(4, 3, 1);
    grid->SetRotation(0, 0, 0);
    grid->SetPosition(0, 0, 2000);
    grid->SetFrustumCulling(0);
    grid->SetAlpha(0.1f);
    grid->SetColor(0, 0.6f, 0);
    grid->SetEnabled(1);
  }
  DynamicTexture* scroll = engine->GetDynamicTexture(engine->AddDynamicTextureFor(index));
  // A plane file without a part has no coordinates to scroll.
  if (scroll && FindGroupColour(engine->GetModel(index))) {
    scroll->SetTarget(index, 0, 0);
    scroll->SetScroll(30, 0.001f, 0);
    scroll->SetEnabled(1);
  }
  return 0;
}

float UpdatePulse() {
  if (mediaRefresh) {
    float c[3];
    DrawColor(c, 0.55f, 0.5f);
    int k = rand() % kEmitters;
    if (ParticleSystem* trace = FindParticleSystem(k, 0)) {
      for (int i = 0; i < 3; ++i) trace->startColor[i] = c[i];
      trace->startColor[3] = 1;
    }
    if (LensFlare* flare = FindLensFlare(k)) flare->SetColor(c[0], c[1], c[2], 1);
    for (int i = 0; i < 3; ++i) themeColors[k][i] = c[i];
    themeColors[k][3] = 1;
  }

  float sums[kEmitters] = {0, 0, 0, 0};
  for (int i = 0; i < kChannelEntries; ++i) {
    sums[0] += (float)spectrum[i];
    sums[1] += CentredSample(waveform[i]);
    sums[2] += (float)spectrum[kChannelEntries + i];
    sums[3] += CentredSample(waveform[kChannelEntries + i]);
  }
  const float gains[kEmitters] = {0.01f, 4, 0.01f, 4};
  MidiControls m = ReadMidi();
  for (int k = 0; k < kEmitters; ++k) {
    float a = sums[k] * gains[k];
    float y = m.on ? (2 * a * 0.0009765625f + kEmitterHeights[k]) * (m.c2 + 0.2f)
                   : a * 0.0009765625f + kEmitterHeights[k];
    ParticleSystem* trace = FindParticleSystem(k, 0);
    LensFlare* flare = FindLensFlare(k);
    if (trace) trace->position[1] = y;
    if (flare) flare->position[1] = y;
    if (!m.on) continue;
    const float light = m.c0 + 0.2f;
    if (trace) {
      trace->size = 2 * (m.c1 + 0.2f);
      for (int i = 0; i < 3; ++i) trace->startColor[i] = themeColors[k][i] * light;
    }
    if (flare) {
      flare->size = 8 * (m.c1 + 0.2f);
      for (int i = 0; i < 3; ++i) flare->color[i] = themeColors[k][i] * light;
    }
  }
  if (m.on && engine->objectCounts[kDynamicTextureCount] > 0) {
    if (DynamicTexture* scroll = engine->GetDynamicTexture(0)) scroll->SetScroll(30, m.c2 * 0.001f + 0.001f, 0);
  }
  return 0;
}

// ZySpectrum: 32 spinning bars whose length (and, but for zyVectorCombo and
// SolidWork, colour) follows 32 bands spreading outward from the middle;
// SolidWork stacks them at the origin as one turning sculpture.

namespace {

enum { kBars = 32, kBarBand = 32 };

// Band j < 16 reads the right channel and drives bar 15 - j; the others read
// the left channel and drive bar j, so both spread from the middle.
int BarOfBand(int j) { return j < kBars / 2 ? kBars / 2 - 1 - j : j; }

float SpectrumBarSum(int j) {
  int first = (kBarBand * j + kChannelEntries) % kAudioEntries;
  float sum = 0;
  for (int i = 0; i < kBarBand; ++i) sum += (float)spectrum[first + i];
  return sum;
}

void ColourEveryBar(const float c[3], bool keep) {
  for (int i = 0; i < kBars; ++i) {
    SetColourAlpha(engine->GetModel(i), c, 1);
    if (!keep) continue;
    for (int k = 0; k < 3; ++k) themeColors[i][k] = c[k];
    themeColors[i][3] = 1;
  }
}

}  // namespace

float InitZySpectrum(int variant) {
  const bool solid = variant == 3, combo = variant == 2;
  engine->SetCameraPosition(0, solid ? -60.0f : -300.0f, 0);
  engine->SetFieldOfView(solid ? 90.0f : 40.0f);
  engine->SetCameraRotation(90, 0, 0);
  if (combo) {
    const float threshold[4] = {0.8f, 0.8f, 0.8f, 0.8f};
    EnableGlow(6, 1, threshold);
  }
  const float heavy[3] = {0.6f, 0.6f, 0.6f}, light[3] = {0.99f, 0.99f, 0.99f};
  EnableFeedback(combo ? heavy : light, 1, combo ? 20 : 0);

  int16_t corner = engine->LoadTexture("cornert", GL_REPEAT, false);
  int16_t space = solid ? engine->LoadTexture("space", GL_REPEAT, false) : 0;
  const float s = solid ? 0.0f : 15.0f;
  for (int i = 0; i < kBars; ++i) {
    int index = -1;
    if (Model* bar = AddBuiltModel("cube", &index)) {
      bar->SetTexture(corner);
      if (solid) {
        bar->SetTextureChannel(space, kEnvironmentChannel);
        bar->SetAlpha(0.8f);
        bar->SetColor(1, 1, 1);
        bar->SetFaceCulling(0);
        bar->SetFrustumCulling(1);
      } else {
        bar->SetFaceCulling(2);
        bar->SetAlpha(combo ? 0.99f : 0.8f);
        bar->SetBlendMode(-1, 5);
        bar->SetColor(0, 0.2f, 0);
        bar->SetFrustumCulling(0);
      }
      bar->ScaleVertices(0.15f, 0.1f, 0.4f);
      bar->SetRotation(0, 0, 0);
      bar->SetPosition(s * (i - s) - s * 0.5f, 0, 0);
      bar->SetEnabled(1);
    }
    float spin[3] = {0, 0, 0};
    if (solid) {
      DrawColor(spin, 0.66f, -0.3f);
    } else {
      spin[0] = RandomBelow(2.2f) - 1;
    }
    if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(index))) {
      animator->SetSpin(spin[0], spin[1], spin[2]);
      animator->SetEnabled(1);
    }
    for (int k = 0; k < 3; ++k) themeVectors[i][k] = spin[k];
  }
  for (float& d : themeDrift) d = 0;
  if (combo) {
    themeDrift[0] = RandomBelow(2.2f) - 1;
    themeDrift[1] = RandomBelow(2.2f) - 1;
    engine->OrbitCamera(themeDrift[0], themeDrift[1]);
  }
  return 0;
}

float UpdateZySpectrum(int variant) {
  const bool solid = variant == 3, combo = variant == 2;
  if (mediaRefresh) {
    themeDrift[0] = RandomBelow(2.2f) - 1;
    themeDrift[1] = RandomBelow(2.2f) - 1;
    if (solid || combo) {
      float c[3];
      DrawColor(c, 0.77f, 0.3f);
      ColourEveryBar(c, combo);
      if (solid) RefreshMediaTexture(0, kBars, 0, "cornert");
    }
  }

  MidiControls m = ReadMidi();
  const bool fromSpectrum = variant == 0 || variant == 2;
  for (int j = 0; j < kBars; ++j) {
    const int cube = BarOfBand(j);
    Model* bar = engine->GetModel(cube);
    if (!bar) continue;
    float* colour = FindGroupColour(bar);
    if (!m.on) {
      float u = (fromSpectrum ? SpectrumBarSum(j) : BandSum(waveform, j, kBarBand, kRightFirst)) * 0.03125f / 24;
      if (solid) {
        bar->SetScale(1, 1, 1, u);
      } else if (combo) {
        bar->SetScale(1, 1, 1, u / 40);
      } else {
        if (colour) {
          colour[0] = u;
          colour[1] = 0.2f;
          colour[2] = 1 - u;
        }
        bar->SetScale(1, 1, 1, variant == 0 ? u / 120 : u);
      }
      continue;
    }
    float b = BandSum(waveform, j, kBarBand, kRightFirst);
    if (solid) {
      bar->SetScale(1, 1, 1, b * 0.03125f / 24 * m.c1);
      if (colour) colour[3] = m.c0;
      continue;
    }
    if (combo) {
      if (colour) {
        for (int k = 0; k < 3; ++k) colour[k] = (float)((double)themeColors[cube][k] * ((double)m.c0 + 0.1));
        colour[3] = (float)((double)m.c0 + 0.2);
      }
    } else {
      if (Animator* animator = FindAnimator(cube)) {
        for (int k = 0; k < 3; ++k) animator->spin[k] = themeVectors[cube][k] * (m.c2 + 0.2f);
      }
      if (colour) {
        colour[0] = b * m.c0;
        colour[1] = 0.2f * m.c0;
        colour[2] = (1 - b * m.c0) * m.c0;
      }
    }
    bar->SetScale(1, 1, 1, b * 0.00390625f * m.c1);
  }
  if (combo) {
    float scale = m.on ? m.c2 : 1;
    engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  }
  return 0;
}
