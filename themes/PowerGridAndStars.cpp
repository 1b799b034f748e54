// PowerGrid, and the star and particle-stream families that share its source
// file and its colour table.
//
// PowerGrid is the smallest complete theme: one particle system of 1,024
// particles that the theme places and colours itself, laid out as a 32 x 32
// grid on the ground plane. Each tick the waveform lifts every particle (the
// front 16 rows carry the left channel, the back 16 the right) and the
// spectrum lights it; a feedback trail and a slow camera drift do the rest.
#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

// This file's colour table; PowerGrid itself uses none of it.
float themeColors[512][4];
// Initialising this constant is what fills the table, along with the file's other static data.
// InitPowerGrid names it in a void cast so that it does not count as unused.
const bool themeColorsFilled = FillThemeColors(themeColors, 512);

enum { kGridSide = 32, kGridParticles = kGridSide * kGridSide };

// Replaces all three entries in index order, whichever of them a theme reads: PowerGrid uses 0 and
// 1, EnergyStreams uses 2.
void DrawThemeDrift(float divisor = 200.0f) {
  themeDrift[0] = DrawDrift(divisor);
  themeDrift[1] = DrawDrift(divisor);
  themeDrift[2] = DrawDrift(divisor);
}

// The effect is created and then fetched, and a theme that gets none goes on without its trail. It
// is switched on last, when colour, scale and interval are in place.
void EnableFeedback(float tint, float scale, int interval) {
  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(tint, tint, tint, 1);
    feedback->SetScale(scale);
    feedback->SetInterval(interval);
    feedback->SetEnabled(1);
  }
}

// Switching on is a request that may not take: InitOrbitalMess looks at enabled afterwards and
// drops the glow if it is still 0. The threshold set here holds until a theme's media refresh
// writes another.
void EnableGlow(int taps, int spread) {
  engine->CreateGlowEffect();
  if (GlowEffect* glow = engine->GetGlowEffect()) {
    glow->size = 512;
    glow->taps = taps;
    glow->spread = spread;
    glow->SetThreshold(0.4f, 0.4f, 0.4f, 0.5f);
    glow->SetEnabled(1);
  }
}

}  // namespace

// The grid has to be the first particle system of the scene, because UpdatePowerGrid fetches it as
// number 0.
float InitPowerGrid() {
  (void)themeColorsFilled;
  engine->SetCameraPosition(0, 0, 80);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(90);

  EnableFeedback(0.9f, 1.05f, 0);

  ParticleSystem* grid = engine->GetParticleSystem(engine->AddParticleSystem());
  grid->SetTexture(engine->LoadTexture("star2", GL_CLAMP, false));
  grid->SetActive(0);
  grid->SetCount(kGridParticles);
  grid->SetSize(5);
  grid->SetMaxLife(200);
  grid->SetDepthMode(0);
  grid->SetSpeed(1);
  grid->SetBlendMode(1);
  grid->SetStartColor(1, 1, 1, 1);
  grid->SetEndColor(1, 1, 1, 1);
  grid->SetGravity(0, 0, 0);
  grid->SetDrift(0, 0, 0);
  grid->SetRandomColor(0);
  grid->SetPosition(0, 0, 0);
  grid->SetEmitBox(0, 0, 0);
  grid->SetLifeDecrement(0);
  grid->SetActive(1);
  grid->manualParticles = 1;

  for (int r = 0; r < kGridSide; ++r) {
    for (int c = 0; c < kGridSide; ++c) {
      // Particle 32 * r + c stands at x = -80 + 5c and z = -80 + 5r, so row 1, column 2 is
      // particle 34 at (-70, 0, -75). UpdatePowerGrid relies on this order: particles 0 to 511,
      // rows 0 to 15, read the left half of the audio arrays.
      Particle& p = grid->particles[kGridSide * r + c];
      p.position[0] = -80.0f + 5 * c;
      p.position[1] = 0;
      p.position[2] = -80.0f + 5 * r;
      for (float& channel : p.color) channel = 1;
    }
  }
  DrawThemeDrift();
  return 0;
}

