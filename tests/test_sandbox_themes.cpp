// The physics room and the two waveform surfaces: Sandbox and Sandbox w/pict,
// Protoform and Mountains. The scene each Init builds; the kicks the cubes get
// from silence, full-scale and negative samples, a flat spectrum and the MIDI
// controls, the cubes that leave the room on any side, and a minute of loud
// music that must keep every cube in it; the heights the surfaces take;
// the guards that keep an Update inside the objects its scene really has;
// and a smoke run of all four through real frames.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/ThemeDispatch.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "support/EngineTestContext.h"
#include "support/TestEnvironment.h"
#include "support/ThemeRuns.h"
#include "themes/ThemeFramework.h"

namespace {

using namespace testing_support;

const int kSurfaceThemes[] = {4, 45, 90, 91};
enum { kMountains = 4, kProtoform = 45, kSandbox = 90, kSandboxPicture = 91 };
enum { kWalls = 6, kCubes = 512, kModels = kWalls + kCubes };

class SandboxThemes : public ThemeTest {
 protected:
  void TearDown() override {
    for (auto& note : midiNoteState) note.store(0);
    ThemeTest::TearDown();
  }
  Model* Cube(int i) { return e->GetModel(kWalls + i); }
  float UpVelocity(int i) { return Cube(i)->body->getLinearVelocity().y(); }
  const float* Diffuse(int model) { return e->GetModel(model)->parts[0].groups[0].diffuse; }
  float Height(int model, int vertex) { return e->GetModel(model)->parts[0].vertices[3 * vertex + 1]; }
};

TEST_F(SandboxThemes, SandboxBuildsAStaticRoomAndFiveHundredTwelveLooseCubes) {
  const float wallPositions[kWalls][3] = {{0, 0, 0},        {-1000, 1000, 0}, {0, 1000, 1000},
                                          {1000, 1000, 0},  {0, 1000, -1000}, {0, 2000, 0}};
  for (int theme : {kSandbox, kSandboxPicture}) {
    SCOPED_TRACE(theme);
    const bool picture = theme == kSandboxPicture;
    StartTheme(e, theme);
    ASSERT_EQ(e->objectCounts[kModelCount], kModels);
    ASSERT_EQ(e->objectCounts[kLightCount], 1);
    EXPECT_FLOAT_EQ(e->fieldOfView, picture ? 90 : 22);
    // The camera keeps x, y and the pitch negated.
    EXPECT_FLOAT_EQ(-e->cameraPosition[1], picture ? 300 : 3500);
    EXPECT_FLOAT_EQ(e->cameraPosition[2], picture ? -1200 : 0);
    EXPECT_FLOAT_EQ(-e->cameraRotation[0], picture ? 0 : -90);
    EXPECT_FLOAT_EQ(e->clearColor[1], 0.3f);
    EXPECT_FLOAT_EQ(e->clearColor[2], 0.5f);
    Light* light = e->GetLight(0);
    EXPECT_EQ(light->enabled, 1);
    EXPECT_FLOAT_EQ(light->diffuse[0], 1);
    EXPECT_FLOAT_EQ(light->ambient[0], 0.5f);
    EXPECT_FLOAT_EQ(light->specular[0], 0.2f);
    EXPECT_FLOAT_EQ(light->position[0], -4000);
    EXPECT_FLOAT_EQ(light->position[2], 8000);

    // The walls show only from inside the picture variant's room; they never
    // move.
    for (int k = 0; k < kWalls; ++k) {
      Model* wall = e->GetModel(k);
      EXPECT_EQ(wall->enabled, picture ? 1 : 0) << k;
      EXPECT_EQ(wall->unlit, 1) << k;
      EXPECT_FLOAT_EQ(wall->position[0], wallPositions[k][0]) << k;
      EXPECT_FLOAT_EQ(wall->position[1], wallPositions[k][1]) << k;
      EXPECT_FLOAT_EQ(-wall->position[2], wallPositions[k][2]) << k;
      ASSERT_NE(wall->body, nullptr) << k;
      EXPECT_EQ(wall->staticTransform, 1) << k;
    }
    int16_t plain = e->FindTexture("plain");
    ASSERT_GT(plain, 0);
    for (int i = 0; i < kCubes; ++i) {
      Model* cube = Cube(i);
      ASSERT_EQ(cube->parts[0].groups[0].diffuseTexture, plain) << i;
      ASSERT_EQ(cube->enabled, 1);
      ASSERT_EQ(cube->unlit, picture ? 1 : 0);
      ASSERT_FLOAT_EQ(cube->position[1], 50);
      for (int c : {0, 2}) {
        ASSERT_GE(cube->position[c], -600) << i;
        ASSERT_LT(cube->position[c], 600) << i;
      }
      // Each angle in [-90, 108); z is stored negated.
      const float turn[3] = {cube->rotation[0], cube->rotation[1], -cube->rotation[2]};
      for (float angle : turn) {
        ASSERT_GE(angle, -90) << i;
        ASSERT_LT(angle, 108) << i;
      }
      for (int c = 0; c < 3; ++c) {
        ASSERT_GE(Diffuse(kWalls + i)[c], 0);
        ASSERT_LT(Diffuse(kWalls + i)[c], 1.1f);
      }
      ASSERT_EQ(Diffuse(kWalls + i)[3], 1);
      ASSERT_NE(cube->body, nullptr) << i;
      ASSERT_EQ(cube->staticTransform, 0);
      ASSERT_FLOAT_EQ(cube->body->getRestitution(), 0.5f);
      ASSERT_FLOAT_EQ(cube->body->getLinearDamping(), 0.1f);
      ASSERT_FLOAT_EQ(cube->body->getAngularDamping(), 0.1f);
      ASSERT_FLOAT_EQ(cube->body->getGravity().y(), -6000);
      ASSERT_FLOAT_EQ(cube->body->getInvMass(), 1);
    }
  }
}

TEST_F(SandboxThemes, EveryCubeIsKickedOnceTheCounterPassesItsRound) {
  // The counter lives in themeDrift[0]; a kick adds impulse / mass (1) to a
  // cube's upward velocity. The plain Sandbox reads the stored waveform pair,
  // 128 in silence, above a threshold of 10; the picture variant the
  // spectrum pair, unthresholded; MIDI the waveform in both, times c2 + 0.2.
  struct Case {
    const char* signal;
    int theme, left, right, level;
    bool midi;
    float counter, velocity, counterAfter;
  } cases[] = {
      {"silence", kSandbox, 128, 128, 0, false, 30, 1280, 0},
      {"silence, one tick early", kSandbox, 128, 128, 0, false, 29, 0, 30},
      {"waveform 255", kSandbox, 255, 255, 0, false, 30, 2550, 0},
      {"waveform 0", kSandbox, 0, 0, 255, false, 30, 0, 0},
      {"pair mean 7.5", kSandbox, 5, 10, 0, false, 30, 0, 0},
      {"pair mean 15", kSandbox, 0, 30, 0, false, 30, 150, 0},
      {"negative pair -50", kSandbox, -50, -50, 0, false, 30, -500, 0},
      {"silence", kSandboxPicture, 128, 128, 0, false, 30, 0, 0},
      {"flat spectrum 255", kSandboxPicture, 128, 128, 255, false, 30, 2.55f, 0},
      {"waveform 255, spectrum 0", kSandboxPicture, 255, 255, 0, false, 30, 0, 0},
      {"MIDI silence", kSandbox, 128, 128, 0, true, 10, 640, 0},
      {"MIDI silence", kSandboxPicture, 128, 128, 255, true, 10, 640, 0},
      {"MIDI one tick early", kSandbox, 128, 128, 0, true, 9, 0, 10},
      {"MIDI waveform 0", kSandboxPicture, 0, 0, 0, true, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.theme << " " << c.signal);
    StartTheme(e, c.theme);
    FillAudio(c.left, c.right, c.level);
    SetMidi(c.midi);
    themeDrift[0] = c.counter;
    Tick(c.theme);
    SetMidi(false);
    EXPECT_FLOAT_EQ(themeDrift[0], c.counterAfter);
    for (int i = 0; i < kCubes; ++i) {
      ASSERT_NEAR(UpVelocity(i), c.velocity, 1e-3) << i;
      ASSERT_EQ(Cube(i)->body->getLinearVelocity().x(), 0) << i;
    }
  }
  // The right half of the spectrum alone makes the same pair mean.
  StartTheme(e, kSandboxPicture);
  for (int i = 0; i < kAudioEntries; ++i) spectrum[i] = i < kChannelEntries ? 0 : 100;
  themeDrift[0] = 30;
  Tick(kSandboxPicture);
  EXPECT_FLOAT_EQ(UpVelocity(0), 0.5f);
  EXPECT_FLOAT_EQ(UpVelocity(511), 0.5f);
}

TEST_F(SandboxThemes, MidiLightsTheCubesOfHeldNotesAndScalesTheKicks) {
  StartTheme(e, kSandbox);
  midiNoteState[3].store(1);
  SetMidi(true, 0.3f);
  midiControlValue[2].store(0.0f);
  themeDrift[0] = 10;
  Tick(kSandbox);
  // Note k lights the k-th cube of the round, and every 128th after it.
  for (int i = 0; i < kCubes; ++i) {
    ASSERT_FLOAT_EQ(Diffuse(kWalls + i)[3], i % 128 == 3 ? 0.9f : 0.4f) << i;
    // With the third control at 0 a kick keeps a fifth of its strength.
    ASSERT_NEAR(UpVelocity(i), 256, 1e-3) << i;
  }
  // Between rounds nothing changes.
  midiNoteState[3].store(0);
  Tick(kSandbox);
  EXPECT_FLOAT_EQ(Diffuse(kWalls + 3)[3], 0.9f);
}

TEST_F(SandboxThemes, ACubeThatLeftTheRoomOnAnySideIsPutBackOnTheFloor) {
  // Cube 7 is past a wall's middle (the walls stand at x and z = +-1000, the
  // floor at y 0, the ceiling at 2000); cube 8 is inside, close to a corner.
  struct Place {
    const char* side;
    float outside[3];
  } places[] = {
      {"thrown high", {1500, 6000, -1500}}, {"above the ceiling", {0, 2100, 0}},
      {"fallen through the floor", {200, -66537, 300}}, {"just under the floor", {0, -1, 0}},
      {"left", {-1001, 500, 0}}, {"right", {1400, 60, 0}},
      {"front", {0, 60, -1001}}, {"back", {300, 900, 1200}},
  };
  struct Case {
    int theme;
    bool midi;
    float counter;
  } cases[] = {{kSandbox, false, 30}, {kSandboxPicture, false, 30}, {kSandbox, true, 10}};
  for (const Case& c : cases) {
    for (const Place& place : places) {
      SCOPED_TRACE(testing::Message() << c.theme << (c.midi ? " MIDI " : " ") << place.side);
      StartTheme(e, c.theme);
      Cube(7)->SetPosition(place.outside[0], place.outside[1], place.outside[2]);
      Cube(8)->SetPosition(990, 1990, -990);
      themeDrift[0] = c.counter;
      SetMidi(c.midi);
      Tick(c.theme);
      SetMidi(false);
      Model* lost = Cube(7);
      EXPECT_FLOAT_EQ(lost->position[1], 50);
      for (int k : {0, 2}) {
        EXPECT_GE(lost->position[k], -600);
        EXPECT_LT(lost->position[k], 600);
      }
      // Its body is placed there too, so the next step starts from the floor.
      const btVector3& origin = lost->body->getWorldTransform().getOrigin();
      EXPECT_FLOAT_EQ(origin.y(), 50);
      EXPECT_FLOAT_EQ(origin.x(), lost->position[0]);
      EXPECT_FLOAT_EQ(Cube(8)->position[1], 1990) << "a cube inside stays where it is";
      EXPECT_FLOAT_EQ(Cube(8)->position[0], 990);
    }
  }
}

TEST_F(SandboxThemes, ThePictureVariantPaintsEveryModelButTheFloor) {
  StartTheme(e, kSandbox);
  int16_t floorTiles = e->GetModel(1)->parts[0].groups[0].diffuseTexture;
  Tick(kSandbox, true);
  EXPECT_EQ(e->GetModel(1)->parts[0].groups[0].diffuseTexture, floorTiles);

  StartTheme(e, kSandboxPicture);
  floorTiles = e->GetModel(0)->parts[0].groups[0].diffuseTexture;
  ASSERT_NE(floorTiles, e->FindTexture("plain"));
  Tick(kSandboxPicture, true);
  EXPECT_EQ(e->GetModel(0)->parts[0].groups[0].diffuseTexture, floorTiles);
  for (int k = 1; k < kModels; ++k) {
    ASSERT_EQ(e->GetModel(k)->parts[0].groups[0].diffuseTexture, mediaTexture) << k;
  }
  EXPECT_EQ(mediaTexture, e->FindTexture("plain"));
}

TEST_F(SandboxThemes, TheCubesBounceInsideTheRoomThroughRealFrames) {
  // Silence kicks every cube up every 31 ticks; the floor and the walls keep
  // them in.
  StartTheme(e, kSandbox);
  themeDrift[0] = 0;
  float highest = 0;
  for (int n = 0; n < 120; ++n) {
    Tick(kSandbox);
    FakeClock::now += 16;
    e->RenderFrame();
    for (int i = 0; i < kCubes; i += 7) highest = std::fmax(highest, Cube(i)->position[1]);
  }
  EXPECT_GT(highest, 80);
  for (int i = 0; i < kCubes; ++i) {
    const float* p = Cube(i)->position;
    ASSERT_GT(p[1], -60) << i;
    ASSERT_LT(p[1], 2100) << i;
    ASSERT_LT(std::fabs(p[0]), 1050) << i;
    ASSERT_LT(std::fabs(p[2]), 1050) << i;
  }
}

// A stand-in for a loud master at the default sensitivity, as the audio feed
// stores it: the samples sit at full scale much of the time, so the waveform
// spans 128 - 512 .. 128 + 512, and a common part (the bass) makes its pair
// means kick the whole pile down on some rounds and up on others; the
// spectrum entries take either sign, mostly in the tens of thousands, one in
// thirty in the millions, as music's do. A fixed sequence, so every run hears
// the same minute.
void FillLoudMusic(uint32_t* state) {
  auto next = [state]() {
    *state = *state * 1664525u + 1013904223u;
    return (float)(*state >> 8) / (float)(1u << 24) * 2 - 1;
  };
  const float bass = next();
  for (int i = 0; i < kAudioEntries; ++i) {
    float sample = std::fmax(-1.0f, std::fmin(1.0f, 1.2f * bass + 0.8f * next()));
    waveform[i] = 128 + (int)(512 * sample);
    float v = next();
    float size = std::fabs(next()) < 0.03f ? 3e6f : 6e4f;
    spectrum[i] = (int)(size * v);
  }
}

bool InsideRoom(const float* p) {
  return std::fabs(p[0]) < 1000 && std::fabs(p[2]) < 1000 && p[1] > 0 && p[1] < 2000;
}

// A minute of it at 60 ticks a second, each tick an Update and a physics
// step on the clock, the poses read back as each draw reads them (drawing
// the frames would only add the rasteriser's time). Kicks of thousands of
// units a second, up from the floor and down into it, must neither carry a
// cube through a wall nor lose it for good: no cube is ever past a wall's
// middle after a step.
void ExpectAMinuteOfLoudMusicKeepsTheCubesIn(Engine* e, int theme) {
  StartTheme(e, theme);
  themeDrift[0] = 0;
  e->lastPhysicsStepMs = -1;
  const int64_t start = FakeClock::now;
  uint32_t state = 7;
  int mostOutside = 0, firstOutsideTick = 0;
  for (int n = 1; n <= 60 * 60; ++n) {
    FillLoudMusic(&state);
    Tick(theme);
    FakeClock::now = start + (int64_t)n * 1000 / 60;
    e->StepPhysics();
    int outside = 0;
    for (int i = 0; i < kCubes; ++i) {
      Model* cube = e->GetModel(kWalls + i);
      cube->SyncFromRigidBody();
      outside += !InsideRoom(cube->position);
    }
    if (outside > 0 && firstOutsideTick == 0) firstOutsideTick = n;
    mostOutside = std::max(mostOutside, outside);
  }
  int inside = 0;
  for (int i = 0; i < kCubes; ++i) inside += InsideRoom(e->GetModel(kWalls + i)->position);
  EXPECT_EQ(inside, kCubes) << "cubes inside the room after a minute";
  EXPECT_EQ(mostOutside, 0) << "cubes outside at once at worst, the first at tick " << firstOutsideTick;
}

TEST_F(SandboxThemes, AMinuteOfLoudMusicKeepsEveryCubeOfSandboxInTheRoom) {
  ExpectAMinuteOfLoudMusicKeepsTheCubesIn(e, kSandbox);
}

TEST_F(SandboxThemes, AMinuteOfLoudMusicKeepsEveryCubeOfSandboxWithPictureInTheRoom) {
  ExpectAMinuteOfLoudMusicKeepsTheCubesIn(e, kSandboxPicture);
}

TEST_F(SandboxThemes, ProtoformRipplesItsPlaneWithTheWaveformDownTheColumns) {
  StartTheme(e, kProtoform);
  ASSERT_EQ(e->objectCounts[kModelCount], 1);
  ASSERT_EQ(e->objectCounts[kWaveSurfaceCount], 1);
  EXPECT_FLOAT_EQ(e->fieldOfView, 120);
  EXPECT_FLOAT_EQ(-e->cameraPosition[1], 25);
  EXPECT_FLOAT_EQ(-e->cameraRotation[0], -90);
  Model* plane = e->GetModel(0);
  const MaterialGroup& group = plane->parts[0].groups[0];
  EXPECT_EQ(group.diffuseTexture, e->FindTexture("cdcover"));
  EXPECT_EQ(group.envTexture, e->FindTexture("space"));
  EXPECT_EQ(plane->frontFace, 2);
  EXPECT_FLOAT_EQ(plane->rotation[0], 180);
  WaveSurface* surface = e->GetWaveSurface(0);
  ASSERT_EQ(surface->attached, 1);
  ASSERT_EQ(surface->gridSide, 32);
  EXPECT_EQ(surface->enabled, 1);
  EXPECT_EQ(surface->interval, 0);
  // The grid of side 32 stretched to 8 x 6 its size.
  float extent[2] = {0, 0};
  for (int v = 0; v < plane->parts[0].vertexCount; ++v) {
    extent[0] = std::fmax(extent[0], plane->parts[0].vertices[3 * v]);
    extent[1] = std::fmax(extent[1], plane->parts[0].vertices[3 * v + 2]);
  }
  EXPECT_NEAR(extent[0] / extent[1], 8.0f / 6, 1e-4);

  // Sample j lands on row j mod 32, column j / 32: the left channel fills
  // the columns 0..15, the right one the rest.
  struct Case {
    const char* signal;
    int left, right, level;
    bool midi;
    float leftHeight, rightHeight;
  } cases[] = {
      {"silence", 128, 128, 255, false, 0, 0},
      {"255 and 0", 255, 0, 0, false, 12.7f, -12.8f},
      {"MIDI 0.3", 255, 0, 0, true, 0.635f, -0.64f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    FillAudio(c.left, c.right, c.level);
    SetMidi(c.midi);
    Tick(kProtoform);
    SetMidi(false);
    for (int v = 0; v < 1024; ++v) {
      ASSERT_FLOAT_EQ(Height(0, v), v % 32 < 16 ? c.leftHeight : c.rightHeight) << v;
    }
    EXPECT_FLOAT_EQ(Diffuse(0)[3], c.midi ? 0.3f : 1);
    EXPECT_EQ(surface->driveDuration, 200);
    EXPECT_FLOAT_EQ(surface->timeStep, 0.004f);
    EXPECT_FLOAT_EQ(surface->divisor, 0.02f);
  }
  Tick(kProtoform, true);
  EXPECT_EQ(group.diffuseTexture, e->FindTexture("cdcover"));
}

TEST_F(SandboxThemes, MountainsLiftsItsGridByTheChannelsAndTurnsIt) {
  StartTheme(e, kMountains);
  ASSERT_EQ(e->objectCounts[kModelCount], 2);
  EXPECT_FLOAT_EQ(e->fieldOfView, 60);
  EXPECT_FLOAT_EQ(e->cameraPosition[2], -90);
  EXPECT_FLOAT_EQ(-e->cameraPosition[1], 50);
  EXPECT_FLOAT_EQ(-e->cameraRotation[0], -45);
  Model* backdrop = e->GetModel(0);
  Model* grid = e->GetModel(1);
  EXPECT_EQ(backdrop->anchor, 2);
  EXPECT_EQ(backdrop->parts[0].groups[0].diffuseTexture, e->FindTexture("rgb"));
  EXPECT_FLOAT_EQ(-backdrop->position[2], 2000);
  EXPECT_EQ(grid->primitive, (int)GL_LINES);
  EXPECT_EQ(grid->parts[0].groups[0].diffuseTexture, e->FindTexture("cdcover"));
  EXPECT_EQ(grid->parts[0].groups[0].envTexture, e->FindTexture("bubble"));
  ASSERT_EQ(e->objectCounts[kDynamicTextureCount], 1);
  DynamicTexture* scroll = e->GetDynamicTexture(0);
  EXPECT_EQ(scroll->enabled, 1);
  EXPECT_EQ(scroll->targetModel, 0);
  EXPECT_EQ(scroll->scrollInterval, 30);
  EXPECT_FLOAT_EQ(scroll->scrollStep[0], 0.001f);
  EXPECT_EQ(scroll->scrollStep[1], 0);
  GlowEffect* glow = e->GetGlowEffect();
  if (HasCombineModes(e)) {
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->enabled, 1);
    EXPECT_EQ(glow->taps, 4);
    EXPECT_EQ(glow->spread, 2);
  } else {
    EXPECT_EQ(glow, nullptr);
  }

  struct Case {
    const char* signal;
    int left, right, level;
    bool midi;
    float leftHeight, rightHeight, grey;
  } cases[] = {
      {"silence", 128, 128, 255, false, 0, 0, 1},
      {"255 and 0", 255, 0, 0, false, 25.4f, -25.6f, 1},
      {"MIDI 0.3", 255, 0, 0, true, 7.62f, -7.68f, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    FillAudio(c.left, c.right, c.level);
    SetMidi(c.midi);
    Tick(kMountains);
    SetMidi(false);
    for (int v = 0; v < 1024; ++v) ASSERT_FLOAT_EQ(Height(1, v), v < 512 ? c.leftHeight : c.rightHeight) << v;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(Diffuse(0)[k], c.grey);
  }

  // The change tick draws a turn in [-0.2, 0.24); MIDI scales it by c2, so
  // c2 = 0 stops the grid, and the angle stays within a revolution.
  for (int n = 0; n < 20; ++n) {
    Tick(kMountains, true);
    ASSERT_GE(themeDrift[1], -0.2f);
    ASSERT_LT(themeDrift[1], 0.24f);
  }
  themeDrift[1] = 0.1f;
  grid->rotation[1] = 10;
  Tick(kMountains);
  EXPECT_FLOAT_EQ(grid->rotation[1], 10.1f);
  SetMidi(true, 0.5f);
  Tick(kMountains);
  EXPECT_FLOAT_EQ(grid->rotation[1], 10.15f);
  midiControlValue[2].store(0.0f);
  Tick(kMountains);
  EXPECT_FLOAT_EQ(grid->rotation[1], 10.15f);
  SetMidi(false);
  grid->rotation[1] = 359.95f;
  Tick(kMountains);
  EXPECT_NEAR(grid->rotation[1], 0.05f, 1e-3);
}

TEST_F(SandboxThemes, AGridOfFewerVerticesGetsTheHeightsItHas) {
  StartTheme(e, kMountains);
  Model* grid = e->GetModel(1);
  ASSERT_TRUE(Model::CreateProceduralPart(grid, 100, 10));
  FillAudio(255, 255, 0);
  Tick(kMountains);
  for (int v = 0; v < 100; ++v) ASSERT_FLOAT_EQ(Height(1, v), 25.4f) << v;
}

TEST_F(SandboxThemes, UpdatesSkipObjectsTheSceneLacks) {
  for (int theme : kSurfaceThemes) RunThemeOnMissingObjects(e, theme);
}

TEST_F(SandboxThemes, WithoutTheirModelsTheThemesStillRun) {
  ASSERT_EQ(e->SetResourcePaths(testing_support::PathThatCannotExist("lumivex-bundle").c_str()), 1);
  // Models that did not load get no body and no kick; the wave surface finds
  // no grid and Protoform's Update leaves it alone.
  StartTheme(e, kSandbox);
  ASSERT_EQ(e->objectCounts[kModelCount], kModels);
  for (int k = 0; k < kModels; ++k) ASSERT_EQ(e->GetModel(k)->body, nullptr) << k;
  themeDrift[0] = 30;
  Tick(kSandbox);
  EXPECT_EQ(themeDrift[0], 0);
  StartTheme(e, kProtoform);
  EXPECT_EQ(e->GetWaveSurface(0)->attached, 0);
  FillAudio(255, 0, 255);
  Tick(kProtoform, true);
  StartTheme(e, kMountains);
  EXPECT_EQ(e->GetDynamicTexture(0)->enabled, 0);
  SetMidi(true);
  Tick(kMountains, true);
  SetMidi(false);
}

LUMIVEX_THEME_SMOKE_SUITES(SandboxThemesSmoke, SandboxThemes, SandboxThemesEmptyFolder, ThemeScratchTest,
                           kSurfaceThemes);

}  // namespace
