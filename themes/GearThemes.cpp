// The model families that share this source file and its colour table:
//
//   SoundGear           a disc cover ringed by sixteen reflecting cubes whose
//                       widths and flares follow sixteen groups of the
//                       waveform; PaintedCombo trails it through feedback
//   PowerSurge          two walls of 512 sparks pushed up and down by the two
//                       channels between two electrodes
//   ChainedSoul         a chain strung with 32 flares that swell with 32
//                       groups of both channels, spun by the overall level
//   SoundHammer         a hammer that rises and a torus that sinks with the
//                       whole spectrum over a column of green sparks
//   Laserlayer          a drive that opens its lid, takes its disc in and
//                       fires a beam by the spectrum; LaserlayerSimple shows
//                       the three pieces side by side, spinning
//
// The cube every SoundGear ring member is made of is built here too.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "themes/ThemeFramework.h"

namespace {

// ChainedSoul keeps one colour per flare (entries 0..31), SoundHammer its
// spark colour (entry 0); a switch keeps them.
float themeColors[128][4];
// The table is filled as a side effect of initialising this constant. ChainedSoul and SoundHammer
// read their entries under MIDI control even when no change tick has written them yet, so the fill
// has to stay.
const bool themeColorsFilled = FillThemeColors(themeColors, 128);

// ChainedSoul starts with a divisor of 100; the change ticks that call this leave it at 200. The
// draws stand in separate statements, which fixes their order.
void DrawGearDrift(float divisor = 200.0f) {
  themeDrift[0] = DrawDrift(divisor);
  themeDrift[1] = DrawDrift(divisor);
  themeDrift[2] = DrawDrift(divisor);
}

void SetFlareSize(int k, float size) {
  if (LensFlare* flare = FindLensFlare(k)) flare->size = size;
}

// Animators are later looked up by number, so the order of the calls to this helper decides which
// number a model's motion has. Passing 0 for enabled leaves the motion waiting until an update
// switches it on.
Animator* AddSpinner(int model, float x, float y, float z, int enabled) {
  Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(model));
  if (!animator) return nullptr;
  animator->SetSpin(x, y, z);
  animator->SetEnabled(enabled);
  return animator;
}

// A dynamic texture that renders the scene, from the model's place, into the
// engine's cube map every 120 ms; the reflecting models read it back.
void AddCubeMapView(int model) {
  DynamicTexture* view = engine->GetDynamicTexture(engine->AddDynamicTextureFor(model));
  if (!view) return;
  view->SetTarget(model, 0, 0);
  view->SetRenderView(120, -1);
  view->SetChannel(kCubeMapChannel);
  view->SetEnabled(1);
}

}  // namespace

// The six faces share no vertices: 24 corners instead of eight, so a run of four vertices names
// one face. InitSoundGear counts on that when it hangs a flare on vertices 4 to 7, the left face,
// so reordering the corner table would move the flares. The result tells the caller whether those
// vertices exist.
bool BuildCubeMesh(Model* model) {
  if (!Model::CreateProceduralPart(model, 24, 12)) return false;
  static const float kCorners[24][3] = {
      {-50, 50, -50}, {50, 50, -50},  {50, -50, -50}, {-50, -50, -50},  // back
      {-50, 50, 50},  {-50, 50, -50}, {-50, -50, -50}, {-50, -50, 50},  // left
      {50, 50, -50},  {50, 50, 50},   {50, -50, 50},  {50, -50, -50},   // right
      {50, 50, 50},   {-50, 50, 50},  {-50, -50, 50}, {50, -50, 50},    // front
      {-50, 50, 50},  {50, 50, 50},   {50, 50, -50},  {-50, 50, -50},   // top
      {-50, -50, -50}, {50, -50, -50}, {50, -50, 50}, {-50, -50, 50},   // bottom
  };
  ModelPart& part = model->parts[0];
  for (int v = 0; v < 24; ++v) {
    for (int c = 0; c < 3; ++c) part.vertices[3 * v + c] = kCorners[v][c];
  }
  uint16_t* index = part.groups[0].indices;
  // Two triangles per face, cut along the same diagonal. Face 1 has base 4 and gives (4, 5, 7) and
  // (5, 6, 7); face 5 has base 20 and ends at vertex 23. The pointer advances through 36 indices,
  // the 12 triangles asked for above.
  for (int f = 0; f < 6; ++f) {
    const uint16_t base = (uint16_t)(4 * f);
    const uint16_t face[6] = {base, (uint16_t)(base + 1), (uint16_t)(base + 3),
                              (uint16_t)(base + 1), (uint16_t)(base + 2), (uint16_t)(base + 3)};
    for (uint16_t v : face) *index++ = v;
  }
  // Left until the positions and triangles are complete, since the normals follow from both.
  model->ComputeNormals();
  return true;
}

// SoundGear and SoundGear:PaintedCombo. Model 0 is the cover, models 1..16
// the ring of cubes with flares 0..15 on their outer faces, model 17 the
// invisible point the ring's reflections are rendered from.

namespace {
// Sixteen groups of 64 cover 1024 samples, so groups 0 to 7 lie in the left channel and 8 to 15 in
// the right. The cursor's number, 17, holds only while the cover and all sixteen cubes are added
// before it.
enum { kGearCubes = 16, kGearGroup = 64, kGearCursor = 1 + kGearCubes };
}