float UpdatePowerGrid() {
  ParticleSystem* grid = engine->GetParticleSystem(0);
  // The loop below indexes 1,024 particles without another check, so a missing or shorter system
  // ends the tick here, before the refresh and the camera move as well.
  if (!grid || grid->count < kGridParticles) return 0;

  if (mediaRefresh) {
    DrawThemeDrift();
    // Drawn one at a time: the order of the draws is part of the theme.
    float r = RandomBelow(0.88f) + 0.2f;
    float g = RandomBelow(0.88f) + 0.2f;
    float b = RandomBelow(0.88f) + 0.2f;
    grid->SetStartColor(r, g, b, 1);
    for (int c = 0; c < 4; ++c) grid->endColor[c] = grid->startColor[c];
    // The 1.05 from InitPowerGrid holds until the first media refresh; from then on the scale is
    // 1, as nothing in this theme sets it back.
    if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) feedback->SetScale(1);
  }

  // The controls are read once, ahead of the loop, so the whole grid sees the same values even if
  // a control moves meanwhile. Relaxed loads are enough because each value is used by itself and
  // guards no other data.
  bool midi = useMidi.load(std::memory_order_relaxed) != 0;
  float c0 = midiControlValue[0].load(std::memory_order_relaxed);
  float c1 = midiControlValue[1].load(std::memory_order_relaxed);
  float c2 = midiControlValue[2].load(std::memory_order_relaxed);
  for (int k = 0; k < kGridParticles; ++k) {
    Particle& p = grid->particles[k];
    float centred = CentredSample(waveform[k]);
    // Divides by 128: a spectrum value of 64 gives 0.5, which becomes alpha 0.7 without MIDI and
    // 0.5 * c0 + 0.02 with it. The added constants keep a particle from going fully dark in
    // silence.
    float light = (float)(spectrum[k] * 0.0078125);
    if (!midi) {
      p.position[1] = centred * 0.5f;
      p.color[3] = (float)((double)light + 0.2);
      p.colorStep[3] = 0;
    } else {
      p.position[1] = centred * 0.5f * c1;
      p.color[3] = light * c0 + 0.02f;
      p.colorStep[3] = c0;
    }
  }

  if (!midi) {
    engine->OrbitCamera(-themeDrift[0], -themeDrift[1]);
  } else {
    engine->OrbitCamera(-themeDrift[0] * c2, -themeDrift[1] * c2);
  }
  return 0;
}

// OrbitalMess: sixteen rings of 64 bubbles. Each bubble lights with the
// square of its sample, and each ring turns by the sum of its 64 samples.

namespace {
enum { kRings = 16, kRingBubbles = 64 };
}

float InitOrbitalMess() {
  engine->SetCameraPosition(0, 0, -20);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(140);
  EnableFeedback(0.9f, 1.005f, 0);
  EnableGlow(8, 4);
  // Where the combine modes are missing the glow can never show: drop it so
  // the frame does not pay for its scene re-render.
  if (GlowEffect* glow = engine->GetGlowEffect()) {
    if (!glow->enabled) engine->DestroyGlowEffect();
  }

  int16_t bubble = engine->LoadTexture("bubble", GL_CLAMP, false);
  const float step = (float)(6.283185308 / kRingBubbles);
  for (int j = 0; j < kRings; ++j) {
    ParticleSystem* ring = AddParticleSystemWith(kRingBubbles, 1, 200, bubble, 1);
    if (!ring) break;
    ring->SetStartColor(1, 1, 1, 1);
    ring->SetEndColor(1, 1, 1, 1);
    ring->SetGravity(0, 0, 0);
    ring->SetDrift(0, 0, 0);
    ring->SetRandomColor(0);
    ring->SetPosition(0, 0, 0);
    ring->SetEmitBox(0, 0, 0);
    ring->SetLifeDecrement(0);
    ring->SetActive(1);
    ring->manualParticles = 1;
    // The remainder runs from 0 to 3000, so the radius lies between 10 and 40 in steps of 0.01: a
    // remainder of 1500 gives 25.
    float radius = (float)(rand() % 3001 + 1000) / 100.0f;
    for (int i = 0; i < kRingBubbles && i < ring->count; ++i) {
      Particle& p = ring->particles[i];
      // Each bubble is a 64th of a full turn further on, so bubble 16 sits at a quarter turn, at
      // (0, radius).
      float a = i * step;
      p.position[0] = std::cos(a) * radius;
      p.position[1] = std::sin(a) * radius;
      p.position[2] = 0;
      for (float& channel : p.color) channel = 1;
    }
    for (float& angle : ring->rotation) angle = DrawAngle();
  }
  DrawThemeDrift();
  return 0;
}

