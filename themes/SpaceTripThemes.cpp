// The voyage families: four ships over a nebula (TripToCentauri), streams
// out of a planet or a spinning point (SolarWinds, TheVortex), asteroids
// flying past a sun (RocknRoll) and a galaxy or a box of stars that dance to
// the waveform (MessierAlbum, RockStars).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "themes/ThemeFramework.h"

namespace {

// Three separate draws of RandomBelow(range) + floor, in the order x, y, z.
void DrawTriple(float v[3], float range, float floor) {
  // The draws run one after another in index order, so v[0] takes the first random number and v[2]
  // the last. The floor is added after the draw: a range of 2.2 with a floor of -1 shifts each
  // value down by one.
  for (int c = 0; c < 3; ++c) v[c] = RandomBelow(range) + floor;
}

// Returns 0 for a null model, a model without parts or a null part array. Callers compare a vertex
// index with this count before attaching anything, so a model that failed to load simply gets no
// attachments.
int FirstPartVertices(const Model* model) {
  return model && model->partCount >= 1 && model->parts ? model->parts[0].vertexCount : 0;
}

// The index is checked against the engine's own count of motion paths, so a negative or too large
// k gives null. Callers still have to test the result.
MotionPath* FindMotionPath(int k) {
  if (k < 0 || k >= engine->objectCounts[kMotionPathCount]) return nullptr;
  return engine->GetMotionPath(k);
}

// The slow star field both voyages fly through: sprites shed over a deep box
// ahead of the camera, drifting past it and fading to black.
ParticleSystem* StartStarField(float size, int maxLife, int16_t sprite) {
  // Returns the system switched off, or null if there is none. The caller sets position and drift
  // first and must then call SetActive(1) itself, otherwise no stars appear.
  ParticleSystem* stars = engine->GetParticleSystem(engine->AddParticleSystem());
  if (!stars) return nullptr;
  stars->SetActive(0);
  stars->SetCount(300);
  stars->SetSize(size);
  stars->SetMaxLife(maxLife);
  stars->SetFollowModel(1);
  stars->SetDepthMode(1);
  stars->SetTexture(sprite);
  stars->SetSpeed(0.01f);
  stars->SetEmitBox(100, 100, 300);
  stars->SetEndColor(0, 0, 0, 1);
  stars->SetStartColor(0.6f, 0.6f, 0.6f, 1);
  return stars;
}

// The sky box seen from inside, faint.
int AddSkyCube() {
  // The index is returned even when no model could be fetched for it, because SpinModel takes an
  // index and not a pointer.
  const int index = engine->AddModel("cube", false);
  if (Model* sky = engine->GetModel(index)) {
    sky->SetTexture(engine->LoadTexture("sky", GL_REPEAT, false));
    sky->SetFaceCulling(1);
    sky->ScaleVerticesUniform(20);
    sky->SetAnchor(1);
    sky->SetColor(1, 1, 1);
    sky->SetAlpha(0.2f);
    sky->SetEnabled(1);
  }
  return index;
}

// An animator turning the model by `spin`, which vector `entry` keeps for
// the MIDI branch of the Update.
void SpinModel(int model, int entry, const float spin[3]) {
  // The vector is stored before the null test, so the entry is filled even without an animator.
  // UpdateSolarWinds multiplies this stored spin by a MIDI control on each tick. Scaling the
  // stored value rather than the animator's current one keeps the factors from piling up.
  Animator* animator = engine->GetAnimator(engine->AddAnimatorFor(model));
  for (int c = 0; c < 3; ++c) spaceThemeVectors[entry][c] = spin[c];
  if (!animator) return;
  animator->SetSpin(spin[0], spin[1], spin[2]);
  animator->SetEnabled(1);
}

}  // namespace

// TripToCentauri: four ships, each with its own flare and coloured trail,
// fly planned courses across a nebula sphere; a band of the waveform per
// ship swells its flare and trail.

