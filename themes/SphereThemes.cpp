// The families built around one central object: four spinning cursors
// wearing rings of particles (EventHorizon), a sphere whose vertices carry
// lens flares (StroboSphere, Lumivex), a mirrored sky dome among four
// emitters (RayTrance, HAL) and a grid of balls or a cloud of photons
// (GBalls, Photons).
//
// The sphere themes hang the vertices of the sphere's first part on flares
// sixteen at a time, so flare g carries vertices 16g .. 16g + 15; the pair
// groups of the waveform drive the first 32 of those flares, one group each.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

// This file's tables. StroboSphere and Lumivex keep each flare's change-tick
// colour in colours 0..255, Photons its Init colours in 0..63; EventHorizon
// keeps its cursor spins in vectors 0..3.
enum { kThemeColorEntries = 256 };
float themeColors[kThemeColorEntries][4];
float themeVectors[kThemeVectorCount][3];
const bool themeTablesFilled =
    FillThemeColors(themeColors, kThemeColorEntries) && ClearThemeVectors(themeVectors, kThemeVectorCount);

enum {
  kCursors = 4,
  kRingParticles = 255,
  kRings = 5,
  kRingSize = 51,
  kFlareVertices = 16,
  kPairGroups = 32,
  kEmitters = 4,
  kBalls = 64,
};

void DrawThemeDrift() {
  for (int c = 0; c < 3; ++c) themeDrift[c] = DrawDrift();
}

void PlaceCamera(float x, float y, float z, float fieldOfView) {
  engine->SetCameraPosition(x, y, z);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(fieldOfView);
}

// The camera drift most Updates end with; MIDI control 2 scales both angles.
void DriftCamera(const MidiControls& m) {
  float k = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * k, themeDrift[1] * k);
}

// (rand() % range + floor) / 100: a colour channel in whole percent.
float PercentDraw(int range, int floor) { return (float)(rand() % range + floor) / 100.0f; }

void DrawPercentColor(float rgb[3], int range, int floor) {
  for (int c = 0; c < 3; ++c) rgb[c] = PercentDraw(range, floor);
}

void StoreColor(int k, const float rgb[3], float a) {
  if (k < 0 || k >= kThemeColorEntries) return;
  for (int c = 0; c < 3; ++c) themeColors[k][c] = rgb[c];
  themeColors[k][3] = a;
}

int16_t LoadRepeating(const char* name) { return engine->LoadTexture(name, GL_REPEAT, false); }
int16_t LoadClamped(const char* name) { return engine->LoadTexture(name, GL_CLAMP, false); }

int FlareCount() { return engine ? engine->objectCounts[kLensFlareCount] : 0; }

// The vertices of part 0 of the sphere, sixteen to a flare. Flares are made
// as they are needed, so a sphere of V vertices gets ceil(V / 16); a model
// that failed to load gets none.
void HangFlaresOnSphere(int sphere, int16_t frame) {
  Model* model = engine->GetModel(sphere);
  if (!model || model->partCount < 1 || !model->parts) return;
  int vertices = model->parts[0].vertexCount;
  LensFlare* flare = nullptr;
  for (int v = 0; v < vertices; ++v) {
    if (!flare || flare->attachmentCount >= kFlareVertices) {
      flare = engine->GetLensFlare(engine->AddLensFlareFor(sphere));
      if (!flare) return;
      flare->AddTextureFrame(frame);
      flare->SetColor(1, 1, 1, 1);
      flare->SetDepthMode(0);
      flare->SetSize(4);
      flare->SetEnabled(1);
    }
    flare->AddAttachment(sphere, 0, v, 0, 0, 0);
  }
}

