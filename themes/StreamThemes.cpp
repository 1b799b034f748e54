// The trail and sprite families: trails flung from spinning carriers
// (Hyperspace), rings of sonar flares and comets (Sonar, BlackHole, Comets),
// a row of smoke emitters and flares riding the bands (the SaturnV themes),
// a wall of coloured cut-outs whose depth follows the waveform (Carnival),
// and smoke, stargate and bubble tunnels (Slipstream, Stargate,
// TechnoBubbles).
//
// The carriers are tiny, nearly invisible "cursor" models: what shows is
// what their vertex 0 emits or carries. Hyperspace, Sonar and the SaturnV
// themes read the audio through the mirrored walks below: the spectrum walk
// puts the lowest frequencies of both channels in the middle bands (15 and
// 16) and the highest at the two ends, so a row lights from its centre out.
// Band j always drives object j (trail, emitter or flare j).
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

// This file's tables. Hyperspace keeps its trail colours in colours 0..31
// and its carrier spins in vectors 0..31, the SaturnV themes their row colour
// in colours 0..31, Carnival its particle colours in colours 0..1023, and
// Comets its carrier spins in vectors 0..31.
enum { kThemeColorEntries = 2048 };
float themeColors[kThemeColorEntries][4];
float themeVectors[kThemeVectorCount][3];
const bool themeTablesFilled =
    FillThemeColors(themeColors, kThemeColorEntries) && ClearThemeVectors(themeVectors, kThemeVectorCount);

enum { kBands = 32, kBandPositions = 32 };

void SetThemeDrift(float a, float b, float c) {
  themeDrift[0] = a;
  themeDrift[1] = b;
  themeDrift[2] = c;
}

void PlaceCamera(float x, float y, float z, float pitch, float fieldOfView) {
  engine->SetCameraPosition(x, y, z);
  engine->SetCameraRotation(pitch, 0, 0);
  engine->SetFieldOfView(fieldOfView);
}

int16_t LoadSprite(const char* name) { return engine->LoadTexture(name, GL_CLAMP, false); }

// A carrier: the "cursor" shrunk and moved off its origin, black and nearly
// clear, never culled (only its vertex 0 matters, wherever the box lies).
// Its pool index, whether or not the model file loaded.
int AddCarrier(float scale, float dx, float dy, float dz, float alpha) {
  int k = engine->AddModel("cursor", false);
  Model* carrier = engine->GetModel(k);
  if (!carrier) return -1;
  carrier->ScaleVerticesUniform(scale);
  carrier->TranslateVertices(dx, dy, dz);
  carrier->SetFrustumCulling(0);
  carrier->SetColor(0, 0, 0);
  carrier->SetAlpha(alpha);
  carrier->SetEnabled(1);
  return k;
}

void SpinCarrier(int model, const float spin[3]) {
  if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(model))) {
    animator->SetSpin(spin[0], spin[1], spin[2]);
    animator->SetEnabled(1);
  }
}

// A system emitting from the carrier's vertex 0, set up but not yet active.
ParticleSystem* AddCarriedSystem(int model, int count, int maxLife, int16_t texture, float speed) {
  ParticleSystem* system = engine->GetParticleSystem(engine->AddParticleSystemFor(model));
  if (!system) return nullptr;
  SetUpParticleSystem(system, count, 0, maxLife, texture, speed);
  system->AddAttachment(model, 0, 0, 0, 0, 0);
  return system;
}

void StoreColor(int k, const float rgb[3], float a) {
  for (int c = 0; c < 3; ++c) themeColors[k][c] = rgb[c];
  themeColors[k][3] = a;
}

void StoreVector(int k, const float v[3]) {
  for (int c = 0; c < 3; ++c) themeVectors[k][c] = v[c];
}

// The flare texture of a change tick: "flare1" twice as likely as each of
// the other three frames of the same flare.
int16_t DrawFlareFrame() {
  static const char* const kFrames[5] = {"flare1", "flare2", "flare3", "flare4", "flare1"};
  return LoadSprite(kFrames[rand() % 5]);
}

}  // namespace

int MirroredWaveformEntry(int k) {
  if (k < 0 || k >= kAudioEntries) return 0;
  return k <= kChannelEntries ? k : kAudioEntries - k;
}

int MirroredSpectrumEntry(int k) {
  if (k < 0 || k >= kAudioEntries) return 0;
  return k < kChannelEntries ? kChannelEntries - k : k;
}

