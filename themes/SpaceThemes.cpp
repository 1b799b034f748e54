// The space families: dust clouds (StarDust), a star eye (EyeSpace) and a
// galaxy tunnel over nebula floors (XGalaxy, XVortex). The voyage families
// of SpaceTripThemes.cpp share this file's tables.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "themes/ThemeFramework.h"

// The space tables. XGalaxy keeps its floor spins in vectors 0 and 1 and its
// tube scroll steps in vectors 2..7, SolarWinds its spins in 0 and 1; no
// family reads a colour.
float spaceThemeColors[128][4];
float spaceThemeVectors[kThemeVectorCount][3];

namespace {

// Both tables are filled by this one static initialiser, colours first. The && means the vectors
// are cleared only if FillThemeColors returns true.
const bool themeTablesFilled =
    FillThemeColors(spaceThemeColors, 128) && ClearThemeVectors(spaceThemeVectors, kThemeVectorCount);

enum { kCloudParticles = 512 };

void DrawSpaceDrift() {
  themeDrift[0] = DrawDrift();
  themeDrift[1] = DrawDrift();
  themeDrift[2] = DrawDrift();
}

}  // namespace

// StarDust: two turning clouds of 512 stars, lit by the spectrum of one
// channel each and swelling with its sum.

float InitStarDust() {
  (void)themeTablesFilled;
  engine->SetCameraPosition(0, 0, 100);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(90);
  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetInterval(2);
    feedback->SetColor(0.7f, 0.7f, 0.7f, 1);
    feedback->SetEnabled(1);
  }
  int16_t star = engine->LoadTexture("star", GL_CLAMP, false);
  ParticleSystem* clouds[2];
  for (ParticleSystem*& cloud : clouds) cloud = engine->GetParticleSystem(engine->AddParticleSystem());
  const float endGreen[2] = {1, 0.8f}, endBlue[2] = {0.5f, 1}, sizes[2] = {20, 10};
  for (int s = 0; s < 2; ++s) {
    ParticleSystem* cloud = clouds[s];
    if (!cloud) continue;
    SetUpParticleSystem(cloud, kCloudParticles, sizes[s], 100, star, 1);
    float c[3];
    DrawColor(c, 0.77f, 0.3f);
    cloud->SetStartColor(c[0], c[1], c[2], 1);
    cloud->SetEndColor(0.5f, endGreen[s], endBlue[s], 0);
    cloud->SetEmitBox(70, 70, 70);
    cloud->SetActive(1);
  }
  DrawSpaceDrift();
  return 0;
}

float UpdateStarDust() {
  if (mediaRefresh) {
    for (int s = 0; s < 2; ++s) {
      ParticleSystem* cloud = FindParticleSystem(s, 0);
      if (!cloud) continue;
      float c[3];
      DrawColor(c, 0.77f, 0.3f);
      for (int k = 0; k < 3; ++k) cloud->startColor[k] = cloud->endColor[k] = c[k];
      cloud->startColor[3] = cloud->endColor[3] = 0.1f;
    }
  }

  MidiControls m = ReadMidi();
  // These have to match the sizes in InitStarDust, since the size is rebuilt from them on each
  // tick.
  const float baseSizes[2] = {20, 10};
  for (int s = 0; s < 2; ++s) {
    ParticleSystem* cloud = FindParticleSystem(s, kCloudParticles);
    if (!cloud) continue;
    float sum = 0;
    for (int i = 0; i < kCloudParticles; ++i) {
      // Cloud 0 reads entries 0 to 511 and cloud 1 entries 512 to 1023. MIDI switches the source
      // from the spectrum to the uncentred waveform, which rests at 128, so the clouds stay lit in
      // silence.
      int k = kCloudParticles * s + i;
      // Divided as floats: the entries run 0..255, and an integer quotient
      // would leave all but the loudest particles dark.
      float alpha = m.on ? waveform[k] / 255.0f * (m.c0 + 0.1f) : spectrum[k] / 255.0f;
      Particle& p = cloud->particles[i];
      p.colorStep[3] = 0;
      p.color[3] = alpha;
      sum += alpha;
    }
    // The factor is 1/512, which turns the sum into the mean alpha: a mean of 0.2 adds 1, for
    // sizes of 21 and 11.
    float size = sum * 0.001953125f * 5 + baseSizes[s];
    cloud->size = m.on ? size * (m.c1 + 0.1f) : size;
    float turn = m.on ? themeDrift[2] * m.c2 : themeDrift[2];
    cloud->rotation[1] = WrapTurn(cloud->rotation[1] + turn);
  }
  float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  return 0;
}