// The sphere whose vertices carry the flares: black, and drawn at all only
// where its alpha lets it.
int AddFlareSphere(float alpha) {
  int k = engine->AddModel("sphere2", false);
  Model* sphere = engine->GetModel(k);
  if (!sphere) return -1;
  sphere->SetTexture(LoadRepeating("black"));
  sphere->SetRotation(0, 0, 0);
  sphere->SetPosition(0, 0, 0);
  sphere->ScaleVerticesUniform(0.5f);
  sphere->SetFrustumCulling(0);
  if (alpha < 1) sphere->SetAlpha(alpha);
  sphere->SetColor(0, 0, 0);
  sphere->SetEnabled(1);
  return k;
}

// The media screen far behind the sphere, pinned to the screen and lit by
// a spot lightmap.
Model* AddBackScreen(float sx, float sy, float sz, float alpha) {
  Model* screen = engine->GetModel(engine->AddModel("plane2", false));
  if (!screen) return nullptr;
  screen->SetTexture(LoadRepeating("cdcover"));
  screen->SetTextureChannel(LoadClamped("spot"), kLightmapChannel);
  screen->SetLightmapModulate(1);
  screen->SetRotation(-90, 0, 0);
  screen->SetPosition(0, 0, 100);
  screen->ScaleVertices(sx, sy, sz);
  screen->SetAnchor(2);
  screen->SetFaceCulling(0);
  screen->SetFrustumCulling(0);
  screen->SetColor(1, 1, 1);
  screen->SetAlpha(alpha);
  screen->SetEnabled(1);
  return screen;
}

}  // namespace

// Pair group g of the two channels, summed in integers (G) and in float one
// centred sample at a time (H). A group outside 0..31 sums to 0.
int PairGroupSum(const int32_t wave[kAudioEntries], int g) {
  if (g < 0 || g >= kPairGroups) return 0;
  int sum = 0;
  for (int i = kFlareVertices * g; i < kFlareVertices * (g + 1); ++i) sum += wave[i] + wave[kChannelEntries + i] - 256;
  return sum;
}

float PairGroupSumFloat(const int32_t wave[kAudioEntries], int g) {
  if (g < 0 || g >= kPairGroups) return 0;
  float sum = 0;
  for (int i = kFlareVertices * g; i < kFlareVertices * (g + 1); ++i) {
    sum += CentredSample(wave[i]);
    sum += CentredSample(wave[kChannelEntries + i]);
  }
  return sum;
}

// EventHorizon: four cursors spin in the middle, each carrying five flat
// rings of particles that turn with it; the feedback leaves their trails.
// Variant 1 dresses the rings in the media picture, variant 2 spins the
// cursors about z only and spaces each cursor's rings differently.