float UpdateOrbitalMess() {
  if (mediaRefresh) {
    DrawThemeDrift(100);
    if (GlowEffect* glow = engine->GetGlowEffect()) {
      float t[3];
      DrawColor(t, 0.33f, 0.2f);
      glow->SetThreshold(t[0], t[1], t[2], 1);
    }
    for (int j = 0; j < kRings; ++j) {
      ParticleSystem* ring = FindParticleSystem(j, 0);
      if (!ring) continue;
      float c[3];
      DrawColor(c, 0.77f, 0.3f);
      for (int k = 0; k < 3; ++k) ring->startColor[k] = ring->endColor[k] = c[k];
      ring->startColor[3] = ring->endColor[3] = 1;
      for (int i = 0; i < ring->count; ++i) {
        // The tick loop below writes alpha alone, so the new red, green and blue have to be handed
        // to the particles here.
        for (int k = 0; k < 4; ++k) ring->particles[i].color[k] = ring->startColor[k];
      }
    }
  }

  MidiControls m = ReadMidi();
  for (int j = 0; j < kRings; ++j) {
    // Asked for with 64, since the loop indexes that many bubbles without looking at count. The
    // refresh above asks with 0 and goes by ring->count instead.
    ParticleSystem* ring = FindParticleSystem(j, kRingBubbles);
    if (!ring) continue;
    float sum = 0;
    for (int i = 0; i < kRingBubbles; ++i) {
      float e = CentredSample(waveform[kRingBubbles * j + i]);
      float level = e * 0.03125f;
      // Squaring drops the sign, so a swing either way lights the bubble: samples of 16 and -16
      // give levels of 0.5 and -0.5, and both an alpha of 0.25.
      float alpha = level * level;
      ring->particles[i].color[3] = m.on ? alpha * (m.c0 + 0.2f) : alpha;
      sum += e;
    }
    if (m.on) {
      ring->size = m.c1 + 0.1f;
      sum *= m.c2;
    }
    // The sum is of signed samples, so opposite swings cancel and a ring can turn either way. The
    // angle is set and not added to: the pose follows the present waveform and returns to 0 when
    // the samples cancel out.
    for (float& angle : ring->rotation) angle = sum;
  }
  float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * 0.5f * scale, themeDrift[1] * 0.5f * scale);
  return 0;
}

// EnergyStreams: four streams of 256 stars carried in from both sides by
// their gravity, each bent by a quarter of the waveform. ForceField (variant
// 1) bends them in depth under a glow instead.

namespace {
enum { kStreams = 4, kStreamStars = 256 };
}

