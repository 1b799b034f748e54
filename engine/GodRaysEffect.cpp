// The light-scattering effect: before the frame, the first light is drawn
// as a bright disc into a square target of our own and the models over it
// in black; after the frame, a program smears that target radially from the
// light's place on the screen and adds it over the picture, so the light
// seems to shine through the gaps between the models. Nothing in the system
// creates one; the pipeline runs it when present.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

#include "engine/EffectTargets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ScreenPasses.h"

namespace {

// Draws shafts of light in two halves that share one colour texture and the light's screen
// position per eye. Init builds the program and the target and sets active only when both
// succeeded; PrePass and PostPass return at once while it is clear. PrePass must run first in a
// frame, since it fills the texture and stores the positions as fractions of an eye's view, which
// PostPass turns into texture coordinates for the smear. With side-by-side stereo both eyes share
// the target, one half each.
const char* kVertexText =
    "#version 110\n"
    "void main() {\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "  gl_Position = ftransform();\n"
    "}\n";

// parameters: exposure, decay, density, weight.
const char* kFragmentText =
    "#version 110\n"
    "uniform sampler2D occluders;\n"
    "uniform sampler2D scene;\n"
    "uniform vec2 lightPosition;\n"
    "uniform float exposure;\n"
    "uniform float decay;\n"
    "uniform float density;\n"
    "uniform float weight;\n"
    "void main() {\n"
    "  vec2 tc = gl_TexCoord[0].st;\n"
    "  vec2 delta = (tc - lightPosition) * density / 48.0;\n"
    "  float illumination = 1.0;\n"
    "  vec3 sum = vec3(0.0);\n"
    "  for (int i = 0; i < 48; ++i) {\n"
    "    tc -= delta;\n"
    "    sum += texture2D(occluders, tc).rgb * illumination * weight;\n"
    "    illumination *= decay;\n"
    "  }\n"
    "  gl_FragColor = vec4(sum * exposure, 1.0);\n"
    "}\n";

// Same order as parameters and parameterLocations: Init and PostPass pair the three by index
// alone, so a reordering must be made in all of them.
const char* kParameterNames[4] = {"exposure", "decay", "density", "weight"};

void DrawLightDisc(float x, float y, float radius) {
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(x, y);
  // Runs to 24 inclusive: the last rim vertex falls on the first one again and closes the fan.
  for (int i = 0; i <= 24; ++i) {
    float a = (float)i * 6.2831853f / 24;
    glVertex2f(x + radius * std::cos(a), y + radius * std::sin(a));
  }
  glEnd();
}

}  // namespace

// Needs a current GL context. The old names are overwritten, not deleted, so a second Init needs a
// Release before it.
void GodRaysEffect::Init(Engine* owner, int size) {
  engine = owner;
  active = 0;
  targetSize = size;
  framebuffer = 0;
  colorTexture = 0;
  // With these values a pixel whose 48 samples are all white gets 0.6 * 0.08 * (1 + 0.95 + 0.95^2
  // + ...), about 0.88, and the last sample lies 90% of the way to the light.
  parameters[0] = 0.6f;
  parameters[1] = 0.95f;
  parameters[2] = 0.9f;
  parameters[3] = 0.08f;
  // Laid out as x of eye 0, x of eye 1, y of eye 0, y of eye 1; the centre stands until a
  // projection succeeds.
  for (float& p : lightScreenPosition) p = 0.5f;
  occluderMode = 0;
  lightPositionLocation = -1;
  // GL silently ignores a uniform set at location -1, so a name the linker dropped does no harm in
  // PostPass.
  for (int32_t& l : parameterLocations) l = -1;
  samplerLocations[0] = samplerLocations[1] = -1;
  program = BuildEffectProgram(kVertexText, kFragmentText, "light scattering");
  if (!program || !CreateEffectTarget(size, false, &framebuffer, &colorTexture, "light scattering")) {
    LogMessage("light scattering: turned off");
    Release();
    return;
  }
  lightPositionLocation = glGetUniformLocation(program, "lightPosition");
  for (int i = 0; i < 4; ++i) parameterLocations[i] = glGetUniformLocation(program, kParameterNames[i]);
  samplerLocations[0] = glGetUniformLocation(program, "occluders");
  samplerLocations[1] = glGetUniformLocation(program, "scene");
  active = 1;
}