namespace {

// The star field's particle system is created after the four ship trails, which take indices 0 to
// 3, so its index equals kShips. Changing the creation order in InitTripToCentauri would make the
// Update resize and recolour the wrong system.
enum { kShips = 4, kShipKeys = 10, kShipKeyTicks = 300, kStarField = kShips };
// Where the ship's engines sit on the ship model.
const int kEngineVertices[3] = {42, 57, 75};
// Trail start colours: blue, red, yellow and green over a dark grey.
const float kTrailColours[kShips][3] = {{0.2f, 0.2f, 1}, {1, 0.2f, 0.2f}, {1, 1, 0.2f}, {0.2f, 1, 0.2f}};

// Adds one model, flare, trail and path per call, in ship order, so that UpdateTripToCentauri can
// find the flare, trail and path of ship k under index k. The random numbers are drawn whether or
// not the objects exist, which keeps later draws the same.
void AddShip(int c, int16_t black, int16_t photon, int16_t sprite) {
  const int index = engine->AddModel("ship", false);
  Model* ship = engine->GetModel(index);
  const float x = RandomBelow(110) - 50;
  const float y = RandomBelow(110) - 50;
  if (ship) {
    ship->SetTextureChannel(black, kDiffuseChannel);
    ship->SetTextureChannel(photon, kEnvironmentChannel);
    ship->SetColor(1, 1, 1);
    ship->SetPosition(x, y, 0);
    ship->ScaleVerticesUniform(10);
    ship->SetEnabled(1);
  }
  // A smaller ship model carries the engines it has.
  const int vertices = FirstPartVertices(ship);

  if (LensFlare* flare = engine->GetLensFlare(engine->AddLensFlareFor(index))) {
    char name[16];
    // Ship numbers start at 0 and texture names at 1, so ship 0 loads "flare1" and ship 3 loads
    // "flare4".
    std::snprintf(name, sizeof name, "flare%d", c + 1);
    flare->AddTextureFrame(engine->LoadTexture(name, GL_REPEAT, false));
    flare->SetColor(1, 1, 1, 1);
    flare->SetDepthMode(1);
    flare->SetSize(20);
    for (int v : kEngineVertices) {
      // An attachment is made only for a vertex the first part really has. With 60 vertices, 42
      // and 57 are attached and 75 is skipped; with a null ship the count is 0 and none are.
      if (v < vertices) flare->AddAttachment(index, 0, v, 0, 0, 4);
    }
    flare->SetEnabled(1);
  }

  if (ParticleSystem* trail = engine->GetParticleSystem(engine->AddParticleSystem())) {
    trail->SetActive(0);
    trail->SetCount(100);
    trail->SetSize(1);
    trail->SetMaxLife(150);
    trail->SetFollowModel(1);
    trail->SetDepthMode(1);
    trail->SetTexture(sprite);
    trail->SetSpeed(0.05f);
    for (int v : kEngineVertices) {
      if (v < vertices) trail->AddAttachment(index, 0, v, 0, 0, 4);
    }
    trail->SetStartColor(kTrailColours[c][0], kTrailColours[c][1], kTrailColours[c][2], 1);
    trail->SetEndColor(0, 0, 0, 1);
    trail->SetDrift(0, 0, 0.8f);
    trail->SetActive(1);
  }

  MotionPath* path = engine->GetMotionPath(engine->AddMotionPathFor(index));
  if (path) {
    path->SetTarget(index);
    path->AddKeys(kShipKeys, kShipKeyTicks);
    path->SetLoop(0);
  }
  // The three draws come before the null test so that a missing path uses up as many random
  // numbers as a present one.
  for (int j = 0; j < kShipKeys; ++j) {
    const float roll = RandomBelow(396) - 180;
    const float py = RandomBelow(110) - 50;
    const float pz = RandomBelow(110) - 50;
    if (!path) continue;
    path->SetKeyLook(j, 0, 0, roll);
    // Each ship keeps to its own lane in x: 100, 50, 0 and -50 for ships 0 to 3. Only y and z
    // wander from key to key.
    path->SetKeyPosition(j, 100.0f - 50 * c, py, pz);
  }
  if (!path) return;
  path->SetActive(1);
  // Prepare has to follow the loop above, since it works from keys that are filled in there.
  path->Prepare();
}

}  // namespace

// Creation order matters here. The nebula must be the first model, because the Update recolours
// model 0, and the ships must come before the star field so that their trails take the first four
// particle system indices.
float InitTripToCentauri(int) {
  engine->SetCameraPosition(0, 0, -100);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(70);
  engine->CreateFeedbackEffect();
  FeedbackEffect* feedback = engine->GetFeedbackEffect();
  if (feedback) {
    feedback->SetColor(0.8f, 0.8f, 0.8f, 1);
    feedback->SetInterval(0);
    feedback->SetEnabled(1);
  }

  Model* nebula = engine->GetModel(engine->AddModel("sphere2", false));
  const float r = RandomBelow(0.66f) + 0.4f;
  const float g = RandomBelow(0.88f) + 0.2f;
  const float b = RandomBelow(0.66f) + 0.4f;
  if (nebula) {
    nebula->SetTexture(engine->LoadTexture("nebula", GL_REPEAT, false));
    nebula->SetFaceCulling(1);
    nebula->SetRotation(90, 0, 90);
    nebula->ScaleVerticesUniform(20);
    nebula->SetSmoothShading(0);
    nebula->SetAnchor(1);
    // Over the feedback trails the sky shows through, half blended.
    if (feedback) {
      nebula->SetAlpha(0.6f);
      nebula->SetBlendMode(-1, 5);
    }
    nebula->SetColor(r, g, b);
    nebula->SetEnabled(1);
  }

  const int16_t black = engine->LoadTexture("black", GL_REPEAT, false);
  const int16_t photon = engine->LoadTexture("photon0", GL_REPEAT, false);
  const int16_t sprite = engine->LoadTexture("particle", GL_CLAMP, false);
  for (int c = 0; c < kShips; ++c) AddShip(c, black, photon, sprite);

  if (ParticleSystem* stars = StartStarField(1, 200, sprite)) {
    stars->SetPosition(0, 0, 300);
    stars->SetDrift(0, 0, 3);
    stars->SetActive(1);
  }
  return 0;
}

