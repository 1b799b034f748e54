// Particle systems: the ramp of live particles, respawning, motion per tick,
// the setters' limits, attachments, and the additive draw on a real context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"
#include "support/TestPattern.h"

namespace {

using testing_support::EngineTest;
using testing_support::FakeClock;

const float kRight[3] = {1, 0, 0};
const float kUp[3] = {0, 1, 0};

// Update reads only the engine clock, so these run on a bare record; the
// test moves nowMs itself.
class ParticleLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    e = (Engine*)calloc(1, sizeof(Engine));
    e->nowMs = 1000;
    srand(1234);
    s = new ParticleSystem();
    s->Init(e);
  }
  void TearDown() override {
    s->FreeArrays();
    delete s;
    free(e);
  }
  // One update with the tick due, then the timer moved on as Render does.
  void Tick() {
    e->nowMs = s->nextTick;
    s->Update(kRight, kUp);
    s->nextTick = e->nowMs + s->tickInterval;
  }
  Engine* e = nullptr;
  ParticleSystem* s = nullptr;
};

TEST_F(ParticleLogic, StartsWithTheDefaults) {
  EXPECT_EQ(s->count, 50);
  EXPECT_EQ(s->liveCount, 0);
  EXPECT_EQ(s->emitRate, 1);
  EXPECT_EQ(s->maxLife, 20);
  EXPECT_EQ(s->size, 10);
  EXPECT_EQ(s->depthMode, 1);
  EXPECT_EQ(s->blendMode, 1);
  EXPECT_EQ(s->lifeDecrement, 1);
  EXPECT_EQ(s->attachedModel, -1);
  EXPECT_EQ(s->active, 0);
  EXPECT_EQ(s->nextTick, 1010);
  EXPECT_EQ(s->tickInterval, 10);
  EXPECT_EQ(s->endColor[3], 1);
  for (int i = 0; i < s->count; ++i) {
    ASSERT_EQ(s->particles[i].life, 0);
    const float* uv = s->texCoords + 8 * i;
    const float expected[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    for (int k = 0; k < 8; ++k) ASSERT_EQ(uv[k], expected[k]);
  }
}

TEST_F(ParticleLogic, LiveParticlesRampByTheEmitRate) {
  struct Case {
    int rate, count;
    std::vector<int> live;  // liveCount after each update
  } cases[] = {
      {1, 50, {2, 4, 6}},
      {3, 50, {4, 8, 12}},
      {0, 5, {1, 2, 3, 4, 5, 5}},
      {100, 50, {50, 50}},
      {-1, 50, {0, 0}},
  };
  for (const Case& c : cases) {
    ParticleSystem system;
    system.Init(e);
    system.SetEmitRate(c.rate);
    system.SetCount(c.count);
    for (size_t k = 0; k < c.live.size(); ++k) {
      system.Update(kRight, kUp);
      EXPECT_EQ(system.liveCount, c.live[k]) << "rate " << c.rate << " update " << k;
    }
    system.FreeArrays();
  }
  // The documented fill: all 50 from the 25th update on.
  for (int k = 0; k < 24; ++k) s->Update(kRight, kUp);
  EXPECT_EQ(s->liveCount, 48);
  s->Update(kRight, kUp);
  EXPECT_EQ(s->liveCount, 50);
}

TEST_F(ParticleLogic, RespawnsAtTheEmitterWithinItsBox) {
  s->SetPosition(3, -4, 5);
  s->SetEmitBox(0, 0, 0);
  s->SetEmitRate(49);
  s->Update(kRight, kUp);
  for (int i = 0; i < 50; ++i) {
    const Particle& p = s->particles[i];
    ASSERT_EQ(p.position[0], 3);
    ASSERT_EQ(p.position[1], -4);
    ASSERT_EQ(p.position[2], -5) << "z is stored negated";
    ASSERT_GE(p.life, 1);
    ASSERT_LE(p.life, 20);
  }

  s->SetCount(400);
  s->SetEmitRate(400);
  s->SetEmitBox(50, 50, 50);
  s->Update(kRight, kUp);
  float lowest[3] = {1e9f, 1e9f, 1e9f}, highest[3] = {-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < 400; ++i) {
    for (int a = 0; a < 3; ++a) {
      float offset = s->particles[i].position[a] - s->position[a];
      ASSERT_GE(offset, -50);
      ASSERT_LE(offset, 50);
      ASSERT_EQ(offset, std::round(offset)) << "integer offsets";
      lowest[a] = std::fmin(lowest[a], offset);
      highest[a] = std::fmax(highest[a], offset);
    }
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_LT(lowest[a], -40);
    EXPECT_GT(highest[a], 40);
  }
}

TEST_F(ParticleLogic, VelocityAndColourRangesAtRespawn) {
  s->SetCount(500);
  s->SetEmitRate(500);
  s->SetSpeed(2);
  s->SetMaxLife(10);
  s->SetStartColor(1, 0.5f, 0, 1);
  s->SetEndColor(0, 0.5f, 1, 0);
  s->Update(kRight, kUp);
  for (int i = 0; i < 500; ++i) {
    const Particle& p = s->particles[i];
    for (int a = 0; a < 3; ++a) {
      ASSERT_GE(p.velocity[a], -2.0f);
      ASSERT_LE(p.velocity[a], 1.96f + 1e-6f);
      float steps = (p.velocity[a] / 2 + 1) * 50;
      ASSERT_NEAR(steps, std::round(steps), 1e-4) << "rand() % 100 / 50 in float";
    }
    ASSERT_GE(p.life, 1);
    ASSERT_LE(p.life, 10);
    float life = (float)p.life;
    ASSERT_FLOAT_EQ(p.colorStep[0], -1 / life);
    ASSERT_FLOAT_EQ(p.colorStep[1], 0);
    ASSERT_FLOAT_EQ(p.colorStep[2], 1 / life);
    ASSERT_FLOAT_EQ(p.colorStep[3], -1 / life);
    ASSERT_EQ(p.color[0], 1);
    ASSERT_EQ(p.color[1], 0.5f);
  }

  // Random colours: the system's own start colour changes at every respawn,
  // in hundredths, with alpha 1.
  s->SetRandomColor(1);
  s->SetCount(100);
  s->liveCount = 0;
  s->SetEmitRate(100);
  s->Update(kRight, kUp);
  for (int c = 0; c < 3; ++c) {
    ASSERT_GE(s->startColor[c], 0);
    ASSERT_LE(s->startColor[c], 1);
    ASSERT_NEAR(s->startColor[c] * 100, std::round(s->startColor[c] * 100), 1e-3);
  }
  EXPECT_EQ(s->startColor[3], 1);
  EXPECT_EQ(s->particles[99].color[0], s->startColor[0]);
  EXPECT_NE(s->particles[0].color[0] + s->particles[0].color[1], s->particles[99].color[0] + s->particles[99].color[1]);
}

TEST_F(ParticleLogic, ParticlesOfAlphaZeroOrLessGetNoBillboardAndTheRestKeepTheirOrder) {
  s->SetCount(5);
  s->SetEmitRate(10);
  s->manualParticles = 1;
  s->SetMaxLife(1000);
  s->Update(kRight, kUp);  // all five live, respawned
  ASSERT_EQ(s->liveCount, 5);
  const float alphas[5] = {1, 0, -0.5f, 0.25f, 0};
  for (int i = 0; i < 5; ++i) {
    Particle& p = s->particles[i];
    p.position[0] = 10.0f * i;
    p.position[1] = p.position[2] = 0;
    for (int c = 0; c < 3; ++c) p.color[c] = 0.5f;
    p.color[3] = alphas[i];
  }
  s->Update(kRight, kUp);
  EXPECT_EQ(s->liveCount, 5) << "hidden particles stay live";
  ASSERT_EQ(s->drawnCount, 2);
  // Slot 0 is particle 0's, slot 1 particle 3's: upper-left corner x, and
  // the colour of every corner.
  EXPECT_EQ(s->corners[0], 0 - 1);
  EXPECT_EQ(s->corners[12], 30 - 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->colors[16 + 4 * k + 3], 0.25f);

  for (int i = 0; i < 5; ++i) s->particles[i].color[3] = 0;
  s->Update(kRight, kUp);
  EXPECT_EQ(s->drawnCount, 0);
}

TEST_F(ParticleLogic, AdvancesOncePerDueTickAndRespawnsWhenLifeRunsOut) {
  s->SetCount(1);
  s->SetMaxLife(3);
  s->SetSpeed(1);
  s->SetDrift(0.5f, 0, 0);
  s->SetGravity(0, -1, 0);
  s->Update(kRight, kUp);  // respawn, not advanced in the same visit
  Particle start = s->particles[0];
  ASSERT_GE(start.life, 1);

  // Not due: nothing moves, the billboard is still written.
  s->Update(kRight, kUp);
  EXPECT_EQ(s->particles[0].position[0], start.position[0]);
  EXPECT_EQ(s->particles[0].life, start.life);
  EXPECT_EQ(s->corners[0], start.position[0] - 1);
  EXPECT_EQ(s->corners[1], start.position[1] + 1);

  Tick();
  const Particle& p = s->particles[0];
  if (start.life > 1) {
    EXPECT_EQ(p.life, start.life - 1);
    EXPECT_FLOAT_EQ(p.position[0], start.position[0] + 0.5f + start.velocity[0]);
    EXPECT_FLOAT_EQ(p.position[1], start.position[1] + start.velocity[1]) << "gravity of before the tick";
    EXPECT_FLOAT_EQ(p.gravityVelocity[1], -1);
    EXPECT_FLOAT_EQ(p.color[0], start.color[0] + start.colorStep[0]);
    Tick();
    EXPECT_FLOAT_EQ(p.position[1], start.position[1] + 2 * start.velocity[1] - 1);
  }
  // Run the life out: the tick that reaches 0 is followed by a respawn.
  int guard = 0;
  while (s->particles[0].life > 0 && guard++ < 10) Tick();
  EXPECT_EQ(s->particles[0].life, 0);
  Tick();
  EXPECT_GE(s->particles[0].life, 1);
  EXPECT_EQ(s->particles[0].gravityVelocity[1], 0);
}

TEST_F(ParticleLogic, ALifeSteppingPastZeroRespawns) {
  s->SetCount(1);
  s->SetMaxLife(2);
  s->SetLifeDecrement(5);
  s->SetPosition(7, 0, 0);
  s->Update(kRight, kUp);
  s->particles[0].position[0] = 100;
  Tick();  // 1 or 2 minus 5: below zero
  ASSERT_LT(s->particles[0].life, 0);
  Tick();
  EXPECT_GE(s->particles[0].life, 1);
  EXPECT_EQ(s->particles[0].position[0], 7) << "back at the emitter";
}

TEST_F(ParticleLogic, ManualParticlesKeepWhatTheThemeWrote) {
  s->SetCount(2);
  s->SetMaxLife(1);
  s->manualParticles = 1;
  Particle& p = s->particles[0];
  p.position[0] = 42;
  p.velocity[1] = 3;
  p.color[2] = 0.25f;
  p.colorStep[2] = 0.5f;
  s->Update(kRight, kUp);
  EXPECT_EQ(p.life, 1);
  EXPECT_EQ(p.position[0], 42);
  EXPECT_EQ(p.color[2], 0.25f);
  Tick();  // advanced: life 0, moved by its own velocity
  EXPECT_EQ(p.life, 0);
  EXPECT_EQ(p.position[1], 3);
  EXPECT_EQ(p.color[2], 0.75f);
  Tick();  // respawn renews only the life
  EXPECT_EQ(p.life, 1);
  EXPECT_EQ(p.position[0], 42);
  EXPECT_EQ(p.position[1], 3);
  EXPECT_EQ(p.velocity[1], 3);
  EXPECT_EQ(p.color[2], 0.75f);
}

TEST_F(ParticleLogic, LifeDecrementZeroNeverAgesAndRecoloursAtOnce) {
  s->SetCount(10);
  s->SetLifeDecrement(0);
  s->SetEmitRate(4);
  s->Update(kRight, kUp);  // particles 0..4 spawned, 5..9 still dead
  std::vector<int> lives;
  for (int i = 0; i < 5; ++i) lives.push_back(s->particles[i].life);
  for (int k = 0; k < 30; ++k) Tick();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s->particles[i].life, lives[i]) << i;
  s->SetStartColor(0.2f, 0.4f, 0.6f, 0.8f);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s->particles[i].color[0], 0.2f) << i;
    EXPECT_EQ(s->particles[i].color[3], 0.8f) << i;
  }
  // With ageing on, only the start colour changes.
  s->SetLifeDecrement(1);
  s->SetStartColor(1, 1, 1, 1);
  EXPECT_EQ(s->particles[0].color[0], 0.2f);
}