float MirroredBandSum(const int32_t waveform[kAudioEntries], int j) {
  if (j < 0 || j >= kBands) return 0;
  float sum = 0;
  for (int k = kBandPositions * j; k < kBandPositions * (j + 1); ++k) {
    sum += CentredSample(waveform[MirroredWaveformEntry(k)]);
  }
  return sum;
}

float MirroredSpectrumBandSum(const int32_t spectrum[kAudioEntries], int j) {
  if (j < 0 || j >= kBands) return 0;
  float sum = 0;
  for (int k = kBandPositions * j; k < kBandPositions * (j + 1); ++k) {
    sum += (float)spectrum[MirroredSpectrumEntry(k)];
  }
  return sum;
}

// Hyperspace: 32 carriers scattered through a box around the origin, each
// spun by its animator and trailing 512 particles left behind in world
// space; louder bands push their trail along -z, quieter ones along +z.

float InitHyperspace(int) {
  (void)themeTablesFilled;
  PlaceCamera(0, 0, -150, 0, 90);
  EnableFeedback(0.98f, 1, 0);
  const float threshold[4] = {0.6f, 0.6f, 0.6f, 0.6f};
  EnableGlow(4, 2, threshold);

  int16_t particle = LoadSprite("particle");
  for (int k = 0; k < kBands; ++k) {
    // Three draws in the order x, y, z, from -150 up to 180.
    float offset[3];
    DrawColor(offset, 330, -150);
    int model = AddCarrier(0.01f, offset[0], offset[1], offset[2], 0.01f);
    if (model < 0) break;
    float spin[3];
    DrawColor(spin, 2.2f, -1);
    SpinCarrier(model, spin);
    StoreVector(k, spin);
    ParticleSystem* trail = AddCarriedSystem(model, 512, 200, particle, 0.05f);
    if (!trail) continue;
    trail->SetSize(1);
    float c[3];
    DrawColor(c, 1.1f, 0);
    trail->SetStartColor(c[0], c[1], c[2], 1);
    trail->SetEndColor(0, 0, 0, 0);
    trail->SetFollowModel(0);
    trail->SetActive(1);
  }
  SetThemeDrift(0, 0, 0);
  return 0;
}

float UpdateHyperspace(int) {
  if (mediaRefresh) {
    // The first drift value counts the change ticks; every fourth one
    // renews the colours and spins.
    float ticks = themeDrift[0];
    themeDrift[0] = ticks + 1;
    if (ticks > 2) {
      SetThemeDrift(0, 0, 0);
      for (int k = 0; k < kBands; ++k) {
        float c[3];
        DrawColor(c, 1.1f, 0);
        if (ParticleSystem* trail = FindParticleSystem(k, 0)) trail->SetStartColor(c[0], c[1], c[2], 1);
        StoreColor(k, c, 1);
        float spin[3];
        DrawColor(spin, 2.2f, -1);
        if (Animator* animator = FindAnimator(k)) {
          for (int a = 0; a < 3; ++a) animator->spin[a] = spin[a];
        }
        StoreVector(k, spin);
      }
    }
  }

  MidiControls m = ReadMidi();
  for (int j = 0; j < kBands; ++j) {
    ParticleSystem* trail = FindParticleSystem(j, 0);
    if (trail) trail->SetDrift(0, 0, MirroredBandSum(waveform, j) * -0.03125f);
    if (!m.on) continue;
    if (trail) {
      trail->startColor[3] = (m.c0 + 0.1f) * themeColors[j][3];
      trail->size = m.c1 + 0.1f;
    }
    if (Animator* animator = FindAnimator(j)) {
      for (int a = 0; a < 3; ++a) animator->spin[a] = themeVectors[j][a] * m.c2;
    }
  }
  return 0;
}

// The Sonar family: 32 carriers in a row from the centre, each turned about
// the view axis by its animator, so their vertex 0 draws 32 rings. Sonar and
// BlackHole leave feedback trails of particles and carry a flare that grows
// with its band; Comets flies at the row from close by, its particles moving
// with the carriers and its flares off, so silence shows nothing.

namespace {

enum { kSonar = 0, kBlackHole = 1, kComets = 2 };

}  // namespace

