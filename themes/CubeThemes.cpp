// The cube families: CubesInChaos, 64 spinning cubes before a scrolling
// backdrop, and ZeltoInferno, a floor of cube tiles (DanceFloor lays flat
// slabs seen from above). The waveform stretches the cubes or lights the
// tiles 16 samples at a time, and, but on the DanceFloor, a cloud of 1,024
// stars lights one star per sample. The change tick puts the media texture
// on the cubes.
#include <GL/gl.h>

#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

// The waveform is read as 64 groups of 16 samples in right-first order, and
// the k-th sample read lights star k: the first 512 stars follow the right
// channel, the others the left.
enum { kGroups = 64, kGroupSamples = 16, kStars = kGroups * kGroupSamples };

void DrawThemeDrift() {
  for (float& d : themeDrift) d = DrawDrift();
}

// The waveform entry of sample i of group g; groups past the last wrap round
// to the first again.
int GroupEntry(int g, int i) { return (kGroupSamples * g + kChannelEntries) % kAudioEntries + i; }

// The centred sum of group g; groups past the last read the first ones again.
float GroupSum(int g) { return BandSum(waveform, g % kGroups, kGroupSamples, kRightFirst); }

// One new colour, RandomBelow(0.77) + 0.3 per channel, written straight into
// both ends of the cloud: particles already alive keep theirs.
void RecolourStars(ParticleSystem* stars) {
  if (!stars) return;
  float c[3];
  DrawColor(c, 0.77f, 0.3f);
  for (int k = 0; k < 3; ++k) stars->startColor[k] = stars->endColor[k] = c[k];
  stars->startColor[3] = stars->endColor[3] = 1;
}

// The star cloud both families float in; it emits on its own from the box.
void AddStarCloud(float speed, float boxSide) {
  int16_t star = engine->LoadTexture("star2", GL_CLAMP, false);
  ParticleSystem* stars = AddParticleSystemWith(kStars, 15, 200, star, speed);
  if (!stars) return;
  RecolourStars(stars);
  stars->SetEmitBox(boxSide, 100, boxSide);
  stars->SetActive(1);
}

// Every star takes its sample's level as alpha, held still by a zero alpha
// step, under MIDI scaled by control 0.
void LightStarsByWaveform(const MidiControls& m) {
  ParticleSystem* stars = FindParticleSystem(0, kStars);
  if (!stars) return;
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < kGroupSamples; ++i) {
      Particle& p = stars->particles[kGroupSamples * g + i];
      float level = SampleLevel(waveform[GroupEntry(g, i)]);
      p.colorStep[3] = 0;
      p.color[3] = m.on ? level * m.c0 : level;
    }
  }
}

// A scroll of the model's texture coordinates; a model file without a part
// has none to scroll, so it gets none.
DynamicTexture* AddScrollFor(int model) {
  if (!FindGroupColour(engine->GetModel(model))) return nullptr;
  DynamicTexture* scroll = engine->GetDynamicTexture(engine->AddDynamicTextureFor(model));
  if (scroll) scroll->SetTarget(model, 0, 0);
  return scroll;
}

DynamicTexture* FindDynamicTexture(int k) {
  if (k < 0 || k >= engine->objectCounts[kDynamicTextureCount]) return nullptr;
  return engine->GetDynamicTexture(k);
}

// The backdrop's scroll step: a draw in [-0.002, 0.0024) per channel; the
// Painted variant starts ten times larger.
void SetBackdropScroll(DynamicTexture* scroll, float range, float offset) {
  if (!scroll) return;
  float du = RandomBelow(range) - offset;
  float dv = RandomBelow(range) - offset;
  scroll->SetScroll(30, du, dv);
}

const float kGlowThreshold[4] = {0.5f, 0.5f, 0.5f, 0.5f};

}  // namespace

// CubesInChaos: model 0 is the backdrop, cubes 1..64 each stretch along their
// z axis with one group of samples.

