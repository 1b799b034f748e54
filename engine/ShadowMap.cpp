// The shadow map: the scene's depth seen from the first light, rendered into
// a depth texture of our own framebuffer, then every model drawn again with
// a program that compares each fragment's distance from the light with the
// map and darkens (multiplies) what lies behind a nearer surface. Nothing in
// the system creates one; the pipeline runs it when present.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "engine/EffectTargets.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

// The texture matrix takes eye coordinates to the light's map coordinates.
const char* kVertexText =
    "#version 110\n"
    "void main() {\n"
    "  gl_TexCoord[0] = gl_TextureMatrix[0] * (gl_ModelViewMatrix * gl_Vertex);\n"
    "  gl_Position = ftransform();\n"
    "}\n";

// Four taps a texel apart soften the edge; outside the map nothing is shadowed.
const char* kFragmentText =
    "#version 110\n"
    "uniform sampler2D depthMap;\n"
    "uniform float mapSize;\n"
    "void main() {\n"
    "  vec3 p = gl_TexCoord[0].xyz / gl_TexCoord[0].w;\n"
    "  float lit = 1.0;\n"
    "  if (gl_TexCoord[0].w > 0.0 && p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0) {\n"
    "    float texel = 1.0 / mapSize;\n"
    "    float shade = 0.0;\n"
    "    shade += p.z - 0.0002 > texture2D(depthMap, p.xy + vec2(-0.5, -0.5) * texel).r ? 0.25 : 0.0;\n"
    "    shade += p.z - 0.0002 > texture2D(depthMap, p.xy + vec2(0.5, -0.5) * texel).r ? 0.25 : 0.0;\n"
    "    shade += p.z - 0.0002 > texture2D(depthMap, p.xy + vec2(-0.5, 0.5) * texel).r ? 0.25 : 0.0;\n"
    "    shade += p.z - 0.0002 > texture2D(depthMap, p.xy + vec2(0.5, 0.5) * texel).r ? 0.25 : 0.0;\n"
    "    lit = 1.0 - 0.5 * shade;\n"
    "  }\n"
    "  gl_FragColor = vec4(lit, lit, lit, 1.0);\n"
    "}\n";

// The inverse of a rigid view matrix: transposed rotation, rotated and
// negated translation.
void InvertView(const float m[16], float out[16]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[c * 4 + r] = m[r * 4 + c];
  }
  for (int r = 0; r < 3; ++r) out[12 + r] = -(out[r] * m[12] + out[4 + r] * m[13] + out[8 + r] * m[14]);
  out[3] = out[7] = out[11] = 0;
  out[15] = 1;
}

void DrawEveryModel(Engine* e) {
  PushModelArrays();
  for (int i = 0; i < e->objectCounts[kModelCount]; ++i) {
    if (Model* model = e->GetModel(i)) model->RenderPass(-1, 2);
  }
  PopModelArrays();
}

}  // namespace

void ShadowMap::Init(Engine* owner, int size) {
  engine = owner;
  mapSize = size;
  active = 0;
  depthTexture = 0;
  framebuffer = 0;
  program = 0;
  samplerLocation = -1;
  mapSizeLocation = -1;
  for (int i = 0; i < 16; ++i) lightProjection[i] = lightView[i] = inverseCamera[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  offsetFactor = 2;
  offsetUnits = 4;
  program = BuildEffectProgram(kVertexText, kFragmentText, "shadow map");
  if (!program || !CreateEffectTarget(size, true, &framebuffer, &depthTexture, "shadow map")) {
    LogMessage("shadow map: turned off");
    Release();
    return;
  }
  samplerLocation = glGetUniformLocation(program, "depthMap");
  mapSizeLocation = glGetUniformLocation(program, "mapSize");
  active = 1;
}

void ShadowMap::RenderDepthPass() {
  if (!active || !engine) return;
  Light* light = engine->GetLight(0);
  if (!light) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  uint32_t previous = CurrentFramebuffer();
  float camera[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, camera);
  InvertView(camera, inverseCamera);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(engine->fieldOfView, 1.0, engine->nearPlane, engine->farPlane);
  glGetFloatv(GL_PROJECTION_MATRIX, lightProjection);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  ApplyCameraTransform(light);
  glGetFloatv(GL_MODELVIEW_MATRIX, lightView);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, mapSize, mapSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(offsetFactor, offsetUnits);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  // The models' own draw culls against the camera's frustum, not the
  // light's: only what the camera sees casts a shadow.
  DrawEveryModel(engine);

  glBindFramebuffer(GL_FRAMEBUFFER, previous);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

void ShadowMap::ApplyPass() {
  if (!active || !engine) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  GLint previousProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, depthTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glUseProgram(program);
  glUniform1i(samplerLocation, 0);
  glUniform1f(mapSizeLocation, (float)mapSize);

  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.5f, 0.5f, 0.5f);
  glScalef(0.5f, 0.5f, 0.5f);
  glMultMatrixf(lightProjection);
  glMultMatrixf(lightView);
  glMultMatrixf(inverseCamera);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  DrawEveryModel(engine);

  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glUseProgram((GLuint)previousProgram);
  glPopAttrib();
}

void ShadowMap::Release() {
  active = 0;
  DeleteEffectTarget(&framebuffer, &depthTexture);
  if (program) glDeleteProgram(program);
  program = 0;
}