// Builds the scene in the order UpdateSoundGear relies on, because the update finds models and
// flares by number and keeps no handles. Adding another model or flare between these steps would
// shift those numbers.
float InitSoundGear(int variant) {
  (void)themeColorsFilled;
  engine->SetCameraPosition(0, 0, -600);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(50);
  engine->SetCameraOrbit(-40, -20);
  engine->LoadCubeMap("black", true);
  // The two variants differ in their screen effect: PaintedCombo asks for feedback, the plain one
  // for glow. The cover follows suit below, with blending for the first and a lightmap for the
  // second.
  if (variant == 1) {
    EnableFeedback(0.99f, 1.04f, 0);
  } else {
    const float threshold[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    EnableGlow(8, 2, threshold);
  }

  if (Model* cover = engine->GetModel(engine->AddModel("cube", false))) {
    cover->SetTexture(engine->LoadTexture("cdcover", GL_CLAMP, false));
    if (variant != 1) cover->SetTextureChannel(engine->LoadTexture("spot", GL_CLAMP, false), kLightmapChannel);
    cover->FreeLightmapCoords();
    cover->SetLightmapModulate(1);
    cover->SetFaceCulling(1);
    cover->ScaleVerticesUniform(8);
    if (variant == 1) {
      cover->SetBlendMode(-1, 5);
      cover->SetAlpha(0.99f);
    }
    cover->SetColor(1, 1, 1);
    cover->SetEnabled(1);
  }

  int16_t black = engine->LoadTexture("black", GL_REPEAT, false);
  int16_t sky = engine->LoadTexture("skytex", GL_REPEAT, false);
  int16_t particle = engine->LoadTexture("particle", GL_CLAMP, false);
  for (int i = 0; i < kGearCubes; ++i) {
    // One sixteenth of a turn per cube, in radians. Cube 1 stands at 22.5 degrees, about (185, 0,
    // 77); cube 4 at 90 degrees, about (0, 0, 200).
    float a = i * 6.2831855f * 0.0625f;
    int index = engine->AddModel("xxCube", false);
    Model* cube = engine->GetModel(index);
    // Remembered for the flare below: without a built mesh there are no vertices 4 to 7 to attach
    // to.
    bool built = BuildCubeMesh(cube);
    if (cube) {
      cube->SetTexture(black);
      cube->SetTextureChannel(sky, kEnvironmentChannel);
      cube->SetFaceCulling(0);
      cube->ScaleVerticesUniform(0.6f);
      // The rotation is given in degrees while the cosine and sine below take radians, hence the
      // factor of 180 / pi. Turning the cube by its own ring angle keeps it aligned with its place
      // on the circle.
      cube->SetRotation(0, (float)(a * 57.29577951307855), 0);
      cube->SetPosition(std::cos(a) * 200, 0, std::sin(a) * 200);
      cube->SetColor(1, 1, 1);
      cube->SetFrustumCulling(1);
      cube->SetEnabled(1);
    }
    // Added even when the cube is missing or unbuilt, so that flare g keeps belonging to cube 1 +
    // g.
    if (LensFlare* flare = engine->GetLensFlare(engine->AddLensFlare())) {
      flare->SetSize(15);
      flare->SetDepthMode(1);
      // The four corners of the cube's left face, which faces outward.
      for (int v = 4; built && v < 8; ++v) flare->AddAttachment(index, 0, v, 0, 0, 0);
      flare->AddTextureFrame(particle);
      flare->SetEnabled(1);
    }
  }

  if (Model* cursor = engine->GetModel(engine->AddModel("cursor", false))) {
    cursor->SetFaceCulling(0);
    // The model stays enabled but shrinks to a thousandth of its size and is coloured black, as it
    // serves only to give the cube map view a place at the ring's centre.
    cursor->ScaleVerticesUniform(0.001f);
    cursor->SetPosition(0, 0, 0);
    cursor->SetColor(0, 0, 0);
    cursor->SetFrustumCulling(0);
    cursor->SetEnabled(1);
  }
  // Uses the fixed number 17 and not a returned index, so it has to follow the cover, the cubes
  // and the cursor.
  AddCubeMapView(kGearCursor);
  // With no drift the camera holds its starting orbit until the first change tick draws new
  // values.
  themeDrift[0] = themeDrift[1] = themeDrift[2] = 0;
  return 0;
}

// A change tick renews the cover, the flare colour and the camera drift; apart from that, each
// call measures the waveform afresh and sets cube widths and flare sizes from it, so nothing
// accumulates but the orbit.
float UpdateSoundGear(int variant) {
  if (mediaRefresh) {
    StartTransitionFade();
    RefreshMediaTexture(0, 1, 0, "cdcover");
    if (variant == 1) {
      // Even odds between the two blend settings; Init starts with 5.
      if (Model* cover = engine->GetModel(0)) cover->SetBlendMode(-1, rand() % 2 ? 7 : 5);
    }
    // Taking 1 off the draw lets the camera drift in either direction.
    for (float& d : themeDrift) d = RandomBelow(2.2f) - 1;
    float c[3];
    DrawColor(c, 0.66f, 0.4f);
    for (int g = 0; g < kGearCubes; ++g) {
      if (LensFlare* flare = FindLensFlare(g)) flare->SetColor(c[0], c[1], c[2], 1);
    }
  }

  MidiControls m = ReadMidi();
  // Group g covers samples 64g to 64g + 63 and drives cube 1 + g and flare g, the cover being
  // model 0.
  for (int g = 0; g < kGearCubes; ++g) {
    float d = 0;
    for (int i = 0; i < kGearGroup; ++i) d += SampleDeviation(waveform[kGearGroup * g + i]);
    // A total deviation of 384 gives 384 / 32 / 12 = 1 and so a cube of double width. With no
    // deviation the width rests at 1, never at nothing.
    float width = 1 + d * 0.03125f / 12;
    if (Model* cube = engine->GetModel(1 + g)) cube->SetScale(1, m.on ? width * m.c1 : width, 1, 1);
    // The same 384 gives 384 / 64 * 10 / 12 = 5 without MIDI and 30 times c0 with it. Unlike the
    // width there is no base value, so a group without deviation has a flare of size 0.
    SetFlareSize(g, m.on ? d * 0.015625f * 10 * 0.5f * m.c0 : d * 0.015625f * 10 / 12);
  }
  // Under MIDI control c2 scales the orbit speed, and at 0 the camera stands still.
  float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  return 0;
}

// PowerSurge: particles 0..511 rise with the left channel's deviation,
// 512..1023 sink with the right's, from one line at height 130 that runs
// between the electrodes' flares. Model 1, the left electrode, mirrors the
// scene.

namespace {
enum { kSurgeSparks = 512, kSurgeLine = 130 };
}

// The floor becomes model 0 and the electrodes models 1 and 2, with flares 0 and 1 at their sides.
// The update and the cube map view address them by these numbers.
float InitPowerSurge(int) {
  engine->SetCameraPosition(0, 0, -500);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(50);
  engine->SetCameraOrbit(-40, -20);
  engine->LoadCubeMap("black", true);
  const float threshold[4] = {0.8f, 0.8f, 0.8f, 0.8f};
  EnableGlow(6, 2, threshold);

  if (Model* floor = engine->GetModel(engine->AddModel("plane", false))) {
    floor->SetTexture(engine->LoadTexture("cdcover", GL_CLAMP, false));
    floor->SetTextureChannel(engine->LoadTexture("spot", GL_CLAMP, false), kLightmapChannel);
    floor->SetLightmapModulate(1);
    floor->SetFaceCulling(0);
    floor->ScaleVerticesUniform(0.7f);
    floor->SetRotation(-90, 0, 0);
    floor->SetPosition(0, -200, 0);
    floor->SetColor(1, 1, 1);
    floor->SetFrustumCulling(1);
    floor->SetEnabled(1);
  }

  ParticleSystem* sparks = engine->GetParticleSystem(engine->AddParticleSystem());
  if (sparks) {
    // The system is kept inactive while it is sized and its particles are placed, and switched on
    // once they all stand on the line.
    sparks->SetActive(0);
    sparks->SetCount(2 * kSurgeSparks);
    sparks->SetSize(6);
    sparks->SetMaxLife(200);
    sparks->SetDepthMode(0);
    sparks->SetTexture(engine->LoadTexture("star", GL_CLAMP, false));
    sparks->SetSpeed(1);
    sparks->SetStartColor(1, 1, 1, 1);
    sparks->SetEndColor(1, 1, 1, 1);
    sparks->SetGravity(0, 0, 0);
    sparks->SetDrift(0, 0, 0);
    sparks->SetRandomColor(0);
    sparks->SetPosition(0, 0, 0);
    sparks->SetEmitBox(0, 0, 0);
    // Gravity, drift and life decrement are all zero, leaving the sparks' height to
    // UpdatePowerSurge, which writes it directly on each call.
    sparks->SetLifeDecrement(0);
    sparks->manualParticles = 1;
    // The loop writes up to particle 1023, so it needs both an array and the full count; if either
    // is lacking, no particle is touched.
    for (int i = 0; i < kSurgeSparks && sparks->particles && sparks->count >= 2 * kSurgeSparks; ++i) {
      // Spark i and spark 512 + i start on the same point, and the update then pushes them apart,
      // one up and one down.
      for (int k : {i, kSurgeSparks + i}) {
        Particle& p = sparks->particles[k];
        // 400 units shared by 512 sparks: spark 0 stands at -200, spark 256 at 0 and spark 511 at
        // about 199.2, which stays inside the flares at -240 and 240.
        p.position[0] = -200 + i * 0.78125f;
        p.position[1] = kSurgeLine;
        p.position[2] = 0;
        // A faint blue until the first change tick gives the sparks a drawn colour at full
        // opacity.
        const float blue[4] = {0, 0, 1, 0.2f};
        for (int c = 0; c < 4; ++c) p.color[c] = blue[c];
      }
    }
    sparks->SetActive(1);
  }

  int16_t black = engine->LoadTexture("black", GL_CLAMP, false);
  int16_t particle = engine->LoadTexture("particle", GL_CLAMP, false);
  for (int i = 0; i < 2; ++i) {
    float x = i == 0 ? -240 : 240;
    if (Model* electrode = engine->GetModel(engine->AddModel("elektro", false))) {
      electrode->SetTexture(black);
      electrode->SetTextureChannel(black, kEnvironmentChannel);
      electrode->SetFaceCulling(0);
      electrode->SetRotation(-90, 0, 0);
      electrode->SetPosition(x, -30, 0);
      electrode->SetColor(1, 1, 1);
      electrode->SetFrustumCulling(1);
      electrode->SetEnabled(1);
    }
    if (LensFlare* flare = engine->GetLensFlare(engine->AddLensFlare())) {
      flare->SetSize(120);
      flare->SetDepthMode(0);
      flare->AddTextureFrame(particle);
      // Level with the resting sparks, so the line appears to run from one flare to the other.
      flare->SetPosition(x, kSurgeLine, 0);
      flare->SetEnabled(1);
    }
  }
  // Model 1 is the left electrode only because the floor was added first and the loop above starts
  // on the left.
  AddCubeMapView(1);
  themeDrift[0] = themeDrift[1] = themeDrift[2] = 0;
  return 0;
}

// The sparks' x stays as Init set it; only their height follows the samples, counted from the line
// each time and not from the last position, so errors cannot build up.
float UpdatePowerSurge(int) {
  // The loops below index up to particle 1023 without a check of their own, so the count required
  // here must match the one Init sets.
  ParticleSystem* sparks = FindParticleSystem(0, 2 * kSurgeSparks);
  if (mediaRefresh) {
    StartTransitionFade();
    // Drawn in a statement of its own because C++ leaves the order in which arguments are
    // evaluated open; two draws in one call could swap their random numbers.
    float yaw = RandomBelow(198);
    engine->SetCameraOrbit(yaw, RandomBelow(88) - 60);
    // Only the first drift value is drawn, as this theme orbits about one axis and passes 0 for
    // the other.
    themeDrift[0] = RandomBelow(2.2f) - 1;
    RefreshMediaTexture(0, 1, 0, "cdcover");
    float c[3];
    DrawColor(c, 0.66f, 0.4f);
    for (int k = 0; sparks && k < sparks->count; ++k) {
      float* colour = sparks->particles[k].color;
      for (int ch = 0; ch < 3; ++ch) colour[ch] = c[ch];
      colour[3] = 1;
    }
    for (int f = 0; f < 2; ++f) {
      if (LensFlare* flare = FindLensFlare(f)) flare->SetColor(c[0], c[1], c[2], 1);
    }
  }

  MidiControls m = ReadMidi();
  if (sparks) {
    for (int i = 0; i < kSurgeSparks; ++i) {
      float up = SampleDeviation(waveform[i]);
      float down = SampleDeviation(waveform[kSurgeSparks + i]);
      // The added 0.2 keeps the sparks moving when c1 is 0; at 0.8 the factor is 1, the same
      // motion as without MIDI.
      if (m.on) {
        up = (float)(up * ((double)m.c1 + 0.2));
        down = (float)(down * ((double)m.c1 + 0.2));
      }
      // A deviation of 40 on both channels puts the pair at 170 and 90.
      sparks->particles[i].position[1] = kSurgeLine + up;
      sparks->particles[kSurgeSparks + i].position[1] = kSurgeLine - down;
    }
    // Runs after the change tick's colours, so under MIDI control c0 replaces the full opacity set
    // there. When MIDI goes off, the last value stays until the next change tick.
    for (int k = 0; m.on && k < sparks->count; ++k) sparks->particles[k].color[3] = m.c0;
  }
  engine->OrbitCamera(m.on ? themeDrift[0] * m.c2 : themeDrift[0], 0);
  return 0;
}

// ChainedSoul: flare k hangs on the 16 vertices of link k of the chain
// (vertices 100 + 16k .. 115 + 16k) and swells with group k of 16 sample
// pairs; the chain spins by the running sums of all 512 pairs.

namespace {
// The last flare, 31, takes vertices 596 to 611, so a chain needs 612 vertices to carry them all.
enum { kSoulFlares = 32, kSoulGroup = 16, kSoulLinkBase = 100 };
}

// The cover must become model 0 and the chain model 1, the numbers the change tick uses for their
// textures. The chain's flares and spinner are added afterwards since they need its index.
float InitChainedSoul(int) {
  engine->SetCameraRotation(0, 0, 0);
  engine->SetCameraPosition(0, 0, -130);
  engine->SetFieldOfView(60);
  const float threshold[4] = {0.6f, 0.6f, 0.6f, 0.6f};
  EnableGlow(4, 2, threshold);
  DropUnsupportedGlow();

  if (Model* cover = engine->GetModel(engine->AddModel("cube", false))) {
    cover->SetTexture(engine->LoadTexture("cdcover", GL_REPEAT, false));
    cover->SetTextureChannel(engine->LoadTexture("spot", GL_CLAMP, false), kLightmapChannel);
    cover->FreeLightmapCoords();
    cover->SetLightmapModulate(1);
    cover->SetFaceCulling(1);
    cover->ScaleVerticesUniform(20);
    cover->SetAnchor(1);
    cover->SetAlpha(0.5f);
    cover->SetRotation(0, 0, 180);
    cover->SetEnabled(1);
  }
  const int chainIndex = engine->AddModel("chain", true);
  Model* chain = engine->GetModel(chainIndex);
  // Stays 0 when the chain is missing or has no part; the test in the flare loop then rejects
  // every vertex.
  int vertices = 0;
  if (chain) {
    chain->SetTexture(engine->LoadTexture("black", GL_REPEAT, false));
    chain->SetTextureChannel(engine->LoadTexture("space", GL_REPEAT, false), kEnvironmentChannel);
    chain->SetFrustumCulling(1);
    chain->SetRotation(0, 90, 0);
    chain->SetPosition(0, 0, 0);
    chain->SetColor(1, 1, 1);
    chain->SetEnabled(1);
    if (chain->partCount >= 1 && chain->parts) vertices = chain->parts[0].vertexCount;
  }

  int16_t star = engine->LoadTexture("star2", GL_CLAMP, false);
  for (int i = 0; i < kSoulFlares; ++i) {
    LensFlare* flare = engine->GetLensFlare(engine->AddLensFlareFor(chainIndex));
    if (!flare) break;
    float c[3];
    DrawColor(c, 0.77f, 0.3f);
    flare->AddTextureFrame(star);
    flare->SetColor(c[0], c[1], c[2], 1);
    flare->SetDepthMode(1);
    flare->SetSize(4);
    // A chain of fewer links leaves the missing links' flares unattached.
    for (int j = 0; j < kSoulGroup; ++j) {
      // Link 3, for example, gives vertices 148 to 163.
      int v = kSoulLinkBase + kSoulGroup * i + j;
      if (v < vertices) flare->AddAttachment(chainIndex, 0, v, 0, 0, 0);
    }
    flare->SetEnabled(1);
  }
  // The first animator of the theme, so the update finds it as number 0. The rate of 1 lasts until
  // the first update replaces it with one taken from the sound.
  AddSpinner(chainIndex, 0, 0, 1, 1);
  DrawGearDrift(100);
  return 0;
}

// One pass over the sample pairs yields both results: the sum of each group of 16 for its flare,
// and a grand total for the chain's spin. The flares are resized on every call but recoloured one
// at a time, a random one per change tick.
float UpdateChainedSoul(int) {
  if (mediaRefresh) {
    RefreshMediaTexture(0, 1, 0, "cdcover");
    RefreshMediaTexture(1, 2, 1, "space");
    DrawGearDrift();
    int k = rand() % kSoulFlares;
    float c[3];
    DrawColor(c, 0.77f, 0.3f);
    if (LensFlare* flare = FindLensFlare(k)) flare->SetColor(c[0], c[1], c[2], 1);
    // The table keeps the full colour because MIDI control overwrites the flare's own with a
    // dimmed copy. Scaling the flare's colour in place would darken it further with each update.
    for (int ch = 0; ch < 3; ++ch) themeColors[k][ch] = c[ch];
    themeColors[k][3] = 1;
  }

  MidiControls m = ReadMidi();
  // Whole numbers throughout: 512 pairs of at most 254 each way stay far
  // inside 32 bits.
  int32_t group = 0, total = 0;
  for (int e = 0; e < kChannelEntries; ++e) {
    // Subtracting 256 centres the pair: two resting samples of 128 add 0.
    group += waveform[e] + waveform[kChannelEntries + e] - 256;
    // Adds the running sum, not the pair, so early pairs weigh more: the first of a group counts
    // sixteen times, the last once. Sixteen pairs of +2 make a group of 32 but add 2 * (1 + ... +
    // 16) = 272 here.
    total += group;
    // Passes at e = 15, 31 and so on up to 511, which give flares 0, 1 and so on up to 31.
    if ((e + 1) % kSoulGroup != 0) continue;
    int k = e / kSoulGroup;
    if (LensFlare* flare = FindLensFlare(k)) {
      // A group sum of 512 gives 512 / 32 / 128 * 60 + 5 = 12.5. The sum is signed: 0 gives the
      // resting size of 5, and a negative group pulls the size below that.
      float size = group * 0.03125f * 0.0078125f * 60 + 5;
      if (m.on) {
        size *= m.c1;
        for (int ch = 0; ch < 3; ++ch) flare->color[ch] = themeColors[k][ch] * m.c0;
      }
      flare->size = size;
    }
    // Reset even if the flare was missing, so that one group never runs into the next.
    group = 0;
  }
  // If all 512 pairs are +2, the total is 32 * 272 = 8704 and the spin 8704 / 1024 * 20 / 128,
  // about 1.33. The sign of the total sets the direction.
  if (Animator* spinner = FindAnimator(0)) spinner->SetSpin(0, 0, total * 0.0009765625f * 20 * 0.0078125f);
  float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  return 0;
}

// SoundHammer: the hammer (model 0) and the torus (model 1) part by the
// whole spectrum's level; the sparks' emit box widens with it.

float InitSoundHammer() {
  engine->SetCameraPosition(0, -50, -140);
  engine->SetCameraRotation(30, 0, 0);
  engine->SetFieldOfView(100);
  const float threshold[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  EnableGlow(4, 2, threshold);

  int16_t sala = engine->LoadTexture("sala2", GL_REPEAT, false);
  int16_t sky = engine->LoadTexture("skytex", GL_REPEAT, false);
  int hammerIndex = engine->AddModel("hammer", false);
  if (Model* hammer = engine->GetModel(hammerIndex)) {
    hammer->SetTexture(sala);
    hammer->SetTextureChannel(sky, kEnvironmentChannel);
    hammer->SetFaceCulling(0);
    hammer->ScaleVerticesUniform(10);
    // Follows the scaling on purpose: moved first, the offset of 150 would be multiplied by 10 as
    // well.
    hammer->TranslateVertices(0, 150, 0);
    hammer->SetColor(1, 1, 1);
    hammer->SetEnabled(1);
  }
  int torusIndex = engine->AddModel("torus", false);
  if (Model* torus = engine->GetModel(torusIndex)) {
    torus->SetTexture(sala);
    torus->SetTextureChannel(sky, kEnvironmentChannel);
    torus->SetFaceCulling(0);
    torus->ScaleVertices(1, 1, 0.2f);
    torus->SetRotation(90, 0, 0);
    // Along the torus's own z axis, which the quarter turn about x stands upright. It also comes
    // after the scaling, which would otherwise shrink the 110 to 22.
    torus->TranslateVertices(0, 0, -110);
    torus->SetColor(1, 1, 1);
    torus->SetEnabled(1);
  }
  AddSpinner(hammerIndex, 0, -0.25f, 0, 1);
  AddSpinner(torusIndex, 0, 0, 0.25f, 1);

  if (ParticleSystem* sparks = engine->GetParticleSystem(engine->AddParticleSystem())) {
    sparks->SetActive(0);
    sparks->SetCount(6000);
    sparks->SetSize(8);
    sparks->SetMaxLife(40);
    sparks->SetDepthMode(1);
    sparks->SetTexture(engine->LoadTexture("flare45", GL_CLAMP, false));
    sparks->SetSpeed(0.8f);
    sparks->SetGravity(0, 0.5f, 0);
    sparks->SetStartColor(0.5f, 1, 0.5f, 1);
    sparks->SetEndColor(0.5f, 1, 0.5f, 1);
    sparks->SetPosition(0, -200, 0);
    sparks->SetEmitBox(50, 100, 50);
    sparks->SetActive(1);
  }
  return 0;
}

// The hammer and torus are placed from the current spectrum alone, with no smoothing between
// calls. The camera view, textures and spark colour change only on a change tick.
float UpdateSoundHammer() {
  ParticleSystem* sparks = FindParticleSystem(0, 0);
  if (mediaRefresh) {
    RefreshMediaTexture(0, 1, 0, "sala2");
    RefreshMediaTexture(1, 2, 0, "sala2");
    StartTransitionFade();
    if (sparks) {
      float c[3];
      DrawColor(c, 0.66f, 0.4f);
      sparks->SetStartColor(c[0], c[1], c[2], 1);
      // Reads the colour back from the system, alpha included, and stores it both as the end
      // colour and in table entry 0, from which MIDI brightness is worked out below.
      for (int ch = 0; ch < 4; ++ch) sparks->endColor[ch] = themeColors[0][ch] = sparks->startColor[ch];
    }
    // Five outcomes for three views: the last is chosen for 2, 3 and 4, so three times in five.
    int r = rand() % 5;
    if (r == 0) {
      engine->SetCameraPosition(0, 0, -140);
      engine->SetCameraRotation(0, 0, 0);
    } else if (r == 1) {
      engine->SetCameraPosition(0, 100, -140);
      engine->SetCameraRotation(-50, 0, 0);
    } else {
      engine->SetCameraPosition(0, -40, -140);
      engine->SetCameraRotation(30, 0, 0);
    }
  }

  float sum = 0;
  for (int i = 0; i < kChannelEntries; ++i) sum += (float)(spectrum[i] + spectrum[kChannelEntries + i]);
  // The mean of the 1024 entries divided by 64: a mean of 64 gives level 1 and a lift of 150, or
  // 70 times c2 under MIDI control.
  float level = sum * 0.0009765625f * 0.015625f;
  float h = 150 * level;
  MidiControls m = ReadMidi();
  float lift = m.on ? 70 * level * m.c2 : h;
  // Equal and opposite offsets, so a lift of 150 parts the two models by 300.
  if (Model* hammer = engine->GetModel(0)) hammer->position[1] = -lift;
  if (Model* torus = engine->GetModel(1)) torus->position[1] = lift;
  if (sparks) {
    // In silence the emit box keeps its last size instead of collapsing to zero width.
    if (level > 0) sparks->SetEmitBox(h, 500, h);
    if (m.on) {
      sparks->size = m.c1 * 8;
      for (int ch = 0; ch < 3; ++ch) sparks->startColor[ch] = themeColors[0][ch] * m.c0;
      sparks->startColor[3] = 1;
    }
  }
  return 0;
}

// Laserlayer and LaserlayerSimple. The drive of Laserlayer is model 1 (the
// base), model 2 (the disc) and model 3 (the lid, hinged at its edge); its
// animators are the disc's spin (0), the lid's swing (1) and the disc's
// approach (2). The drive runs its sequence once per selection.

namespace {

enum { kDriveDisc = 2, kDriveLid = 3, kDiscSpin = 0, kLidSwing = 1, kDiscApproach = 2 };
const float kLidOpen = -120;

// The lid's texture at a switch: with pictures the one on show (or, with
// none yet, a bare lid half see-through); the other sources paint it at the
// first change tick.
void DressLid(Model* lid) {
  if (!lid) return;
  if (useAlternateTexture >= 2) {
    if (mediaTexture != 0) lid->SetTexture(mediaTexture);
    lid->SetAlpha(mediaTexture != 0 ? 1 : 0.5f);
  } else {
    lid->SetAlpha(1);
  }
}

// The change tick's lid: the media texture at full opacity, or with media
// source 0 bare and half see-through.
void RefreshLid(int lidIndex) {
  Model* lid = engine->GetModel(lidIndex);
  if (useAlternateTexture != 0) {
    RefreshMediaTexture(lidIndex, lidIndex + 1, 0, "cdcover");
    if (lid) lid->SetAlpha(1);
  } else if (lid) {
    lid->SetTexture(0);
    lid->SetAlpha(0.5f);
  }
}

// A negative texture means that none is set here, leaving the choice to the caller: both lids pass
// -1 and go to DressLid. Null comes back when the model could not be had, so callers test the
// result before adding to the setup.
Model* AddDiscPiece(const char* name, int16_t texture, int16_t environment, float x, float z) {
  Model* piece = engine->GetModel(engine->AddModel(name, false));
  if (!piece) return nullptr;
  if (texture >= 0) piece->SetTexture(texture);
  piece->SetTextureChannel(environment, kEnvironmentChannel);
  piece->SetPosition(x, 0, z);
  piece->SetRotation(0, 0, 0);
  piece->SetColor(1, 1, 1);
  piece->SetEnabled(1);
  return piece;
}

// Pieces and spinners are added in step, which is why the literal numbers 0, 1 and 2 fit. The lid
// is model 1 here, not 3 as in the drive, and UpdateDiscPlayer refreshes it by that number.
void BuildDiscPlayer() {
  engine->SetCameraPosition(0, 0, -200);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(60);
  int16_t black = engine->LoadTexture("black", GL_CLAMP, false);
  int16_t star = engine->LoadTexture("star2", GL_REPEAT, false);
  if (Model* bottom = AddDiscPiece("cdbottom", black, star, -70, 0)) bottom->SetFaceCulling(0);
  AddSpinner(0, 0, 1, 0, 1);
  Model* lid = AddDiscPiece("cdtop", -1, engine->LoadTexture("smoke", GL_REPEAT, false), -70, 0);
  DressLid(lid);
  if (lid) lid->SetFaceCulling(0);
  AddSpinner(1, 0, 1, 0, 1);
  if (Model* disc = AddDiscPiece("cddisk", engine->LoadTexture("cdtex", GL_CLAMP, false), star, 70, 0)) {
    disc->ScaleVerticesUniform(0.5f);
  }
  AddSpinner(2, 0, 0, 4, 1);
}

void UpdateDiscPlayer() {
  // Between change ticks there is nothing to do, since the animators started by BuildDiscPlayer
  // keep the pieces turning.
  if (!mediaRefresh) return;
  RefreshLid(1);
  DrawGearDrift();
}

// The position z a model was placed at (the model stores it negated).
float PlacedZ(const Model* model) { return -model->position[2]; }

}  // namespace

// For the drive, the animators, photon and beam are all left switched off. UpdateLaserlayer
// enables them as the sequence reaches them, so enabling one here would have it run ahead of its
// turn until the first update.
float InitLaserlayer(int variant) {
  if (variant == 1) {
    BuildDiscPlayer();
    return 0;
  }
  engine->SetCameraPosition(0, 0, -200);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(50);
  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(0.99f, 0.99f, 0.99f, 1);
    feedback->SetInterval(0);
    feedback->SetEnabled(1);
  }

  if (Model* backdrop = engine->GetModel(engine->AddModel("plane", false))) {
    backdrop->SetTexture(engine->LoadTexture("rgb", GL_REPEAT, false));
    backdrop->SetAnchor(2);
    backdrop->ScaleVerticesUniform(20);
    backdrop->SetAlpha(0.5f);
    backdrop->SetRotation(0, 0, -45);
    backdrop->SetPosition(0, 0, 2000);
    backdrop->SetFrustumCulling(0);
    backdrop->SetColor(1, 1, 1);
    backdrop->SetEnabled(1);
  }
  if (DynamicTexture* scroll = engine->GetDynamicTexture(engine->AddDynamicTextureFor(0))) {
    scroll->SetTarget(0, 0, 0);
    scroll->SetScroll(30, 0.001f, 0);
    scroll->SetEnabled(1);
  }

  int16_t star = engine->LoadTexture("star2", GL_REPEAT, false);
  // Base, disc and lid are placed at depths 104, 103 and 102, one unit apart, so the closed lid
  // lies in front of the disc and the disc in front of the base.
  if (Model* base = AddDiscPiece("cdbottom", engine->LoadTexture("black", GL_CLAMP, false), star, 0, 104)) {
    base->SetFaceCulling(0);
  }
  if (Model* disc = AddDiscPiece("cddisk", engine->LoadTexture("cdtex", GL_CLAMP, false), star, 0, 103)) {
    disc->ScaleVerticesUniform(0.5f);
  }
  AddSpinner(kDriveDisc, 0, 0, 4, 0);
  Model* lid = AddDiscPiece("cdtop", -1, engine->LoadTexture("smoke", GL_REPEAT, false), -68, 102);
  DressLid(lid);
  if (lid) {
    // Hinged at its left edge: the lid's centre sits 68 to the right of its
    // pivot.
    lid->TranslateVertices(68, 0, 0);
    lid->SetFaceCulling(2);
  }
  // Turns the lid towards kLidOpen; in steps of -0.5 the way from 0 to -120 takes 240 of them.
  AddSpinner(kDriveLid, 0, -0.5f, 0, 0);
  // A second animator on the disc, apart from its spin, so that the approach can stop while the
  // disc goes on turning.
  if (Animator* approach = engine->GetAnimator(engine->AddAnimatorFor(kDriveDisc))) {
    approach->SetDrift(0, 0, -2);
    approach->SetEnabled(0);
  }

  if (LensFlare* photon = engine->GetLensFlare(engine->AddLensFlare())) {
    photon->SetSize(20);
    photon->SetDepthMode(0);
    photon->SetPosition(40, 0, 0);
    for (const char* frame : {"photon0", "photon1", "photon2", "photon3"}) {
      photon->AddTextureFrame(engine->LoadTexture(frame, GL_REPEAT, false));
    }
    photon->SetEnabled(0);
  }
  if (ParticleSystem* beam = engine->GetParticleSystem(engine->AddParticleSystem())) {
    beam->SetActive(0);
    beam->SetCount(512);
    beam->SetSize(1);
    beam->SetMaxLife(400);
    beam->SetDepthMode(0);
    beam->SetTexture(engine->LoadTexture("particle", GL_REPEAT, false));
    beam->SetSpeed(0.1f);
    beam->SetBlendMode(1);
    beam->SetStartColor(1, 1, 1, 0.5f);
    beam->SetEndColor(1, 1, 1, 0.5f);
    beam->SetDrift(0, 0, 2);
    beam->SetPosition(40, 0, 0);
  }
  return 0;
}

// The drive's sequence has no phase variable: each call reads the stage from the lid's angle and
// the disc's depth, then switches animators, photon and beam to match. The lid swings first, the
// disc then spins and approaches, and once it is in place the beam follows the spectrum.
float UpdateLaserlayer(int variant) {
  if (variant == 1) {
    UpdateDiscPlayer();
    return 0;
  }
  LensFlare* photon = FindLensFlare(0);
  ParticleSystem* beam = FindParticleSystem(0, 0);
  if (mediaRefresh) {
    RefreshLid(kDriveLid);
    DrawGearDrift();
    float c[3];
    DrawColor(c, 0.77f, 0.3f);
    if (beam) {
      beam->SetStartColor(c[0], c[1], c[2], 1);
      for (int ch = 0; ch < 4; ++ch) beam->endColor[ch] = beam->startColor[ch];
    }
    if (photon) photon->SetColor(c[0], c[1], c[2], 1);
  }

  Model* disc = engine->GetModel(kDriveDisc);
  Model* lid = engine->GetModel(kDriveLid);
  // The stage is read from these two models, so without either of them the sequence cannot
  // advance.
  if (!disc || !lid) return 0;
  Animator* spin = FindAnimator(kDiscSpin);
  Animator* swing = FindAnimator(kLidSwing);
  Animator* approach = FindAnimator(kDiscApproach);
  // At -119.5 the lid is still swinging; at -120 or beyond it counts as open. Its animator is then
  // switched off, so the angle stays there and the later stages hold.
  bool swinging = lid->rotation[1] > kLidOpen;
  if (swing) swing->SetEnabled(swinging);
  if (spin) spin->SetEnabled(!swinging);
  // Waits for the open lid, as the disc would otherwise pass through it, and ends when the disc
  // arrives.
  if (approach) approach->SetEnabled(PlacedZ(disc) > 0 && !swinging);
  // Tests for zero or below because a disc moving in steps need not land on exactly 0.
  bool inPlace = PlacedZ(disc) <= 0;
  if (photon) photon->SetEnabled(inPlace);
  if (beam) beam->SetActive(inPlace);
  // Until the disc is in place the camera holds still too; a drift drawn by a change tick
  // meanwhile takes effect afterwards.
  if (!inPlace) return 0;

  MidiControls m = ReadMidi();
  float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  int32_t sum = 0;
  for (int i = 0; i < kAudioEntries; ++i) sum += spectrum[i];
  // The mean of the entries divided by 128, times 10: a mean of 32 gives a drift of 2.5.
  float level = sum * 0.0009765625f * 0.0078125f * 10;
  if (m.on) level *= m.c2;
  // Checked only after the orbit, so the camera moves even without a beam.
  if (!beam) return 0;
  // Overrides the drift of 2 from Init; in silence it is 0 and the beam gets no push along z.
  beam->drift[2] = level;
  if (m.on) {
    if (photon) {
      photon->color[3] = m.c0;
      // With c1 at 0.5 the photon and the beam have the sizes set by Init, 20 and 1; with c0 at 1
      // the beam's alpha is the 0.5 it started with.
      photon->size = 40 * m.c1;
    }
    beam->startColor[3] = beam->endColor[3] = m.c0 * 0.5f;
    beam->size = m.c1 * 2;
  }
  return 0;
}