float InitEventHorizon(int variant) {
  (void)themeTablesFilled;
  bool fixed = variant == 2;
  PlaceCamera(0, 0, fixed ? -45 : -50, 90);
  EnableFeedback(0.6f, 1.02f, 0);

  int16_t cover = LoadRepeating("cdcover");
  int16_t sprite = variant == 1 ? cover : fixed ? LoadClamped("star") : LoadRepeating("particle");
  for (int i = 0; i < kCursors; ++i) {
    int k = engine->AddModel("cursor", false);
    Model* cursor = engine->GetModel(k);
    if (!cursor) break;
    cursor->ScaleVerticesUniform(0.01f);
    cursor->SetFrustumCulling(0);
    cursor->SetColor(0, 0, 0);
    cursor->SetTexture(cover);
    cursor->SetAlpha(0.1f);
    cursor->SetEnabled(1);

    float spin[3] = {0, 0, 0};
    if (fixed) {
      spin[2] = RandomBelow(1.1f) - 0.5f;
    } else {
      DrawColor(spin, 1.1f, -0.5f);
    }
    for (int c = 0; c < 3; ++c) themeVectors[i][c] = spin[c];
    if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(k))) {
      animator->SetSpin(spin[0], spin[1], spin[2]);
      animator->SetEnabled(1);
    }

    ParticleSystem* rings = engine->GetParticleSystem(engine->AddParticleSystemFor(k));
    if (!rings) continue;
    rings->AddAttachment(k, 0, 0, 0, 0, 0);
    rings->SetCount(kRingParticles);
    rings->SetSize(4);
    rings->SetDepthMode(0);
    rings->SetTexture(sprite);
    rings->SetSpeed(1);
    float c[3];
    DrawColor(c, 0.88f, 0.2f);
    rings->SetStartColor(c[0], c[1], c[2], 1);
    rings->SetEndColor(0, 0, 0, 0);
    rings->SetFollowModel(1);
    rings->SetLifeDecrement(0);
    rings->SetActive(1);
    rings->manualParticles = 1;
    if (!rings->particles) continue;

    // The fixed rings shrink with the cursor's number; cursor 0 would
    // divide by zero, so it shares cursor 1's spacing.
    float g = RandomBelow(5500) + 5000;
    float divisor = fixed ? 200.0f * (float)(i > 0 ? i : 1) : 300.0f;
    for (int r = 0; r < kRings; ++r) {
      float radius = (g * 0.25f * (float)r + g) / divisor;
      for (int n = kRingSize * r; n < kRingSize * (r + 1); ++n) {
        float a = (float)((double)n * 6.283185308 / kRingSize);
        Particle& p = rings->particles[n];
        p.position[0] = std::sin(a) * radius;
        p.position[1] = std::cos(a) * radius;
        p.position[2] = 0;
        for (int ch = 0; ch < 4; ++ch) p.color[ch] = rings->startColor[ch];
      }
    }
  }
  return 0;
}

float UpdateEventHorizon(int variant) {
  bool fixed = variant == 2;
  if (mediaRefresh) {
    if (fixed) {
      if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) feedback->SetScale(RandomBelow(0.022f) + 1.02f);
    }
    if (variant == 1) RefreshMediaTexture(0, 3, 0, "cdcover");
    for (int i = 0; i < kCursors; ++i) {
      float spin[3] = {0, 0, 0};
      if (fixed) {
        spin[2] = RandomBelow(2.2f) - 1;
      } else {
        DrawColor(spin, 2.2f, -1);
      }
      if (Animator* animator = FindAnimator(i)) animator->SetSpin(spin[0], spin[1], spin[2]);
      for (int c = 0; c < 3; ++c) themeVectors[i][c] = spin[c];
      float c[3];
      DrawColor(c, 0.99f, 0);
      ParticleSystem* rings = FindParticleSystem(i, kRingParticles);
      if (!rings) continue;
      if (variant == 1) rings->SetTexture(mediaTexture);
      for (int j = 0; j < kRingParticles; ++j) {
        float* color = rings->particles[j].color;
        for (int ch = 0; ch < 3; ++ch) color[ch] = c[ch] + 0.1f;
        color[3] = 1;
      }
    }
  }

  // Cursors 0 and 1 follow the left channel, 2 and 3 the right.
  static const int kFirstEntry[kCursors] = {0, 255, 512, 767};
  MidiControls m = ReadMidi();
  for (int i = 0; i < kCursors; ++i) {
    if (ParticleSystem* rings = FindParticleSystem(i, kRingParticles)) {
      for (int j = 0; j < kRingParticles; ++j) {
        float level = SampleLevel(waveform[kFirstEntry[i] + j]);
        rings->particles[j].color[3] = m.on ? level * (m.c0 + 0.2f) : level;
      }
      if (m.on) rings->size = (m.c1 + 0.1f) * 4;
    }
    if (!m.on) continue;
    if (Animator* animator = FindAnimator(i)) {
      for (int c = 0; c < 3; ++c) animator->spin[c] = themeVectors[i][c] * m.c2;
    }
  }
  return 0;
}

// StroboSphere: a black sphere, all but invisible, whose vertices wear
// flares that swell with the pair groups; variant 1 puts a rippling media
// screen behind it.