float InitEnergyStreams(int variant) {
  bool field = variant == 1;
  engine->SetCameraPosition(0, 0, field ? -80 : -100);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(field ? 140 : 90);
  EnableFeedback(field ? 0.95f : 0.8f, 1.05f, 0);
  if (field) EnableGlow(8, 2);

  int16_t star = engine->LoadTexture("star", GL_CLAMP, false);
  ParticleSystem* first = nullptr;
  for (int s = 0; s < kStreams; ++s) {
    ParticleSystem* stream = AddParticleSystemWith(kStreamStars, 10, 100, star, 0.1f);
    if (!stream) break;
    if (!first) first = stream;
    float c[3];
    DrawColor(c, 0.66f, 0.4f);
    stream->SetStartColor(c[0], c[1], c[2], 0.5f);
    // Each stream ends in the first stream's start colour, so that one needs its start colour
    // before this point. For the first stream itself, start and end are the same.
    const float* e = first->startColor;
    stream->SetEndColor(e[0], e[1], e[2], e[3]);
    float side = s < 2 ? 1.0f : -1.0f;
    stream->SetGravity(0.3f * side, 0, 0);
    stream->SetPosition(-200 * side, 20, 0);
    stream->SetActive(1);
  }
  if (field) {
    // Streams 0 and 1 come from one side and 2 and 3 from the other, so each side gets two
    // separate heights: -120 and 40, then -40 and 120. The media refresh leaves them alone in this
    // variant.
    const float heights[kStreams] = {-120, 40, -40, 120};
    for (int s = 0; s < kStreams; ++s) {
      if (ParticleSystem* stream = FindParticleSystem(s, 0)) stream->position[1] = heights[s];
    }
  }
  DrawThemeDrift();
  return 0;
}

float UpdateEnergyStreams(int variant) {
  bool field = variant == 1;
  if (mediaRefresh) {
    DrawThemeDrift(100);
    if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
      float t[3];
      DrawColor(t, 0.495f, 0.5f);
      feedback->SetColor(t[0], t[1], t[2], 1);
    }
    if (GlowEffect* glow = engine->GetGlowEffect()) {
      float t = RandomBelow(0.33f) + 0.2f;
      glow->SetThreshold(t, t, t, t);
    }
    ParticleSystem* first = FindParticleSystem(0, 0);
    int systems = engine->objectCounts[kParticleSystemCount];
    for (int j = 0; j < systems; ++j) {
      ParticleSystem* stream = FindParticleSystem(j, 0);
      if (!stream) continue;
      float c[3];
      DrawColor(c, 0.66f, 0.4f);
      for (int k = 0; k < 3; ++k) stream->startColor[k] = c[k];
      stream->startColor[3] = 1;
      if (first) {
        // Stream 0 is handled first, so its startColor already holds this refresh's colour when it
        // is copied. Another loop order would hand some streams the previous colour.
        for (int k = 0; k < 4; ++k) stream->endColor[k] = first->startColor[k];
      }
      // Gravity is not touched here, so the side must match the one chosen in InitEnergyStreams: x
      // = -200 belongs to the streams pulled towards positive x. Swapped, the stars would be
      // pulled away from the middle.
      if (!field) stream->SetPosition(j < 2 ? -200 : 200, RandomBelow(220) - 100, 0);
    }
  }

  MidiControls m = ReadMidi();
  float bend = m.on ? m.c1 : 1;
  for (int s = 0; s < kStreams; ++s) {
    ParticleSystem* stream = FindParticleSystem(s, kStreamStars);
    if (!stream) continue;
    for (int i = 0; i < kStreamStars; ++i) {
      Particle& p = stream->particles[i];
      float e = CentredSample(waveform[kStreamStars * s + i]);
      if (!field) {
        // Counted from the stream's own height and not from the star's last one, so bends do not
        // add up over the ticks. With bend 1, a sample of 20 on a stream at height 20 puts the
        // star at 40; ForceField moves it by -10 in z instead.
        p.position[1] = e * bend + stream->position[1];
      } else {
        p.position[2] = stream->position[2] - e * 0.5f * bend;
      }
      if (m.on) p.color[3] = m.c0;
    }
  }
  float roll = m.on ? themeDrift[2] * m.c2 : themeDrift[2];
  engine->cameraRotation[2] = WrapTurn(engine->cameraRotation[2] + roll);
  return 0;
}