float InitCubesInChaos(int variant) {
  const bool painted = variant == 1;
  engine->SetCameraPosition(0, 0, -400);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(60);

  int16_t rgb = engine->LoadTexture("rgb", GL_REPEAT, false);
  int backdrop = engine->AddModel("plane", false);
  Model* plane = engine->GetModel(backdrop);
  if (plane) {
    plane->SetTexture(rgb);
    plane->SetAnchor(2);
  }
  if (painted) {
    if (plane) {
      plane->SetAlpha(0.99f);
      plane->SetBlendMode(-1, 3);
    }
    EnableFeedback(0.7f, 1, 3);
  } else {
    if (plane) plane->SetAlpha(0.6f);
    EnableGlow(4, 4, kGlowThreshold);
  }
  if (plane) {
    plane->ScaleVerticesUniform(20);
    plane->SetRotation(0, 0, 0);
    plane->SetPosition(0, 0, 2000);
    plane->SetFrustumCulling(0);
    plane->SetDiffuse(1, 1, 1, 0.5f);
    plane->SetEnabled(1);
  }
  if (DynamicTexture* scroll = AddScrollFor(backdrop)) {
    if (painted) {
      SetBackdropScroll(scroll, 0.044f, 0.02f);
    } else {
      SetBackdropScroll(scroll, 0.0044f, 0.002f);
    }
    scroll->SetEnabled(1);
  }

  for (int g = 0; g < kGroups; ++g) {
    int index = engine->AddModel("cube", false);
    Model* cube = engine->GetModel(index);
    if (cube) {
      cube->SetTexture(rgb);
      cube->ScaleVerticesUniform(0.5f);
      if (painted) {
        cube->SetFaceCulling(2);
        cube->SetAlpha(0.6f);
        cube->SetBlendMode(-1, 3);
      }
      // One draw at a time: the order of the draws is part of the theme.
      float rx = RandomBelow(396) - 180, ry = RandomBelow(396) - 180, rz = RandomBelow(396) - 180;
      cube->SetRotation(rx, ry, rz);
      float px = RandomBelow(660) - 300, py = RandomBelow(660) - 300, pz = RandomBelow(660) - 300;
      cube->SetPosition(px, py, pz);
      cube->SetFrustumCulling(0);
      cube->SetColor(1, 1, 1);
      cube->SetEnabled(1);
    }
    if (Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(index))) {
      float sx = RandomBelow(4.4f) - 2, sy = RandomBelow(4.4f) - 2, sz = RandomBelow(4.4f) - 2;
      animator->SetSpin(sx, sy, sz);
      animator->SetEnabled(1);
    }
  }
  AddStarCloud(2, 300);
  DrawThemeDrift();
  return 0;
}

float UpdateCubesInChaos(int) {
  if (mediaRefresh) {
    // The cubes only: the backdrop keeps its own picture.
    RefreshMediaTexture(1, engine->objectCounts[kModelCount], 0, "rgb");
    // From here on both variants scroll the backdrop slowly.
    SetBackdropScroll(FindDynamicTexture(0), 0.0044f, 0.002f);
    DrawThemeDrift();
    RecolourStars(FindParticleSystem(0, 0));
    int animators = engine->objectCounts[kAnimatorCount];
    for (int k = 0; k < animators; ++k) {
      Animator* animator = FindAnimator(k);
      if (!animator) continue;
      float sx = RandomBelow(4.4f) - 2, sy = RandomBelow(4.4f) - 2, sz = RandomBelow(4.4f) - 2;
      animator->SetSpin(sx, sy, sz);
    }
  }

  MidiControls m = ReadMidi();
  LightStarsByWaveform(m);
  for (int g = 0; g < kGroups; ++g) {
    Model* cube = engine->GetModel(g + 1);
    if (!cube) continue;
    float stretch = GroupSum(g) * 0.0078125f;
    cube->SetScale(1, 1, 1, m.on ? stretch * m.c1 : stretch);
  }
  float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(-themeDrift[0] * scale, -themeDrift[1] * scale);
  return 0;
}

// ZeltoInferno: an 8 x 8 floor of tiles, each scrolling its own texture and
// stretching with one group of samples; the Painted variant draws it opaque
// under a slower trail. DanceFloor (variant 2) lays 8 x 12 coloured slabs
// whose brightness follows the groups.

namespace {

enum { kColumns = 8, kFloorRows = 8, kDanceRows = 12 };

void ColourTile(Model* tile) {
  if (!tile) return;
  float c[3];
  DrawColor(c, 0.77f, 0.3f);
  tile->SetColor(c[0], c[1], c[2]);
}

void SetTileAlpha(int j, float alpha) {
  if (Model* tile = engine->GetModel(j)) tile->SetAlpha(alpha);
}

}  // namespace