void GodRaysEffect::PrePass() {
  if (!active || !engine) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // The attribute stack does not cover the framebuffer binding, so it is kept by hand and bound
  // again at the end.
  uint32_t previous = CurrentFramebuffer();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Without a depth test the drawing order decides what covers what: the disc has to come before
  // the models.
  glDisable(GL_DEPTH_TEST);
  Light* light = engine->GetLight(0);
  const int eyes = engine->useSBS ? 2 : 1;
  for (int eye = 0; eye < eyes; ++eye) {
    ApplyEffectEyeView(engine, eye);
    GLint view[4];
    // Read before the viewport is switched to the target below, because gluProject answers in
    // pixels of this one.
    glGetIntegerv(GL_VIEWPORT, view);
    if (light && view[2] > 0 && view[3] > 0) {
      GLdouble modelview[16], projection[16], wx, wy, wz;
      glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
      glGetDoublev(GL_PROJECTION_MATRIX, projection);
      const float* p = light->glPosition;
      if (gluProject(p[0], p[1], p[2], modelview, projection, view, &wx, &wy, &wz) == GL_TRUE) {
        // Subtracting the viewport's origin makes the fraction relative to this eye: in a view
        // starting at 400 and 400 wide, wx = 500 gives 0.25. A failed projection keeps the
        // previous position.
        lightScreenPosition[eye] = (float)((wx - view[0]) / view[2]);
        lightScreenPosition[2 + eye] = (float)((wy - view[1]) / view[3]);
      }
    }
    // The eye's share of the square target.
    int width = targetSize / eyes;
    // A 1024 target with two eyes gives each a 512-wide strip, the second starting at x = 512.
    glViewport(eye * width, 0, width, targetSize);
    PushUnitSquareMatrices();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    if (light) DrawLightDisc(lightScreenPosition[eye], lightScreenPosition[2 + eye], 0.06f);
    // The unit-square matrices serve the disc only; they go before the models are drawn.
    PopScreenMatrices();
    PushModelArrays();
    for (int i = 0; i < engine->objectCounts[kModelCount]; ++i) {
      if (Model* model = engine->GetModel(i)) model->RenderPass(occluderMode - 1, occluderMode ^ 1);
    }
    PopModelArrays();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, previous);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void GodRaysEffect::PostPass() {
  if (!active || !engine) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  GLint previousProgram = 0;
  // The program in use is not part of the pushed attributes either, hence the manual save and
  // restore.
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  PushUnitSquareMatrices();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, colorTexture);
  glEnable(GL_BLEND);
  // The shader writes alpha 1, so this is a plain addition and black texels leave the picture
  // unchanged.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glUseProgram(program);
  glUniform1i(samplerLocations[0], 0);
  glUniform1i(samplerLocations[1], 0);
  for (int i = 0; i < 4; ++i) glUniform1f(parameterLocations[i], parameters[i]);
  const int eyes = engine->useSBS ? 2 : 1;
  const int half = engine->viewportWidth / eyes;
  for (int eye = 0; eye < eyes; ++eye) {
    // The right eye sits in the window's right half.
    int x = eyes == 2 && eye == 0 ? half : 0;
    glViewport(x, 0, half, engine->viewportHeight);
    // From a fraction of the eye's view to one of the whole texture: with two eyes, 0.5 for eye 1
    // becomes (0.5 + 1) / 2 = 0.75, the middle of its strip.
    glUniform2f(lightPositionLocation, (lightScreenPosition[eye] + (float)eye) / (float)eyes,
                lightScreenPosition[2 + eye]);
    float u0 = (float)eye / (float)eyes, u1 = (float)(eye + 1) / (float)eyes;
    glBegin(GL_QUADS);
    glTexCoord2f(u0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(u1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(u1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(u0, 1);
    glVertex2f(0, 1);
    glEnd();
  }
  glUseProgram((GLuint)previousProgram);
  PopScreenMatrices();
  glPopAttrib();
}

// Also the failure path of Init, so it has to cope with a program or target that was never made.
void GodRaysEffect::Release() {
  active = 0;
  DeleteEffectTarget(&framebuffer, &colorTexture);
  if (program) glDeleteProgram(program);
  program = 0;
}