// DancingFountains and the LightFlower variants: sixteen fountains on a
// circle, each with a flare at its foot, pushed up by eight spectrum bands
// per channel (fountains 0-7 the left, 8-15 the right) over a faint
// screen-anchored backdrop.

namespace {

enum { kFountains = 16, kFountainStars = 500, kBands = 8 };

struct FountainLayout {
  float camera[3], rotation[3], fieldOfView;
  float backdropZ, radius, gain, divisor;
};

// The values follow the field order of FountainLayout. Variants 2 and 3 share a camera and differ
// in gain, 20 against 9, which scales the flares. The divisor of 2 gives variant 0 half the upward
// push of the others for the same sound.
const FountainLayout kFountainLayouts[4] = {
    {{0, 0, -80}, {0, 0, 0}, 60, 2000, 50, 9, 2},
    {{0, 200, 0}, {-90, 0, 0}, 20, 6000, 20, 9, 1},
    {{0, 10, 0}, {-90, 0, 0}, 120, 2000, 20, 20, 1},
    {{0, 10, 0}, {-90, 0, 0}, 120, 2000, 20, 9, 1},
};

const FountainLayout& LayoutOf(int variant) { return kFountainLayouts[variant >= 0 && variant < 4 ? variant : 0]; }

// TotalStorm's scatter: the flare jumps somewhere in a tall box and its
// fountain follows it, tilted at random.
void ScatterFountain(int j) {
  // Both lookups come before the first draw, so an incomplete pair uses up no random numbers.
  // InitDancingFountains therefore has to add flare and fountain i before it scatters pair i.
  LensFlare* flare = FindLensFlare(j);
  ParticleSystem* fountain = FindParticleSystem(j, 0);
  if (!flare || !fountain) return;
  float x = RandomBelow(19.8f) - 10;
  float y = RandomBelow(88) - 40;
  float z = RandomBelow(19.8f) - 10;
  flare->SetPosition(x, y, z);
  for (int k = 0; k < 3; ++k) fountain->position[k] = flare->position[k];
  for (float& angle : fountain->rotation) angle = RandomBelow(396) - 180;
  fountain->SetGravity(0, -0.005f, 0);
}

// The backdrop has to stay the first model of the scene: UpdateDancingFountains hands
// RefreshMediaTexture the range from 0 up to 1, which is this model alone.
void AddFountainBackdrop(int variant) {
  Model* backdrop = engine->GetModel(engine->AddModel("plane2", false));
  if (!backdrop) return;
  backdrop->SetTexture(engine->LoadTexture("cdcover", GL_REPEAT, false));
  backdrop->SetTextureChannel(engine->LoadTexture("spot", GL_REPEAT, false), kLightmapChannel);
  backdrop->SetLightmapModulate(1);
  backdrop->SetRotation(-90, 0, 0);
  backdrop->SetPosition(0, 0, LayoutOf(variant).backdropZ);
  backdrop->ScaleVertices(150, 1, 100);
  backdrop->SetAnchor(2);
  backdrop->SetFaceCulling(0);
  backdrop->SetFrustumCulling(1);
  backdrop->SetAlpha(0.1f);
  backdrop->SetBlendMode(-1, 5);
  backdrop->SetColor(1, 1, 1);
  backdrop->SetEnabled(1);
}

}  // namespace

