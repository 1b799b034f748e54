// The ARB vertex programs of the bump and DOT3 material passes, and the
// small operations that bind, disable and delete programs.
//
// The programs are built once, when the engine is created, and only where
// the context offers ARB vertex programs. A program that fails to build
// gives -1 and switches off at once the option that depends on it, so the
// groups concerned fall back to the ordinary draw.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "engine/Engine.h"
#include "platform/Window.h"

namespace {

// Texture coordinate 1 = coordinate 0 moved towards the light (parameter 0,
// in model space, w the amount); the fixed pipeline places the vertex.
const char kLightOffsetProgram[] =
    "!!ARBvp1.0\n"
    "OPTION ARB_position_invariant;\n"
    "PARAM light = program.local[0];\n"
    "PARAM one = {1, 1, 1, 1};\n"
    "PARAM tiny = {1e-12, 0, 0, 0};\n"
    "TEMP dir, len;\n"
    "SUB dir.xyz, light, vertex.position;\n"
    "DP3 len.x, dir, dir;\n"
    "MAX len.x, len.x, tiny.x;\n"
    "RSQ len.x, len.x;\n"
    "MUL dir.xyz, dir, len.x;\n"
    "MUL dir.xyz, dir, light.w;\n"
    "ADD result.texcoord[1].xyz, vertex.texcoord[0], dir;\n"
    "MOV result.texcoord[1].w, one.x;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.color, vertex.color;\n"
    "END\n";

// The common head of the two DOT3 programs: clip position, the tangent
// frame (tangent in texture coordinate 1, binormal in the secondary
// colour) in eye space, and L, the unit vector from the vertex to light 0.
#define DOT3_HEAD                                         \
  "!!ARBvp1.0\n"                                          \
  "ATTRIB pos = vertex.position;\n"                       \
  "ATTRIB nrm = vertex.normal;\n"                         \
  "ATTRIB tng = vertex.texcoord[1];\n"                    \
  "ATTRIB bin = vertex.color.secondary;\n"                \
  "PARAM mv[4] = { state.matrix.modelview };\n"           \
  "PARAM mvit[4] = { state.matrix.modelview.invtrans };\n" \
  "PARAM mvp[4] = { state.matrix.mvp };\n"                \
  "PARAM lightPos = state.light[0].position;\n"           \
  "PARAM half = {0.5, 0.5, 0.5, 1};\n"                    \
  "TEMP eye, L, t, b, n, len, r;\n"                       \
  "DP4 result.position.x, mvp[0], pos;\n"                 \
  "DP4 result.position.y, mvp[1], pos;\n"                 \
  "DP4 result.position.z, mvp[2], pos;\n"                 \
  "DP4 result.position.w, mvp[3], pos;\n"                 \
  "DP3 t.x, mvit[0], tng;\n"                              \
  "DP3 t.y, mvit[1], tng;\n"                              \
  "DP3 t.z, mvit[2], tng;\n"                              \
  "DP3 b.x, mvit[0], bin;\n"                              \
  "DP3 b.y, mvit[1], bin;\n"                              \
  "DP3 b.z, mvit[2], bin;\n"                              \
  "DP3 n.x, mvit[0], nrm;\n"                              \
  "DP3 n.y, mvit[1], nrm;\n"                              \
  "DP3 n.z, mvit[2], nrm;\n"                              \
  "DP4 eye.x, mv[0], pos;\n"                              \
  "DP4 eye.y, mv[1], pos;\n"                              \
  "DP4 eye.z, mv[2], pos;\n"                              \
  "DP4 eye.w, mv[3], pos;\n"                              \
  "SUB L.xyz, lightPos, eye;\n"                           \
  "DP3 len.x, L, L;\n"                                    \
  "RSQ len.x, len.x;\n"                                   \
  "MUL L.xyz, L, len.x;\n"

// The tail: the chosen vector r in the tangent frame, packed into 0..1 as
// the colour, and texture coordinate 0 for both units.
#define DOT3_TAIL(vector)                                  \
  "DP3 r.x, " vector ", t;\n"                              \
  "DP3 r.y, " vector ", b;\n"                              \
  "DP3 r.z, " vector ", n;\n"                              \
  "MAD result.color.xyz, r, half, half;\n"                 \
  "MOV result.color.w, half.w;\n"                          \
  "MOV result.texcoord[0], vertex.texcoord[0];\n"          \
  "MOV result.texcoord[1], vertex.texcoord[0];\n"          \
  "END\n"

const char kBumpDiffuseProgram[] = DOT3_HEAD DOT3_TAIL("L");

// The half vector of L and the direction to the eye.
const char kBumpSpecularProgram[] = DOT3_HEAD
    "TEMP V, H;\n"
    "MOV V.xyz, -eye;\n"
    "DP3 len.x, V, V;\n"
    "RSQ len.x, len.x;\n"
    "MUL V.xyz, V, len.x;\n"
    "ADD H.xyz, L, V;\n"
    "DP3 len.x, H, H;\n"
    "RSQ len.x, len.x;\n"
    "MUL H.xyz, H, len.x;\n" DOT3_TAIL("H");

#undef DOT3_HEAD
#undef DOT3_TAIL

// The extension as a whole word of the context's list.
bool HasVertexProgramExtension() {
  const char* list = (const char*)glGetString(GL_EXTENSIONS);
  const char* name = "GL_ARB_vertex_program";
  const size_t length = strlen(name);
  for (const char* p = list; p && (p = strstr(p, name)) != nullptr; p += length) {
    bool starts = p == list || p[-1] == ' ';
    bool ends = p[length] == ' ' || p[length] == 0;
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

int BuildVertexProgram(const char* text) {
  if (!text || !HasVertexProgramExtension()) return -1;
  // An error left by earlier calls would be taken for this program's.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint id = 0;
  glGenProgramsARB(1, &id);
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, id);
  glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, (GLsizei)strlen(text), text);
  GLint errorPosition = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
  bool failed = errorPosition != -1;
  while (glGetError() != GL_NO_ERROR) failed = true;
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
  if (failed) {
    glDeleteProgramsARB(1, &id);
    return -1;
  }
  return (int)id;
}

int CreateLightOffsetProgram() { return BuildVertexProgram(kLightOffsetProgram); }
int CreateBumpDiffuseProgram() { return BuildVertexProgram(kBumpDiffuseProgram); }
int CreateBumpSpecularProgram() { return BuildVertexProgram(kBumpSpecularProgram); }

void DeleteArbProgram(int program) {
  if (program == -1) return;
  GLuint id = (GLuint)program;
  glDeleteProgramsARB(1, &id);
}

void DeleteGlslProgram(int program) {
  if (program <= 0) return;
  glUseProgram(0);
  glDeleteProgram((GLuint)program);
}

void Engine::CreateVertexPrograms() {
  bumpDiffuseProgram = bumpSpecularProgram = lightOffsetProgram = -1;
  if (!useArbPrograms) {
    useDot3 = 0;
    return;
  }
  if (glContext) platform::MakeContextCurrent(glContext);
  bumpDiffuseProgram = CreateBumpDiffuseProgram();
  bumpSpecularProgram = CreateBumpSpecularProgram();
  lightOffsetProgram = CreateLightOffsetProgram();
  if (bumpDiffuseProgram == -1) useDot3 = 0;
  if (lightOffsetProgram == -1) useBumpMaps = 0;
}

void Engine::DeleteVertexPrograms() {
  if (glContext) platform::MakeContextCurrent(glContext);
  DeleteArbProgram(lightOffsetProgram);
  DeleteArbProgram(bumpSpecularProgram);
  DeleteArbProgram(bumpDiffuseProgram);
  lightOffsetProgram = bumpSpecularProgram = bumpDiffuseProgram = -1;
}

void Engine::BindArbProgram(uint8_t vertex, int program, float a, float b, float c, float d) {
  if (program == -1 || !useArbPrograms) return;
  GLenum target = vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
  glEnable(target);
  glBindProgramARB(target, (GLuint)program);
  glProgramLocalParameter4fARB(target, 0, a, b, c, d);
}

void Engine::DisableArbProgram(uint8_t vertex) {
  if (!useArbPrograms) return;
  glDisable(vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB);
}

void Engine::UseGlslProgram(int program, uint8_t on) { glUseProgram(on ? (GLuint)program : 0); }
