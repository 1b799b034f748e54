// Material groups drawn through every route in a real GL context and read
// back, with solid-colour textures: the lightmap unit (add and modulate,
// over the diffuse coordinates), the sphere-map fallback, the DOT3 passes
// facing and turned from the light, the fallbacks that ignore the normal
// map, the emboss pass with and without a light; the programs as built; and
// the GL state every route leaves behind.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "platform/Window.h"
#include "support/EngineTestContext.h"
#include "support/GLTestContext.h"
#include "support/ModelDrawTest.h"
#include "support/ModelFixtures.h"

namespace {

using testing_support::EngineTest;
using testing_support::FreeModel;
using testing_support::GroupSpec;
using testing_support::NewModel;
using testing_support::PartSpec;

// The GL state a group's draw must leave as it found it.
struct GLSnapshot {
  GLint activeUnit, clientUnit, matrixMode;
  GLint modelviewDepth, projectionDepth, attribDepth, clientAttribDepth;
  GLint blendSource, blendDestination;
  GLboolean secondaryColors, normals, vertexProgram;
  struct Unit {
    GLboolean texture2d, cube, genS, genT, genR, coordArray;
    GLint mode, textureDepth;
  } units[4];

  bool operator==(const GLSnapshot& o) const { return Describe() == o.Describe(); }
  std::string Describe() const {
    std::string s = "active " + std::to_string(activeUnit) + " client " + std::to_string(clientUnit) +
                    " matrix mode " + std::to_string(matrixMode) + " stacks " + std::to_string(modelviewDepth) +
                    "/" + std::to_string(projectionDepth) + "/" + std::to_string(attribDepth) + "/" +
                    std::to_string(clientAttribDepth) + " blend " + std::to_string(blendSource) + "," +
                    std::to_string(blendDestination) + " secondary " + std::to_string(secondaryColors) +
                    " normals " + std::to_string(normals) + " program " + std::to_string(vertexProgram);
    for (int i = 0; i < 4; ++i) {
      const Unit& u = units[i];
      s += " | unit " + std::to_string(i) + ": 2d " + std::to_string(u.texture2d) + " cube " +
           std::to_string(u.cube) + " gen " + std::to_string(u.genS) + std::to_string(u.genT) +
           std::to_string(u.genR) + " coords " + std::to_string(u.coordArray) + " mode " +
           std::to_string(u.mode) + " texture stack " + std::to_string(u.textureDepth);
    }
    return s;
  }
};

GLSnapshot TakeSnapshot() {
  GLSnapshot s{};
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &s.clientUnit);
  glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &s.clientAttribDepth);
  glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
  glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
  s.secondaryColors = glIsEnabled(GL_SECONDARY_COLOR_ARRAY);
  s.normals = glIsEnabled(GL_NORMAL_ARRAY);
  s.vertexProgram = glIsEnabled(GL_VERTEX_PROGRAM_ARB);
  for (int i = 0; i < 4; ++i) {
    glActiveTexture(GL_TEXTURE0 + i);
    glClientActiveTexture(GL_TEXTURE0 + i);
    GLSnapshot::Unit& u = s.units[i];
    u.texture2d = glIsEnabled(GL_TEXTURE_2D);
    u.cube = glIsEnabled(GL_TEXTURE_CUBE_MAP);
    u.genS = glIsEnabled(GL_TEXTURE_GEN_S);
    u.genT = glIsEnabled(GL_TEXTURE_GEN_T);
    u.genR = glIsEnabled(GL_TEXTURE_GEN_R);
    u.coordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &u.mode);
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &u.textureDepth);
  }
  glActiveTexture((GLenum)s.activeUnit);
  glClientActiveTexture((GLenum)s.clientUnit);
  return s;
}

const float kBackground[4] = {0.5f, 0.25f, 0.75f, 1};
const float kDiffuse[3] = {0.6f, 0.4f, 0.2f};

