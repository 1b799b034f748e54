/*
 * Wraps the OpenGL steps an effect needs around its own pass: compiling and linking a program,
 * making a square render target, and setting up arrays, matrices and the eye's view. It keeps no
 * state, so the caller holds the returned GL names. Every function here but DeleteEffectTarget
 * given zero names needs a current GL context. Each Push call must be matched by its undo, since
 * GL's stacks are shallow.
 */
#include "engine/EffectTargets.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

GLuint CompileShader(GLenum kind, const char* text, const char* effect) {
  GLuint shader = glCreateShader(kind);
  if (shader == 0) return 0;
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char info[512] = "";
  glGetShaderInfoLog(shader, sizeof info, nullptr, info);
  LogMessage("%s: shader did not compile: %s", effect, info);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

uint32_t BuildEffectProgram(const char* vertexText, const char* fragmentText, const char* effect) {
  GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexText, effect);
  // A failed stage passes its 0 down the chain, so later stages are skipped and only the first
  // failure is logged.
  GLuint fragment = vertex ? CompileShader(GL_FRAGMENT_SHADER, fragmentText, effect) : 0;
  GLuint program = fragment ? glCreateProgram() : 0;
  if (program) {
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char info[512] = "";
      glGetProgramInfoLog(program, sizeof info, nullptr, info);
      LogMessage("%s: program did not link: %s", effect, info);
      glDeleteProgram(program);
      program = 0;
    }
  }
  // The program keeps its shaders alive while it exists.
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  return program;
}

uint32_t CurrentFramebuffer() {
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  return (uint32_t)bound;
}

bool CreateEffectTarget(int size, bool depth, uint32_t* framebuffer, uint32_t* texture, const char* effect) {
  *framebuffer = 0;
  *texture = 0;
  if (size <= 0) {
    LogMessage("%s: no render target of side %d", effect, size);
    return false;
  }
  // Both bindings are saved because the setup below replaces them; the texture binding is that of
  // the active unit only.
  GLint boundTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  uint32_t previous = CurrentFramebuffer();
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  // Only level 0 is ever filled, and GL's default minifying filter reads mipmaps, which would
  // leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (depth) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  glGenFramebuffers(1, framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         *texture, 0);
  if (depth) {
    // With no colour attachment, the default draw and read buffers would name a missing image and
    // could make the framebuffer incomplete. The setting belongs to this framebuffer, not the
    // previous one.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  // Must come before the rebind, as it reports on the framebuffer bound at the time.
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, previous);
  glBindTexture(GL_TEXTURE_2D, (GLuint)boundTexture);
  // Empties the error queue, including errors raised before this call, so none shows up in a later
  // check; success rests on the status alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    LogMessage("%s: framebuffer incomplete (0x%x)", effect, status);
    DeleteEffectTarget(framebuffer, texture);
    return false;
  }
  return true;
}

// Zero names are skipped and both are zeroed afterwards, so a repeated call does nothing.
void DeleteEffectTarget(uint32_t* framebuffer, uint32_t* texture) {
  if (*framebuffer) glDeleteFramebuffers(1, framebuffer);
  if (*texture) glDeleteTextures(1, texture);
  *framebuffer = 0;
  *texture = 0;
}

void PushModelArrays() {
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
}

void PopModelArrays() { glPopClientAttrib(); }

// Without stereo the eye is ignored; with it, any nonzero value means left.
void ApplyEffectEyeView(Engine* e, int eye) {
  if (!e->useSBS) {
    e->ApplyMonoView();
  } else if (eye == 0) {
    e->ApplyRightEyeView();
  } else {
    e->ApplyLeftEyeView();
  }
}

void PushUnitSquareMatrices() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // The point (0.5, 0.5, 0) lands at the centre of the viewport.
  glOrtho(0, 1, 0, 1, -1, 1);
  // Modelview comes last and stays the current matrix mode; the caller's mode is not saved.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}
