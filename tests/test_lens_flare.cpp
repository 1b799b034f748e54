// Lens flares: the setters, the occlusion fade as a state machine (an
// injected visibility and the test's clock), the chain presets, and the
// draw in a real GL context through the frame pipeline: occlusion behind an
// opaque quad, culling per depth mode, the render-to-texture behaviour and
// flares sitting on a model's vertices.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"
#include "support/TestPattern.h"

namespace {

using testing_support::EngineTest;
using testing_support::FakeClock;

bool gVisible = true;
int gVisibilityReads = 0;
bool InjectedVisibility(Engine*, const float*) {
  ++gVisibilityReads;
  return gVisible;
}

class LensFlareTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    gVisible = true;
    gVisibilityReads = 0;
  }
  LensFlare* AddFlare(float z = 50, float size = 5) {
    LensFlare* f = e->GetLensFlare(e->AddLensFlare());
    f->SetPosition(0, 0, z);
    f->SetSize(size);
    f->SetColor(1, 0.5f, 0.25f, 1);
    f->SetEnabled(1);
    return f;
  }
  // One frame through the pipeline, read from the back buffer before it is
  // shown; the clock moves on by advanceMs first.
  std::vector<uint8_t> DrawFrame(int advanceMs = 20) {
    FakeClock::now += advanceMs;
    EXPECT_EQ(e->BeginFrame(), 1);
    e->DrawWorld();
    std::vector<uint8_t> pixels(width * height * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    e->EndFrame();
    return pixels;
  }
  const uint8_t* At(const std::vector<uint8_t>& p, int x, int y) { return &p[(y * width + x) * 4]; }
  const uint8_t* Middle(const std::vector<uint8_t>& p) { return At(p, width / 2, height / 2); }
  // An opaque white square of side 40 at distance 20, in front of the
  // flares at 50.
  Model* AddWall() {
    Model* m = e->GetModel(e->AddModel("no such model", false));
    EXPECT_TRUE(Model::CreateProceduralPart(m, 4, 2));
    const float v[12] = {-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, 20, 0};
    const uint16_t i[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 12; ++k) m->parts[0].vertices[k] = v[k];
    for (int k = 0; k < 6; ++k) m->parts[0].groups[0].indices[k] = i[k];
    m->ComputeNormals();
    m->ComputeBounds();
    m->SetFrustumCulling(0);
    m->SetPosition(0, 0, 20);
    m->SetEnabled(1);
    return m;
  }
};