// A media refresh draws new drift, colours and courses; the rest runs on each call and sizes
// flares, trails and stars from the current waveform. Each object is looked up again and skipped
// if it is not there.
float UpdateTripToCentauri(int) {
  if (mediaRefresh) {
    StartTransitionFade();
    themeDrift[0] = RandomBelow(2.2f) - 1;
    themeDrift[1] = RandomBelow(2.2f) - 1;
    themeDrift[2] = 0;
    float tint[4];
    for (float& t : tint) t = RandomBelow(0.495f) + 0.5f;
    if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) feedback->SetColor(tint[0], tint[1], tint[2], tint[3]);
    float c[3];
    DrawColor(c, 0.77f, 0.3f);
    if (Model* nebula = engine->GetModel(0)) nebula->SetColor(c[0], c[1], c[2]);
    DrawColor(c, 0.44f, 0.6f);
    if (ParticleSystem* stars = FindParticleSystem(kStarField, 0)) stars->SetStartColor(c[0], c[1], c[2], 1);
    // New courses over the old keys; the paths keep their prepared tangents.
    for (int i = 0; i < kShips; ++i) {
      MotionPath* path = FindMotionPath(i);
      for (int j = 0; j < kShipKeys; ++j) {
        // Refreshed courses are wilder than the first ones: the roll range doubles from 396 to 792
        // and the z range triples from 110 to 330. The x lanes stay as AddShip set them.
        const float roll = RandomBelow(792) - 360;
        const float py = RandomBelow(110) - 50;
        const float pz = RandomBelow(330) - 150;
        // The path may hold fewer keys than kShipKeys, so j is checked against its real count
        // before writing. The draws above are still taken for the skipped keys.
        if (!path || j >= path->keyCount) continue;
        path->SetKeyLook(j, 0, 0, roll);
        path->SetKeyPosition(j, 100.0f - 50 * i, py, pz);
      }
    }
  }

  MidiControls m = ReadMidi();
  float total = 0;
  for (int k = 0; k < kShips; ++k) {
    // The first factor is 1/256, which turns the sum over a 256-entry band into a mean, and the
    // second is 1/64. A sum of 4096 gives 16 and then 0.25, so the flare gets size 70 and the
    // trail size 3.
    const float level = BandSum(waveform, k, 256, kLeftFirst) * 0.00390625f * 0.015625f;
    total += level;
    if (LensFlare* flare = FindLensFlare(k)) {
      const float size = 200 * level + 20;
      // The MIDI control scales the whole size including its base of 20, so a control at 0 shrinks
      // the flare to nothing, while silence without MIDI leaves it at its base size.
      flare->SetSize(m.on ? size * m.c1 : size);
    }
    if (ParticleSystem* trail = FindParticleSystem(k, 0)) {
      const float size = 4 * level + 2;
      trail->size = m.on ? size * m.c0 : size;
    }
  }
  // The star size follows the four levels together and ignores the MIDI controls. Four levels of
  // 0.25 add up to 1 and give size 7.
  if (ParticleSystem* stars = FindParticleSystem(kStarField, 0)) stars->size = 6 * total + 1;
  const float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  return 0;
}

// SolarWinds and TheVortex: sixteen streams of sparks pour out of one
// emitter, a planet with a shell and circling asteroids or a black point;
// eight bands of each channel feed eight streams.

namespace {

enum { kStreams = 16, kAsteroidRing = 32, kSmoke = kStreams };

// Variant 0 keeps the fixed orange colours, while variant 1 draws a start and an end colour for
// each stream. Colours and drift are drawn before the null test, so the random sequence does not
// depend on whether the stream was created.
void AddStream(int emitter, int variant, int16_t sprite) {
  ParticleSystem* stream = engine->GetParticleSystem(engine->AddParticleSystemFor(emitter));
  float start[3] = {1, 0.8f, 0.6f}, end[3] = {1, 0.5f, 0};
  if (variant == 1) {
    DrawColor(start, 0.77f, 0.3f);
    DrawColor(end, 0.77f, 0.3f);
  }
  float drift[3];
  DrawTriple(drift, 2.2f, -1);
  if (!stream) return;
  // Variant 0 pours from 50 units above the planet's first vertex.
  if (FirstPartVertices(engine->GetModel(emitter)) >= 1)
    stream->AddAttachment(emitter, 0, 0, 0, variant == 0 ? 50.0f : 0.0f, 0);
  stream->SetCount(200);
  stream->SetSize(3);
  stream->SetMaxLife(600);
  stream->SetDepthMode(0);
  stream->SetTexture(sprite);
  stream->SetSpeed(0.1f);
  stream->SetBlendMode(1);
  stream->SetStartColor(start[0], start[1], start[2], 1);
  stream->SetEndColor(end[0], end[1], end[2], 1);
  stream->SetPosition(0, 0, 0);
  stream->SetGravity(0, 0, 0);
  stream->SetFollowModel(1);
  stream->SetDrift(drift[0], drift[1], drift[2]);
  stream->SetActive(1);
}

// An asteroid whose vertices sit 30 to 150 units off its origin on each
// axis, so that spinning it about the origin makes it circle the planet.
void AddCirclingAsteroid(int16_t terrain, const float spin[3]) {
  const int index = engine->AddModel("ast1", false);
  float offset[3];
  // Distances and signs are drawn in two separate passes: first three values from 30 to 150, then
  // three coin flips. A remainder of 70 gives 100, and an even second draw turns it into -100. No
  // axis ever gets an offset nearer to zero than 30.
  for (float& o : offset) o = (float)(rand() % 121 + 30);
  for (float& o : offset) {
    if (rand() % 2 == 0) o = -o;
  }
  if (Model* asteroid = engine->GetModel(index)) {
    asteroid->SetTexture(terrain);
    // The scaling has to come before the translation. The other way round, an offset of 100 would
    // shrink to 20 along with the rock and the ring would collapse towards the planet.
    asteroid->ScaleVerticesUniform(0.2f);
    asteroid->SetFaceCulling(2);
    asteroid->SetColor(1, 1, 1);
    asteroid->SetLighting(1);
    asteroid->ApplyVertexTranslation(offset[0], offset[1], offset[2]);
    asteroid->SetEnabled(1);
  }
  // The asteroids write vector entry 0 again, which the sky cube already filled. They are handed
  // the same spin, so the stored value does not change.
  SpinModel(index, 0, spin);
}

}  // namespace