TEST_F(ParticleLogic, SettersStoreAndClampTheirValues) {
  s->SetDepthMode(0);
  EXPECT_EQ(s->depthMode, 0);
  s->SetDepthMode(2);
  EXPECT_EQ(s->depthMode, 0) << "other values are ignored";
  s->SetDepthMode(1);
  EXPECT_EQ(s->depthMode, 1);
  s->SetFollowModel(1);
  EXPECT_EQ(s->worldSpace, 0);
  s->SetFollowModel(0);
  EXPECT_EQ(s->worldSpace, 1);
  s->SetBlendMode(0x102);
  EXPECT_EQ(s->blendMode, 2);
  s->SetLifeDecrement(0x100);
  EXPECT_EQ(s->lifeDecrement, 0);
  s->SetEmitBox(1.5f, 2, 3);
  EXPECT_EQ(s->emitBox[0], 3);
  EXPECT_EQ(s->emitBox[2], 6);

  // Values that would give a modulo by zero at the next respawn.
  struct Case {
    int maxLife;
    float box;
    int storedLife;
  } cases[] = {{0, -0.5f, 1}, {-7, -100, 1}, {1, NAN, 1}, {70000, 1e20f, INT16_MAX}};
  for (const Case& c : cases) {
    s->SetMaxLife(c.maxLife);
    s->SetEmitBox(c.box, c.box, c.box);
    EXPECT_EQ(s->maxLife, c.storedLife) << c.maxLife;
    EXPECT_GE(s->emitBox[0], 0) << c.box;
    s->SetCount(3);
    s->SetEmitRate(2);
    s->Update(kRight, kUp);
    EXPECT_GE(s->particles[0].life, 1);
  }
  // A life written straight into the record gets the same floor.
  s->maxLife = 0;
  s->SetCount(1);
  s->Update(kRight, kUp);
  EXPECT_EQ(s->particles[0].life, 1);
}