float InitSonar(int variant) {
  const bool comets = variant == kComets;
  PlaceCamera(0, 0, -90, 0, 90);
  if (comets) {
    engine->SetCameraPosition(0, 0, -10);
    engine->SetFieldOfView(140);
  } else {
    FeedbackEffect* feedback = EnableFeedback(0.8f, 1, 0);
    if (feedback && variant == kBlackHole) feedback->SetScale(1.01f);
  }

  int16_t particle = LoadSprite("particle");
  int16_t flare1 = LoadSprite("flare1");
  for (int k = 0; k < kBands; ++k) {
    int model = AddCarrier(0.1f, (float)k * (comets ? 1 : 5), 0, 0, 0.1f);
    if (model < 0) break;
    const float spin[3] = {0, 0, variant == kSonar ? 1 : k * 0.3f};
    SpinCarrier(model, spin);

    ParticleSystem* system =
        AddCarriedSystem(model, 64, variant == kSonar ? 300 : 100, particle, comets ? 0.01f : 0.05f);
    if (system) {
      float c[3];
      DrawColor(c, 1.1f, 0);
      system->SetStartColor(c[0], c[1], c[2], 1);
      system->SetEndColor(0, 0, 0, 0);
      if (comets) system->SetDrift(0, 0, 0.5f);
      system->SetFollowModel(comets ? 1 : 0);
      system->SetActive(1);
    }

    if (LensFlare* flare = engine->GetLensFlare(engine->AddLensFlareFor(model))) {
      flare->AddTextureFrame(flare1);
      flare->SetColor(1, 1, 1, 1);
      flare->SetDepthMode(1);
      flare->SetSize(2);
      flare->AddAttachment(model, 0, 0, 0, 0, 0);
      flare->SetEnabled(comets ? 0 : 1);
    }
  }
  SetThemeDrift(1, 1, 1);
  return 0;
}

float UpdateSonar(int variant) {
  const bool comets = variant == kComets;
  if (mediaRefresh) {
    // Each flare's flip-book keeps every frame chosen so far, so it
    // shimmers through more of the flare the longer the theme runs.
    int16_t frame = DrawFlareFrame();
    for (int k = 0; k < kBands; ++k) {
      if (comets) {
        const float spin[3] = {0, 0, RandomBelow(4.4f) - 2};
        if (Animator* animator = FindAnimator(k)) {
          for (int a = 0; a < 3; ++a) animator->spin[a] = spin[a];
        }
        StoreVector(k, spin);
      }
      if (LensFlare* flare = FindLensFlare(k)) flare->AddTextureFrame(frame);
      float c[3];
      DrawColor(c, 1.1f, 0);
      if (ParticleSystem* system = FindParticleSystem(k, 0)) {
        for (int ch = 0; ch < 3; ++ch) system->startColor[ch] = c[ch];
        system->startColor[3] = 1;
      }
    }
  }

  MidiControls m = ReadMidi();
  if (m.on) engine->SetCameraPosition(0, 0, (m.c2 + 0.2f) * -90);
  const float gain = m.on ? m.c1 + 0.2f : 1;
  for (int j = 0; j < kBands; ++j) {
    float level = MirroredBandSum(waveform, j) * 0.03125f;
    ParticleSystem* system = FindParticleSystem(j, 0);
    LensFlare* flare = FindLensFlare(j);
    // The sizes keep the band's sign: a negative band flips the billboards.
    if (system) system->size = gain * (level / 10);
    if (flare) flare->size = gain * (level * 0.5f + 5);
    if (!m.on) continue;
    if (system) system->startColor[3] = m.c0 + 0.2f;
    if (flare) flare->color[3] = m.c0 + 0.2f;
  }
  if (m.on && comets) {
    for (int k = 0; k < kBands; ++k) {
      if (Animator* animator = FindAnimator(k)) {
        for (int a = 0; a < 3; ++a) animator->spin[a] = themeVectors[k][a] * m.c2;
      }
    }
  }
  return 0;
}

// The SaturnV themes: a row of 32 smoke emitters from x -150 to 160, each
// with a free flare at its foot, lifted and swelled by its band. Wave reads
// the waveform, seen from the front; Spectrum the spectrum, from a little
// above; Horizon the spectrum, looking straight down on the row. With MIDI
// all three read the waveform.

namespace {

enum { kSaturnWave = 0, kSaturnSpectrum = 1, kSaturnHorizon = 2 };

// The emitter and flare of band j at height y, keeping their x and z.
void LiftRowPair(ParticleSystem* emitter, LensFlare* flare, float y) {
  if (emitter) emitter->SetPosition(emitter->position[0], y, -emitter->position[2]);
  if (flare) flare->SetPosition(flare->position[0], y, -flare->position[2]);
}

}  // namespace

