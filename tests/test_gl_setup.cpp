// OpenGL set-up: capability detection over given extension strings, the
// projection against a reference for the near-plane and field-of-view rules,
// the viewport resize (negative and zero sizes included), fog and vertical
// sync.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;

// Shares the engine object e and the window's width and height with the base fixture. The helpers
// read the matrix back from GL itself, so a check covers what the engine loaded and not merely
// what it stored.
class GLSetupTest : public EngineTest {
 protected:
  // Detection only ever clears flags, as the tests below show, so each case starts with them all
  // set. Without this, a flag lost in one case would still be missing in the next. The level 2 is
  // a non-zero marker that shows whether it was dropped.
  void SetAllCapabilityFlags() {
    e->useArbPrograms = 1;
    e->multisample = 1;
    e->anisotropic = 1;
    e->anisotropyLevel = 2;
    e->s3tc = 1;
    e->useDot3 = 1;
  }
  void ReadProjection(float m[16]) { glGetFloatv(GL_PROJECTION_MATRIX, m); }
  // gluPerspective's matrix, column-major.
  static void Perspective(double fovy, double aspect, double zNear, double zFar, double m[16]) {
    // Dividing by 360 turns the full angle in degrees into half of it in radians. A field of view
    // of 90 gives 1 / tan(45 degrees) = 1, and 60 gives about 1.732.
    double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = f / aspect;
    m[5] = f;
    // Together with m[11] and m[14] this takes depth -zNear to -1 and -zFar to 1. For planes 1 and
    // 1000, m[10] is 1001 / -999, about -1.002, and m[14] is 2000 / -999, about -2.002.
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1;
    m[14] = 2 * zFar * zNear / (zNear - zFar);
  }
  // Compares against whatever projection is current in GL, so call it right after the engine call
  // under test.
  void ExpectProjection(double fovy, double aspect, double zNear, double zFar) {
    double expected[16];
    Perspective(fovy, aspect, zNear, zFar, expected);
    float actual[16];
    ReadProjection(actual);
    for (int i = 0; i < 16; ++i) {
      // The tolerance is relative because GL hands back floats. The small constant keeps the
      // elements that should be zero from needing an exact match.
      EXPECT_NEAR(actual[i], expected[i], 1e-4 * std::fabs(expected[i]) + 1e-6) << "element " << i;
    }
  }
};

// The NV filter hint is left out: its glHint is an error on a context without it.
const char* kAll =
    "GL_ARB_fragment_program GL_ARB_vertex_program GL_ARB_depth_texture GL_ARB_multisample "
    "GL_EXT_texture_filter_anisotropic "
    "GL_EXT_texture_compression_s3tc GL_ARB_texture_env_combine GL_ARB_texture_env_dot3 "
    "GL_EXT_secondary_color";