float InitSolarWinds(int variant) {
  engine->SetCameraPosition(0, 0, -150);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(90);
  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(0.95f, 0.95f, 0.95f, 1);
    feedback->SetInterval(0);
    feedback->SetEnabled(1);
  }
  const float threshold[4] = {0.3f, 0.4f, 0.5f, 0.5f};
  EnableGlow(4, 2, threshold);
  DropUnsupportedGlow();

  float spin[3];
  // One spin is drawn and shared. In variant 0 it turns the sky, the shell and the asteroids
  // together, while the planet itself gets no animator and stays still; in variant 1 it turns the
  // point.
  DrawTriple(spin, 2.2f, -1);
  int emitter;
  if (variant == 0) {
    // The sky gets the first animator and entry 0, the shell the second animator and entry 1.
    // UpdateSolarWinds uses one index for both the animator and its stored vector, so these two
    // calls must stay in this order and ahead of the asteroids.
    SpinModel(AddSkyCube(), 0, spin);
    const int16_t planet = engine->LoadTexture("planet", GL_REPEAT, false);
    emitter = engine->AddModel("sphere2", false);
    if (Model* body = engine->GetModel(emitter)) {
      body->SetTexture(planet);
      body->SetColor(1, 1, 1);
      body->SetEnabled(1);
    }
    const int shellIndex = engine->AddModel("sphere2", false);
    if (Model* shell = engine->GetModel(shellIndex)) {
      shell->SetTexture(planet);
      // The shell is 5 percent larger than the planet and partly transparent, so the same texture
      // slides over the still surface beneath it.
      shell->ScaleVerticesUniform(1.05f);
      shell->SetAlpha(0.6f);
      shell->SetColor(1, 1, 1);
      shell->SetEnabled(1);
    }
    SpinModel(shellIndex, 1, spin);
  } else {
    emitter = engine->AddModel("cursor", false);
    if (Model* point = engine->GetModel(emitter)) {
      point->SetFaceCulling(0);
      // The point is shrunk and black because it serves as a carrier: the streams need a model
      // with a vertex to attach to, and the animator needs a model to turn.
      point->ScaleVerticesUniform(0.01f);
      point->SetPosition(0, 0, 0);
      point->SetColor(0, 0, 0);
      point->SetFrustumCulling(0);
      point->SetEnabled(1);
    }
    SpinModel(emitter, 0, spin);
  }

  const int16_t sprite = engine->LoadTexture("particle", GL_REPEAT, false);
  // The streams are created before the smoke so that they take particle system indices 0 to 15,
  // which the Update works out from channel and band.
  for (int i = 0; i < kStreams; ++i) AddStream(emitter, variant, sprite);
  if (variant != 0) return 0;

  if (ParticleSystem* smoke = engine->GetParticleSystem(engine->AddParticleSystem())) {
    smoke->SetActive(0);
    smoke->SetCount(20);
    smoke->SetSize(60);
    smoke->SetMaxLife(150);
    smoke->SetDepthMode(0);
    smoke->SetTexture(engine->LoadTexture("smoke", GL_REPEAT, false));
    smoke->SetSpeed(0.8f);
    smoke->SetStartColor(1, 0.8f, 0.3f, 1);
    smoke->SetEndColor(0, 0, 0, 1);
    smoke->SetPosition(0, 0, 0);
    smoke->SetActive(1);
  }
  if (Light* light = engine->GetLight(engine->AddLight())) {
    light->SetDiffuse(1, 1, 1);
    light->SetEnabled(1);
  }
  const int16_t terrain = engine->LoadTexture("terrain1", GL_REPEAT, false);
  for (int k = 0; k < kAsteroidRing; ++k) AddCirclingAsteroid(terrain, spin);
  return 0;
}