class MaterialPassTest : public testing_support::ModelDrawTest {
 protected:
  // A w x h texture from RGB texels, nearest filtering, in a free slot.
  int Texture(const std::vector<float>& rgb, int w = 1, int h = 1, GLenum target = GL_TEXTURE_2D) {
    int slot = e->FindFreeTextureSlot();
    EXPECT_GT(slot, 0);
    std::vector<uint8_t> bytes;
    for (float v : rgb) bytes.push_back((uint8_t)std::lround(v * 255));
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (target == GL_TEXTURE_CUBE_MAP) {
      for (int f = 0; f < 6; ++f) {
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     bytes.data());
      }
    } else {
      glTexImage2D(target, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    }
    glBindTexture(target, 0);
    TextureSlot& t = e->textures[slot];
    t.glName = name;
    t.inUse = 1;
    t.channels = 3;
    t.width = w;
    t.height = h;
    snprintf(t.name, sizeof t.name, "fixture%d", slot);
    return slot;
  }
  int Solid(const float rgb[3]) { return Texture({rgb[0], rgb[1], rgb[2]}); }
  // A square of side 4 facing the camera 5 away, its tangent frame along
  // x, y and z, drawn unlit in white.
  Model* AddSquare() {
    PartSpec p{"sq", {-2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0}, {0, 0, 1, 0, 1, 1, 0, 1}, {}};
    p.groups = {GroupSpec{{0, 1, 2, 0, 2, 3}}};
    Model* m = NewModel(e, {p});
    m->ComputeNormals();
    m->ComputeTangentSpace(true);
    m->ComputeBounds();
    m->SetPosition(0, 0, 5);
    m->SetEnabled(1);
    models.push_back(m);
    return m;
  }
  MaterialGroup& Group(Model* m) { return m->parts[0].groups[0]; }
  // A light at the camera (or behind the square), sent under the view.
  Light* AddLight(float z) {
    Light* light = e->GetLight(e->AddLight());
    light->SetPosition(0, 0, z, 1);
    light->SetEnabled(1);
    return light;
  }
  void BeginView() {
    BeginModelView(kBackground);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < e->objectCounts[kLightCount]; ++i) e->GetLight(i)->Update();
  }
  // Draws the model and checks that the draw left the state as it found it.
  void Draw(Model* m, const std::string& what) {
    BeginView();
    GLSnapshot before = TakeSnapshot();
    EXPECT_EQ(m->Render(0), 1) << what;
    GLSnapshot after = TakeSnapshot();
    EXPECT_EQ(before.Describe(), after.Describe()) << what;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
  }
  static std::vector<int> Bytes(float r, float g, float b) {
    auto byte = [](float v) { return (int)std::lround(std::fmin(1, std::fmax(0, v)) * 255); };
    return {byte(r), byte(g), byte(b)};
  }
  void ExpectNear(const std::vector<int>& got, const std::vector<int>& want, const std::string& what,
                  int tolerance = 3) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
  }
};