TEST_F(GLSetupTest, CapabilityFlagsFollowTheExtensionString) {
  struct Case {
    const char* name;
    std::string extensions;
    bool arbPrograms, multisample, anisotropic, s3tc, dot3;
  };
  const std::string all = kAll;
  // The name must occur in the full list: erase throws when find gives npos. The space left behind
  // does not matter to a substring test.
  auto without = [&](const std::string& name) {
    std::string s = all;
    s.erase(s.find(name), name.size());
    return s;
  };
  // The two program extensions count as a pair, so losing either clears the flag. The dot3 column
  // needs five names at once: both programs, combine, dot3 and secondary colour. The other columns
  // each hang on one name.
  const Case cases[] = {
      {"everything", all, true, true, true, true, true},
      {"nothing", "", false, false, false, false, false},
      {"no vertex programs", without("GL_ARB_vertex_program"), false, true, true, true, false},
      {"no fragment programs", without("GL_ARB_fragment_program"), false, true, true, true, false},
      {"no multisample", without("GL_ARB_multisample"), true, false, true, true, true},
      {"no anisotropy", without("GL_EXT_texture_filter_anisotropic"), true, true, false, true, true},
      {"no s3tc", without("GL_EXT_texture_compression_s3tc"), true, true, true, false, true},
      {"no dot3", without("GL_ARB_texture_env_dot3"), true, true, true, true, false},
      {"no secondary colour", without("GL_EXT_secondary_color"), true, true, true, true, false},
      {"no combine", without("GL_ARB_texture_env_combine"), true, true, true, true, false},
      // A substring test: a longer name that starts with the wanted one passes.
      {"prefix only", "GL_ARB_multisampleXYZ", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAllCapabilityFlags();
    // The result is true even for the empty string: missing extensions lower the flags but do not
    // fail detection.
    EXPECT_TRUE(e->DetectGLCapabilitiesFrom(c.extensions.c_str()));
    EXPECT_EQ(e->useArbPrograms != 0, c.arbPrograms);
    EXPECT_EQ(e->multisample != 0, c.multisample);
    // Detection switches the GL state as well as the flag. GL starts with multisampling enabled,
    // so a case without the extension must actively disable it.
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE) != 0, c.multisample);
    EXPECT_EQ(e->anisotropic != 0, c.anisotropic);
    EXPECT_EQ(e->anisotropyLevel, c.anisotropic ? 2 : 0);
    EXPECT_EQ(e->s3tc != 0, c.s3tc);
    EXPECT_EQ(e->useDot3 != 0, c.dot3);
  }
  // GL keeps an error until it is read, so one check after the loop covers every case.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GLSetupTest, ClearedFlagsStayClearedAndOnlyTheDepthTextureIsLogged) {
  e->useArbPrograms = 0;
  e->multisample = 0;
  e->anisotropic = 0;
  e->anisotropyLevel = 2;
  e->s3tc = 0;
  e->useDot3 = 1;
  testing::internal::CaptureStdout();
  e->DetectGLCapabilitiesFrom(kAll);
  std::string quiet = testing::internal::GetCapturedStdout();
  EXPECT_EQ(quiet, "");
  EXPECT_EQ(e->useArbPrograms, 0);
  EXPECT_EQ(e->multisample, 0);
  EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
  EXPECT_EQ(e->anisotropic, 0);
  EXPECT_EQ(e->anisotropyLevel, 2);  // not tested, so not found missing either
  EXPECT_EQ(e->useDot3, 0);  // needs the programs, whatever the rest says

  SetAllCapabilityFlags();
  testing::internal::CaptureStdout();
  // All the other extensions except multisample are missing here too, yet the exact comparison
  // below allows a single line of output.
  e->DetectGLCapabilitiesFrom("GL_ARB_multisample");
  std::string logged = testing::internal::GetCapturedStdout();
  EXPECT_EQ(logged, "ShadowMap: GL_ARB_depth_texture not supported\n");
}

// On the software rasteriser an anisotropic lookup near a face's horizon walks
// the pixel's whole footprint (minutes for one block of a long bar seen
// edge-on), so there the level is dropped while the mode flag stays.
TEST_F(GLSetupTest, TheSoftwareRasteriserGetsNoAnisotropyLevel) {
  struct Case {
    const char* renderer;
    int level;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 0},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 2},
      {"", 2},
      {nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer ? c.renderer : "(none)");
    SetAllCapabilityFlags();
    // The extension list is the full one in every case, so only the renderer name can change the
    // level. An empty or null name counts as hardware.
    e->DetectGLCapabilitiesFrom(kAll, c.renderer);
    EXPECT_EQ(e->anisotropic, 1);
    EXPECT_EQ(e->anisotropyLevel, c.level);
  }
  // The context the tests run on is the software one: a texture uploaded in
  // the anisotropic mode after the real detection keeps the default level 1.
  SetAllCapabilityFlags();
  e->DetectGLCapabilities();
  EXPECT_EQ(e->anisotropyLevel, 0);
  e->SetTextureFilter(6);
  unsigned char pixels[16 * 16 * 3] = {};
  int slot = e->CreateMemoryTexture(pixels, 16, 16, 3, GL_REPEAT);
  ASSERT_GT(slot, 0);
  GLfloat anisotropy = 0;
  // This queries the texture bound at the moment, so it relies on CreateMemoryTexture leaving its
  // new texture bound.
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
  EXPECT_EQ(anisotropy, 1.0f);
}

TEST_F(GLSetupTest, MaxTextureSizeOnlyShrinksToTheContextsLimit) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  e->maxTextureSize = 0;  // no limit stays no limit
  e->DetectGLCapabilitiesFrom(kAll);
  EXPECT_EQ(e->maxTextureSize, 0);
  // A setting already below the context's limit is kept, not raised to it.
  e->maxTextureSize = 256;
  e->DetectGLCapabilitiesFrom(kAll);
  EXPECT_EQ(e->maxTextureSize, 256);
  // The clamp can only be seen when the context's own limit is below the requested 32767.
  if (largest < 32767) {
    e->maxTextureSize = 32767;
    e->DetectGLCapabilitiesFrom(kAll);
    EXPECT_EQ(e->maxTextureSize, largest);
  }
}