float InitDancingFountains(int variant) {
  const FountainLayout& layout = LayoutOf(variant);
  engine->SetCameraPosition(layout.camera[0], layout.camera[1], layout.camera[2]);
  engine->SetCameraRotation(layout.rotation[0], layout.rotation[1], layout.rotation[2]);
  engine->SetFieldOfView(layout.fieldOfView);
  if (variant == 0) engine->SetCameraOrbit(0, -3);
  EnableFeedback(0.8f, 1.02f, 0);
  AddFountainBackdrop(variant);

  int16_t star = engine->LoadTexture("star", GL_CLAMP, false);
  int16_t star2 = engine->LoadTexture("star2", GL_CLAMP, false);
  for (int i = 0; i < kFountains; ++i) {
    float a = i * 6.2831855f * 0.0625f;
    float p[3] = {std::cos(a) * layout.radius, -10, std::sin(a) * layout.radius};
    float c[3];
    DrawColor(c, 0.88f, 0.2f);
    ParticleSystem* fountain = AddParticleSystemWith(kFountainStars, 0.8f, 400, star, 0.1f);
    if (fountain) {
      fountain->SetFollowModel(0);
      fountain->SetStartColor(c[0], c[1], c[2], 1);
      fountain->SetEndColor(0, 0, 0, 1);
      fountain->SetPosition(p[0], p[1], p[2]);
      fountain->SetGravity(0, -0.005f, 0);
      fountain->SetDrift(0, 0.8f, 0);
      fountain->SetActive(1);
    }
    if (LensFlare* flare = engine->GetLensFlare(engine->AddLensFlare())) {
      flare->SetSize(5);
      flare->SetDepthMode(1);
      flare->SetColor(c[0], c[1], c[2], 1);
      flare->SetPosition(p[0], p[1], p[2]);
      flare->AddTextureFrame(star2);
      flare->SetEnabled(1);
    }
    if (variant == 3) ScatterFountain(i);
  }
  return 0;
}

float UpdateDancingFountains(int variant) {
  const FountainLayout& layout = LayoutOf(variant);
  if (mediaRefresh) {
    RefreshMediaTexture(0, 1, 0, "cdcover");
    DrawThemeDrift();
    float c[3];
    DrawColor(c, 0.88f, 0.2f);
    // One fountain per refresh changes colour and the rest keep theirs. The choice is also stored
    // in themeColors, where the MIDI branch below reads the alpha and Update64KStars the colours
    // of entries 8 to 15.
    int k = rand() % kFountains;
    if (LensFlare* flare = FindLensFlare(k)) flare->SetColor(c[0], c[1], c[2], 1);
    if (ParticleSystem* fountain = FindParticleSystem(k, 0)) {
      for (int ch = 0; ch < 3; ++ch) fountain->startColor[ch] = c[ch];
      fountain->startColor[3] = 1;
    }
    for (int ch = 0; ch < 3; ++ch) themeColors[k][ch] = c[ch];
    themeColors[k][3] = 1;
    if (variant == 3) ScatterFountain(rand() % kFountains);
  }

  MidiControls m = ReadMidi();
  for (int i = 0; i < kBands; ++i) {
    for (int channel = 0; channel < 2; ++channel) {
      int f = kBands * channel + i;
      // The two factors are 1/32 and 1/64, so a band sum of 4096 gives level 2. In variant 0
      // without MIDI that makes a flare size of 9 * 2 * 0.005 = 0.09 and an upward drift of 1.
      float level = SpectrumBandSum(spectrum, channel, i) * 0.03125f * 0.015625f;
      LensFlare* flare = FindLensFlare(f);
      ParticleSystem* fountain = FindParticleSystem(f, 0);
      if (!m.on) {
        if (flare) flare->size = (float)(layout.gain * level * 0.005);
        if (fountain) fountain->drift[1] = level / layout.divisor;
      } else {
        float alpha = themeColors[f][3] * m.c0;
        if (flare) {
          flare->size = layout.gain * level * 0.2f * m.c0;
          flare->color[3] = alpha;
        }
        if (fountain) {
          fountain->drift[1] = level / layout.divisor * m.c1;
          fountain->startColor[3] = alpha;
        }
      }
    }
  }

  float scale = m.on ? m.c2 : 1;
  // Variant 0 orbits, variants 2 and 3 turn the camera about its vertical axis, and variant 1
  // keeps it still.
  if (variant == 0) {
    engine->OrbitCamera(themeDrift[0] * scale, 0);
  } else if (variant >= 2) {
    engine->cameraRotation[1] = WrapTurn(engine->cameraRotation[1] + themeDrift[1] * scale);
  }
  return 0;
}

