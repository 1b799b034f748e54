// Dynamic textures in a real GL context: the channel table, the scroll's
// timing and its whole-unit fold, renders into a group slot and into a
// model's cube map (each face read back against a room of six coloured
// walls, which pins the face orientation), the render size rule, the render
// interval, and the video hooks.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "support/EngineTestContext.h"
#include "support/PooledModels.h"

namespace {

using testing_support::GroupSpec;
using testing_support::PartSpec;

// A quad of four corners (counter-clockwise) with UVs, in one group of the
// given colour.
PartSpec Quad(const std::vector<float>& corners, const float color[3]) {
  PartSpec p{"q", corners, {0, 0, 1, 0, 1, 1, 0, 1}, {GroupSpec{{0, 1, 2, 0, 2, 3}}}};
  for (int k = 0; k < 3; ++k) p.groups[0].diffuse[k] = color[k];
  p.groups[0].diffuse[3] = 1;
  return p;
}

class DynamicTextureTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    e->useFog = 0;
    e->nowMs = 5000;
  }
  // A model in the engine's pool, unlit, two-sided and never culled, with
  // the given parts; as if drawn once already (visible).
  int AddModel(const std::vector<PartSpec>& parts) {
    int m = testing_support::AddPooledModel(e, parts);
    Model* pooled = e->GetModel(m);
    pooled->ComputeBounds();
    pooled->visible = 1;
    for (int p = 0; p < pooled->partCount; ++p) pooled->parts[p].visible = 1;
    pooled->frustumCulling = 0;
    pooled->frontFace = 2;
    pooled->unlit = 1;
    return m;
  }
  DynamicTexture* AddFor(int model, int channel, int interval = 10) {
    DynamicTexture* t = e->GetDynamicTexture(e->AddDynamicTextureFor(model));
    t->SetTarget(model, 0, 0);
    t->SetChannel(channel);
    t->SetRenderView(interval, -1);
    t->SetEnabled(1);
    return t;
  }
  int BlankTexture(int side) {
    std::vector<uint8_t> black((size_t)side * side * 3, 0);
    return e->CreateBufferTexture(black.data(), side, side, GL_CLAMP, 3);
  }
  std::vector<uint8_t> ReadTexture(GLenum target, GLuint name, GLenum face, int side) {
    std::vector<uint8_t> rgb((size_t)side * side * 3);
    glBindTexture(target, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(face, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
  std::vector<int> Centre(int slot) {
    TextureSlot& t = e->textures[slot];
    std::vector<uint8_t> rgb = ReadTexture(GL_TEXTURE_2D, t.glName, GL_TEXTURE_2D, t.width);
    const uint8_t* p = &rgb[((size_t)(t.height / 2) * t.width + t.width / 2) * 3];
    return {p[0], p[1], p[2]};
  }
  // A quad that fills the view of a camera at the origin looking down -z.
  int AddBackdrop(const float color[3]) { return AddModel({Quad({-50, -50, -10, 50, -50, -10, 50, 50, -10, -50, 50, -10}, color)}); }
};

TEST_F(DynamicTextureTest, ChannelsMapToTheGroupTheCubeMapOrASlot) {
  const float white[3] = {1, 1, 1};
  int m = AddModel({Quad({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, white)});
  MaterialGroup& g = e->GetModel(m)->parts[0].groups[0];
  g.diffuseTexture = 11, g.envTexture = 12, g.lightmapTexture = 13, g.bumpTexture = 14, g.normalTexture = 15;
  e->GetModel(m)->cubeMap = 16;
  e->environmentCubeMap = 17;
  DynamicTexture* t = AddFor(m, 0);
  const struct {
    int channel, slot;
  } cases[] = {{0, 11},  {-4, 11}, {5, 11},  {998, 11},  {1000, 11},  {1, 12},    {2, 13},
               {3, 14},  {4, 15},  {999, 16}, {1001, 1}, {1002, 2}, {1254, 254}, {1255, -1}};
  for (const auto& c : cases) {
    t->SetChannel(c.channel);
    EXPECT_EQ(t->DestinationSlot(), c.slot) << c.channel;
  }
  e->GetModel(m)->cubeMap = 0;
  t->SetChannel(999);
  EXPECT_EQ(t->DestinationSlot(), 17) << "without its own, the engine's cube map";
  t->SetTarget(m, 1, 0);
  t->SetChannel(0);
  EXPECT_EQ(t->DestinationSlot(), -1) << "no such part";
  // The model index is a byte: 256 is refused, not wrapped onto model 0.
  EXPECT_EQ(e->AddDynamicTextureFor(256), -1);
  EXPECT_EQ(e->AddDynamicTextureFor(-1), -1);
  EXPECT_EQ(e->GetDynamicTexture(e->AddDynamicTextureFor(255))->targetModel, 255);
}

TEST_F(DynamicTextureTest, ScrollStepsOncePerTickAfterItsIntervalAndStaysNearZero) {
  const float white[3] = {1, 1, 1};
  int m = AddModel({Quad({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, white)});
  float* uv = e->GetModel(m)->parts[0].texCoords;
  DynamicTexture* t = e->GetDynamicTexture(e->AddDynamicTextureFor(m));  // next step at 5010
  t->SetScroll(30, 0.25f, -0.5f);
  t->SetEnabled(1);
  struct Tick {
    int64_t now;
    float u0;  // of the first corner, which starts at (0, 0)
  };
  // Steps only once more than the interval has passed since the last.
  const Tick ticks[] = {{5010, 0}, {5011, 0.25f}, {5011, 0.25f}, {5041, 0.25f}, {5042, 0.5f}, {5100, 0.75f}};
  for (const Tick& k : ticks) {
    e->nowMs = k.now;
    t->Animate();
    EXPECT_FLOAT_EQ(uv[0], k.u0) << k.now;
  }
  // Many steps later the coordinates are still within a unit of where
  // they started, and the corners keep their distances.
  for (int i = 0; i < 1000; ++i) {
    e->nowMs += 31;
    t->Animate();
  }
  EXPECT_LT(std::fabs(uv[0]), 1.0f);
  EXPECT_LT(std::fabs(uv[1]), 1.0f);
  EXPECT_NEAR(uv[2] - uv[0], 1.0f, 1e-4);
  EXPECT_NEAR(uv[5] - uv[3], 1.0f, 1e-4);
  // 1003 steps in all: 250.75 and -501.5 units, less the whole ones.
  EXPECT_NEAR(uv[0], 0.75f, 1e-3);
  EXPECT_NEAR(uv[1], -0.5f, 1e-3);

  // A disabled model does not scroll.
  float before = uv[0];
  e->GetModel(m)->SetEnabled(0);
  e->nowMs += 100;
  t->Animate();
  EXPECT_EQ(uv[0], before);
}

TEST_F(DynamicTextureTest, ARenderViewChannelRendersIntoItsSlotOncePerInterval) {
  while (!e->textures[2].inUse) ASSERT_NE(BlankTexture(64), 0);
  ASSERT_TRUE(e->textures[2].inUse);
  int own = BlankTexture(64);
  const float green[3] = {0, 1, 0};
  int m = AddBackdrop(green);
  e->GetModel(m)->parts[0].groups[0].diffuseTexture = 0;
  DynamicTexture* t = AddFor(m, 1002, 50);
  t->SetTarget(m, 0, 0);
  e->nowMs = 5010;
  t->RenderView();
  EXPECT_EQ(Centre(2), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(Centre(own), (std::vector<int>{0, 0, 0})) << "only the slot the channel names";
  EXPECT_EQ(e->viewportWidth, width) << "the view is put back";
  EXPECT_EQ(e->viewport[2], width);

  // Within the interval nothing renders; after it, the new scene does.
  float* colour = e->GetModel(m)->parts[0].groups[0].diffuse;
  colour[0] = 1, colour[1] = 0;
  e->nowMs = 5059;
  t->RenderView();
  EXPECT_EQ(Centre(2), (std::vector<int>{0, 255, 0}));
  e->nowMs = 5060;
  t->RenderView();
  EXPECT_EQ(Centre(2), (std::vector<int>{255, 0, 0}));
  // A hidden part is not rendered.
  colour[0] = 0, colour[2] = 1;
  e->GetModel(m)->parts[0].visible = 0;
  e->nowMs = 6000;
  t->RenderView();
  EXPECT_EQ(Centre(2), (std::vector<int>{255, 0, 0}));
}

class DynamicTextureWindowTest : public DynamicTextureTest {
 protected:
  DynamicTextureWindowTest() {
    width = 800;
    height = 600;
  }
};

TEST_F(DynamicTextureWindowTest, ATextureLargerThanTheWindowIsRebuiltAtItsPowerOfTwo) {
  int big = BlankTexture(1024);
  const float blue[3] = {0, 0, 1};
  AddBackdrop(blue);
  // The target, out of sight behind the camera, wears the render.
  int m = AddModel({Quad({-1, -1, 10, 1, -1, 10, 1, 1, 10, -1, 1, 10}, blue)});
  e->GetModel(m)->parts[0].groups[0].diffuseTexture = (int16_t)big;
  DynamicTexture* t = AddFor(m, 0);
  e->nowMs = 5010;
  t->RenderView();
  EXPECT_EQ(e->textures[big].width, 512);
  EXPECT_EQ(e->textures[big].height, 512);
  EXPECT_EQ(e->GetModel(m)->parts[0].groups[0].diffuseTexture, big);
  EXPECT_EQ(Centre(big), (std::vector<int>{0, 0, 255}));
}

// A full-screen window whose viewport starts small: a theme started in a
// small window, then shown full screen.
class DynamicTextureFullScreenTest : public DynamicTextureTest {
 protected:
  DynamicTextureFullScreenTest() {
    width = 1920;
    height = 1080;
  }
  // The texture's size as GL holds it, and every texel (each face's, in
  // order, for a cube map).
  struct Readback {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
  };
  Readback Read(int slot, bool cube) {
    Readback r;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GLenum first = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
    glBindTexture(target, e->textures[slot].glName);
    glGetTexLevelParameteriv(first, 0, GL_TEXTURE_WIDTH, &r.width);
    glGetTexLevelParameteriv(first, 0, GL_TEXTURE_HEIGHT, &r.height);
    for (int face = 0; face < (cube ? 6 : 1); ++face) {
      std::vector<uint8_t> one((size_t)r.width * r.height * 3);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(first + face, 0, GL_RGB, GL_UNSIGNED_BYTE, one.data());
      r.rgb.insert(r.rgb.end(), one.begin(), one.end());
    }
    return r;
  }
  // One render of t, due now, at the viewport size w x h.
  void RenderAt(DynamicTexture* t, int w, int h) {
    e->ResizeViewport(w, h, 0);
    e->nowMs += 1000;
    if (t->channel == kCubeMapChannel) {
      t->RenderCubeMap();
    } else {
      t->RenderView();
    }
  }
};

TEST_F(DynamicTextureFullScreenTest, ATargetShrunkForASmallWindowTakesItsSizeBackInALargerOne) {
  // Blue ahead and behind, a thin white bar ahead that a texture of the
  // small window's size draws a texel or two wide, a full-size one many.
  const float blue[3] = {0, 0, 1}, white[3] = {1, 1, 1};
  AddModel({Quad({-50, -50, -10, 50, -50, -10, 50, 50, -10, -50, 50, -10}, blue),
            Quad({-50, -50, 30, -50, 50, 30, 50, 50, 30, 50, -50, 30}, blue)});
  AddModel({Quad({-0.05f, -5, -9, 0.05f, -5, -9, 0.05f, 5, -9, -0.05f, 5, -9}, white)});
  const struct Case {
    const char* what;
    bool cube;
    int madeWidth, madeHeight;
    int smallWidth, smallHeight;
    int smallSide;
  } cases[] = {
      {"a 1024 x 1024 render view", false, 1024, 1024, 200, 150, 128},
      {"a 1024 x 512 render view", false, 1024, 512, 400, 300, 256},
      {"a 256 cube map", true, 256, 256, 160, 120, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Readback fresh, grown;
    for (bool resized : {false, true}) {
      // The target sits behind the camera, out of every view but the cube's
      // own, in which it is left out.
      int m = AddModel({Quad({-1, -1, 10, 1, -1, 10, 1, 1, 10, -1, 1, 10}, blue)});
      int slot = 0;
      if (c.cube) {
        ASSERT_EQ(e->ResizeBufferTexture(&slot, true, c.madeWidth, c.madeHeight), 1);
        e->GetModel(m)->cubeMap = (int16_t)slot;
      } else {
        std::vector<uint8_t> black((size_t)c.madeWidth * c.madeHeight * 3, 0);
        slot = e->CreateBufferTexture(black.data(), c.madeWidth, c.madeHeight, GL_CLAMP, 3);
        ASSERT_GT(slot, 0);
        e->GetModel(m)->parts[0].groups[0].diffuseTexture = (int16_t)slot;
      }
      DynamicTexture* t = AddFor(m, c.cube ? (int)kCubeMapChannel : 0);
      if (resized) {
        RenderAt(t, c.smallWidth, c.smallHeight);
        Readback small = Read(slot, c.cube);
        EXPECT_EQ(small.width, c.smallSide);
        EXPECT_EQ(small.height, c.smallSide);
      }
      RenderAt(t, width, height);
      Readback r = Read(slot, c.cube);
      EXPECT_EQ(r.width, c.madeWidth) << (resized ? "after the small window" : "fresh");
      EXPECT_EQ(r.height, c.madeHeight) << (resized ? "after the small window" : "fresh");
      EXPECT_EQ(e->textures[slot].width, r.width);
      (resized ? grown : fresh) = r;
      if (resized) {
        // A change of size that the texture still fits makes no new one.
        const GLuint name = e->textures[slot].glName;
        RenderAt(t, width - 20, height - 20);
        EXPECT_EQ(e->textures[slot].glName, name) << "rebuilt for a size it already fits";
      }
      e->GetModel(m)->enabled = 0;
    }
    // The render after the window grew is the one a fresh start draws,
    // texel for texel: nothing of the small picture is left in it.
    ASSERT_EQ(grown.rgb.size(), fresh.rgb.size());
    EXPECT_TRUE(grown.rgb == fresh.rgb) << "the texture drawn after the window grew is not a fresh one's";
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The room: x in [-20, 20], y in [-10, 10], z in [-30, 10], one colour a
// wall, seen from the origin; so each face shows its own wall in the middle
// and, from the face's edges, the neighbours at their sides.
const float kWallColours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
const float kRoomMin[3] = {-20, -10, -30};
const float kRoomMax[3] = {20, 10, 10};

// Wall index (+X, -X, +Y, -Y, +Z, -Z) a ray from the origin meets first,
// or -1 too near an edge to tell.
int WallHit(const float d[3]) {
  float best = 1e9f, second = 1e9f;
  int wall = -1;
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0) continue;
    float bound = d[axis] > 0 ? kRoomMax[axis] : kRoomMin[axis];
    float t = bound / d[axis];
    if (t < best) {
      second = best;
      best = t;
      wall = axis * 2 + (d[axis] > 0 ? 0 : 1);
    } else if (t < second) {
      second = t;
    }
  }
  return (second - best) / best < 0.08f ? -1 : wall;
}

// The direction a texel of a cube face stands for, as GL samples it.
void FaceDirection(int face, float sc, float tc, float d[3]) {
  const float table[6][3] = {{1, -tc, -sc}, {-1, -tc, sc}, {sc, 1, tc}, {sc, -1, -tc}, {sc, -tc, 1}, {-sc, -tc, -1}};
  for (int k = 0; k < 3; ++k) d[k] = table[face][k];
}

TEST_F(DynamicTextureTest, ACubeMapRenderFillsEachFaceWithWhatLiesThatWayButNotTheModel) {
  // Walls, in the order of kWallColours.
  const float x0 = kRoomMin[0], x1 = kRoomMax[0], y0 = kRoomMin[1], y1 = kRoomMax[1], z0 = kRoomMin[2], z1 = kRoomMax[2];
  const std::vector<float> walls[6] = {
      {x1, y0, z0, x1, y1, z0, x1, y1, z1, x1, y0, z1}, {x0, y0, z0, x0, y0, z1, x0, y1, z1, x0, y1, z0},
      {x0, y1, z0, x0, y1, z1, x1, y1, z1, x1, y1, z0}, {x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z1},
      {x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y1, z1}, {x0, y0, z0, x0, y1, z0, x1, y1, z0, x1, y0, z0}};
  for (int w = 0; w < 6; ++w) AddModel({Quad(walls[w], kWallColours[w])});
  // The reflecting model: a white card right in front of its own +X face.
  const float white[3] = {1, 1, 1};
  int self = AddModel({Quad({5, -1, -1, 5, 1, -1, 5, 1, 1, 5, -1, 1}, white)});
  ASSERT_TRUE(e->useCubeMaps);
  int cube = 0;
  ASSERT_EQ(e->ResizeBufferTexture(&cube, true), 1);
  e->GetModel(self)->cubeMap = cube;
  const int side = e->textures[cube].width;
  ASSERT_GE(side, 64);
  DynamicTexture* t = AddFor(self, kCubeMapChannel);
  e->nowMs = 5010;
  t->RenderCubeMap();
  EXPECT_EQ(e->GetModel(self)->enabled, 1);
  EXPECT_EQ(e->viewportWidth, width);

  int checked = 0;
  for (int face = 0; face < 6; ++face) {
    std::vector<uint8_t> rgb = ReadTexture(GL_TEXTURE_CUBE_MAP, e->textures[cube].glName,
                                           GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, side);
    for (int row = 0; row < side; row += side / 16) {
      for (int col = 0; col < side; col += side / 16) {
        float sc = 2 * (col + 0.5f) / side - 1, tc = 2 * (row + 0.5f) / side - 1;
        float d[3];
        FaceDirection(face, sc, tc, d);
        int wall = WallHit(d);
        if (wall < 0) continue;
        const uint8_t* p = &rgb[((size_t)row * side + col) * 3];
        for (int k = 0; k < 3; ++k) {
          ASSERT_NEAR(p[k], kWallColours[wall][k] * 255, 8)
              << "face " << face << " texel " << col << "," << row << " should show wall " << wall;
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 6 * 150);
}

TEST_F(DynamicTextureTest, ACubeMapRenderWithoutACubeMapIsSkipped) {
  const float white[3] = {1, 1, 1};
  int m = AddBackdrop(white);
  e->environmentCubeMap = 0;
  DynamicTexture* t = AddFor(m, kCubeMapChannel, 10);
  const int freeSlot = e->FindFreeTextureSlot();
  const GLuint font = e->textures[0].glName;
  e->nowMs = 5010;
  t->RenderCubeMap();
  EXPECT_EQ(t->nextRenderTime, 5010) << "no render happened";
  EXPECT_EQ(e->FindFreeTextureSlot(), freeSlot);
  EXPECT_EQ(e->textures[0].glName, font);
}

struct HookCalls {
  static int starts, stops, updates;
  static bool answer;
  static int slot;
  static bool Start(int s, float) {
    ++starts;
    slot = s;
    return answer;
  }
  static void Stop(DynamicTexture*) { ++stops; }
  static void Update(DynamicTexture*) { ++updates; }
};
int HookCalls::starts = 0, HookCalls::stops = 0, HookCalls::updates = 0, HookCalls::slot = 0;
bool HookCalls::answer = true;

TEST_F(DynamicTextureTest, LiveVideoGoesThroughTheEnginesCameraHooks) {
  const float white[3] = {1, 1, 1};
  int m = AddBackdrop(white);
  DynamicTexture* t = e->GetDynamicTexture(e->AddDynamicTextureFor(m));
  t->StartVideo(4, 35);
  EXPECT_EQ(t->videoOn, 0) << "no camera hooks, no video";

  const VideoCaptureHooks hooks = {HookCalls::Start, HookCalls::Stop, HookCalls::Update};
  e->videoCapture = &hooks;
  HookCalls::answer = false;
  t->StartVideo(4, 35);
  EXPECT_EQ(t->videoOn, 0);
  HookCalls::answer = true;
  t->StartVideo(4, 35);
  EXPECT_EQ(t->videoOn, 1);
  EXPECT_EQ(HookCalls::slot, 4);
  t->SetEnabled(1);
  t->Animate();
  EXPECT_EQ(HookCalls::updates, 1);
  t->SetEnabled(0);
  t->Animate();
  EXPECT_EQ(HookCalls::updates, 1);
  int index = 0;
  while (e->GetDynamicTexture(index) != t) ++index;
  e->RemoveDynamicTexture(index);
  EXPECT_EQ(HookCalls::stops, 1);
  EXPECT_EQ(e->GetDynamicTexture(index), nullptr);
  e->ClearScene();
  e->videoCapture = nullptr;
}

}  // namespace