TEST_F(GLSetupTest, HasGLExtensionIsASubstringTestOfTheContextsString) {
  EXPECT_TRUE(e->HasGLExtension("GL_ARB_vertex_program"));
  // No extension has this name; it passes as the beginning of longer ones.
  EXPECT_TRUE(e->HasGLExtension("GL_ARB_vertex"));
  EXPECT_FALSE(e->HasGLExtension("GL_NO_such_extension"));
  EXPECT_FALSE(e->HasGLExtension(nullptr));
}

TEST_F(GLSetupTest, PerspectiveAppliesTheNearPlaneFloorAndTheDefaultAngle) {
  struct Case {
    float nearIn, farIn, fovIn;
    float nearOut, fovOut;
  };
  // Near distances below 1, zero and negative ones included, become 1, while 2 is kept. An angle
  // of 0 becomes 60, and 22 and 140 pass unchanged.
  const Case cases[] = {
      {0.5f, 80000, 45, 1, 45},
      {0, 1000, 0, 1, 60},
      {-3, 500, 140, 1, 140},
      {2, 9000, 22, 2, 22},
  };
  const double aspect = (double)(float)width / (float)height;
  for (const Case& c : cases) {
    e->SetPerspective(c.nearIn, c.farIn, c.fovIn);
    EXPECT_EQ(e->nearPlane, c.nearOut);
    EXPECT_EQ(e->farPlane, c.farIn);
    EXPECT_EQ(e->fieldOfView, c.fovOut);
    ExpectProjection(c.fovOut, aspect, c.nearOut, c.farIn);
    // The matrix mode must be back on modelview, or later model transforms would be multiplied
    // into the projection.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
  }
  // SetFieldOfView rebuilds the projection with the planes stored by the last case, 2 and 9000,
  // and applies the same default of 60.
  e->SetFieldOfView(0);
  EXPECT_EQ(e->fieldOfView, 60);
  ExpectProjection(60, aspect, e->nearPlane, e->farPlane);
  e->SetFieldOfView(90);
  ExpectProjection(90, aspect, e->nearPlane, e->farPlane);
}

TEST_F(GLSetupTest, ResizeUsesTheGivenAspectOrTheSize) {
  e->AddModel("m", false);
  // Cleared first, so that the check below proves the resize marked the model dirty.
  e->GetModel(0)->dirty = 0;
  // An aspect of 0 means width over height, here 800 / 600 = 1.333. The second resize passes 2.0,
  // which wins over the same size.
  e->ResizeViewport(800, 600, 0);
  EXPECT_EQ(e->viewportWidth, 800);
  EXPECT_EQ(e->viewportHeight, 600);
  EXPECT_EQ(e->viewport[2], 800);
  EXPECT_EQ(e->viewport[3], 600);
  EXPECT_TRUE(e->GetModel(0)->dirty);
  ExpectProjection(e->fieldOfView, 800.0 / 600.0, e->nearPlane, e->farPlane);
  e->ResizeViewport(800, 600, 2.0f);
  ExpectProjection(e->fieldOfView, 2.0, e->nearPlane, e->farPlane);
}

