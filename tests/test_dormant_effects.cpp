// The scene kinds nothing in the program creates, made here through the
// engine's table and drawn in a real context: the sky box's faces, a shadow
// volume, a CSG difference, the lightmap glow, the shadow map and the light
// scattering; the GL state each leaves; effects whose GL objects cannot be
// built; and a frame without them costing them no GL call.
#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/EffectTargets.h"
#include "engine/FilePaths.h"
#include "engine/Engine.h"
#include "support/EngineTestContext.h"
#include "support/FinishedFrame.h"
#include "support/ImageFixtures.h"

// Every effect saves the whole GL state on entry; counting the saves through
// the real entry point tells whether any effect did GL work in a frame.
static int attributeSaves = 0;
// The program's own definition is found ahead of the GL library's, so calls that resolve the
// symbol dynamically land here first. RTLD_NEXT then asks for the next definition, the library's,
// which still has to run or the matching glPopAttrib would have nothing to restore. A save with a
// narrower mask passes through uncounted.
extern "C" void glPushAttrib(GLbitfield mask) {
  using Real = void (*)(GLbitfield);
  // Being static, the pointer is looked up once, at the first call.
  static Real real = (Real)dlsym(RTLD_NEXT, "glPushAttrib");
  if (mask == GL_ALL_ATTRIB_BITS) ++attributeSaves;
  real(mask);
}

namespace {

using testing_support::EngineTest;
using testing_support::FakeClock;

using testing_support::FinishedFrame;

// The GL state an effect must leave as it found it.
struct GLState {
  // One flat list in a fixed order, so a failing index names the state: 0-9 the enable flags,
  // 10-21 the integers, 22-25 the viewport, 26-29 the colour mask, then 16 values each for the
  // modelview, projection and texture matrices, up to 77. A new query put in the middle shifts
  // these numbers.
  std::vector<double> values;
  static GLState Read() {
    GLState s;
    for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_LIGHTING, GL_TEXTURE_2D, GL_STENCIL_TEST, GL_FOG,
                       GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL, GL_MULTISAMPLE}) {
      s.values.push_back(glIsEnabled(cap));
    }
    for (GLenum name : {GL_DEPTH_WRITEMASK, GL_FRONT_FACE, GL_DEPTH_FUNC, GL_BLEND_SRC, GL_BLEND_DST,
                        GL_CURRENT_PROGRAM, GL_FRAMEBUFFER_BINDING, GL_MATRIX_MODE, GL_ACTIVE_TEXTURE,
                        GL_TEXTURE_BINDING_2D, GL_STENCIL_FUNC, GL_CULL_FACE_MODE}) {
      // A query that GL rejects leaves the variable untouched, so the zero keeps both readings
      // equal instead of comparing garbage.
      GLint v = 0;
      glGetIntegerv(name, &v);
      s.values.push_back(v);
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLboolean colorMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    for (int i = 0; i < 4; ++i) s.values.push_back(viewport[i]);
    for (int i = 0; i < 4; ++i) s.values.push_back(colorMask[i]);
    for (GLenum matrix : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX}) {
      GLfloat m[16];
      glGetFloatv(matrix, m);
      for (float f : m) s.values.push_back(f);
    }
    return s;
  }
};