float InitSaturnVWave(int variant) {
  if (variant == kSaturnHorizon) {
    PlaceCamera(0, 150, 0, -90, 70);
  } else {
    PlaceCamera(0, variant == kSaturnSpectrum ? 50.0f : 0.0f, -90, 0, 90);
  }
  EnableFeedback(0.8f, 1, 0);

  int16_t smoke = LoadSprite("smoke");
  int16_t flare1 = LoadSprite("flare1");
  for (int k = 0; k < kBands; ++k) {
    float x = -150.0f + 10 * k;
    if (ParticleSystem* emitter = AddParticleSystemWith(64, 0, 300, smoke, 0.5f)) {
      emitter->SetStartColor(1, 0.5f, 0, 1);
      emitter->SetEndColor(0, 0, 0, 0);
      emitter->SetGravity(0, 0, 0);
      emitter->SetDrift(0, 0, 0);
      emitter->SetPosition(x, 0, 0);
      emitter->SetActive(1);
    }
    // Free-standing: no model carries these flares.
    if (LensFlare* flare = engine->GetLensFlare(engine->AddLensFlareFor(-1))) {
      flare->AddTextureFrame(flare1);
      flare->SetColor(1, 1, 1, 1);
      flare->SetDepthMode(1);
      flare->SetSize(0);
      flare->SetPosition(x, 0, 0);
      flare->SetEnabled(1);
    }
  }
  SetThemeDrift(1, 1, 1);
  return 0;
}

float UpdateSaturnVWave(int variant) {
  if (mediaRefresh) {
    // The first drift value counts the change ticks from 1: the first two
    // after the switch keep the Init's look, every later one renews it.
    if (themeDrift[0] >= 3) {
      int16_t frame = DrawFlareFrame();
      float c[3];
      DrawColor(c, 1.1f, 0);
      for (int k = 0; k < kBands; ++k) {
        if (LensFlare* flare = FindLensFlare(k)) flare->AddTextureFrame(frame);
        if (ParticleSystem* emitter = FindParticleSystem(k, 0)) {
          for (int ch = 0; ch < 3; ++ch) emitter->startColor[ch] = c[ch];
          emitter->startColor[3] = 1;
        }
        StoreColor(k, c, 1);
      }
    }
    themeDrift[0] += 1;
  }

  MidiControls m = ReadMidi();
  for (int j = 0; j < kBands; ++j) {
    ParticleSystem* emitter = FindParticleSystem(j, 0);
    LensFlare* flare = FindLensFlare(j);
    float y, emitterSize, flareSize;
    if (!m.on) {
      if (variant == kSaturnSpectrum) {
        float level = MirroredSpectrumBandSum(spectrum, j) * 0.001953125f;
        y = std::fabs(level * 0.5f);
        emitterSize = level / 60;
        flareSize = level * 0.2f + 5;
      } else if (variant == kSaturnHorizon) {
        float level = MirroredSpectrumBandSum(spectrum, j) * 0.03125f;
        y = level;
        emitterSize = level * 0.001953125f;
        flareSize = level * 0.25f + 5;
      } else {
        float level = MirroredBandSum(waveform, j) * 0.03125f;
        y = level;
        emitterSize = level / 10;
        flareSize = level * 0.5f + 5;
      }
    } else {
      float level = MirroredBandSum(waveform, j) * 0.03125f * m.c2;
      y = level;
      float tint;
      if (variant == kSaturnSpectrum) {
        emitterSize = (m.c1 + 0.2f) * level * 0.125f;
        flareSize = (m.c1 + 0.2f) * (level * 0.5f + 8);
        tint = m.c0 + 0.2f;
      } else if (variant == kSaturnHorizon) {
        emitterSize = (m.c1 + 0.2f) * level / 10;
        flareSize = (m.c1 + 0.2f) * (level * 0.25f + 10);
        tint = m.c0 + 0.2f;
      } else {
        emitterSize = (m.c1 + 0.1f) * level / 10;
        flareSize = (m.c1 + 0.1f) * (level * 0.5f + 5);
        tint = m.c0 + 0.1f;
      }
      // Until the third change tick this scales whatever the colour table
      // holds: white at start-up, or what another family of this file left.
      for (int ch = 0; ch < 3; ++ch) {
        if (flare) flare->color[ch] = m.c0 + 0.1f;
        if (emitter) emitter->startColor[ch] = themeColors[j][ch] * tint;
      }
    }
    LiftRowPair(emitter, flare, y);
    if (emitter) emitter->size = emitterSize;
    if (flare) flare->size = flareSize;
  }
  return 0;
}