TEST_F(GLSetupTest, ANegativeSizeKeepsTheStoredSizeEverywhere) {
  e->ResizeViewport(300, 200, 0);
  glGetError();
  // One negative side rejects the whole pair: 640 x -1 must leave the width at 300, not take the
  // 640.
  const int sizes[][2] = {{-1, 300}, {640, -1}, {-1, -1}};
  for (const auto& size : sizes) {
    e->ResizeViewport(size[0], size[1], 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(e->viewportWidth, 300);
    EXPECT_EQ(e->viewportHeight, 200);
    GLint viewport[4];
    // Read from GL as well as from the engine, because glViewport refuses a negative size with an
    // error and the two could then disagree.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 200);
    EXPECT_EQ(e->viewport[2], 300);
    ExpectProjection(e->fieldOfView, 300.0 / 200.0, e->nearPlane, e->farPlane);
  }
}

TEST_F(GLSetupTest, AnEmptyWindowNeverGivesAnInfiniteProjection) {
  // Plain division would give an infinite aspect for 100 x 0, an aspect of 0 and so an infinite
  // m[0] for 0 x 100, and NaN for 0 x 0.
  const int sizes[][2] = {{100, 0}, {0, 100}, {0, 0}};
  for (const auto& size : sizes) {
    e->ResizeViewport(size[0], size[1], 0);
    float m[16];
    ReadProjection(m);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i])) << size[0] << "x" << size[1];
    // This path rebuilds the projection from the stored size, so it has to cope with an empty
    // window on its own.
    e->SetFieldOfView(45);
    ReadProjection(m);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i])) << size[0] << "x" << size[1];
    e->orthographic = 1;
    // The negative size keeps the stored empty one, so the orthographic path is built from it.
    // glOrtho raises an error when two opposite sides are equal, which the check below would
    // catch.
    e->ResizeViewport(-1, -1, 0);
    e->orthographic = 0;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }
}

TEST_F(GLSetupTest, OrthographicProjectionHasYDownwards) {
  e->orthographic = 1;
  e->ResizeViewport(200, 100, 0);
  float m[16];
  ReadProjection(m);
  // Pixel x runs from 0 to 200 and maps to -1 to 1, hence the scale 2 / 200 and the offset -1. The
  // y scale is negative with offset 1, so y = 0 lands at the top and y = 100 at the bottom.
  EXPECT_NEAR(m[0], 2.0 / 200, 1e-6);
  EXPECT_NEAR(m[5], -2.0 / 100, 1e-6);
  EXPECT_NEAR(m[12], -1, 1e-6);
  EXPECT_NEAR(m[13], 1, 1e-6);
}

TEST_F(GLSetupTest, NoContextMakesResizeDoNothing) {
  // Only the engine's pointer is taken away, and it is put back at the end. The checks between are
  // EXPECT, not ASSERT, so a failure cannot skip the restore.
  platform::GLContext* context = e->glContext;
  e->glContext = nullptr;
  e->ResizeViewport(40, 30, 0);
  EXPECT_EQ(e->viewportWidth, width);
  EXPECT_EQ(e->viewportHeight, height);
  e->glContext = context;
}

TEST_F(GLSetupTest, FogIsOnOnlyWhenItsStartAndEndDiffer) {
  EXPECT_EQ(e->useFog, 0);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  e->fogStart = 10;
  e->fogEnd = 100;
  e->SetClearColor(0.5f, 0.25f, 1, 1);
  // Changed fog distances take effect in this call, which compares them and sets both useFog and
  // the GL state.
  e->ApplyFogAndClearColor();
  EXPECT_EQ(e->useFog, 1);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  float color[4];
  glGetFloatv(GL_FOG_COLOR, color);
  EXPECT_FLOAT_EQ(color[0], 0.5f);
  EXPECT_FLOAT_EQ(color[1], 0.25f);
  // The alpha of 1 passed in is not carried over: the fog colour, and the clear colour below, hold
  // 0.
  EXPECT_FLOAT_EQ(color[3], 0);
  // While fog is on, a new clear colour is carried into the fog colour.
  e->SetClearColor(0, 1, 0, 1);
  glGetFloatv(GL_FOG_COLOR, color);
  EXPECT_FLOAT_EQ(color[1], 1);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
  EXPECT_FLOAT_EQ(color[3], 0);
  // Start and end are now both 10, which turns fog off again.
  e->fogEnd = 10;
  e->ApplyFogAndClearColor();
  EXPECT_EQ(e->useFog, 0);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// Makes no engine call of its own, so it sees the state the fixture leaves. GL's defaults are
// counter-clockwise, GL_LESS and smooth shading, with culling, depth test, texturing and
// normalising off, so those values must come from the set-up.
TEST_F(GLSetupTest, InitialStateIsTheFixedFunctionSetUp) {
  GLint value = 0;
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CW);
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_FLAT);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GLSetupTest, VerticalSyncStoresOneForAnyTrueValue) {
  // Passing 5 tells a stored truth value from a stored copy of the argument.
  e->SetVerticalSync(5);
  EXPECT_EQ(e->verticalSync, 1);
  e->SetVerticalSync(false);
  EXPECT_EQ(e->verticalSync, 0);
}

}  // namespace