// Tests build a scene with AddBox and Put, draw it with Frame, then use Project to find where a
// world point landed and Pixel or Red to read the colour there. The camera, clock and finished
// picture are shared state, so what is read belongs to the last Frame.
class DormantEffectTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base's SetUp returns only from that function, so it has to be asked
    // for before the engine is touched.
    if (HasFatalFailure()) return;
    e->overlayHook = FinishedFrame::Read;
    e->stencilEffects = 1;
  }
  // An axis-aligned box between lo and hi in world units, unlit, outward faces
  // counter-clockwise; one material group of the given colour.
  Model* AddBox(std::array<float, 3> lo, std::array<float, 3> hi, float r, float g, float b) {
    Model* m = e->GetModel(e->AddModel("no such model", false));
    EXPECT_TRUE(Model::CreateProceduralPart(m, 8, 12));
    ModelPart& part = m->parts[0];
    // The bits of v choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
    // 101) is high x, low y, high z; the face table below relies on this numbering.
    for (int v = 0; v < 8; ++v) {
      part.vertices[v * 3] = (v & 1) ? hi[0] : lo[0];
      part.vertices[v * 3 + 1] = (v & 2) ? hi[1] : lo[1];
      part.vertices[v * 3 + 2] = (v & 4) ? hi[2] : lo[2];
    }
    // Two triangles a face, in the order -x, +x, -y, +y, -z, +z. The first, 0 4 6, joins three
    // corners with bit 0 clear, so it lies on the low x side, and its winding gives a normal along
    // -x.
    const uint16_t faces[36] = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    for (int i = 0; i < 36; ++i) part.groups[0].indices[i] = faces[i];
    m->ComputeBounds();
    m->ComputeNormals();
    m->SetDiffuse(r, g, b, 1);
    m->SetEnabled(1);
    m->SetPosition(0, 0, 0);
    return m;
  }
  // Writes the object straight into the engine's table. For kinds that have a count, the count is
  // raised to take in the slot (slot 0 makes it at least 1) and never lowered; -1 means there is
  // no count to raise. A test that deletes the object itself must also clear the table entry.
  template <typename T>
  T* Put(int entry, int countIndex = -1, int slot = 0) {
    T* object = new T();
    e->objects[entry + slot] = object;
    if (countIndex >= 0 && e->objectCounts[countIndex] <= slot) e->objectCounts[countIndex] = slot + 1;
    return object;
  }
  // The clock moves on by 100 before each frame. The assertion returns from this helper alone, so
  // after a failed BeginFrame the calling test still runs on.
  void Frame() {
    FakeClock::now += 100;
    ASSERT_EQ(e->BeginFrame(), 1);
    e->DrawWorld();
    e->EndFrame();
  }
  // The window pixel of a world point under the last frame's view.
  std::array<int, 2> Project(float x, float y, float z) {
    // The modelview comes from the engine's copy but the projection from GL itself, so call this
    // after a frame and before anything replaces the projection. The result counts from the lower
    // left corner, as gluProject does, and is cut to whole pixels.
    GLdouble mv[16], pr[16], wx, wy, wz;
    for (int i = 0; i < 16; ++i) mv[i] = e->modelviewMatrix[i];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    GLint view[4] = {0, 0, e->viewportWidth, e->viewportHeight};
    gluProject(x, y, z, mv, pr, view, &wx, &wy, &wz);
    return {(int)wx, (int)wy};
  }
  const unsigned char* Pixel(std::array<int, 2> p) {
    // Four bytes a pixel, with p[1] choosing the row in gluProject's upward direction. The point
    // must lie inside the viewport. The pointer reaches into the shared picture, so read through
    // it before drawing another frame.
    return &FinishedFrame::pixels[((size_t)p[1] * e->viewportWidth + p[0]) * 4];
  }
  const unsigned char* Pixel(int x, int y) { return Pixel({x, y}); }
  int Red(float x, float y, float z) { return Pixel(Project(x, y, z))[0]; }
  int SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t pixels[4 * 3];
    for (int i = 0; i < 4; ++i) {
      pixels[i * 3] = r;
      pixels[i * 3 + 1] = g;
      pixels[i * 3 + 2] = b;
    }
    return e->CreateMemoryTexture(pixels, 2, 2, 3, GL_CLAMP_TO_EDGE);
  }
};