// Carnival: 1,024 cut-outs spawned once through a wide, shallow box, never
// ageing; every tick the waveform sets their depth (both halves of the wall
// follow the left channel), and each change of picture gives them a new
// shape and colours while the whole wall turns slowly.

namespace {

enum { kCarnivalParticles = 1024 };

}  // namespace

float InitCarnival() {
  PlaceCamera(0, 0, -90, 0, 90);
  const float threshold[4] = {0.6f, 0.6f, 0.6f, 0.5f};
  EnableGlow(4, 4, threshold);
  DropUnsupportedGlow();

  if (ParticleSystem* wall = AddParticleSystemWith(kCarnivalParticles, 20, 200, LoadSprite("tstar2"), 0)) {
    wall->SetBlendMode(0);
    float c[3];
    DrawColor(c, 1.1f, 0);
    wall->SetStartColor(c[0], c[1], c[2], 1);
    wall->SetEndColor(c[0], c[1], c[2], 1);
    wall->SetGravity(0, 0, 0);
    wall->SetDrift(0, 0, 0);
    wall->SetRandomColor(0);
    wall->SetPosition(0, 0, 0);
    wall->SetEmitBox(200, 200, 20);
    wall->SetLifeDecrement(0);
    wall->SetRandomColor(1);
    wall->SetActive(1);
  }
  // Both raised, so the first Update gives the wall its shape and colours
  // whatever the media period says.
  SetThemeDrift(1, 1, 1);
  mediaRefresh = 1;
  return 0;
}

float UpdateCarnival() {
  ParticleSystem* wall = FindParticleSystem(0, 0);
  if (mediaRefresh || themeDrift[0] != 0) {
    StartTransitionFade();
    static const char* const kShapes[5] = {"twheel", "tstar2", "tstar", "tcory", "tcircle"};
    int16_t shape = LoadSprite(kShapes[rand() % 5]);
    if (wall) wall->SetTexture(shape);
    for (int i = 0; i < kCarnivalParticles; ++i) {
      float c[3];
      DrawColor(c, 1.1f, 0);
      // Particles not spawned yet take a random colour when they spawn.
      if (wall && i < wall->count) {
        for (int ch = 0; ch < 3; ++ch) wall->particles[i].color[ch] = c[ch];
        wall->particles[i].color[3] = 1;
      }
      StoreColor(i, c, 1);
    }
    SetThemeDrift(0, 0, RandomBelow(2.2f) - 1);
  }

  MidiControls m = ReadMidi();
  if (ParticleSystem* full = FindParticleSystem(0, kCarnivalParticles)) {
    const float depth = m.on ? m.c1 : 1;
    for (int i = 0; i < kCarnivalParticles; ++i) {
      Particle& p = full->particles[i];
      int v = waveform[i < kChannelEntries ? i : i - kChannelEntries];
      p.position[2] = CentredSample(v) * 0.0078125f * 80 * depth;
      if (m.on) p.color[3] = themeColors[i][3] * (m.c0 + 0.1f);
    }
  }
  if (wall) {
    float turn = m.on ? themeDrift[2] * m.c2 : themeDrift[2];
    wall->rotation[2] = WrapTurn(wall->rotation[2] + turn);
  }
  return 0;
}

// The Slipstream family: one emitter of 512 sprites at the origin flying at
// the camera through a feedback trail, each sprite lit by its pair of
// spectrum (Slipstream) or waveform entries (Stargate, TechnoBubbles); a
// field of stars behind Slipstream and Stargate, a glow over TechnoBubbles.

namespace {

enum { kSlipstream = 0, kStargate = 1, kTechnoBubbles = 2, kTunnelParticles = 512 };

struct TunnelLayout {
  const char* texture;
  float size, speed;
  float drift, gravity;
  float emitBox[3];
  float tint, cameraZ, fieldOfView;
  // What MIDI adds to the first control before it scales the brightness,
  // and to the second before it scales the size.
  float brightness, sizeFloor;
};

const TunnelLayout kTunnels[3] = {
    {"smoke", 40, 0.6f, 4, 0, {100, 100, 200}, 0.9f, -200, 120, 0.1f, 0.1f},
    {"stargate", 10, 0.01f, 0, 0.01f, {0, 0, 0}, 0.8f, -200, 120, 0.1f, 0.1f},
    {"bubble", 10, 1, 0.2f, 0, {100, 80, 80}, 0.9f, -100, 60, 0.2f, 0.2f},
};

const TunnelLayout& TunnelOf(int variant) { return kTunnels[variant >= 0 && variant < 3 ? variant : 0]; }

void DrawStarFieldColour(ParticleSystem* stars) {
  float c[3];
  DrawColor(c, 0.77f, 0.3f);
  if (!stars) return;
  stars->SetStartColor(c[0], c[1], c[2], 1);
  stars->SetEndColor(c[0], c[1], c[2], 1);
}

}  // namespace