float InitZeltoInferno(int variant) {
  const bool dance = variant == 2;
  if (dance) {
    engine->SetCameraPosition(0, 400, 0);
    engine->SetCameraRotation(-90, 90, 0);
  } else {
    engine->SetCameraPosition(0, 0, -400);
    engine->SetCameraRotation(0, 0, 0);
  }
  engine->SetFieldOfView(40);

  if (dance) {
    EnableFeedback(0.8f, 1, 0);
    EnableGlow(8, 2, kGlowThreshold);
  } else {
    engine->SetCameraOrbit(30, 30);
    if (variant == 0) {
      EnableFeedback(0.8f, 1, 0);
    } else {
      EnableFeedback(0.6f, 1, 6);
    }
  }

  int16_t texture = engine->LoadTexture(dance ? "white" : "rgb", GL_REPEAT, false);
  const int rows = dance ? kDanceRows : kFloorRows;
  for (int r = -rows / 2; r < rows / 2; ++r) {
    for (int c = -kColumns / 2; c < kColumns / 2; ++c) {
      int index = engine->AddModel("cube", false);
      Model* tile = engine->GetModel(index);
      if (!tile) continue;
      tile->SetTexture(texture);
      tile->ScaleVerticesUniform(0.5f);
      if (dance) {
        tile->SetFaceCulling(0);
        tile->ScaleVertices(1, 0.1f, 1);
        tile->SetRotation(0, 90, 0);
        ColourTile(tile);
        tile->SetFrustumCulling(1);
      } else {
        tile->SetAlpha(variant == 0 ? 0.2f : 0.9f);
        tile->SetBlendMode(-1, variant == 0 ? 5 : 3);
        tile->SetFaceCulling(2);
        tile->SetColor(1, 1, 1);
        tile->SetFrustumCulling(0);
        tile->SetRotation(90, 0, 0);
      }
      tile->SetPosition(50.0f * c + 25, 0, 50.0f * r + 25);
      tile->SetEnabled(1);
      if (dance) continue;
      if (DynamicTexture* scroll = AddScrollFor(index)) {
        float du = RandomBelow(0.22f) - 0.1f;
        float dv = RandomBelow(0.22f) - 0.1f;
        int interval = rand() % 91 + 10;
        scroll->SetScroll(interval, du, dv);
        scroll->SetEnabled(1);
      }
    }
  }
  if (!dance) AddStarCloud(1, 200);
  DrawThemeDrift();
  return 0;
}

float UpdateZeltoInferno(int variant) {
  const bool dance = variant == 2;
  const int models = engine->objectCounts[kModelCount];
  if (mediaRefresh) {
    RefreshMediaTexture(0, models, 0, dance ? "white" : "rgb");
    if (dance) {
      for (int j = 0; j < models; ++j) ColourTile(engine->GetModel(j));
    } else {
      DrawThemeDrift();
      RecolourStars(FindParticleSystem(0, 0));
    }
  }

  MidiControls m = ReadMidi();
  if (!dance) {
    LightStarsByWaveform(m);
    for (int g = 0; g < kGroups; ++g) {
      Model* tile = engine->GetModel(g);
      if (!tile) continue;
      float stretch = GroupSum(g) / 255;
      tile->SetScale(1, 1, 1, m.on ? stretch * m.c1 : stretch);
      if (m.on) tile->SetAlpha(m.c0);
    }
    float scale = m.on ? m.c2 : 1;
    engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
    return 0;
  }

  // The back 32 slabs echo the first 32 groups; under MIDI every slab also
  // stretches, and those past the 64th read the first groups once more.
  if (!m.on) {
    for (int j = 0; j < kGroups; ++j) {
      float level = GroupSum(j) / 255;
      SetTileAlpha(j, level * 0.8f + 0.2f);
      if (j < kGroups / 2) SetTileAlpha(j + kGroups, level);
    }
    return 0;
  }
  const float gain = m.c0 + 0.1f;
  for (int j = 0; j < models; ++j) {
    Model* tile = engine->GetModel(j);
    if (!tile) continue;
    float level = GroupSum(j) / 255;
    tile->SetScale(1, 1, 1, m.c1 * level);
    tile->SetAlpha(gain * (level * 0.8f + 0.2f));
    if (j < kGroups / 2) SetTileAlpha(j + kGroups, level * gain);
  }
  return 0;
}