// 64KStars: sixteen emitters of 4,000 stars at the origin, blown forward by
// eight spectrum bands per channel while the camera rolls. Even silence keeps
// a floor level, so the stars never stop.

namespace {
enum { kStarEmitters = 16, kEmitterStars = 4000 };
}

float Init64KStars(int) {
  engine->SetCameraPosition(0, 0, -50);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(90);
  float c[3];
  DrawColor(c, 1.1f, 0);
  // DancingFountains writes to the same table and may have left its own colour in entry 0, so it
  // is replaced before the MIDI branch of Update64KStars reads it.
  for (int ch = 0; ch < 3; ++ch) themeColors[0][ch] = c[ch];
  themeColors[0][3] = 1;

  int16_t star = engine->LoadTexture("star", GL_CLAMP, false);
  for (int i = 0; i < kStarEmitters; ++i) {
    ParticleSystem* emitter = AddParticleSystemWith(kEmitterStars, 0.4f, 200, star, 0.3f);
    if (!emitter) break;
    emitter->SetFollowModel(0);
    emitter->SetStartColor(0, 0, 0, 0);
    emitter->SetEndColor(c[0], c[1], c[2], 1);
    emitter->SetPosition(0, 0, 0);
    emitter->SetGravity(0, 0, 0.0005f);
    emitter->SetActive(1);
  }
  // Clears what an earlier theme left, so the camera does not roll until a media refresh draws a
  // new third entry.
  themeDrift[0] = themeDrift[1] = themeDrift[2] = 0;
  return 0;
}

float Update64KStars(int) {
  if (mediaRefresh) {
    themeDrift[2] = RandomBelow(1.1f) - 0.5f;
    float c[3];
    DrawColor(c, 1.1f, 0);
    for (int ch = 0; ch < 3; ++ch) themeColors[0][ch] = c[ch];
    themeColors[0][3] = 1;
    for (int i = 0; i < kStarEmitters; ++i) {
      ParticleSystem* emitter = FindParticleSystem(i, 0);
      if (!emitter) continue;
      for (int ch = 0; ch < 3; ++ch) emitter->endColor[ch] = c[ch];
      emitter->endColor[3] = 1;
    }
  }

  MidiControls m = ReadMidi();
  for (int i = 0; i < kBands; ++i) {
    for (int channel = 0; channel < 2; ++channel) {
      int k = kBands * channel + i;
      ParticleSystem* emitter = FindParticleSystem(k, 0);
      if (!emitter) continue;
      // A band sum under about 410 counts as level 0.2, which without MIDI still gives size 0.003
      // and a forward drift of 0.02.
      float level = std::max(0.2f, SpectrumBandSum(spectrum, channel, i) * 0.03125f * 0.015625f);
      if (!m.on) {
        emitter->size = level * 0.015f;
        emitter->drift[2] = level / 10.0f;
      } else {
        emitter->size = level * 0.15f * m.c1 + 0.4f;
        emitter->drift[2] = level / 10.0f * m.c2;
        // The right-channel emitters read entries 8-15, which DancingFountains
        // leaves behind: white until it has run.
        const float* colour = themeColors[channel == 0 ? 0 : k];
        float b = m.c0 + 0.2f;
        emitter->startColor[3] = colour[3] * b;
        // Worked out from the table on each tick. Scaling endColor in place would multiply b in
        // again and again and drive the colour to black or far past 1.
        for (int ch = 0; ch < 3; ++ch) emitter->endColor[ch] = colour[ch] * b;
        emitter->endColor[3] = 1;
      }
    }
  }
  float roll = m.on ? themeDrift[2] * m.c2 : themeDrift[2];
  engine->SetCameraRotation(0, 0, WrapTurn(engine->cameraRotation[2] + roll));
  return 0;
}