TEST_F(DormantEffectTest, SkyboxShowsItsSixFacesInOrder) {
  const uint8_t colors[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  int first = SolidTexture(colors[0][0], colors[0][1], colors[0][2]);
  // The sky box is given just its first texture, so the six must have consecutive numbers for face
  // f to show colour f.
  for (int f = 1; f < 6; ++f) ASSERT_EQ(SolidTexture(colors[f][0], colors[f][1], colors[f][2]), first + f);
  Skybox* sky = Put<Skybox>(kSkyboxEntry);
  sky->Init(e);
  sky->firstTexture = first;
  sky->halfSize = 10;
  sky->enabled = 1;
  // Faces +y, -y, -x, +x, +z, -z, each brought in front of the viewer.
  const float turns[6][2] = {{-90, 0}, {90, 0}, {0, -90}, {0, 90}, {0, 180}, {0, 0}};
  for (int f = 0; f < 6; ++f) {
    e->cameraRotation[0] = turns[f][0];
    e->cameraRotation[1] = turns[f][1];
    Frame();
    const unsigned char* p = Pixel(e->viewportWidth / 2, e->viewportHeight / 2);
    EXPECT_EQ(p[0], colors[f][0]) << "face " << f;
    EXPECT_EQ(p[1], colors[f][1]) << "face " << f;
    EXPECT_EQ(p[2], colors[f][2]) << "face " << f;
  }
}

// The floor's top is at y = -40 and the cube stands on it. Models are numbered in the order they
// are added, so model 1, which casts the shadow, is the cube.
TEST_F(DormantEffectTest, ShadowVolumeDarkensTheFloorBehindACube) {
  e->cameraRotation[0] = 45;  // looking down at the floor
  AddBox({-80, -50, -120}, {80, -40, 20}, 1, 1, 1);
  AddBox({-5, -40, -45}, {5, -30, -35}, 1, 1, 1);
  Light* light = e->GetLight(e->AddLight());
  light->SetPosition(30, 20, 40, 1);
  light->SetEnabled(1);
  ShadowVolume* volume = Put<ShadowVolume>(kShadowVolumeFirst, kShadowVolumeCount);
  volume->Init(e);
  volume->castingModel = 1;
  volume->placingModel = 1;
  volume->active = 1;
  Frame();
  ASSERT_NE(volume->displayList, 0);
  // The light is up and to the right: the shadow falls to the cube's left.
  EXPECT_LT(Red(-9, -40, -40), 160);
  // The lower bound tells a darkened floor from one painted black or not drawn. The three points
  // after it, on the cube's other side, farther left and farther back, show that the shadow stays
  // within bounds.
  EXPECT_GT(Red(-9, -40, -40), 60);
  EXPECT_EQ(Red(9, -40, -40), 255);
  EXPECT_EQ(Red(-30, -40, -40), 255);
  EXPECT_EQ(Red(-9, -40, -70), 255);

  // Off, the floor is lit everywhere.
  volume->active = 0;
  Frame();
  EXPECT_EQ(Red(-9, -40, -40), 255);
}

// The boxes overlap in x 5..10, y -5..5, z -60..-50, and that part is carved out of the red box.
// Both are marked as drawn separately so that the ordinary pass does not draw them whole over the
// result.
TEST_F(DormantEffectTest, CsgPairDrawsTheFirstModelMinusTheSecond) {
  Model* a = AddBox({-10, -10, -70}, {10, 10, -50}, 1, 0, 0);
  Model* b = AddBox({5, -5, -60}, {15, 5, -40}, 0, 1, 0);
  a->drawnSeparately = 1;
  b->drawnSeparately = 1;
  CsgPair* pair = Put<CsgPair>(kCsgPairFirst, kCsgPairCount);
  pair->Init(e);
  pair->firstModel = 0;
  pair->secondModel = 1;
  pair->active = 1;
  Frame();
  const unsigned char* solid = Pixel(Project(-5, 0, -50));
  EXPECT_EQ(solid[0], 255);
  EXPECT_EQ(solid[1], 0);
  // Where the second box cuts into the first, its inner wall shows.
  const unsigned char* cut = Pixel(Project(7.5f, 0, -50));
  EXPECT_EQ(cut[0], 0);
  EXPECT_EQ(cut[1], 255);
  // The second box's part outside the first is not drawn at all.
  const unsigned char* outside = Pixel(Project(13, 0, -40));
  EXPECT_EQ(outside[0], 0);
  EXPECT_EQ(outside[1], 0);
  // Drawing the difference must not leave the models' own drawing settings changed, or later
  // frames would draw them wrongly.
  EXPECT_EQ(a->frontFace, GL_CCW);
  EXPECT_EQ(a->depthWrite, 1);
  EXPECT_EQ(b->frustumCulling, 1);

  // The pair's teardown gives both models back to the opaque pass.
  e->objects[kCsgPairFirst] = nullptr;
  pair->Release();
  delete pair;
  EXPECT_EQ(a->drawnSeparately, 0);
  EXPECT_EQ(b->drawnSeparately, 0);
}

// The panel's front spans x -5..5. The first frame, without the effect, shows black at x = 7, so
// light found just past the edge afterwards comes from the glow; x = 25 is far enough out to stay
// black.
TEST_F(DormantEffectTest, LightmapGlowAddsLightAroundALitGroup) {
  // Black in the picture, white in its lightmap.
  Model* panel = AddBox({-5, -5, -51}, {5, 5, -50}, 1, 1, 1);
  panel->parts[0].groups[0].diffuseTexture = (int16_t)SolidTexture(0, 0, 0);
  panel->parts[0].groups[0].lightmapTexture = (int16_t)SolidTexture(255, 255, 255);
  Frame();
  const int nearRed = Red(7, 0, -50);
  EXPECT_EQ(nearRed, 0);
  LightmapGlowEffect* glow = Put<LightmapGlowEffect>(kLightmapGlowEntry);
  glow->Init(e);
  glow->active = 1;
  Frame();
  EXPECT_GT(Red(0, 0, -50), 100) << "the lit group itself glows";
  EXPECT_GT(Red(6.5f, 0, -50), 10) << "light bleeds past the group's edge";
  EXPECT_EQ(Red(25, 0, -50), 0);
  EXPECT_TRUE(glow->bufferTexture > 0);
}

// The wall's front is at z = -100 and the cube floats before it. The eye sees the wall at x = -10
// past the cube: at z = -75 that line is at x = -7.5, outside the cube's -5..5. The darkness there
// is thus shadow, not the cube itself.
TEST_F(DormantEffectTest, ShadowMapShadesTheWallBehindACube) {
  AddBox({-60, -60, -101}, {60, 60, -100}, 1, 1, 1);
  AddBox({-5, -5, -85}, {5, 5, -75}, 1, 1, 1);
  Light* light = e->GetLight(e->AddLight());
  // The light looks down -z from x = 30 (its view translates by -30).
  light->position[0] = -30;
  ShadowMap* map = Put<ShadowMap>(kShadowMapEntry);
  map->Init(e, 256);
  ASSERT_EQ(map->active, 1);
  Frame();
  EXPECT_LT(Red(-10, 0, -100), 140) << "in the cube's shadow";
  EXPECT_EQ(Red(10, 0, -100), 255);
  EXPECT_EQ(Red(-40, 30, -100), 255);
}

// The samples at 35% and 65% of the width are equally far from the centre, so without the bar they
// should match; the difference between them is the bar's doing. The corner pixel gives the level
// far from the light.
TEST_F(DormantEffectTest, LightScatteringStreaksFromTheLight) {
  Light* light = e->GetLight(e->AddLight());
  light->SetPosition(0, 0, 100, 1);
  // A black bar over the right half of the light.
  AddBox({0, -3, -50}, {25, 3, -49}, 0, 0, 0);
  GodRaysEffect* rays = Put<GodRaysEffect>(kGodRaysEntry);
  rays->Init(e, 128);
  ASSERT_EQ(rays->active, 1);
  Frame();
  EXPECT_NEAR(rays->lightScreenPosition[0], 0.5f, 0.02f);
  EXPECT_NEAR(rays->lightScreenPosition[2], 0.5f, 0.02f);
  const int w = e->viewportWidth, h = e->viewportHeight;
  // Two pixels left of the middle, because the bar's edge runs through the middle itself.
  int centre = Pixel(w / 2 - 2, h / 2)[0];
  int left = Pixel(w * 35 / 100, h / 2)[0];
  int right = Pixel(w * 65 / 100, h / 2)[0];
  int far = Pixel(2, 2)[0];
  EXPECT_GT(centre, 100);
  EXPECT_GT(left, right) << "the bar shades the rays on its side";
  EXPECT_GT(left, far);
}

// The effects are locals kept out of the engine's table, so each pass runs when this test calls
// it, between BeginFrame and EndFrame. They are released by hand at the end.
TEST_F(DormantEffectTest, EffectsLeaveTheGLStateAsTheyFoundIt) {
  Model* floor = AddBox({-80, -50, -120}, {80, -40, 20}, 1, 1, 1);
  AddBox({-5, -40, -45}, {5, -30, -35}, 1, 0, 0);
  floor->parts[0].groups[0].lightmapTexture = (int16_t)SolidTexture(255, 255, 255);
  Light* light = e->GetLight(e->AddLight());
  light->SetPosition(30, 20, 40, 1);
  light->SetEnabled(1);
  Skybox sky;
  sky.Init(e);
  sky.enabled = 1;
  ShadowVolume volume;
  volume.Init(e);
  volume.castingModel = volume.placingModel = 1;
  volume.active = 1;
  CsgPair pair;
  pair.Init(e);
  pair.secondModel = 1;
  pair.active = 1;
  ShadowMap map;
  map.Init(e, 128);
  GodRaysEffect rays;
  rays.Init(e, 64);
  LightmapGlowEffect glow;
  glow.Init(e);
  glow.active = 1;
  LightmapBaker baker;
  baker.Init(e);

  FakeClock::now += 100;
  ASSERT_EQ(e->BeginFrame(), 1);
  e->ApplyMonoView();
  // A state unlike every effect's own.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR);
  glDepthFunc(GL_GREATER);
  glFrontFace(GL_CW);
  glDisable(GL_CULL_FACE);
  // With the texture matrix current, an effect that loads a matrix without first choosing its
  // mode, or that leaves another mode behind, shows up in the comparison.
  glMatrixMode(GL_TEXTURE);
  struct Step {
    const char* name;
    std::function<void()> run;
  } steps[] = {
      {"sky box", [&] { sky.Draw(); }},
      {"shadow volume", [&] { volume.Draw(); }},
      {"shadow overlay", [&] { volume.DrawShadowOverlay(); }},
      {"csg pair", [&] { pair.Draw(); }},
      {"shadow depth pass", [&] { map.RenderDepthPass(); }},
      {"shadow apply pass", [&] { map.ApplyPass(); }},
      {"rays pre-pass", [&] { rays.PrePass(); }},
      {"rays post-pass", [&] { rays.PostPass(); }},
      {"glow prepare", [&] { glow.Prepare(); }},
      {"glow composite", [&] { glow.Composite(); }},
  };
  // State is read afresh around each step, so a leak is charged to the step that caused it and not
  // to those after. The order matters too: the depth pass, pre-pass and prepare come before the
  // passes that follow on from them.
  for (const Step& step : steps) {
    GLState before = GLState::Read();
    step.run();
    GLState after = GLState::Read();
    ASSERT_EQ(before.values.size(), after.values.size());
    for (size_t i = 0; i < before.values.size(); ++i) {
      EXPECT_EQ(before.values[i], after.values[i]) << step.name << " value " << i;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << step.name;
  }
  glMatrixMode(GL_MODELVIEW);
  e->EndFrame();
  map.Release();
  rays.Release();
  glow.Release();
  volume.Release();
  pair.Release();
  baker.Release();
}

// Runs no bake: the results a bake would leave are filled in by hand, and Release is left to
// finish the job.
TEST_F(DormantEffectTest, BakerFinishSwapsTheLitGroupsTexturesAndPutsTheEngineBack) {
  std::string bundle = testing_support::MakeScratchFolder();
  std::string folder = bundle + "Contents/Resources/";
  std::filesystem::create_directories(folder);
  // The scratch path ends in a slash, which is cut off here for the engine but needed above to
  // build the folder's name.
  ASSERT_EQ(e->SetResourcePaths(bundle.substr(0, bundle.size() - 1).c_str()), 1);
  Model* lit = AddBox({0, 0, 0}, {1, 1, 1}, 1, 1, 1);
  snprintf(lit->name, sizeof lit->name, "%s", "bakedbox");
  lit->unlit = 0;
  MaterialGroup& group = lit->parts[0].groups[0];
  group.diffuseTexture = 3;
  group.lightmapTexture = 7;
  // Four values a corner and three corners a triangle make 12 a triangle, 144 zeros for the box.
  // Index 12, checked below, is therefore the first value of triangle 1, an odd one.
  group.lightmapCoords = (int32_t*)calloc((size_t)group.triangleCount * 3 * 4, sizeof(int32_t));
  Model* unlit = AddBox({0, 0, 0}, {1, 1, 1}, 1, 1, 1);
  unlit->parts[0].groups[0].diffuseTexture = 4;

  e->useBumpMaps = 0;
  LightmapBaker* baker = Put<LightmapBaker>(kLightmapBakerEntry);
  // Init has to come between the two settings of useBumpMaps: it sees 0, stencil effects on and
  // the camera at height 0, and those are the values expected back after Release, not the ones set
  // below.
  baker->Init(e);
  e->useBumpMaps = 1;
  e->stencilEffects = 0;
  e->cameraPosition[1] = 99;
  baker->save = 1;
  baker->lightmapSide = 4;
  baker->groupCount = 1;
  baker->bakedPixels = (uint8_t**)calloc(1, sizeof(uint8_t*));
  // One picture of 4 x 4 pixels at three bytes each, matching the side and the group count set
  // above.
  baker->bakedPixels[0] = (uint8_t*)calloc(4 * 4 * 3, 1);
  baker->groupNames = (char(*)[255])calloc(1, 255);
  snprintf(baker->groupNames[0], 255, "%s", "bakedgroup_LITE");
  baker->workBuffer = (uint8_t*)malloc(16);
  baker->Release();
  // The entry is cleared before the delete so that the table never holds a pointer to a freed
  // object.
  e->objects[kLightmapBakerEntry] = nullptr;
  delete baker;

  EXPECT_EQ(group.diffuseTexture, 7);
  EXPECT_EQ(group.lightmapTexture, 3);
  EXPECT_EQ(unlit->parts[0].groups[0].diffuseTexture, 4) << "unlit models keep their textures";
  EXPECT_EQ(group.lightmapCoords[0], 1);
  EXPECT_EQ(group.lightmapCoords[1], 2);
  EXPECT_EQ(group.lightmapCoords[12], 2) << "odd faces shift the other way";
  EXPECT_TRUE(FileExists((folder + "bakedgroup_LITE.png").c_str()));
  EXPECT_TRUE(FileExists((folder + "bakedbox.gfx").c_str()));
  EXPECT_EQ(e->useBumpMaps, 0);
  EXPECT_EQ(e->stencilEffects, 1);
  EXPECT_EQ(e->cameraPosition[1], 0);
  testing_support::RemoveFolder(bundle);
}

// Sizes of 0 and -4 cannot give a usable render target, and the vertex shader names an undeclared
// variable, so all three builds must fail. Each failure has to leave zero handles and a message,
// not a half-built effect.
TEST_F(DormantEffectTest, EffectsWhoseGLObjectsFailTurnOff) {
  testing::internal::CaptureStdout();
  ShadowMap map;
  map.Init(e, 0);
  GodRaysEffect rays;
  rays.Init(e, -4);
  uint32_t program = BuildEffectProgram("#version 110\nvoid main() { gl_Position = nonsense; }\n",
                                        "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n", "test effect");
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(map.active, 0);
  EXPECT_EQ(map.framebuffer, 0u);
  EXPECT_EQ(map.program, 0u);
  EXPECT_EQ(rays.active, 0);
  EXPECT_EQ(program, 0u);
  EXPECT_NE(log.find("shadow map: turned off"), std::string::npos) << log;
  EXPECT_NE(log.find("light scattering: turned off"), std::string::npos) << log;
  EXPECT_NE(log.find("test effect: shader did not compile"), std::string::npos) << log;
  // Inactive effects draw nothing and do no GL work.
  attributeSaves = 0;
  map.RenderDepthPass();
  map.ApplyPass();
  rays.PrePass();
  rays.PostPass();
  EXPECT_EQ(attributeSaves, 0);
  // GL keeps an error until it is read, so this also requires the failed builds above to have left
  // none pending.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(DormantEffectTest, AFrameWithoutThemCostsThemNoGLCall) {
  AddBox({-5, -5, -55}, {5, 5, -45}, 1, 1, 1);
  e->AddLight();
  // A first frame goes uncounted, so one-time set-up cannot be mistaken for a cost of each frame.
  Frame();
  attributeSaves = 0;
  Frame();
  EXPECT_EQ(attributeSaves, 0);

  // The same frame with them present does their work.
  Skybox* sky = Put<Skybox>(kSkyboxEntry);
  sky->Init(e);
  sky->enabled = 1;
  Frame();
  // Shows that the counter does see an effect at work; without this, the zero above could simply
  // mean that the calls never reached it.
  EXPECT_GT(attributeSaves, 0);
}

}  // namespace
