// Two surfaces shaped by the waveform:
//
//   Protoform   a textured plane under the camera that a wave surface
//               ripples; every tick the samples are written into its grid
//               as heights and the wave equation spreads them
//   Mountains   a line grid whose first 1,024 vertices take their heights
//               straight from the two channels, turning slowly in front of
//               a scrolling, glowing backdrop
#include <GL/gl.h>

#include "themes/ThemeFramework.h"

namespace {

enum {
  kHalf = kChannelEntries,
  kBackdrop = 0,  // Mountains' screen-anchored picture
  kGrid = 1,      // Mountains' line grid
};

// Model k's first part, or null when the scene lacks the model or the model
// file failed to load.
ModelPart* FindFirstPart(int k) {
  if (!engine || k < 0 || k >= engine->objectCounts[kModelCount]) return nullptr;
  Model* model = engine->GetModel(k);
  if (!model || model->partCount < 1 || !model->parts || !model->parts[0].vertices) return nullptr;
  return &model->parts[0];
}

// The wave surface that ripples Protoform's plane, when it found its grid.
WaveSurface* FindAttachedSurface() {
  if (!engine || engine->objectCounts[kWaveSurfaceCount] < 1) return nullptr;
  WaveSurface* surface = engine->GetWaveSurface(0);
  if (!surface || !surface->attached || surface->gridSide < 1) return nullptr;
  return surface;
}

}  // namespace

float InitProtoform(int) {
  engine->SetCameraPosition(0, 25, 0);
  engine->SetCameraRotation(-90, 0, 0);
  engine->SetFieldOfView(120);

  int index = engine->AddModel("plane2", false);
  if (Model* plane = engine->GetModel(index)) {
    plane->SetTexture(engine->LoadTexture("cdcover", GL_REPEAT, false));
    plane->SetTextureChannel(engine->LoadTexture("space", GL_REPEAT, false), kEnvironmentChannel);
    plane->SetFaceCulling(0);
    plane->ScaleVertices(8, 1, 6);
    plane->SetRotation(180, 0, 0);
    plane->SetPosition(0, 0, 0);
    plane->SetFrustumCulling(0);
    plane->SetColor(1, 1, 1);
    plane->SetEnabled(1);
  }
  // The surface binds to the plane's part 0 as it is made.
  if (WaveSurface* surface = engine->GetWaveSurface(engine->AddWaveSurfaceFor(index))) {
    surface->SetInterval(0);
    surface->SetEnabled(1);
  }
  return 0;
}

float UpdateProtoform(int) {
  if (mediaRefresh) RefreshMediaTexture(0, 1, 0, "cdcover");
  MidiControls m = ReadMidi();
  // Without a grid (a missing "plane2", or a scene cleared under the theme)
  // the surface has no side to lay the samples out by.
  WaveSurface* surface = FindAttachedSurface();
  if (!surface) return 0;
  surface->Excite(200);
  surface->SetTimeStep(0.004f);
  surface->SetWaveDivisor(0.02f);
  // The samples run down the grid's columns first; those past the grid's
  // last vertex are dropped by the surface.
  const int n = surface->gridSide;
  for (int j = 0; j < kAudioEntries; ++j) {
    float centred = CentredSample(waveform[j]);
    float height = m.on ? centred * m.c1 / 60 : centred / 10;
    surface->SetHeight(j % n, j / n, height);
  }
  if (m.on && engine->objectCounts[kModelCount] > 0) {
    if (Model* plane = engine->GetModel(0)) plane->SetAlpha(m.c0);
  }
  return 0;
}

float InitMountains() {
  engine->SetCameraPosition(0, 50, -90);
  engine->SetCameraRotation(-45, 0, 0);
  engine->SetFieldOfView(60);

  int backdropIndex = engine->AddModel("plane", false);
  Model* backdrop = engine->GetModel(backdropIndex);
  if (backdrop) {
    backdrop->SetTexture(engine->LoadTexture("rgb", GL_REPEAT, false));
    backdrop->SetAnchor(2);
    backdrop->ScaleVertices(8, 4, 1);
    backdrop->SetRotation(0, 0, -90);
    backdrop->SetPosition(0, 0, 2000);
    backdrop->SetFrustumCulling(0);
    backdrop->SetColor(1, 1, 1);
    backdrop->SetEnabled(1);
  }
  if (Model* grid = engine->GetModel(engine->AddModel("grid", false))) {
    grid->SetTexture(engine->LoadTexture("cdcover", GL_REPEAT, false));
    grid->SetTextureChannel(engine->LoadTexture("bubble", GL_REPEAT, false), kEnvironmentChannel);
    grid->SetFaceCulling(2);
    grid->SetRotation(180, 0, 0);
    grid->SetPosition(0, 0, 0);
    grid->SetFrustumCulling(0);
    grid->SetColor(1, 1, 1);
    grid->SetSolid(false);
    grid->SetEnabled(1);
  }
  DynamicTexture* scroller = engine->GetDynamicTexture(engine->AddDynamicTextureFor(backdropIndex));
  // A backdrop whose model did not load has no group to scroll.
  if (scroller && FindGroupColour(backdrop)) {
    scroller->SetTarget(backdropIndex, 0, 0);
    scroller->SetScroll(30, 0.001f, 0);
    scroller->SetEnabled(1);
  }
  const float threshold[4] = {0.3f, 0.3f, 0.3f, 0.5f};
  EnableGlow(4, 2, threshold);
  DropUnsupportedGlow();
  return 0;
}

float UpdateMountains() {
  if (mediaRefresh) {
    RefreshMediaTexture(kGrid, kGrid + 1, 0, "cdcover");
    themeDrift[1] = RandomBelow(0.44f) - 0.2f;
  }
  MidiControls m = ReadMidi();
  const double gain = m.on ? m.c1 : 1.0;
  // A grid with fewer vertices than the two channels gets the ones it has.
  if (ModelPart* part = FindFirstPart(kGrid)) {
    const int count = part->vertexCount < kAudioEntries ? part->vertexCount : kAudioEntries;
    for (int k = 0; k < count; ++k) {
      part->vertices[3 * k + 1] = (float)((double)CentredSample(waveform[k]) * 0.2 * gain);
    }
  }
  if (m.on && engine->objectCounts[kModelCount] > kBackdrop) {
    if (float* colour = FindGroupColour(engine->GetModel(kBackdrop))) {
      colour[0] = colour[1] = colour[2] = m.c0;
    }
  }
  if (engine->objectCounts[kModelCount] > kGrid) {
    if (Model* grid = engine->GetModel(kGrid)) {
      float turn = m.on ? themeDrift[1] * m.c2 : themeDrift[1];
      grid->rotation[1] = WrapTurn(grid->rotation[1] + turn);
    }
  }
  return 0;
}