// EyeSpace: two streams of stars flying out of the screen's centre, each
// lit by the waveform of one channel.

namespace {

void ColourEyeStream(ParticleSystem* stream) {
  float c[3];
  DrawColor(c, 0.77f, 0.3f);
  stream->SetEndColor(c[0], c[1], c[2], 1);
  stream->SetDrift(0, 0, RandomBelow(0.22f) - 0.3f);
}

}  // namespace

// No drift is drawn here, so until the first media refresh UpdateEyeSpace orbits by whatever
// themeDrift already holds.
float InitEyeSpace() {
  engine->SetCameraPosition(0, 0, -40);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(60);
  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(0.9f, 0.9f, 0.9f, 1);
    feedback->SetScale(1);
    feedback->SetInterval(0);
    feedback->SetEnabled(1);
  }
  int16_t star = engine->LoadTexture("star", GL_CLAMP, false);
  for (int s = 0; s < 2; ++s) {
    ParticleSystem* stream = AddParticleSystemWith(kCloudParticles, 1.5f, 50, star, 0.8f);
    if (!stream) continue;
    stream->SetStartColor(0, 0, 0, 0);
    ColourEyeStream(stream);
    stream->SetFollowModel(0);
    stream->SetActive(1);
  }
  return 0;
}

float UpdateEyeSpace() {
  if (mediaRefresh) {
    for (float& d : themeDrift) d = (float)((double)RandomBelow(1.1f) - 0.5);
    for (int s = 0; s < 2; ++s) {
      ParticleSystem* stream = FindParticleSystem(s, 0);
      if (!stream) continue;
      stream->SetStartColor(0, 0, 0, 1);
      ColourEyeStream(stream);
    }
  }

  MidiControls m = ReadMidi();
  for (int s = 0; s < 2; ++s) {
    ParticleSystem* stream = FindParticleSystem(s, kCloudParticles);
    if (!stream) continue;
    // With MIDI both streams read the left channel.
    const int32_t* samples = waveform + (m.on ? 0 : kCloudParticles * s);
    for (int i = 0; i < kCloudParticles; ++i) {
      Particle& p = stream->particles[i];
      // Unlike the rings of OrbitalMess the level keeps its sign: a sample of 16 gives 0.5 and one
      // of -16 gives -0.5, so stars on the negative swing do not light up.
      float level = CentredSample(samples[i]) * 0.03125f;
      p.colorStep[3] = 0;
      p.color[3] = m.on ? (float)((double)(level * m.c0) + 0.1) : level;
    }
    if (m.on) stream->size = m.c1 * 1.5f + 0.2f;
  }
  float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  return 0;
}

// XGalaxy and XVortex: six nested tubes of scrolling star bands around the
// camera, two spinning nebula floors ahead and five particle layers; the
// tubes' colours wander with the level.

