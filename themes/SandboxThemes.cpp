// Sandbox and Sandbox w/pict: 512 coloured cubes in a room of six static
// walls, thrown about by the physics world. Every 31 ticks (every 11 under
// MIDI) each cube gets a kick from the audio; gravity, the walls and the
// other cubes do the rest, and a cube that leaves the room all the same is
// put back on the floor at the next round. The plain Sandbox looks straight
// down on lit cubes over a bare clear colour; the picture variant shows the
// room from inside and paints the media picture on walls and cubes.
//
// The tick counter lives in themeDrift[0] and starts from whatever the
// previous theme left there, so the first kick comes at an unpredictable
// tick; the Init draws no drift.
#include <GL/gl.h>

#include <cmath>

#include "themes/ThemeFramework.h"

namespace {

enum {
  kWalls = 6,
  kFirstCube = kWalls,
  kCubes = 512,
  kHalf = kChannelEntries,
  kPlainRound = 30,  // the counter must pass this for a plain kick round
  kMidiRound = 10,
  kNotes = 128,
};

// The walls' middles: the sides at 1000 either way of the origin, the floor
// at 0 and the ceiling at 2000. A cube whose centre is past one of them has
// left the room (the solver pushes a cube that far into a wall out on the
// far side) and goes back to the floor.
const float kRoomHalfWidth = 1000;
const float kRoomHeight = 2000;
const float kCubeGravity = -6000;

struct WallPose {
  float position[3];
  float rotation[3];
};

// The floor, the four sides and the ceiling of a 2000-unit room.
const WallPose kWallPoses[kWalls] = {
    {{0, 0, 0}, {0, 0, 0}},          {{-1000, 1000, 0}, {0, 0, 90}}, {{0, 1000, 1000}, {90, 0, 0}},
    {{1000, 1000, 0}, {0, 0, -90}}, {{0, 1000, -1000}, {-90, 0, 0}}, {{0, 2000, 0}, {180, 0, 0}},
};

// A model file that failed to load leaves a model without parts and so an
// empty box; a body built from it would be a point the solver cannot keep
// apart from the others, so such a model gets none and is never kicked.
bool HasShape(const Model* model) { return model && model->partCount > 0 && model->parts; }

// Put down at a random spot of the 1100 x 1100 square round the origin, at
// the height the cubes rest at; x is drawn before z.
void PlaceOnFloor(Model* cube) {
  float x = RandomBelow(1100) - 500;
  float z = RandomBelow(1100) - 500;
  cube->SetPosition(x, 50, z);
}

void AddWall(int k, bool shown) {
  Model* wall = engine->GetModel(engine->AddModel("floor", false));
  if (!wall) return;
  const WallPose& pose = kWallPoses[k];
  wall->SetPosition(pose.position[0], pose.position[1], pose.position[2]);
  wall->SetRotation(pose.rotation[0], pose.rotation[1], pose.rotation[2]);
  wall->SetAmbient(0.5f, 0.5f, 0.5f);
  wall->SetSpecular(1, 1, 1);
  wall->SetShininess(1, 1, 1);
  wall->SetEnabled(shown ? 1 : 0);
  wall->SetLighting(0);
  if (HasShape(wall)) wall->CreateRigidBody(1, 0, 1);
}

void AddCube(int16_t texture, bool lit) {
  Model* cube = engine->GetModel(engine->AddModel("cube", false));
  // The draws of a missing cube still happen, so the cubes that do exist
  // get the same poses and colours either way.
  float x = RandomBelow(1100) - 500;
  float z = RandomBelow(1100) - 500;
  float turn[3], colour[3];
  for (float& t : turn) t = RandomBelow(198) - 90;
  DrawColor(colour, 1.1f, 0);
  if (!cube) return;
  cube->SetTexture(texture);
  cube->SetPosition(x, 50, z);
  cube->SetRotation(turn[0], turn[1], turn[2]);
  cube->SetDiffuse(colour[0], colour[1], colour[2], 1);
  cube->SetAmbient(0.5f, 0.5f, 0.5f);
  cube->SetSpecular(0.1f, 0.1f, 0.1f);
  cube->SetShininess(0, 0, 0);
  cube->SetEnabled(1);
  cube->SetLighting(lit ? 1 : 0);
  if (!HasShape(cube)) return;
  cube->CreateRigidBody(1, 1, 1);
  cube->SetBodyRestitution(0.5f);
  cube->SetBodyDamping(0.1f, 0.1f);
  cube->SetBodyGravity(0, kCubeGravity, 0);
}

// Cube i of the current scene when the simulation moves it; null for a
// scene without it or a cube that got no body.
Model* FindDynamicCube(int i) {
  int index = kFirstCube + i;
  if (index >= engine->objectCounts[kModelCount]) return nullptr;
  Model* cube = engine->GetModel(index);
  if (!cube || !cube->body || cube->staticTransform) return nullptr;
  return cube;
}

// The stored waveform values of a pair, not centred: 128 in silence.
float WaveformPairMean(int i) { return (float)(waveform[i] + waveform[kHalf + i]) * 0.5f; }

bool HasLeftRoom(const Model* cube) {
  const float* p = cube->position;
  return !(std::fabs(p[0]) <= kRoomHalfWidth && std::fabs(p[2]) <= kRoomHalfWidth && p[1] >= 0 &&
           p[1] <= kRoomHeight);
}

void ReturnIfLost(Model* cube) {
  if (!HasLeftRoom(cube)) return;
  PlaceOnFloor(cube);
  cube->ResetRigidBody();
}

void KickPlain(int variant) {
  for (int i = 0; i < kCubes; ++i) {
    Model* cube = FindDynamicCube(i);
    if (!cube) continue;
    if (variant == 0) {
      float d = WaveformPairMean(i);
      if (std::fabs(d) > 10) cube->ApplyBodyImpulse(0, d * 10, 0, 0, 0, 0);
    } else {
      float s = (float)(spectrum[i] + spectrum[kHalf + i]) * 0.5f;
      cube->ApplyBodyImpulse(0, s * 0.01f, 0, 0, 0, 0);
    }
    ReturnIfLost(cube);
  }
}

// Both variants kick from the waveform under MIDI, the third control setting
// the strength; held notes light the cubes, note k for the k-th cube of the
// round, wrapping over the 128 notes.
void KickMidi(const MidiControls& m) {
  int note = 0;
  for (int i = 0; i < kCubes; ++i) {
    Model* cube = FindDynamicCube(i);
    if (!cube) continue;
    float d = WaveformPairMean(i);
    if (std::fabs(d) > 10) cube->ApplyBodyImpulse(0, d * 10 * (m.c2 + 0.2f), 0, 0, 0, 0);
    ReturnIfLost(cube);
    float held = (float)midiNoteState[note].load(std::memory_order_relaxed);
    cube->SetAlpha((m.c0 + 0.2f) * held + 0.4f);
    note = (note + 1) % kNotes;
  }
}

}  // namespace