// A refresh gives one random stream a new drift but all sixteen the same new end colour. After
// that, sizes follow the waveform on each call, and start colours and spins change only while MIDI
// is on.
float UpdateSolarWinds(int variant) {
  if (mediaRefresh) {
    const int k = rand() % kStreams;
    float drift[3];
    DrawTriple(drift, 2.2f, -1);
    if (ParticleSystem* stream = FindParticleSystem(k, 0)) stream->SetDrift(drift[0], drift[1], drift[2]);
    float c[3];
    DrawColor(c, 0.88f, 0.2f);
    for (int i = 0; i < kStreams; ++i) {
      if (ParticleSystem* stream = FindParticleSystem(i, 0)) stream->SetEndColor(c[0], c[1], c[2], 0);
    }
    if (variant == 1) {
      const float sx = RandomBelow(0.11f) + 1;
      const float sy = RandomBelow(0.11f) + 1;
      if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) feedback->SetScaleXY(sx, sy);
      float spin[3];
      DrawTriple(spin, 4.4f, -2);
      if (Animator* animator = FindAnimator(0)) animator->SetSpin(spin[0], spin[1], spin[2]);
    }
  }

  MidiControls m = ReadMidi();
  // Variant 1 adds 0.2, so its streams stay dimly lit with the control at 0, where variant 0 goes
  // black. The value is spread over the channels as 1, 0.8 and 0.3: 0.5 in variant 0 gives 0.5,
  // 0.4 and 0.15.
  const float v = variant == 0 ? m.c0 : m.c0 + 0.2f;
  for (int b = 0; b < 8; ++b) {
    // The factors are 1/64 for the band width and 1/128 for the level, so a sum of 4096 becomes
    // 0.5. Without MIDI that gives size 6 in variant 0 and size 3 in variant 1.
    float levels[2] = {BandSum(waveform, b, 64, kLeftFirst) * 0.015625f * 0.0078125f,
                       BandSum(waveform, 8 + b, 64, kLeftFirst) * 0.015625f * 0.0078125f};
    for (int side = 0; side < 2; ++side) {
      // Streams 0 to 7 belong to the first channel and 8 to 15 to the second, so band 3 on side 1
      // drives stream 11.
      ParticleSystem* stream = FindParticleSystem(8 * side + b, 0);
      if (!stream) continue;
      float level = m.on ? levels[side] * (m.c1 + 0.1f) : levels[side];
      if (variant == 0)
        stream->size = (m.on ? 5 : 10) * level + 1;
      else
        stream->size = 6 * level;
      if (!m.on) continue;
      stream->startColor[0] = v;
      stream->startColor[1] = 0.8f * v;
      stream->startColor[2] = 0.3f * v;
    }
  }
  if (!m.on) return 0;
  // Variant 0 rescales only the sky and the shell here; the asteroids keep the spin they were
  // given at the start.
  for (int k = 0; k < (variant == 0 ? 2 : 1); ++k) {
    Animator* animator = FindAnimator(k);
    if (!animator) continue;
    const float* spin = spaceThemeVectors[k];
    animator->SetSpin(spin[0] * m.c2, spin[1] * m.c2, spin[2] * m.c2);
  }
  return 0;
}

// RocknRoll: asteroids fly looping courses past a glowing sun; their
// colours flicker with the spectrum and the sun and camera ride the
// waveform.

namespace {

enum { kFlyingAsteroids = 32, kAsteroidKeys = 3 };

// Three keys from z 300 through 0 to -300 at one place, looped, tumbling.
// The draws are made whether or not the path exists.
void PlanAsteroidPath(MotionPath* path, int model) {
  // Used both for the first courses and for a renewed one. The key count has to be set by AddKeys
  // before the keys are filled, and Prepare comes after the last key.
  if (path) path->SetTarget(model);
  const int ticks = rand() % 111 + 40;
  if (path) {
    path->AddKeys(kAsteroidKeys, ticks);
    path->SetLoop(1);
  }
  const float x = RandomBelow(440) - 200;
  const float y = RandomBelow(440) - 200;
  for (int j = 0; j < kAsteroidKeys; ++j) {
    float look[3];
    DrawTriple(look, 198, -90);
    if (!path) continue;
    path->SetKeyLook(j, look[0], look[1], look[2]);
    // With x and y fixed, the keys lie on a straight line at z 300, 0 and -300. The camera stands
    // at z -200, so an asteroid has passed it before the loop starts again.
    path->SetKeyPosition(j, x, y, 300.0f - 300 * j);
  }
  if (!path) return;
  path->Prepare();
  path->SetActive(1);
}

}  // namespace