float InitSlipstream(int variant) {
  const TunnelLayout& layout = TunnelOf(variant);
  PlaceCamera(0, 0, layout.cameraZ, 0, layout.fieldOfView);
  EnableFeedback(layout.tint, 1, 0);

  ParticleSystem* tunnel = engine->GetParticleSystem(engine->AddParticleSystem());
  if (tunnel) {
    tunnel->SetCount(kTunnelParticles);
    tunnel->SetStartColor(0, 0, 0, 0);
    tunnel->SetEndColor(0, 0, 0, 0);
    tunnel->SetTexture(LoadSprite(layout.texture));
    tunnel->SetSize(layout.size);
    tunnel->SetMaxLife(300);
    tunnel->SetSpeed(layout.speed);
    if (layout.drift != 0) tunnel->SetDrift(0, 0, layout.drift);
    if (layout.gravity != 0) tunnel->SetGravity(0, 0, layout.gravity);
    const float* box = layout.emitBox;
    if (box[0] != 0 || box[1] != 0 || box[2] != 0) tunnel->SetEmitBox(box[0], box[1], box[2]);
    tunnel->SetPosition(0, 0, -1000);
    tunnel->SetDepthMode(0);
    tunnel->SetActive(1);
  }
  SetThemeDrift(0, 0, 0);

  if (variant != kTechnoBubbles) {
    if (ParticleSystem* stars = AddParticleSystemWith(300, 1, 500, LoadSprite("star"), 0.8f)) {
      DrawStarFieldColour(stars);
      stars->SetPosition(0, 0, 0);
      stars->SetDrift(0, 0, 1);
      stars->SetActive(1);
    }
  } else {
    const float threshold[4] = {0.4f, 0.4f, 0.4f, 0.4f};
    EnableGlow(6, 4, threshold);
  }
  return 0;
}

float UpdateSlipstream(int variant) {
  const TunnelLayout& layout = TunnelOf(variant);
  ParticleSystem* tunnel = FindParticleSystem(0, 0);
  if (mediaRefresh) {
    float c[3];
    DrawColor(c, 0.77f, 0.3f);
    if (tunnel) {
      tunnel->SetPosition(0, 0, 0);
      tunnel->SetStartColor(0, 0, 0, 0);
      tunnel->SetEndColor(c[0], c[1], c[2], 0);
    }
    if (variant == kTechnoBubbles) {
      if (tunnel) tunnel->SetStartColor(c[0], c[1], c[2], 0);
      if (GlowEffect* glow = engine->GetGlowEffect()) {
        float t[4];
        for (float& channel : t) channel = RandomBelow(0.44f) + 0.2f;
        glow->SetThreshold(t[0], t[1], t[2], t[3]);
      }
    } else {
      DrawStarFieldColour(FindParticleSystem(1, 0));
    }
  }

  MidiControls m = ReadMidi();
  const float brightness = m.on ? m.c0 + layout.brightness : 1;
  if (ParticleSystem* full = FindParticleSystem(0, kTunnelParticles)) {
    for (int i = 0; i < kTunnelParticles; ++i) {
      float a;
      if (variant == kSlipstream) {
        a = (float)(spectrum[i] + spectrum[kChannelEntries + i]) * 0.0009765625f * 0.9f + 0.1f;
      } else {
        a = (float)(waveform[i] + waveform[kChannelEntries + i] - 2 * kWaveformRest) * 0.0078125f * 0.9f + 0.1f;
      }
      Particle& p = full->particles[i];
      p.colorStep[3] = 0;
      p.color[3] = a * brightness;
    }
  }
  if (m.on && tunnel) {
    tunnel->size = (m.c1 + layout.sizeFloor) * layout.size;
    if (variant == kSlipstream) {
      tunnel->SetDrift(0, 0, m.c2 * 4);
    } else if (variant == kStargate) {
      tunnel->SetGravity(0, 0, m.c2 * 0.01f);
    } else {
      tunnel->SetSpeed(m.c2);
    }
  }
  return 0;
}