namespace {

// Models are numbered in the order InitXGalaxy adds them: floors 0 and 1, then tubes 2 to 7. The
// same numbers index spaceThemeVectors, so floors must come before tubes.
enum { kFloors = 2, kTubes = 6, kGalaxyLayers = 5, kFirstTube = kFloors };

// Red and blue stay in [0.2, 0.45], green in [0.2, 0.4].
float ClampTubeChannel(float v, int channel) {
  double high = channel == 1 ? 0.4 : 0.45;
  if ((double)v > high) return channel == 1 ? 0.4f : 0.45f;
  if ((double)v < 0.2) return 0.2f;
  return v;
}

void AddFloor(int k, int16_t nebula) {
  int index = engine->AddModel("floor", false);
  Model* floor = engine->GetModel(index);
  if (floor) {
    floor->SetEnabled(1);
    floor->SetFrustumCulling(0);
    floor->CenterOnOrigin();
    floor->SetPosition(0, 0, 2500.0f - 500 * k);
    floor->ScaleVerticesUniform(6);
    floor->SetColor(0.5f, 0.5f, 0.5f);
    floor->SetRotation(90, RandomBelow(29.7f) + 3, 0);
    floor->SetFaceCulling(0);
    floor->SetBlendMode(-1, 6);
    floor->SetTexture(nebula);
  }
  Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(index));
  // Both spins are drawn for either floor and share one sign; floor 0 takes a, floor 1 takes b
  // from its own call. If a equals b, floor 0 is nudged by 0.01, so 0.02 becomes 0.03.
  float a = RandomBelow(0.022f) + 0.01f;
  float b = RandomBelow(0.022f) + 0.01f;
  if (rand() % 2) {
    a = -a;
    b = -b;
  }
  float spin = k == 0 ? (a == b ? a + 0.01f : a) : b;
  if (animator) {
    animator->SetSpin(0, spin, 0);
    animator->SetEnabled(1);
  }
  // Keeps the unscaled spin, because the MIDI branch of UpdateXGalaxy overwrites the animator's
  // spin and needs the original to scale from.
  spaceThemeVectors[k][0] = 0;
  spaceThemeVectors[k][1] = spin;
  spaceThemeVectors[k][2] = 0;
}

void ColourTube(Model* tube) {
  float r = RandomBelow(0.44f) + 0.1f;
  float g = RandomBelow(0.33f) + 0.1f;
  float b = RandomBelow(0.44f) + 0.1f;
  // Holds green under the weaker of the other two: red 0.3, green 0.35 and blue 0.5 bring green
  // down to 0.2. The draws above run even for a missing tube.
  if (g >= r || g >= b) g = std::min(r, b) - 0.1f;
  // These two lines even out lopsided pairs by giving blue the value of red: red 0.45 with blue
  // 0.15 raises blue to 0.45, while red 0.1 with blue 0.5 lowers it to 0.1.
  if (r >= 0.4f && b <= 0.2f) b = r;
  if (r <= 0.1f && b >= 0.4f) b = r;
  if (tube) tube->SetColor(r, g, b);
}

void AddTube(int t, int variant, int16_t band) {
  int index = engine->AddModel("tube", false);
  Model* tube = engine->GetModel(index);
  float rollAngle = RandomBelow(396) - 180;
  if (tube) {
    tube->SetEnabled(1);
    tube->SetFrustumCulling(0);
    tube->CenterOnOrigin();
    tube->SetPosition(0, 0, 0);
    tube->SetRotation(0, 0, rollAngle);
    tube->SetFaceCulling(1);
    // Each tube is a tenth smaller than the one before, from full size for tube 0 to half size for
    // tube 5, which is what nests them.
    tube->ScaleVerticesUniform(1 - 0.1f * t);
    tube->SetAlpha(0.5f);
  }
  ColourTube(tube);
  if (tube) {
    tube->SetBlendMode(-1, 6);
    tube->SetTexture(band);
  }
  Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(index));
  float roll = RandomBelow(0.33f) - 0.15f;
  if (animator) {
    animator->SetSpin(0, 0, roll);
    animator->SetEnabled(1);
  }
  DynamicTexture* scroll = engine->GetDynamicTexture(engine->AddDynamicTextureFor(index));
  // In variant 0 the outer tubes scroll faster, from 0.003 for tube 0 down to 0.001 for tube 5.
  // Otherwise each tube draws its own step.
  float dv = variant == 0 ? 0.003f - 0.0004f * t : RandomBelow(0.0022f) - 0.001f;
  spaceThemeVectors[kFirstTube + t][0] = 0;
  spaceThemeVectors[kFirstTube + t][1] = dv;
  spaceThemeVectors[kFirstTube + t][2] = 0;
  // A tube without a first part and group has nothing to scroll.
  if (!scroll || !FindGroupColour(tube)) return;
  scroll->SetTarget(index, 0, 0);
  scroll->SetScroll(variant == 0 ? 1 : 0, 0, dv);
  scroll->SetEnabled(1);
}

}  // namespace