float InitStroboSphere(int variant) {
  PlaceCamera(0, 0, -60, 60);
  if (variant == 1) {
    AddBackScreen(12, 2, 12, 1);
    if (RippleEffect* ripple = engine->GetRippleEffect(engine->AddRippleEffectFor(0))) {
      ripple->Bind(0, 0);
      ripple->SetIntervals(60, 1000);
      ripple->SetDrop(0, 40, 0.02f);
      ripple->SetEnabled(1);
    }
  }
  int sphere = AddFlareSphere(0.001f);
  if (sphere >= 0) HangFlaresOnSphere(sphere, LoadRepeating("flare45"));
  DrawThemeDrift();
  return 0;
}

float UpdateStroboSphere(int variant) {
  int flares = FlareCount();
  if (mediaRefresh) {
    if (variant == 1) RefreshMediaTexture(0, 1, 0, "cdcover");
    DrawThemeDrift();
    float c[3];
    DrawPercentColor(c, 51, 50);
    for (int k = 0; k < flares; ++k) {
      engine->GetLensFlare(k)->SetColor(c[0], c[1], c[2], 1);
      StoreColor(k, c, 1);
    }
  }

  MidiControls m = ReadMidi();
  float sensitivity = variant == 1 ? 4.0f : 1.0f;
  for (int g = 0; g < kPairGroups && g < flares; ++g) {
    LensFlare* flare = engine->GetLensFlare(g);
    float level = (float)PairGroupSum(waveform, g) * 0.03125f * 0.0078125f;
    if (m.on) {
      flare->size = level * sensitivity * 15 * m.c1 + 0.2f;
      flare->color[3] = m.c0 + 0.2f;
    } else {
      flare->size = level * 15 + 0.2f;
    }
  }
  DriftCamera(m);
  return 0;
}

// Lumivex: the camera sits inside the sphere of star flares, which swell
// and change colour with the pair groups; variant 1 (ZeltoLive) adds the
// media screen ahead.

float InitLumivex(int variant) {
  PlaceCamera(0, 0, 0, 60);
  EnableFeedback(0.8f, 1, 3);
  int sphere = AddFlareSphere(1);
  if (sphere >= 0) HangFlaresOnSphere(sphere, LoadRepeating("star2"));
  if (variant == 1) AddBackScreen(10, 1, 6, 0.9f);
  DrawThemeDrift();
  return 0;
}

float UpdateLumivex(int variant) {
  int flares = FlareCount();
  if (mediaRefresh) {
    if (variant == 1) RefreshMediaTexture(1, 2, 0, "cdcover");
    DrawThemeDrift();
    for (int k = 0; k < flares; ++k) {
      float c[3];
      DrawPercentColor(c, 41, 60);
      float* color = engine->GetLensFlare(k)->color;
      for (int ch = 0; ch < 3; ++ch) color[ch] = c[ch];
      color[3] = 1;
      StoreColor(k, c, 1);
    }
  }

  MidiControls m = ReadMidi();
  for (int g = 0; g < kPairGroups && g < flares; ++g) {
    LensFlare* flare = engine->GetLensFlare(g);
    float level = PairGroupSumFloat(waveform, g) * 0.03125f * 0.0078125f * 20;
    float c[3];
    DrawPercentColor(c, 41, 60);
    float bright = m.on ? m.c0 + 0.2f : 1;
    flare->size = m.on ? (m.c1 + 0.3f) * level + 1 : level;
    for (int ch = 0; ch < 3; ++ch) flare->color[ch] = c[ch] * bright;
    flare->color[3] = bright;
  }
  DriftCamera(m);
  return 0;
}

// RayTrance: a mirrored sky dome shows the media picture and reflects four
// emitters of stars closing in on it from the four sides; HAL looks on from
// close by with a wide lens.