// The sun must be model 0 and the asteroids models 1 to 32, each with a path added in the same
// order. The Update relies on this when it pairs path k with model k + 1, and it expects the sun
// sphere to be the first flare.
float InitRocknRoll(int) {
  engine->SetCameraPosition(0, 0, -200);
  engine->SetCameraRotation(0, 0, 0);
  engine->SetFieldOfView(60);
  const float threshold[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  EnableGlow(4, 2, threshold);

  const int sun = engine->AddModel("cursor", false);
  Model* sunModel = engine->GetModel(sun);
  if (sunModel) {
    sunModel->SetTexture(engine->LoadTexture("black", GL_REPEAT, false));
    sunModel->SetColor(1, 1, 1);
    sunModel->SetPosition(0, 0, 0);
    sunModel->SetFrustumCulling(0);
    // The model is shrunk almost to a point because the visible sun is made of the two flares,
    // which hang on its first vertex.
    sunModel->ScaleVerticesUniform(0.001f);
    sunModel->SetEnabled(1);
  }
  if (Light* light = engine->GetLight(engine->AddLightFor(-1))) {
    light->SetPosition(0, 0, 0, 1);
    light->SetDiffuse(1, 1, 1);
    light->SetAmbient(1, 1, 1);
    light->SetSpecular(0, 0, 0);
    light->SetEnabled(1);
  }
  const bool sunVertex = FirstPartVertices(sunModel) >= 1;
  if (LensFlare* sphere = engine->GetLensFlare(engine->AddLensFlareFor(sun))) {
    sphere->SetTexture("sunsphere");
    if (sunVertex) sphere->AddAttachment(sun, 0, 0, 0, 0, 0);
    sphere->SetSize(60);
    sphere->SetDepthMode(1);
    sphere->SetColor(1, 1, 1, 1);
    sphere->SetEnabled(1);
  }
  if (LensFlare* rays = engine->GetLensFlare(engine->AddLensFlareFor(sun))) {
    rays->AddTextureFrame(engine->LoadTexture("sunflare", GL_CLAMP, false));
    if (sunVertex) rays->AddAttachment(sun, 0, 0, 0, 0, 0);
    rays->SetSize(200);
    rays->SetDepthMode(2);
    rays->SetColor(1, 1, 1, 1);
    rays->SetFadeSteps(10);
    rays->SetEnabled(1);
  }

  const int16_t terrain = engine->LoadTexture("terrain1", GL_REPEAT, false);
  for (int k = 0; k < kFlyingAsteroids; ++k) {
    const int index = engine->AddModel("ast1", false);
    const float size = RandomBelow(0.44f) + 0.1f;
    if (Model* asteroid = engine->GetModel(index)) {
      asteroid->SetTexture(terrain);
      asteroid->ScaleVerticesUniform(size);
      asteroid->SetFaceCulling(0);
      asteroid->SetFrustumCulling(1);
      asteroid->SetColor(1, 1, 1);
      asteroid->SetLighting(1);
      asteroid->SetEnabled(1);
    }
    PlanAsteroidPath(engine->GetMotionPath(engine->AddMotionPathFor(index)), index);
  }

  if (ParticleSystem* stars = StartStarField(2, 300, engine->LoadTexture("particle", GL_CLAMP, false))) {
    stars->SetDrift(0, 0, 3);
    stars->SetActive(1);
  }
  // themeDrift is shared with the other themes, so old values are cleared; otherwise the camera
  // would roll with them until the first refresh draws a new one.
  for (float& d : themeDrift) d = 0;
  return 0;
}

float UpdateRocknRoll(int) {
  if (mediaRefresh) {
    themeDrift[2] = RandomBelow(2.2f) - 1;
    // The factor scales the asteroid as it now is: one picked again and
    // again keeps shrinking, and the swarm thins into grit over a long run.
    const int resized = rand() % kFlyingAsteroids;
    const float factor = RandomBelow(0.44f) + 0.1f;
    if (Model* asteroid = engine->GetModel(1 + resized)) asteroid->ScaleVerticesUniform(factor);
    RefreshMediaTexture(1, 1 + kFlyingAsteroids, 0, "terrain1");

    // One asteroid leaves its course for a fresh one and jumps to its start.
    const int k = rand() % kFlyingAsteroids;
    // The old course is switched off before its slot is renewed, and PlanAsteroidPath then fills
    // and starts the new one for the same asteroid.
    if (MotionPath* old = FindMotionPath(k)) old->SetActive(0);
    PlanAsteroidPath(engine->GetMotionPath(engine->RenewMotionPath(k)), k + 1);

    float threshold[4];
    for (float& t : threshold) t = RandomBelow(0.55f) + 0.3f;
    if (GlowEffect* glow = engine->GetGlowEffect())
      glow->SetThreshold(threshold[0], threshold[1], threshold[2], threshold[3]);
  }

  MidiControls m = ReadMidi();
  float total = 0;
  for (int j = 0; j < kFlyingAsteroids; ++j) {
    // Right channel first, then the left.
    const int first = j < 16 ? kAudioEntries / 2 + 32 * j : 32 * (j - 16);
    float sum = 0;
    for (int e = first; e < first + 32; ++e) {
      // One pass serves two purposes: the spectrum sum belongs to this asteroid alone, while the
      // waveform total runs on over all 32 blocks and later moves the sun and camera.
      sum += (float)spectrum[e];
      total += CentredSample(waveform[e]);
    }
    // The sum is averaged over 32 entries, divided by 64 and raised by 0.3. A sum of 1024 gives
    // 0.8, and from about 1434 upwards the result is held at 1.
    const float c = std::min(std::max(sum * 0.03125f * 0.015625f + 0.3f, 0.3f), 1.0f);
    float rgb[3];
    for (float& channel : rgb) {
      // Each channel is either full or c by its own coin flip on every call, so quiet bands
      // flicker strongly between colours while a band at c = 1 stays white.
      channel = rand() % 2 ? 1 : c;
      if (m.on) channel *= m.c0;
    }
    if (Model* asteroid = engine->GetModel(j + 1)) asteroid->SetDiffuse(rgb[0], rgb[1], rgb[2], 1);
  }

  // The loop adds up 32 blocks of 32 samples, 1024 in all, and this factor is 1/512, so w is twice
  // their mean. A total of 512 gives w = 1 and a sphere of size 50.
  const float w = total * 0.001953125f;
  if (LensFlare* sphere = FindLensFlare(0)) {
    sphere->SetSize(m.on ? 50 * w * m.c1 : 50 * w);
    if (m.on) sphere->SetColor(m.c0, m.c0, m.c0, m.c0);
  }
  engine->SetCameraPosition(0, m.on ? w * m.c2 : w, -200);
  const float turn = m.on ? themeDrift[2] * m.c2 : themeDrift[2];
  // The roll builds up from the camera's present angle and is wrapped, whereas the height above is
  // set afresh from w on each call and does not accumulate.
  engine->SetCameraRotation(0, 0, WrapTurn(engine->cameraRotation[2] + turn));
  return 0;
}

// MessierAlbum and RockStars: hand-placed stars, a two-armed galaxy rebuilt
// on every change tick whose stars rise and fall with the waveform, or a box
// of coloured stars that glow with both channels.

namespace {

enum { kArmStars = 512, kGalaxyStars = 2 * kArmStars, kBoxStars = 512 };

// The two arms: pair i sits at radius i * step on a spiral whose angle step
// shrinks as the divisor grows, mirrored through the centre, each star
// shaken by a jitter of rand() % span - bias per axis. Without the system
// every draw is still taken.
void BuildGalaxy(ParticleSystem* stars, float step, float divisor, int span, int bias, const float a[4],
                 const float b[4]) {
  // With divisor 20, star 100 has d = 40, so it sits 2.5 turns round, and at step 0.5 its radius
  // is 50. Because d grows by 0.2 per star, i / d stays below 5 turns for any positive divisor.
  // Radius and divisor advance after use, so the first pair sits at the centre.
  float r = 0, d = divisor;
  for (int i = 0; i < kArmStars; ++i) {
    float jitter[3];
    for (float& j : jitter) j = (float)(rand() % span - bias);
    const float theta = 6.2831855f * (float)i / d;
    const float c = r * std::cos(theta);
    const float s = r * std::sin(theta);
    r += step;
    d += 0.2f;
    if (!stars) continue;
    // Arm one fills particles 0 to 511 and arm two 512 to 1023, so the system passed in must hold
    // at least kGalaxyStars particles.
    Particle& one = stars->particles[i];
    Particle& two = stars->particles[i + kArmStars];
    one.position[0] = jitter[0] + c;
    one.position[1] = jitter[1];
    one.position[2] = jitter[2] + s;
    // Only the spiral offset is mirrored. Both stars of a pair get the same jitter with the same
    // sign, so the arms are not exact mirror images.
    two.position[0] = jitter[0] - c;
    two.position[1] = jitter[1];
    two.position[2] = jitter[2] - s;
    for (int k = 0; k < 4; ++k) {
      one.color[k] = a[k];
      two.color[k] = b[k];
    }
  }
}

}  // namespace

float InitMessierAlbum(int variant) {
  engine->SetCameraPosition(0, 200, -200);
  engine->SetCameraRotation(-45, 0, 0);
  engine->SetFieldOfView(60);
  engine->CreateFeedbackEffect();
  if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) {
    feedback->SetColor(0.8f, 0.8f, 0.8f, 1);
    feedback->SetInterval(0);
    feedback->SetEnabled(1);
    if (variant == 0) {
      feedback->SetColor(0.95f, 0.95f, 0.95f, 1);
      feedback->SetScale(1.05f);
    }
  }

  if (variant == 0) {
    AddSkyCube();
    const int16_t sprite = engine->LoadTexture("particle", GL_CLAMP, false);
    for (int f = 0; f < 2; ++f) {
      LensFlare* flare = engine->GetLensFlare(engine->AddLensFlare());
      if (!flare) continue;
      flare->SetSize(10);
      flare->SetDepthMode(0);
      flare->AddTextureFrame(sprite);
      flare->SetChain(24, 0, 0.5f, 0);
      flare->SetStyle(5);
      const float at = f == 0 ? 200.0f : -200.0f;
      flare->SetPosition(at, at, 0);
      flare->SetEnabled(1);
    }
  }

  const int count = variant == 0 ? kGalaxyStars : kBoxStars;
  ParticleSystem* stars = engine->GetParticleSystem(engine->AddParticleSystem());
  if (stars) {
    stars->SetActive(0);
    stars->SetCount(count);
    stars->SetSize(variant == 0 ? 10.0f : 50.0f);
    stars->SetMaxLife(200);
    stars->SetDepthMode(1);
    stars->SetTexture(engine->LoadTexture(variant == 0 ? "star3" : "flare45", GL_CLAMP, false));
    stars->SetSpeed(1);
    stars->SetBlendMode(1);
    stars->SetStartColor(1, 1, 1, 1);
    stars->SetEndColor(1, 1, 1, 1);
    stars->SetGravity(0, 0, 0);
    stars->SetDrift(0, 0, 0);
    stars->SetRandomColor(0);
    stars->SetPosition(0, 0, 0);
    stars->SetEmitBox(0, 0, 0);
    // With no ageing, drift or gravity, the stars stay where this code puts them, and the Update
    // changes their positions and colours directly.
    stars->SetLifeDecrement(0);
    stars->SetActive(1);
    stars->manualParticles = 1;
  }
  ParticleSystem* placed = FindParticleSystem(0, count);

  if (variant == 1) {
    for (int i = 0; i < kBoxStars; ++i) {
      float c[3];
      DrawColor(c, 0.88f, 0.2f);
      float p[3];
      for (float& v : p) v = (float)(rand() % 601 - 300);
      if (!placed) continue;
      Particle& star = placed->particles[i];
      for (int k = 0; k < 3; ++k) {
        star.color[k] = c[k];
        star.position[k] = p[k];
      }
      star.color[3] = 1;
    }
  } else {
    const float white[4] = {1, 1, 1, 1};
    // The first galaxy is white, with a jitter from -30 to 30 and an outer radius of 255.5. It
    // keeps this shape until the first refresh rebuilds it.
    BuildGalaxy(placed, 0.5f, 20, 61, 30, white, white);
  }
  for (float& d : themeDrift) d = DrawDrift();
  return 0;
}

