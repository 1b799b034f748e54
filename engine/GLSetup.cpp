// OpenGL set-up: the initial fixed-function state, the optional extensions
// (a missing one clears the capability flag that needs it and never fails the
// set-up), the projection, fog and clear colour, the viewport that follows
// the window, and the vertical synchronisation switch.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstring>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Window.h"

#ifndef GL_MULTISAMPLE_FILTER_HINT_NV
#define GL_MULTISAMPLE_FILTER_HINT_NV 0x8534
#endif

namespace {

bool Contains(const char* extensions, const char* name) {
  return extensions && name && strstr(extensions, name) != nullptr;
}

// A window of no height (minimised, or before the first resize) has no aspect
// ratio; a square one keeps the projection finite until the real size comes.
double AspectOf(int width, int height) {
  if (height <= 0 || width <= 0) return 1.0;
  return (double)width / (double)height;
}

}  // namespace

bool Engine::InitGLState() {
  if (glContext) platform::SetSwapInterval(glContext, verticalSync ? 1 : 0);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glPolygonMode(GL_FRONT, GL_FILL);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1);
  glClearStencil(0);
  glShadeModel(GL_FLAT);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_AUTO_NORMAL);
  glEnable(GL_NORMALIZE);
  glLineWidth(1);
  DetectGLCapabilities();
  ApplyFogAndClearColor();
  ResizeViewport(-1, -1, 0);
  return true;
}

bool Engine::DetectGLCapabilities() {
  if (glContext) platform::MakeContextCurrent(glContext);
  GLint textureUnits = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &textureUnits);
  return DetectGLCapabilitiesFrom((const char*)glGetString(GL_EXTENSIONS),
                                  (const char*)glGetString(GL_RENDERER));
}

bool Engine::DetectGLCapabilitiesFrom(const char* extensions, const char* renderer) {
  // A flag already 0 stays 0 and its extensions are not looked at.
  if (useArbPrograms) {
    useArbPrograms =
        Contains(extensions, "GL_ARB_fragment_program") && Contains(extensions, "GL_ARB_vertex_program");
  }
  if (!Contains(extensions, "GL_ARB_depth_texture")) {
    LogMessage("ShadowMap: GL_ARB_depth_texture not supported");
  }
  if (multisample) multisample = Contains(extensions, "GL_ARB_multisample");
  if (multisample) {
    glEnable(GL_MULTISAMPLE);
    if (Contains(extensions, "GL_NV_multisample_filter_hint")) {
      glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_FASTEST);
    }
  } else {
    glDisable(GL_MULTISAMPLE);
  }
  // The level drops only when the extension is found missing: a flag the
  // filter mode had already cleared keeps its level for when a later mode
  // turns anisotropy back on.
  if (anisotropic && !Contains(extensions, "GL_EXT_texture_filter_anisotropic")) {
    anisotropic = 0;
    anisotropyLevel = 0;
  }
  // Mesa's software rasteriser filters anisotropically by walking a pixel's
  // whole footprint: a textured face seen edge-on near its horizon (a long bar
  // at a grazing angle) makes a single block of pixels take minutes. There the
  // filter stays plain mipmapping; the flag keeps its meaning for the modes.
  if (Contains(renderer, "llvmpipe")) anisotropyLevel = 0;
  if (s3tc) s3tc = Contains(extensions, "GL_EXT_texture_compression_s3tc");
  if (useDot3) {
    useDot3 = useArbPrograms && Contains(extensions, "GL_ARB_texture_env_combine") &&
              Contains(extensions, "GL_ARB_texture_env_dot3") &&
              Contains(extensions, "GL_EXT_secondary_color");
  }
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest < maxTextureSize) maxTextureSize = (int16_t)largest;
  return true;
}

bool Engine::HasGLExtension(const char* name) {
  return Contains((const char*)glGetString(GL_EXTENSIONS), name);
}

void Engine::SetPerspective(float nearValue, float farValue, float degrees) {
  fieldOfView = degrees == 0 ? 60.0f : degrees;
  nearPlane = nearValue < 1 ? 1.0f : nearValue;
  farPlane = farValue;
  float aspect = 1.0f;
  if (viewportWidth > 0 && viewportHeight > 0) aspect = (float)viewportWidth / (float)viewportHeight;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  InvalidateAllModels();
}

void Engine::SetFieldOfView(float degrees) { SetPerspective(nearPlane, farPlane, degrees); }

bool Engine::ApplyFogAndClearColor() {
  SetPerspective(nearPlane, farPlane, fieldOfView);
  if (fogStart != fogEnd) {
    useFog = 1;
    GLfloat color[4] = {clearColor[0], clearColor[1], clearColor[2], 0};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    glFogf(GL_FOG_DENSITY, 0.035f);
    glFogfv(GL_FOG_COLOR, color);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glEnable(GL_FOG);
  } else {
    useFog = 0;
    glDisable(GL_FOG);
  }
  glClearColor(clearColor[0], clearColor[1], clearColor[2], 0);
  glClearStencil(0);
  return true;
}

void Engine::SetClearColor(float r, float g, float b, float a) {
  clearColor[0] = r;
  clearColor[1] = g;
  clearColor[2] = b;
  clearColor[3] = a;
  glDrawBuffer(GL_BACK);
  glClearColor(r, g, b, a);
  if (useFog) ApplyFogAndClearColor();
}

void Engine::ResizeViewport(int width, int height, float aspect) {
  if (!glContext) return;
  platform::MakeContextCurrent(glContext);
  // A negative size means "keep the stored one", for everything below: a
  // negative size reaching glViewport would be refused with an error and
  // leave the old viewport in force.
  if (width >= 0 && height >= 0) {
    viewportWidth = (int16_t)width;
    viewportHeight = (int16_t)height;
  }
  width = viewportWidth;
  height = viewportHeight;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (orthographic) {
    // An empty window has no orthographic box; identity until it has a size.
    if (width > 0 && height > 0) glOrtho(0, width, height, 0, nearPlane, farPlane);
  } else {
    double ratio = aspect == 0 ? AspectOf(width, height) : (double)aspect;
    gluPerspective(fieldOfView, ratio, nearPlane, farPlane);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glGetIntegerv(GL_VIEWPORT, viewport);
  InvalidateAllModels();
}

void Engine::SetVerticalSync(bool on) {
  verticalSync = on ? 1 : 0;
  if (glContext) platform::SetSwapInterval(glContext, verticalSync);
}