float InitRayTrance(int variant) {
  bool hal = variant == 1;
  PlaceCamera(0, 0, hal ? -50 : -170, hal ? 120 : 60);
  if (!hal) EnableFeedback(0.8f, 1, 0);

  int k = engine->AddModel("skydome", false);
  if (Model* dome = engine->GetModel(k)) {
    dome->SetTexture(LoadRepeating("skytex"));
    dome->SetTextureChannel(LoadRepeating("black"), kEnvironmentChannel);
    dome->SetFaceCulling(0);
    dome->ScaleVerticesUniform(1.3f);
    dome->SetColor(1, 1, 1);
    dome->SetCubeMap("black");
    dome->SetEnabled(1);
    if (DynamicTexture* mirror = engine->GetDynamicTexture(engine->AddDynamicTextureFor(k))) {
      mirror->SetTarget(k, 0, 0);
      mirror->SetRenderView(30, -1);
      mirror->SetChannel(kCubeMapChannel);
      mirror->SetEnabled(1);
    }
  }

  if (LensFlare* core = engine->GetLensFlare(engine->AddLensFlare())) {
    core->SetSize(100);
    core->SetDepthMode(1);
    core->AddTextureFrame(LoadClamped("particle"));
    core->SetPosition(0, 0, 0);
    core->SetEnabled(1);
  }

  static const float kPlaces[kEmitters][3] = {{300, 0, 0}, {-300, 0, 0}, {0, 0, -300}, {0, 0, 300}};
  static const float kPulls[kEmitters][3] = {{-0.1f, 0, 0}, {0.1f, 0, 0}, {0, 0, -0.1f}, {0, 0, 0.1f}};
  int16_t star = LoadClamped("star");
  for (int e = 0; e < kEmitters; ++e) {
    ParticleSystem* emitter = AddParticleSystemWith(256, hal ? 40 : 20, 500, star, 2);
    if (!emitter) break;
    emitter->SetPosition(0, 0, 0);
    float c[3];
    DrawPercentColor(c, 71, 30);
    emitter->SetStartColor(c[0], c[1], c[2], 1);
    emitter->SetEndColor(c[0], c[1], c[2], 1);
    emitter->SetPosition(kPlaces[e][0], kPlaces[e][1], kPlaces[e][2]);
    emitter->SetGravity(kPulls[e][0], kPulls[e][1], kPulls[e][2]);
    emitter->SetActive(1);
  }
  return 0;
}

float UpdateRayTrance(int variant) {
  if (mediaRefresh) {
    RefreshMediaTexture(0, 1, 0, "black");
    DrawThemeDrift();
    float c[3];
    DrawPercentColor(c, 71, 30);
    if (LensFlare* core = FindLensFlare(0)) core->SetColor(c[0], c[1], c[2], 1);
    for (int k = 0; k < engine->objectCounts[kParticleSystemCount]; ++k) {
      DrawPercentColor(c, 71, 30);
      ParticleSystem* emitter = engine->GetParticleSystem(k);
      emitter->SetStartColor(c[0], c[1], c[2], 1);
      emitter->SetEndColor(c[0], c[1], c[2], 1);
    }
  }

  // Emitters 0 and 1 follow the two halves of the left channel, 2 and 3
  // those of the right.
  MidiControls m = ReadMidi();
  float baseSize = variant == 1 ? 40.0f : 20.0f;
  for (int e = 0; e < kEmitters; ++e) {
    ParticleSystem* emitter = FindParticleSystem(e, 256);
    if (!emitter) continue;
    for (int j = 0; j < 256; ++j) {
      Particle& p = emitter->particles[j];
      float level = SampleLevel(waveform[256 * e + j]);
      p.colorStep[3] = 0;
      p.color[3] = m.on ? (m.c0 + 0.1f) * level : level;
    }
    if (m.on) emitter->size = (m.c1 + 0.1f) * baseSize;
  }
  DriftCamera(m);
  return 0;
}

// GBalls: a 4 x 4 x 4 grid of balls wearing the media picture, each swelling
// with one band of 16 samples. Photons: 64 coloured flares in a cloud around
// the camera, glowing with the same bands.