TEST_F(MaterialPassTest, TheProgramsBuildOnThisContextAndABrokenOneGivesMinusOne) {
  EXPECT_NE(e->bumpDiffuseProgram, -1);
  EXPECT_NE(e->bumpSpecularProgram, -1);
  EXPECT_NE(e->lightOffsetProgram, -1);
  EXPECT_EQ(e->useDot3, 1);
  EXPECT_EQ(e->useBumpMaps, 1);
  // An error left pending by someone else is not taken for the program's,
  // and a program that does not build leaves no error behind.
  glEnable(GL_TEXTURE_1D + 12345);
  EXPECT_NE(CreateLightOffsetProgram(), -1);
  EXPECT_EQ(BuildVertexProgram("!!ARBvp1.0\nMOV result.position, nowhere;\nEND\n"), -1);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(VertexProgramsTest, WithoutTheExtensionNoProgramIsBuiltAndTheirOptionsGoOff) {
  // The override is read once per process, so the engine starts in a
  // child of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_vertex_program -GL_ARB_fragment_program", 1);
        platform::Window* window = testing_support::OpenGLTestWindow(64, 64);
        Engine* e = testing_support::StartTestEngine(window, 64, 64);
        if (!e) exit(2);
        int code = e->bumpDiffuseProgram == -1 && e->bumpSpecularProgram == -1 && e->lightOffsetProgram == -1 &&
                           e->useDot3 == 0 && e->useBumpMaps == 0 && glGetError() == GL_NO_ERROR
                       ? 0
                       : 1;
        testing_support::StopTestEngine(e);
        exit(code);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(MaterialPassTest, LightmapUnitAddsOrModulatesOverTheDiffuseCoordinates) {
  const float lightmap[3] = {0.2f, 0.4f, 0.6f};
  Model* m = AddSquare();
  MaterialGroup& g = Group(m);
  g.diffuseTexture = (int16_t)Solid(kDiffuse);
  g.lightmapTexture = (int16_t)Solid(lightmap);
  Draw(m, "add");
  ExpectNear(Centre(), Bytes(0.8f, 0.8f, 0.8f), "add");
  m->SetLightmapModulate(1);
  Draw(m, "modulate");
  ExpectNear(Centre(), Bytes(0.12f, 0.16f, 0.12f), "modulate");
  // Without a diffuse texture the lightmap modulates the colour whatever
  // the model says.
  m->SetLightmapModulate(0);
  g.diffuseTexture = 0;
  Draw(m, "no diffuse");
  ExpectNear(Centre(), Bytes(lightmap[0], lightmap[1], lightmap[2]), "no diffuse");
  // Over the diffuse coordinates: the left texel on the left half.
  g.lightmapTexture = (int16_t)Texture({0, 0, 0, 1, 1, 1}, 2, 1);
  Draw(m, "two texels");
  ExpectNear(Pixel(width / 2 - 8, height / 2), Bytes(0, 0, 0), "left half");
  ExpectNear(Pixel(width / 2 + 8, height / 2), Bytes(1, 1, 1), "right half");
  // Lightmaps switched off: the diffuse texture alone.
  g.diffuseTexture = (int16_t)Solid(kDiffuse);
  e->useLightmaps = 0;
  Draw(m, "lightmaps off");
  ExpectNear(Centre(), Bytes(kDiffuse[0], kDiffuse[1], kDiffuse[2]), "lightmaps off");
}

TEST_F(MaterialPassTest, EnvironmentIsACubeMapOrFallsBackToASphereMap) {
  const float env[3] = {0.2f, 0.3f, 0.4f};
  Model* m = AddSquare();
  MaterialGroup& g = Group(m);
  g.diffuseTexture = (int16_t)Solid(kDiffuse);
  g.envTexture = (int16_t)Solid(env);
  ASSERT_EQ(e->environmentCubeMap, 0);
  Draw(m, "sphere map");
  ExpectNear(Centre(), Bytes(0.8f, 0.7f, 0.6f), "sphere map added to the diffuse texture");
  // The engine's cube map wins over the sphere map; the model's own over both.
  e->environmentCubeMap = Texture({0.1f, 0.1f, 0.1f}, 1, 1, GL_TEXTURE_CUBE_MAP);
  e->cameraRotation[1] = 30;
  Draw(m, "engine cube map");
  ExpectNear(Centre(), Bytes(0.7f, 0.5f, 0.3f), "engine cube map");
  m->cubeMap = Texture({0.3f, 0, 0}, 1, 1, GL_TEXTURE_CUBE_MAP);
  Draw(m, "model cube map");
  ExpectNear(Centre(), Bytes(0.9f, 0.4f, 0.2f), "model cube map");
  e->useCubeMaps = 0;
  Draw(m, "environment off");
  ExpectNear(Centre(), Bytes(kDiffuse[0], kDiffuse[1], kDiffuse[2]), "environment off");
  e->environmentCubeMap = 0;  // the fixture's slot is freed with the rest
}

TEST_F(MaterialPassTest, Dot3DrawsOnlyItsPassesFacingTheLightAndFallsBackWithoutWhatItNeeds) {
  const float up[3] = {0.5f, 0.5f, 1.0f};  // a normal along the surface's own z
  Model* m = AddSquare();
  MaterialGroup& g = Group(m);
  g.diffuseTexture = (int16_t)Solid(kDiffuse);
  g.normalTexture = (int16_t)Solid(up);
  // The environment and lightmap would show as added colour.
  g.envTexture = (int16_t)Solid(kBackground);
  g.lightmapTexture = (int16_t)Solid(kBackground);
  Light* light = AddLight(0);

  // The programs work per vertex: at the corners (2, 2) off the axis the
  // light and the eye lie at 5 / sqrt(33) of straight on, and the centre
  // takes the corners' colour.
  const float k = 5 / std::sqrt(33.0f);
  Draw(m, "facing the light");
  ExpectNear(Centre(), Bytes(kDiffuse[0] * k, kDiffuse[1] * k, kDiffuse[2] * k), "diffuse pass", 6);
  g.specularTexture = (int16_t)Solid(up);
  Draw(m, "both passes");
  // The highlight: the dot product less the 0.75 threshold, times 4, added.
  const float highlight = 4 * (k - 0.75f);
  ExpectNear(Centre(), Bytes(kDiffuse[0] * k + highlight, kDiffuse[1] * k + highlight, kDiffuse[2] * k + highlight),
             "the highlight added on top", 6);

  // Light behind the square: both dot products are negative, so black.
  light->SetPosition(0, 0, 50, 1);
  Draw(m, "turned from the light");
  ExpectNear(Centre(), Bytes(0, 0, 0), "turned from the light", 6);
  light->SetPosition(0, 0, 0, 1);

  // Every fallback is the ordinary path: diffuse plus environment, the
  // normal and specular maps ignored.
  g.lightmapTexture = 0;
  const std::vector<int> withoutLightmap =
      Bytes(kDiffuse[0] + kBackground[0], kDiffuse[1] + kBackground[1], kDiffuse[2] + kBackground[2]);
  e->useDot3 = 0;
  Draw(m, "DOT3 off");
  ExpectNear(Centre(), withoutLightmap, "DOT3 off");
  e->useDot3 = 1;
  light->SetEnabled(0);
  Draw(m, "light off");
  ExpectNear(Centre(), withoutLightmap, "light off");
  light->SetEnabled(1);
  free(m->parts[0].tangents);
  m->parts[0].tangents = nullptr;
  Draw(m, "no tangents");
  ExpectNear(Centre(), withoutLightmap, "no tangents");
}

TEST_F(MaterialPassTest, EmbossNeedsTheFirstLightAndDarkensTheBase) {
  const float bump[3] = {0.25f, 0.25f, 0.25f};
  const float none[3] = {0, 0, 0};
  Model* m = AddSquare();
  MaterialGroup& g = Group(m);
  g.diffuseTexture = (int16_t)Solid(kDiffuse);
  g.bumpTexture = (int16_t)Solid(bump);
  g.bumpInverseTexture = (int16_t)Solid(none);
  Draw(m, "no light");
  ExpectNear(Centre(), Bytes(kDiffuse[0], kDiffuse[1], kDiffuse[2]), "no light: no emboss");
  int before = e->trianglesDrawn;
  Light* light = AddLight(0);
  Draw(m, "with the program");
  // The base multiplies twice its colour into the embossed 0.25.
  ExpectNear(Centre(), Bytes(0.3f, 0.2f, 0.1f), "with the program");
  EXPECT_EQ(e->trianglesDrawn - before, 4) << "emboss and base both count";
  // Without the light-offset program the pass offsets the coordinates itself.
  int program = e->lightOffsetProgram;
  e->lightOffsetProgram = -1;
  Draw(m, "without the program");
  ExpectNear(Centre(), Bytes(0.3f, 0.2f, 0.1f), "without the program");
  e->lightOffsetProgram = program;
  light->SetEnabled(0);
  Draw(m, "light off");
  ExpectNear(Centre(), Bytes(kDiffuse[0], kDiffuse[1], kDiffuse[2]), "light off: no emboss");
}

TEST_F(MaterialPassTest, LightmapPassWithItsOwnCoordinatesUnderTheBase) {
  Model* m = AddSquare();
  MaterialGroup& g = Group(m);
  g.diffuseTexture = (int16_t)Solid(kDiffuse);
  g.lightmapTexture = (int16_t)Solid(std::vector<float>{0.5f, 0.5f, 0.5f}.data());
  g.lightmapCoords = (int32_t*)calloc(6 * 4, sizeof(int32_t));
  for (int c = 0; c < 6; ++c) g.lightmapCoords[4 * c + 3] = 1;
  Draw(m, "lightmap pass");
  // Twice the diffuse colour times the lightmap's 0.5.
  ExpectNear(Centre(), Bytes(kDiffuse[0], kDiffuse[1], kDiffuse[2]), "lightmap pass");
}

TEST_F(MaterialPassTest, FlatColourDrawsOnlyWithAFirstByte) {
  Model* m = AddSquare();
  BeginView();
  EXPECT_EQ(m->DrawFlatColor(), 0);
  m->flatColor[0] = 255;
  m->flatColor[1] = 0;
  m->flatColor[2] = 0;
  EXPECT_EQ(m->DrawFlatColor(), 1);
  ExpectNear(Centre(), Bytes(1, 0, 0), "flat red");
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Unlit groups pass their colour per vertex: each draw shows its own group's
// colour, whatever the group before it was, and leaves no colour array on,
// the model's shading and the group's current colour behind.
TEST_F(MaterialPassTest, UnlitGroupsDrawTheirOwnColourAndLeaveNoColourArray) {
  struct Case {
    float colour[3];
    int smooth;
  };
  const Case cases[] = {
      {{0.2f, 0.4f, 0.6f}, 1}, {{0.2f, 0.4f, 0.6f}, 1}, {{0.8f, 0.1f, 0.3f}, 1}, {{0.5f, 0.9f, 0.0f}, 0},
  };
  Model* m = AddSquare();
  m->SetLighting(0);
  for (const Case& c : cases) {
    const std::string what = "colour " + std::to_string(c.colour[0]) + " smooth " + std::to_string(c.smooth);
    m->SetSmoothShading(c.smooth);
    m->SetDiffuse(c.colour[0], c.colour[1], c.colour[2], 1);
    Draw(m, what);
    // Within the renderer's own rounding of a colour to a byte.
    ExpectNear(Centre(), Bytes(c.colour[0], c.colour[1], c.colour[2]), what, 1);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY)) << what;
    GLint shading = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    EXPECT_EQ(shading, c.smooth ? GL_SMOOTH : GL_FLAT) << what;
    float current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(current[i], c.colour[i]) << what << " channel " << i;
  }
}

}  // namespace