float InitSandbox(int variant) {
  const bool picture = variant == 1;
  engine->SetFieldOfView(22);
  if (picture) {
    engine->SetFieldOfView(90);
    engine->SetCameraPosition(0, 300, -1200);
    engine->SetCameraRotation(0, 0, 0);
  } else {
    engine->SetCameraPosition(0, 3500, 0);
    engine->SetCameraRotation(-90, 0, 0);
  }
  engine->SetClearColor(0, 0.3f, 0.5f, 1);

  if (Light* light = engine->GetLight(engine->AddLight())) {
    light->SetDiffuse(1, 1, 1);
    light->SetAmbient(0.5f, 0.5f, 0.5f);
    light->SetSpecular(0.2f, 0.2f, 0.2f);
    light->SetShininess(1);
    light->SetPosition(-4000, 0, -8000, 1);
    light->SetEnabled(1);
  }

  for (int k = 0; k < kWalls; ++k) AddWall(k, picture);
  int16_t plain = engine->LoadTexture("plain", GL_REPEAT, false);
  for (int i = 0; i < kCubes; ++i) AddCube(plain, !picture);
  return 0;
}

float UpdateSandbox(int variant) {
  if (variant == 1 && mediaRefresh) {
    // Everything but the floor, which keeps its own tiles.
    RefreshMediaTexture(1, engine->objectCounts[kModelCount], 0, "plain");
  }
  themeDrift[0] += 1;
  MidiControls m = ReadMidi();
  if (!m.on) {
    if (themeDrift[0] > kPlainRound) {
      themeDrift[0] = 0;
      KickPlain(variant);
    }
    return 0;
  }
  if (themeDrift[0] > kMidiRound) {
    themeDrift[0] = 0;
    KickMidi(m);
  }
  return 0;
}