float InitGBalls(int variant) {
  bool photons = variant == 1;
  PlaceCamera(0, 0, photons ? 0 : -100, 60);
  engine->SetCameraOrbit(30, 30);
  if (photons) {
    const float threshold[4] = {0.3f, 0.3f, 0.3f, 0.5f};
    EnableGlow(6, 2, threshold);
  }
  EnableFeedback(photons ? 0.8f : 0.98f, 1, 0);

  if (!photons) {
    int16_t rgb = LoadRepeating("rgb");
    int16_t shine = LoadRepeating("particle");
    for (int k = 0; k < kBalls; ++k) {
      Model* ball = engine->GetModel(engine->AddModel("sphere", false));
      if (!ball) break;
      ball->SetTexture(rgb);
      ball->SetTextureChannel(shine, kEnvironmentChannel);
      int a = k / 16, b = (k / 4) % 4, c = k % 4;
      ball->SetPosition(-100.0f + 50 * c, -100.0f + 50 * a, -100.0f + 50 * b);
      ball->SetFrustumCulling(0);
      ball->SetColor(1, 1, 1);
      ball->SetEnabled(1);
    }
  } else {
    static const char* const kFrames[4] = {"photon0", "photon1", "photon2", "photon3"};
    int16_t frames[4];
    for (int f = 0; f < 4; ++f) frames[f] = LoadRepeating(kFrames[f]);
    for (int k = 0; k < kBalls; ++k) {
      LensFlare* photon = engine->GetLensFlare(engine->AddLensFlare());
      if (!photon) break;
      photon->SetSize(10);
      photon->SetDepthMode(0);
      float p[3];
      DrawColor(p, 44, -20);
      photon->SetPosition(p[0], p[1], p[2]);
      float c[3];
      DrawColor(c, 0.77f, 0.3f);
      photon->SetColor(c[0], c[1], c[2], 1);
      StoreColor(k, c, 1);
      for (int f = 0; f < 4; ++f) photon->AddTextureFrame(frames[f]);
      photon->SetEnabled(1);
    }
  }
  for (int c = 0; c < 3; ++c) themeDrift[c] = DrawDrift(50);
  return 0;
}

float UpdateGBalls(int variant) {
  bool photons = variant == 1;
  if (mediaRefresh) {
    if (!photons) RefreshMediaTexture(0, engine->objectCounts[kModelCount], 0, "rgb");
    if (photons) {
      for (int k = 0; k < FlareCount(); ++k) {
        float c[3];
        DrawColor(c, 0.77f, 0.3f);
        engine->GetLensFlare(k)->SetColor(c[0], c[1], c[2], 1);
      }
    }
    for (int c = 0; c < 3; ++c) themeDrift[c] = DrawDrift(50);
  }

  // Bands 0..31 read the right channel, 32..63 the left.
  MidiControls m = ReadMidi();
  for (int k = 0; k < kBalls; ++k) {
    float level = BandSum(waveform, k, 16, kRightFirst) * 0.0625f * 0.0078125f;
    if (photons) {
      LensFlare* photon = FindLensFlare(k);
      if (!photon) continue;
      if (!m.on) {
        float b = 1 + level;
        photon->size = (b - 1) * 50;
        continue;
      }
      photon->size = m.c1 * 10;
      for (int c = 0; c < 3; ++c) photon->color[c] = themeColors[k][c] * (m.c0 * 1.2f) + 0.1f;
      continue;
    }
    if (k >= engine->objectCounts[kModelCount]) continue;
    Model* ball = engine->GetModel(k);
    if (!ball) continue;
    float b = m.on ? level * m.c1 + 1 : level + 1;
    ball->SetScale(1, b, b, b);
    if (!m.on) continue;
    if (float* diffuse = FindGroupColour(ball)) {
      for (int c = 0; c < 3; ++c) diffuse[c] = m.c0;
    }
  }
  DriftCamera(m);
  return 0;
}
