// Models drawn in a real GL context and read back: the blend-mode table,
// the opaque and transparent passes, alpha-0 groups, face culling, the
// screen anchor, the stored z, a diffuse texture, the state a draw leaves
// behind, and the model matrix against the GL's own.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "support/EngineTestContext.h"
#include "support/ModelDrawTest.h"
#include "support/ModelFixtures.h"

namespace {

using testing_support::FreeModel;
using testing_support::GroupSpec;
using testing_support::NewModel;
using testing_support::PartSpec;

// A square of side 4 in the xy plane at z 0, counter-clockwise seen from +z.
PartSpec Square(bool clockwise = false) {
  PartSpec p{"sq", {-2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0}, {0, 0, 1, 0, 1, 1, 0, 1}, {}};
  // Both windings cover the same two triangles; clockwise only swaps the last two indices of each,
  // 0 1 2 becoming 0 2 1, so the side that counts as the front changes while the shape stays put.
  p.groups = {GroupSpec{clockwise ? std::vector<uint16_t>{0, 2, 1, 0, 3, 2} : std::vector<uint16_t>{0, 1, 2, 0, 2, 3}}};
  return p;
}

// The three channels differ, so a blend factor that uses the destination colour gives a different
// result in each one.
const float kBackground[4] = {0.5f, 0.25f, 0.75f, 1};

class ModelRenderTest : public testing_support::ModelDrawTest {
 protected:
  // Every call builds a separate one-part model and appends it to models, so a test can hold
  // several at once. Nothing is drawn until the test calls Render or RenderPass on the one it
  // wants.
  Model* Add(PartSpec part = Square()) {
    Model* m = NewModel(e, {part});
    m->ComputeNormals();
    m->ComputeBounds();
    // In front of a camera at the origin looking down -z.
    m->SetPosition(0, 0, 5);
    m->SetEnabled(1);
    models.push_back(m);
    return m;
  }
  void BeginView(float cameraX = 0) {
    BeginModelView(kBackground, cameraX);
    // With lighting off, fixed-function GL takes the colour from the current colour instead of
    // materials and lights, which lets the tests work out expected pixels by hand.
    glDisable(GL_LIGHTING);
  }
  // Clamps to 0..1 as GL does before storing a colour, then rounds to a byte. Red in blend mode 6
  // sums to 0.6 + 0.5 = 1.1 and becomes 255; a plain 0.25 becomes 64.
  static std::vector<int> Bytes(const float rgb[3]) {
    std::vector<int> out;
    for (int i = 0; i < 3; ++i) out.push_back((int)std::lround(std::fmin(1, std::fmax(0, rgb[i])) * 255));
    return out;
  }
  void ExpectNear(const std::vector<int>& got, const std::vector<int>& want, const char* what) {
    // Two levels of slack absorb rounding in an 8-bit framebuffer. Both vectors need at least
    // three entries; alpha is not compared.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2) << what << " channel " << i;
  }
  std::vector<int> Background() { return Bytes(kBackground); }
};

TEST_F(ModelRenderTest, EachBlendModeCombinesTheGroupWithWhatIsBehind) {
  const float s[4] = {0.6f, 0.4f, 0.2f, 0.5f};
  const float* d = kBackground;
  // Computes the GL blend equation per channel, source times sf plus destination times df, with
  // the factors passed as functions of the channel index. Red in mode 2 is 0.6 * 0.5 + 0.5 * 0.6 =
  // 0.6, or 153.
  auto mix = [&](auto sf, auto df) {
    float out[3];
    for (int i = 0; i < 3; ++i) out[i] = s[i] * sf(i) + d[i] * df(i);
    return Bytes(out);
  };
  auto one = [](int) { return 1.0f; };
  auto zero = [](int) { return 0.0f; };
  auto srcAlpha = [&](int) { return s[3]; };
  auto oneMinusSrcAlpha = [&](int) { return 1 - s[3]; };
  auto srcColor = [&](int i) { return s[i]; };
  auto dstColor = [&](int i) { return d[i]; };
  struct Case {
    int mode;
    std::vector<int> expected;
  };
  // Mode 9 is left out because SetBlendMode ignores it, so the model would keep the mode of the
  // previous case.
  const std::vector<Case> cases = {
      {0, mix(one, zero)},  // an opaque group in mode 0 does not blend
      {1, mix(srcAlpha, oneMinusSrcAlpha)},
      {2, mix(dstColor, srcColor)},
      {3, mix(dstColor, one)},
      {4, mix(srcAlpha, dstColor)},
      {5, mix(srcAlpha, one)},
      {6, mix(one, one)},
      {7, mix(srcColor, dstColor)},
      {8, mix(dstColor, srcAlpha)},
      {10, mix(srcColor, zero)},
      {11, mix(srcAlpha, oneMinusSrcAlpha)},
  };
  Model* m = Add();
  // SetDiffuse stores alpha 0.5 without marking the group transparent. SetAlpha(0.5f) would move
  // it to the second pass, and Render(0) below would draw nothing.
  m->SetDiffuse(s[0], s[1], s[2], s[3]);
  for (const Case& c : cases) {
    m->SetBlendMode(0, c.mode);
    BeginView();
    EXPECT_EQ(m->Render(0), 1);
    ExpectNear(Centre(), c.expected, ("mode " + std::to_string(c.mode)).c_str());
    // Blending has to be off again after each draw, whichever mode was used.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
  }
}

TEST_F(ModelRenderTest, TransparentGroupsDrawOnlyInTheSecondPassAndAlphaZeroNever) {
  Model* m = Add();
  m->SetColor(1, 1, 1);
  m->SetAlpha(0.5f);
  ASSERT_EQ(m->hasAlpha, 1);
  BeginView();
  m->Render(0);
  ExpectNear(Centre(), Background(), "opaque pass");
  m->Render(1);
  // White at alpha 0.5 over the background: 0.5 + 0.5 * 0.5 = 0.75 in red, 0.625 in green and
  // 0.875 in blue.
  const float half[3] = {0.75f, 0.625f, 0.875f};
  ExpectNear(Centre(), Bytes(half), "transparent pass");

  m->SetAlpha(0);
  BeginView();
  m->Render(0);
  m->Render(1);
  ExpectNear(Centre(), Background(), "alpha 0");
  // A disabled model is not drawn at all.
  m->SetAlpha(1);
  // Alpha is back at 1 by now, so only the disabled flag can keep the model off the screen. Its
  // group stays in the transparent pass, which is why Render(1) is the call checked.
  m->SetEnabled(0);
  BeginView();
  EXPECT_EQ(m->Render(1), 0);
  ExpectNear(Centre(), Background(), "disabled");
}

TEST_F(ModelRenderTest, FaceCullingHidesTheBackOfCulledModelsOnly) {
  const std::vector<int> red = {255, 0, 0};
  struct Case {
    const char* what;
    bool clockwiseWinding;
    // Applied in order to a fresh model, which starts as GL_CCW: an empty list keeps that, a
    // single 0 makes it two-sided and a single 1 selects GL_CW.
    std::vector<int> culling;  // SetFaceCulling calls
    bool drawn;
  };
  const Case cases[] = {
      {"front face, counter-clockwise", false, {}, true},
      {"front face culled as clockwise", false, {1}, false},
      {"back face", true, {}, false},
      {"back face, two-sided", true, {0}, true},
      {"back face culled as clockwise", true, {1}, true},
  };
  for (const Case& c : cases) {
    // SetFaceCulling toggles relative to the current state, so each case needs a new model rather
    // than one left over from the case before.
    Model* m = Add(Square(c.clockwiseWinding));
    m->SetColor(1, 0, 0);
    for (int mode : c.culling) m->SetFaceCulling(mode);
    BeginView();
    m->Render(0);
    ExpectNear(Centre(), c.drawn ? red : Background(), c.what);
    m->SetEnabled(0);
  }
}

TEST_F(ModelRenderTest, TheScreenAnchorIgnoresTheCameraAndStoredZLiesInFront) {
  Model* world = Add();
  world->SetColor(0, 1, 0);
  // The camera moved far to the side: a world model is out of view and
  // culled, a screen-anchored one is drawn where it was.
  BeginView(50);
  // A return of 0 reports that the model was skipped, here because it lies outside the view.
  EXPECT_EQ(world->Render(0), 0);
  ExpectNear(Centre(), Background(), "world model");
  Model* screen = Add();
  screen->SetColor(0, 0, 1);
  screen->SetAnchor(2);
  screen->SetFrustumCulling(0);
  BeginView(50);
  EXPECT_EQ(screen->Render(0), 1);
  ExpectNear(Centre(), {0, 0, 255}, "screen-anchored model");
  // Position z 5 is stored as -5, in front of the camera; the far side is
  // behind it.
  EXPECT_EQ(screen->position[2], -5);
  // SetPosition negates z, so -5 is stored as 5, behind a camera that looks down -z.
  world->SetPosition(0, 0, -5);
  BeginView();
  EXPECT_EQ(world->Render(0), 0);
  ExpectNear(Centre(), Background(), "behind the camera");
}

TEST_F(ModelRenderTest, ADiffuseTextureIsModulatedByTheGroupColourAndTheStateIsRestored) {
  // Every texel is the same, so filtering and texture coordinates cannot affect the pixel read
  // back.
  const uint8_t texel[4 * 4 * 3] = {200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50,
                                    200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50,
                                    200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50,
                                    200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50};
  int slot = e->CreateMemoryTexture(texel, 4, 4, 3, GL_REPEAT);
  ASSERT_GT(slot, 0);
  Model* m = Add();
  m->SetTexture(slot);
  m->SetColor(0.5f, 1, 1);
  // Zeroed before the draw so that the count checked afterwards is this square's two triangles
  // alone.
  e->trianglesDrawn = 0;
  BeginView();
  m->Render(0);
  // Texel times group colour: red 200 * 0.5 = 100, while green and blue are multiplied by 1 and
  // stay 100 and 50.
  ExpectNear(Centre(), {100, 100, 50}, "textured");
  EXPECT_EQ(e->trianglesDrawn, 2);
  GLint active = 0, mode = 0, source = 0, destination = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  GLboolean depthMask = GL_FALSE;
  // The depth mask matters beyond this draw: glClear leaves the depth buffer untouched while depth
  // writes are off.
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_EQ(active, GL_TEXTURE0);
  EXPECT_EQ(mode, GL_MODULATE);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(depthMask, GL_TRUE);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(m->dirty, 0);
}

TEST_F(ModelRenderTest, TheSingleChannelDrawUsesOneTextureOrAFlatColour) {
  const uint8_t texel[3 * 4] = {0, 200, 100, 0, 200, 100, 0, 200, 100, 0, 200, 100};
  int slot = e->CreateMemoryTexture(texel, 2, 2, 3, GL_REPEAT);
  ASSERT_GT(slot, 0);
  Model* m = Add();
  m->SetColor(1, 0.5f, 1);
  struct Case {
    const char* what;
    int channel, kind;
    bool textured;
    std::vector<int> expected;
  };
  // Channel -1 ignores the texture: kind 1 gives black and kind 0 the group colour. Channel 0
  // multiplies texel and colour, so green is 200 * 0.5 = 100. A channel with no texture in its
  // slot draws black.
  const Case cases[] = {
      {"silhouette", -1, 1, true, {0, 0, 0}},
      {"diffuse colour", -1, 0, true, {255, 128, 255}},
      {"diffuse channel", 0, 0, true, {0, 100, 100}},
      {"untextured channel", 0, 0, false, {0, 0, 0}},
      {"empty environment channel", 1, 0, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    m->SetTexture(c.textured ? slot : 0);
    // The slot is cleared directly, so this case has no diffuse texture whatever SetTexture does
    // with slot 0.
    if (!c.textured) m->parts[0].groups[0].diffuseTexture = 0;
    BeginView();
    // Channel -1 leaves face culling to the effect that draws with it.
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(m->RenderPass(c.channel, c.kind), 1);
    ExpectNear(Centre(), c.expected, c.what);
    // Unlike Render, which leaves blending off, RenderPass leaves it on.
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.what;
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << c.what;
  }
  m->SetEnabled(0);
  EXPECT_EQ(m->RenderPass(0, 0), 0);
}

TEST_F(ModelRenderTest, TheModelMatrixIsTheOneTheGLBuilds) {
  Model* m = Add();
  const float poses[][6] = {{0, 0, 0, 0, 0, 0}, {1, 2, 3, 90, 0, 0}, {-4, 5.5f, 0.25f, 33, -71, 12.5f},
                            {100, -200, 300, 180, 270, -45}};
  for (const auto& pose : poses) {
    m->SetPosition(pose[0], pose[1], pose[2]);
    m->SetRotation(pose[3], pose[4], pose[5]);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Uses the stored position, whose z is already negated, not the pose values. GL multiplies on
    // the right, so the matrix is T * Rx * Ry * Rz and a vertex is turned about z first and moved
    // last.
    glTranslatef(m->position[0], m->position[1], m->position[2]);
    glRotatef(m->rotation[0], 1, 0, 0);
    glRotatef(m->rotation[1], 0, 1, 0);
    glRotatef(m->rotation[2], 0, 0, 1);
    float gl[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    glPopMatrix();
    // The tolerance grows with the entry because float error does: about 0.00001 for an entry of 0
    // and 0.003 for one of 300. The matrix is compared without any draw, so the setters alone must
    // bring it up to date.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m->matrix[i], gl[i], 1e-5f * (1 + std::fabs(gl[i]))) << i;
  }
}

}  // namespace