float UpdateMessierAlbum(int variant) {
  ParticleSystem* stars = FindParticleSystem(0, variant == 0 ? kGalaxyStars : kBoxStars);
  if (mediaRefresh) {
    // Gives steps of 0.005 from -0.25 to 0.25, so the camera can orbit either way or stand still.
    for (float& d : themeDrift) d = (float)(rand() % 101 - 50) / 200;
    if (variant == 1) {
      for (int i = 0; i < kBoxStars; ++i) {
        float c[3];
        DrawColor(c, 0.88f, 0.2f);
        if (!stars) continue;
        Particle& star = stars->particles[i];
        for (int k = 0; k < 4; ++k) star.colorStep[k] = 0;
        for (int k = 0; k < 3; ++k) star.color[k] = c[k];
        star.color[3] = 1;
      }
    } else {
      StartTransitionFade();
      const float scale = RandomBelow(0.055f) + 1;
      if (FeedbackEffect* feedback = engine->GetFeedbackEffect()) feedback->SetScale(scale);
      float a[4], b[4];
      DrawColor(a, 0.55f, 0.5f);
      a[3] = 1;
      DrawColor(b, 0.55f, 0.5f);
      b[3] = 1;
      const float step = RandomBelow(0.99f) + 0.1f;
      const int divisor = rand() % 21 + 10;
      const int e = rand() % 41;
      // The span and bias grow together to keep the jitter centred: e = 0 gives -10 to 10 and e =
      // 40 gives -50 to 50. The divisor lies between 10 and 30, so it cannot be zero.
      BuildGalaxy(stars, step, (float)divisor, 2 * e + 21, 10 + e, a, b);
    }
  }

  MidiControls m = ReadMidi();
  if (stars && variant == 1) {
    for (int i = 0; i < kBoxStars; ++i) {
      // Adds the same sample of both channels and removes the midpoint in whole numbers. Two
      // samples of 128 give 1 / 2 = 0, a dark star; 140 and 145 give 15, which is an alpha of
      // about 0.47 without MIDI.
      const int v = (waveform[i] + waveform[kAudioEntries / 2 + i] - 255) / 2;
      Particle& star = stars->particles[i];
      star.colorStep[3] = 0;
      star.color[3] = m.on ? v * 0.0625f * m.c0 + 0.2f : v * 0.03125f;
    }
    if (m.on) stars->size = 50 * m.c1 + 0.2f;
  } else if (stars) {
    for (int i = 0; i < kGalaxyStars; ++i) {
      Particle& star = stars->particles[i];
      // This replaces the height jitter from BuildGalaxy, so the scatter lasts only in x and z.
      // Arm one follows entries 0 to 511 and arm two entries 512 to 1023.
      star.position[1] = CentredSample(waveform[i]);
      // The alpha step is cleared along with each write, so the brightness taken from the waveform
      // is not shifted by a step left in the particle.
      star.colorStep[3] = 0;
      star.color[3] = m.on ? SampleLevel(waveform[i]) * (m.c0 + 0.2f) : SampleLevel(waveform[i]);
    }
    // The added 0.2 keeps the stars visible at size 2 when the control is at 0; at 0.8 they have
    // the size of 10 set at the start.
    if (m.on) stars->size = (m.c1 + 0.2f) * 10;
  }
  const float scale = m.on ? m.c2 : 1;
  engine->OrbitCamera(themeDrift[0] * scale, themeDrift[1] * scale);
  return 0;
}