float InitXGalaxy(int variant) {
  engine->SetCameraPosition(0, 0, -100);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(120);
  int16_t nebula = engine->LoadTexture("m42", GL_REPEAT, false);
  for (int k = 0; k < kFloors; ++k) AddFloor(k, nebula);
  int16_t band = engine->LoadTexture(variant == 1 ? "x_galaxy_vortex" : "x_galaxy", GL_REPEAT, false);
  for (int t = 0; t < kTubes; ++t) AddTube(t, variant, band);

  for (int i = 0; i < kGalaxyLayers; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "particle%d", i);
    int16_t sprite = engine->LoadTexture(name, GL_REPEAT, false);
    ParticleSystem* layer = engine->GetParticleSystem(engine->AddParticleSystem());
    if (!layer) continue;
    float size = RandomBelow(0.11f) + 0.8f;
    const float white[3] = {1, 1, 1};
    StartDustLayer(layer, sprite, size, white, white, RandomBelow(0.165f) + 0.05f);
  }
  return 0;
}

float UpdateXGalaxy(int) {
  MidiControls m = ReadMidi();
  float level = FadeSparksToWaveform(3, kCloudParticles, m);
  if (ParticleSystem* glow = FindParticleSystem(4, 0)) {
    float size = (float)((double)(level * 4) + 0.8);
    glow->size = m.on ? size * m.c1 : size;
  }
  if (ParticleSystem* dust = FindParticleSystem(2, 0)) {
    // The floor of 0.05 takes over below a level of about 0.0033, so without MIDI the dust keeps
    // moving in silence. Under MIDI a c2 of 0 can still stop it.
    float d = std::max(15 * level, 0.05f);
    dust->drift[0] = dust->drift[1] = 0;
    dust->drift[2] = m.on ? d * m.c2 : d;
  }

  if (!m.on) {
    // Without MIDI one randomly picked tube per tick takes the change, so the six drift apart in
    // colour. At level 0.1 a channel of 0.3 becomes 0.36.
    float* colour = FindGroupColour(engine->GetModel(kFirstTube + rand() % kTubes));
    if (colour) {
      float x = level * 0.6f;
      for (int c = 0; c < 3; ++c) colour[c] = ClampTubeChannel(colour[c] + x, c);
    }
    return 0;
  }
  for (int k = 0; k < kFloors; ++k) {
    if (k >= engine->objectCounts[kAnimatorCount]) break;
    if (Animator* animator = engine->GetAnimator(k)) {
      for (int c = 0; c < 3; ++c) animator->spin[c] = spaceThemeVectors[k][c] * m.c2;
    }
  }
  float x = level;
  for (int k = 0; k < kTubes; ++k) {
    // The share shrinks from tube to tube: level 0.1 adds 0.06 to tube 0, 0.036 to tube 1 and
    // under 0.005 to tube 5.
    x *= 0.6f;
    if (k < engine->objectCounts[kDynamicTextureCount]) {
      if (DynamicTexture* scroll = engine->GetDynamicTexture(k)) {
        scroll->scrollStep[0] = spaceThemeVectors[kFirstTube + k][0] * m.c2;
        scroll->scrollStep[1] = spaceThemeVectors[kFirstTube + k][1] * m.c2;
      }
    }
    float* colour = FindGroupColour(engine->GetModel(kFirstTube + k));
    if (!colour) continue;
    // The dimmed value is stored and clamped again on the next tick, so it does not fade away.
    // With c0 = 0.5 and level 0, 0.3 becomes 0.15, is lifted to 0.2 and then stays at 0.1.
    for (int c = 0; c < 3; ++c) colour[c] = ClampTubeChannel(colour[c] + x, c) * m.c0;
  }
  return 0;
}
