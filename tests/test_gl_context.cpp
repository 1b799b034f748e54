// The main window's context as the engine needs it: compatibility profile,
// depth and stencil, the fixed-function and ARB entry points, presenting.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/GLTestContext.h"

namespace {

class GLContextTest : public ::testing::Test {
 protected:
  // The fatal assertion keeps the test body from running without a context.
  void SetUp() override {
    window = testing_support::OpenGLTestWindow(64, 48);
    ASSERT_NE(window, nullptr) << "no display: the tests run under Xvfb";
  }
  // GoogleTest calls this even after a fatal failure in SetUp, so the window can be null here.
  void TearDown() override { testing_support::CloseGLTestWindow(window); }
  platform::Window* window = nullptr;
};

TEST_F(GLContextTest, IsACompatibilityContextWithDepthAndStencil) {
  const char* version = (const char*)glGetString(GL_VERSION);
  ASSERT_NE(version, nullptr);
  // Zero must be set beforehand: a context that does not know the query raises an error and leaves
  // the variable alone.
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Contexts before 3.2 have no profile mask and are compatibility by nature.
  if (std::strncmp(version, "2.", 2) != 0) {
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << version;
  }
  EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << version;

  GLint depth = 0, stencil = 0, red = 0, green = 0, blue = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  // Depth is a minimum because drivers may grant more than was asked for, such as 24 bits; the
  // stencil and colour sizes must match exactly.
  EXPECT_GE(depth, 16);
  EXPECT_EQ(stencil, 8);
  EXPECT_EQ(red, 8);
  EXPECT_EQ(green, 8);
  EXPECT_EQ(blue, 8);
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  EXPECT_TRUE(doubleBuffered);
}

TEST_F(GLContextTest, FixedFunctionDrawingAndArbProgramsWork) {
  std::string extensions = (const char*)glGetString(GL_EXTENSIONS);
  EXPECT_NE(extensions.find("GL_ARB_vertex_program"), std::string::npos);
  EXPECT_NE(extensions.find("GL_ARB_multitexture"), std::string::npos);
  EXPECT_NE(extensions.find("GL_ARB_texture_env_combine"), std::string::npos);

  // Immediate mode and the matrix stack exist only in a compatibility context.
  glViewport(0, 0, 64, 48);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit equals one pixel with the origin at the bottom left, so the quad up to x = 32 fills
  // the left half. Pixel (10, 10) must show its colour and pixel (50, 10) the cleared black.
  glOrtho(0, 64, 0, 48, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 0.5f, 0);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(32, 0);
  glVertex2f(32, 48);
  glVertex2f(0, 48);
  glEnd();
  unsigned char left[4] = {}, right[4] = {};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
  glReadPixels(50, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
  EXPECT_EQ(left[0], 255);
  // Half of 255 is 127.5, which a driver may round either way.
  EXPECT_NEAR(left[1], 128, 1);
  EXPECT_EQ(left[2], 0);
  EXPECT_EQ(right[0], 0);

  GLuint program = 0;
  glGenProgramsARB(1, &program);
  EXPECT_NE(program, 0u);
  glDeleteProgramsARB(1, &program);
  // GL keeps an error until it is read, so this one check covers all the calls above.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GLContextTest, PresentAndSwapIntervalNeverFail) {
  platform::GLContext* context = platform::GetGLContext(window);
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(platform::MakeContextCurrent(context));
  // Xvfb may refuse a swap interval; the call must return either way.
  platform::SetSwapInterval(context, 1);
  platform::SetSwapInterval(context, 0);
  platform::PresentContext(context);
  // Equality with the requested 64 x 48 also means that no display scaling comes between window
  // and drawable.
  int width = 0, height = 0;
  platform::GetDrawableSize(window, &width, &height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
  // The lock must be released on the thread that took it, so the pair stays together; returning
  // from both is the whole check.
  platform::LockContext(context);
  platform::UnlockContext(context);
}

}  // namespace