TEST_F(ParticleLogic, CountsBelowOneDoNothing) {
  s->SetEmitRate(9);
  s->Update(kRight, kUp);
  ASSERT_EQ(s->liveCount, 10);
  for (int n : {0, -5}) {
    s->SetCount(n);
    EXPECT_EQ(s->count, 0);
    EXPECT_EQ(s->particles, nullptr);
    s->Update(kRight, kUp);
    EXPECT_EQ(s->liveCount, 10) << "SetCount keeps liveCount";
    s->SetStartColor(1, 0, 0, 1);
  }
  // Raising the count again: every particle is dead and the ramp resumes.
  s->SetCount(20);
  s->Update(kRight, kUp);
  EXPECT_EQ(s->liveCount, 20);
}

TEST_F(ParticleLogic, AttachmentsStopAt998) {
  for (int k = 1; k <= 998; ++k) {
    ASSERT_EQ(s->AddAttachment(3, 0, k, 1, 2, 3), k);
  }
  EXPECT_EQ(s->AddAttachment(4, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(s->attachmentCount, 998);
  EXPECT_EQ(s->attachedModel, 3) << "a refused attachment changes nothing";
  EXPECT_EQ(s->attachments[997].vertex, 998);
  EXPECT_EQ(s->attachmentOffsets[997][2], 3);
}

// The additive pass on a real context: camera at the origin looking down -z,
// a white 8 x 8 texture in slot 5.
class ParticleDraw : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    srand(99);
    whiteSlot = MakeTexture(255);
  }
  int MakeTexture(unsigned char value, int slot = 5) {
    while (slot != 0 && e->textures[slot].inUse) ++slot;
    if (e->textures[slot].inUse) e->textures[slot].Release();
    std::vector<unsigned char> pixels(8 * 8 * 4, value);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    TextureSlot& t = e->textures[slot];
    t.glName = name;
    t.inUse = 1;
    t.channels = 4;
    t.width = t.height = 8;
    return slot;
  }
  ParticleSystem* AddSystem(float z, float size, float r, float g, float b, float a) {
    int index = e->AddParticleSystem();
    ParticleSystem* s = e->GetParticleSystem(index);
    s->SetCount(1);
    s->SetPosition(0, 0, z);
    s->SetSize(size);
    s->SetTexture(whiteSlot);
    s->SetLifeDecrement(0);
    s->SetStartColor(r, g, b, a);
    s->SetEndColor(r, g, b, a);
    s->SetActive(1);
    return s;
  }
  // Draws one frame's world and reads the back buffer before it is shown.
  std::vector<unsigned char> DrawAndRead() {
    FakeClock::now += 20;
    EXPECT_EQ(e->BeginFrame(), 1);
    e->DrawWorld();
    std::vector<unsigned char> pixels(width * height * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    e->EndFrame();
    return pixels;
  }
  const unsigned char* At(const std::vector<unsigned char>& p, int x, int y) {
    return &p[(y * width + x) * 4];
  }
  int whiteSlot = 0;
};

TEST_F(ParticleDraw, OverlappingSystemsAddUpAndStayInsideTheirSquare) {
  // Two half-red billboards at the same place add to full red; the
  // half-green one at the edge of the view does not reach the middle.
  AddSystem(50, 5, 0.5f, 0, 0, 1);
  AddSystem(60, 5, 0.5f, 0, 0, 1);
  AddSystem(50, 1, 0, 0.5f, 0, 1)->SetPosition(-40, 0, 50);
  std::vector<unsigned char> p = DrawAndRead();
  const unsigned char* middle = At(p, width / 2, height / 2);
  EXPECT_NEAR(middle[0], 255, 2);
  EXPECT_EQ(middle[1], 0);
  // The square spans 10 of the 58 units of the view's height at distance 50
  // (the default field of view of 60): nothing reaches the window's edges.
  EXPECT_EQ(At(p, width / 2, height - 2)[0], 0);
  EXPECT_EQ(At(p, 2, height / 2)[0], 0);
  EXPECT_EQ(e->trianglesDrawn, 6);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ParticleDraw, AlphaBlendModeAndUntexturedSlotZero) {
  // Blend mode 0 mixes instead of adding: half red over black is half red.
  ParticleSystem* s = AddSystem(50, 5, 1, 0, 0, 0.5f);
  s->SetBlendMode(0);
  std::vector<unsigned char> p = DrawAndRead();
  EXPECT_NEAR(At(p, width / 2, height / 2)[0], 128, 2);

  // Slot 0 holds the font after a reset (or nothing); a particle whose
  // texture failed to load is drawn as a plain square of its colour.
  e->ClearScene();
  MakeTexture(0, 0);  // a black, clear atlas where the font would be
  s = AddSystem(50, 5, 0, 1, 0, 1);
  s->SetTexture(0);
  p = DrawAndRead();
  for (int dx : {-3, 0, 3}) {
    const unsigned char* px = At(p, width / 2 + dx, height / 2 + dx);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255) << dx;
  }
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "texturing is on again for what follows";
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ParticleDraw, CulledInactiveAndEmptySystemsDrawNothingAndKeepTheirState) {
  // Depth mode 0: an emitter behind the camera culls the whole system, even
  // with its particle placed in view.
  ParticleSystem* culled = AddSystem(50, 5, 1, 1, 1, 1);
  culled->SetDepthMode(0);
  culled->SetPosition(0, 0, -50);
  culled->manualParticles = 1;
  culled->Render();  // outside a frame: only the cull test
  int64_t tick = culled->nextTick;
  std::vector<unsigned char> p = DrawAndRead();
  EXPECT_EQ(At(p, width / 2, height / 2)[0], 0);
  EXPECT_EQ(culled->nextTick, tick);
  EXPECT_EQ(culled->liveCount, 0);

  e->ClearScene();
  ParticleSystem* idle = AddSystem(50, 5, 1, 1, 1, 1);
  DrawAndRead();
  ASSERT_EQ(idle->liveCount, 1);
  // Active, the same system lights the middle of the frame.
  p = DrawAndRead();
  ASSERT_GT(At(p, width / 2, height / 2)[0], 200) << "the active system drew nothing";
  Particle before = idle->particles[0];
  idle->SetActive(0);
  p = DrawAndRead();
  EXPECT_EQ(At(p, width / 2, height / 2)[0], 0);
  EXPECT_EQ(idle->particles[0].life, before.life);

  // A count lowered to 0 keeps liveCount but draws nothing.
  idle->SetActive(1);
  idle->SetCount(0);
  EXPECT_EQ(idle->Render(), 0);
  p = DrawAndRead();
  EXPECT_EQ(At(p, width / 2, height / 2)[0], 0);
  EXPECT_EQ(e->trianglesDrawn, 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ParticleDraw, AnEmitterOutsideTheViewDrawsOnlyWhenItsParticlesCanReachIn) {
  // Depth mode 0, the emitter far left of the view: pulled right by their
  // gravity the particles cross it within their life; pulled left, or not
  // moving at all, they never can, and the system is skipped untouched.
  struct Case {
    float gravity, speed;
    bool drawn;
  } cases[] = {{0.3f, 0.1f, true}, {-0.3f, 0.1f, false}, {0, 0, false}};
  for (const Case& c : cases) {
    e->ClearScene();
    ParticleSystem* stream = AddSystem(50, 2, 1, 1, 1, 1);
    stream->SetCount(200);
    stream->SetDepthMode(0);
    stream->SetLifeDecrement(1);
    stream->SetMaxLife(100);
    stream->SetPosition(-200, 0, 50);
    stream->SetGravity(c.gravity, 0, 0);
    stream->SetSpeed(c.speed);
    int64_t tick = stream->nextTick;
    int lit = 0;
    for (int frame = 0; frame < 60; ++frame) {
      std::vector<unsigned char> p = DrawAndRead();
      for (size_t k = 0; k < p.size(); k += 4) lit += p[k] > 0;
    }
    EXPECT_EQ(lit > 0, c.drawn) << "gravity " << c.gravity;
    if (!c.drawn) {
      EXPECT_EQ(stream->liveCount, 0) << "gravity " << c.gravity;
      EXPECT_EQ(stream->nextTick, tick);
    }
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ParticleDraw, AttachedSystemsEmitFromExistingVerticesOnly) {
  int model = e->AddModel("no such model", false);
  Model* m = e->GetModel(model);
  ASSERT_TRUE(Model::CreateProceduralPart(m, 2, 1));
  m->enabled = 1;
  m->parts[0].vertices[0] = -20;  // vertex 0 left of the middle
  m->parts[0].vertices[3] = 20;   // vertex 1 right of it
  // The model sits 50 in front of the camera; its first draw finds it
  // visible.
  m->ComputeBounds();
  m->SetPosition(0, 0, 50);
  int index = e->AddParticleSystemFor(model);
  ParticleSystem* s = e->GetParticleSystem(index);
  s->SetCount(2);
  s->SetSize(3);
  s->SetTexture(whiteSlot);
  s->SetFollowModel(0);  // world space: the model's matrix places the points
  s->SetStartColor(1, 1, 1, 1);
  s->SetEndColor(1, 1, 1, 1);
  s->SetMaxLife(1000);
  s->SetActive(1);
  // A missing part, a missing vertex, a negative one: all skipped.
  EXPECT_EQ(s->AddAttachment(model, 3, 0, 0, 0, 0), 1);
  EXPECT_EQ(s->AddAttachment(model, 0, 2, 0, 0, 0), 2);
  EXPECT_EQ(s->AddAttachment(model, 0, -1, 0, 0, 0), 3);
  EXPECT_EQ(s->AddAttachment(model, 0, 1, 0, 0, 0), 4);
  std::vector<unsigned char> p = DrawAndRead();
  // One valid attachment: the ramp grew once, both particles at vertex 1.
  EXPECT_EQ(s->liveCount, 2);
  EXPECT_FLOAT_EQ(s->particles[0].position[0], 20);
  EXPECT_FLOAT_EQ(s->particles[1].position[2], -50);
  float halfWidth = 50 * std::tan(30 * M_PI / 180) * width / height;
  int right = width / 2 + (int)(20 / halfWidth * width / 2);
  EXPECT_GT(At(p, right, height / 2)[0], 200);
  EXPECT_EQ(At(p, width / 2 - (right - width / 2), height / 2)[0], 0);

  // A hidden part, then a disabled model: nothing drawn, the timer still runs.
  m->parts[0].visible = 0;
  int64_t tick = s->nextTick;
  p = DrawAndRead();
  EXPECT_EQ(At(p, right, height / 2)[0], 0);
  m->parts[0].visible = 1;
  m->enabled = 0;
  p = DrawAndRead();
  EXPECT_EQ(At(p, right, height / 2)[0], 0);
  EXPECT_GT(s->nextTick, tick);
  // A model slot that holds nothing.
  m->enabled = 1;
  s->attachedModel = 500;
  p = DrawAndRead();
  EXPECT_EQ(At(p, right, height / 2)[0], 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ParticleDraw, BillboardsAddedOverThePictureAndDrawnLargeCoverOnlyTheLitBoxAndLookTheSame) {
  // Drawn at least as wide as the texture, a billboard reads only the
  // full-size level, where the box leaves out only black texels, so the
  // picture is the whole square's.
  float lit[4];
  const int sprite = testing_support::ExpectALitBoxDrawsLikeTheWholeSprite(e, [&](int slot, float size) {
    e->ClearScene();
    ParticleSystem* s = AddSystem(50, size, 1, 1, 1, 1);
    s->SetTexture(slot);
    std::vector<unsigned char> picture = DrawAndRead();
    memcpy(lit, e->textures[slot].litBox, sizeof lit);
    EXPECT_FLOAT_EQ(s->texCoords[2], lit[2]) << "drawn large: trimmed to the box";
    return picture;
  });
  ASSERT_GT(sprite, 0);
  // Drawn a few pixels wide it reads coarse levels, whose texels reach past
  // the box; mixed in, a black texel darkens. Both keep the whole square.
  struct Case {
    const char* what;
    float distance;
    int blendMode;
  } cases[] = {{"far away", 800, 1}, {"mixed", 50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e->ClearScene();
    ParticleSystem* s = AddSystem(c.distance, 6, 1, 1, 1, 1);
    s->SetTexture(sprite);
    s->SetBlendMode(c.blendMode);
    DrawAndRead();
    ASSERT_EQ(s->drawnCount, 1);
    const float whole[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(s->texCoords[k], whole[k]) << k;
  }
}

}  // namespace