TEST_F(LensFlareTest, SettersStoreClampAndRefuse) {
  LensFlare* f = e->GetLensFlare(e->AddLensFlare());
  EXPECT_EQ(f->depthMode, 2);
  EXPECT_EQ(f->attachedModel, -1);
  EXPECT_EQ(f->enabled, 0);
  EXPECT_EQ(f->size, 0);
  EXPECT_EQ(f->fadeStep, 25);
  EXPECT_EQ(f->fadeInterval, 10);
  EXPECT_EQ(f->segments, 6);
  EXPECT_EQ(f->flashAlpha, 1);
  EXPECT_EQ(f->nextFadeTime, e->nowMs + 10);

  f->SetPosition(1, 2, 3);
  EXPECT_EQ(f->position[2], -3);
  struct DepthCase {
    int given, stored;
  };
  for (DepthCase c : {DepthCase{0, 0}, {1, 1}, {3, 1}, {-1, 1}, {2, 2}}) {
    f->SetDepthMode(c.given);
    EXPECT_EQ(f->depthMode, c.stored) << c.given;
  }
  struct FadeCase {
    int n, interval, step;
  };
  for (FadeCase c : {FadeCase{1, 1, 255}, {5, 5, 51}, {11, 11, 23}, {0, 1, 255}, {-4, 1, 255}}) {
    f->SetFadeSteps(c.n);
    EXPECT_EQ(f->fadeInterval, c.interval) << c.n;
    EXPECT_EQ(f->fadeStep, c.step) << c.n;
  }
  f->SetChain(24, 1, 0.5f, 0.25f);
  EXPECT_EQ(f->segments, 24);
  EXPECT_EQ(f->filled, 1);
  EXPECT_EQ(f->chainIntensity, 0.5f);
  EXPECT_EQ(f->flashAlpha, 0.25f);
  f->SetChain(-2, 0, 1, 0);  // a fan needs a rim; a negative count would never end
  EXPECT_EQ(f->segments, 3);
  const float c[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  f->SetColorVec(c);
  EXPECT_EQ(f->color[3], 0.4f);

  for (int k = 1; k <= kMaxAttachments; ++k) ASSERT_EQ(f->AddAttachment(7, 0, k, 0, 0, 1), k);
  EXPECT_EQ(f->AddAttachment(8, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(f->attachedModel, 7);
  EXPECT_EQ(f->attachmentOffsets[998][2], 1);
  for (int k = 0; k < kMaxFrames; ++k) f->AddTextureFrame(k + 1);
  f->AddTextureFrame(5000);
  EXPECT_EQ(f->frameCount, kMaxFrames);
  EXPECT_EQ(f->frames[kMaxFrames - 1], kMaxFrames);

  // Without flare occlusion a new flare and a mode of 2 become mode 1.
  e->flareOcclusion = 0;
  LensFlare* plain = e->GetLensFlare(e->AddLensFlare());
  EXPECT_EQ(plain->depthMode, 1);
  plain->SetDepthMode(2);
  EXPECT_EQ(plain->depthMode, 1);
  plain->SetDepthMode(0);
  EXPECT_EQ(plain->depthMode, 0);
}

TEST_F(LensFlareTest, TheFadeTakesElevenStepsAtMostOnePerDrawAndMoreThanTheIntervalApart) {
  e->pointVisibility = InjectedVisibility;
  LensFlare* f = AddFlare();
  std::vector<uint8_t> p = DrawFrame(5);  // not yet past the first fade time
  EXPECT_EQ(f->attachmentAlpha[0], 0);
  EXPECT_EQ(Middle(p)[0], 0) << "a new flare starts clear";
  EXPECT_EQ(gVisibilityReads, 1);

  std::vector<int> levels;
  for (int step = 0; step < 11; ++step) {
    DrawFrame(11);
    levels.push_back(f->attachmentAlpha[0]);
    // A second draw at the same time, and one exactly the interval later,
    // take no step; the next loop's draw is past the interval again.
    f->Render();
    DrawFrame(10);
    EXPECT_EQ(f->attachmentAlpha[0], levels.back());
  }
  EXPECT_EQ(levels, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 275}));
  p = DrawFrame(11);
  EXPECT_EQ(f->attachmentAlpha[0], 275) << "full stays full";
  EXPECT_EQ(Middle(p)[0], 255);
  EXPECT_NEAR(Middle(p)[1], 128, 2);

  // Hidden: it fades out to exactly 0 and is then not drawn.
  gVisible = false;
  for (int step = 0; step < 11; ++step) DrawFrame(11);
  EXPECT_EQ(f->attachmentAlpha[0], 0);
  p = DrawFrame(11);
  EXPECT_EQ(Middle(p)[0], 0);
  EXPECT_EQ(e->trianglesDrawn, 0) << "nothing drawn at level 0";
  // A step changed midway cannot take the level below 0.
  gVisible = true;
  DrawFrame(11);
  f->SetFadeSteps(5);
  gVisible = false;
  DrawFrame(11);
  EXPECT_EQ(f->attachmentAlpha[0], 0);
}

TEST_F(LensFlareTest, AnOpaqueQuadHidesTheFlareBehindItAndTheEdgeOfTheViewCountsAsHidden) {
  AddWall();
  LensFlare* behind = AddFlare(50);
  behind->SetFadeSteps(1);  // one step to full
  LensFlare* before = AddFlare(10);
  before->SetFadeSteps(1);
  before->SetColor(0, 0, 1, 1);
  std::vector<uint8_t> p = DrawFrame();
  EXPECT_EQ(behind->attachmentAlpha[0], 0);
  EXPECT_EQ(before->attachmentAlpha[0], 255);
  EXPECT_EQ(Middle(p)[0], 255) << "the white wall";
  EXPECT_EQ(Middle(p)[1], 255);

  // The same point read directly: the depth of the wall is nearer.
  const float far[3] = {0, 0, -50};
  const float near[3] = {0, 0, -10};
  const float aside[3] = {0, -1000, -15};  // projects far below the view
  FakeClock::now += 20;
  e->BeginFrame();
  e->DrawWorld();
  EXPECT_FALSE(e->IsPointVisible(far));
  EXPECT_TRUE(e->IsPointVisible(near));
  EXPECT_FALSE(e->IsPointVisible(aside));
  e->EndFrame();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(LensFlareTest, FreeFlaresBehindTheCameraAreCulledExceptInModeZero) {
  struct Case {
    int mode;
    int rendered;
  };
  for (Case c : {Case{0, 1}, {1, 0}, {2, 0}}) {
    LensFlare* f = AddFlare(-50);
    f->SetDepthMode(c.mode);
    DrawFrame();
    EXPECT_EQ(f->Render(), c.rendered) << "mode " << c.mode;
    f->SetEnabled(0);
    EXPECT_EQ(f->Render(), 0);
  }
}

TEST_F(LensFlareTest, AFlareForNoModelStandsFreeAndAFullFlipBookKeepsPlaying) {
  // Model 0 is disabled and far off to the side: a flare made for model -1
  // must neither look it up nor wait for it.
  Model* m = AddWall();
  m->SetPosition(200, 0, 20);
  m->SetEnabled(0);
  LensFlare* f = e->GetLensFlare(e->AddLensFlareFor(-1));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->attachedModel, -1);
  f->SetPosition(0, 0, 50);
  f->SetSize(5);
  f->SetDepthMode(1);
  f->SetEnabled(1);
  std::vector<uint8_t> p = DrawFrame();
  EXPECT_EQ(Middle(p)[0], 255);
  EXPECT_EQ(f->position[2], -50) << "its own place, not a vertex's";

  // Once 999 frames are in, more are refused and the book plays on from
  // where it is instead of starting over.
  for (int k = 0; k < kMaxFrames; ++k) f->AddTextureFrame(0);
  f->currentFrame = 500;
  f->AddTextureFrame(0);
  EXPECT_EQ(f->frameCount, kMaxFrames);
  EXPECT_EQ(f->currentFrame, 500);
  DrawFrame();
  EXPECT_EQ(f->currentFrame, 501);
  f->currentFrame = kMaxFrames - 1;
  DrawFrame();
  EXPECT_EQ(f->currentFrame, 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(LensFlareTest, ChainPresetsDrawTheirCirclesAndTheFlash) {
  LensFlare* f = AddFlare();
  f->SetDepthMode(1);
  f->SetChain(6, 1, 1, 0);
  DrawFrame();
  struct Case {
    int style, circles;
  };
  for (Case c : {Case{0, 15}, {1, 8}, {2, 9}, {3, 7}, {4, 7}, {5, 10}, {6, 0}, {-1, 0}}) {
    f->SetStyle(c.style);
    f->filled = 1;
    EXPECT_EQ(f->DrawChain(), c.circles) << "style " << c.style;
    // The presets that set the fill themselves leave it clear.
    EXPECT_EQ(f->filled, c.style == 3 || c.style == 5 ? 0 : 1) << "style " << c.style;
  }

  // The flash covers the whole view with the flare's colour; a flare in
  // the middle gives it 1.2 x its alpha, which the blend clamps to 1. No
  // chain while rendering into a texture.
  f->SetStyle(6);
  f->SetChain(6, 0, 1, 1);
  std::vector<uint8_t> p = DrawFrame();
  EXPECT_EQ(At(p, 2, 2)[0], 255);
  EXPECT_NEAR(At(p, 2, 2)[1], 128, 2);
  EXPECT_NEAR(At(p, 2, 2)[2], 64, 2);
  e->renderingToTexture = 1;
  EXPECT_EQ(f->DrawChain(), -1);
  e->renderingToTexture = 0;
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(LensFlareTest, RenderingIntoATextureDrawsAModeTwoFlareDepthTestedAtFullAlphaWithoutItsChain) {
  e->pointVisibility = InjectedVisibility;
  gVisible = false;
  LensFlare* f = AddFlare();
  f->SetChain(6, 1, 1, 1);
  e->renderingToTexture = 1;
  std::vector<uint8_t> p = DrawFrame();
  EXPECT_EQ(Middle(p)[0], 255) << "full alpha though hidden and clear";
  EXPECT_EQ(At(p, 2, 2)[0], 0) << "no flash";
  EXPECT_EQ(f->depthMode, 2);
  EXPECT_EQ(gVisibilityReads, 0);
  EXPECT_EQ(f->attachmentAlpha[0], 0);
  e->renderingToTexture = 0;
}

TEST_F(LensFlareTest, AttachedFlaresSitOnExistingVisibleVerticesOnly) {
  int model = e->AddModel("no such model", false);
  Model* m = e->GetModel(model);
  ASSERT_TRUE(Model::CreateProceduralPart(m, 2, 1));
  m->parts[0].vertices[0] = -20;
  m->parts[0].vertices[3] = 20;
  m->ComputeBounds();
  m->SetFrustumCulling(0);
  m->SetPosition(0, 0, 50);
  m->SetEnabled(1);
  LensFlare* f = e->GetLensFlare(e->AddLensFlareFor(model));
  EXPECT_EQ(f->attachedModel, model);
  f->SetSize(3);
  f->SetDepthMode(0);
  f->SetEnabled(1);
  EXPECT_EQ(f->AddAttachment(model, 4, 0, 0, 0, 0), 1);   // no such part
  EXPECT_EQ(f->AddAttachment(model, 0, 2, 0, 0, 0), 2);   // no such vertex
  EXPECT_EQ(f->AddAttachment(model, 0, -3, 0, 0, 0), 3);  // negative
  EXPECT_EQ(f->AddAttachment(model, 0, 1, 0, 0, 0), 4);
  std::vector<uint8_t> p = DrawFrame();
  float halfWidth = 50 * std::tan(30 * M_PI / 180) * width / height;
  int right = width / 2 + (int)(20 / halfWidth * width / 2);
  int left = width - right;
  EXPECT_EQ(At(p, right, height / 2)[0], 255);
  EXPECT_EQ(At(p, left, height / 2)[0], 0);
  EXPECT_EQ(At(p, width / 2, height / 2)[0], 0);
  EXPECT_EQ(f->position[0], 20) << "the last point drawn";
  // Every attachment keeps its own fade level in mode 2.
  f->SetDepthMode(2);
  f->SetFadeSteps(1);
  DrawFrame();
  EXPECT_EQ(f->attachmentAlpha[3], 255);
  EXPECT_EQ(f->attachmentAlpha[0], 0);
  // A hidden part or a disabled model shows nothing.
  m->parts[0].visible = 0;
  p = DrawFrame();
  EXPECT_EQ(At(p, right, height / 2)[0], 0);
  m->parts[0].visible = 1;
  m->SetEnabled(0);
  p = DrawFrame();
  EXPECT_EQ(At(p, right, height / 2)[0], 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(LensFlareTest, AFlareWithoutATextureNeverBindsTheFontAndLeavesTheArraysAsItFoundThem) {
  // A black, clear atlas where the font would be: binding it would hide the
  // sprite.
  std::vector<uint8_t> clear(8 * 8 * 4, 0);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
  if (e->textures[0].inUse) e->textures[0].Release();
  e->textures[0].glName = name;
  e->textures[0].inUse = 1;
  LensFlare* f = AddFlare();
  f->SetDepthMode(1);
  FakeClock::now += 20;
  e->BeginFrame();
  e->ApplyMonoView();
  e->DrawOpaquePass();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  ASSERT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_EQ(f->Render(), 1);
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  std::vector<uint8_t> p(width * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  EXPECT_EQ(Middle(p)[0], 255);
  e->EndFrame();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace

TEST_F(LensFlareTest, AFlareDrawsOnlyItsFramesLitBoxAndLooksTheSame) {
  // The box leaves out only black texels of an additive sprite, so the
  // picture is the whole square's.
  testing_support::ExpectALitBoxDrawsLikeTheWholeSprite(e, [&](int slot, float size) {
    e->ClearScene();
    LensFlare* f = AddFlare(50, size);
    f->SetColor(1, 1, 1, 1);
    f->AddTextureFrame(slot);
    return DrawFrame();
  });
}
