// The particle draw through buffer objects, beside the engine's draw over
// client arrays, on one theme's systems (64KStars by default: sixteen
// systems of 4,000 billboards). Only a measurement: the engine keeps its
// client arrays.
//
//   bench_particle_buffers [--size WxH] [--frames N] [--seed S] [--theme i]
//
// The theme is built, its systems filled and warmed up, then three runs of
// N frames each print one line: "engine" (the engine's own frame), "arrays"
// (the same frame with the systems stepped and drawn by this program over
// client arrays, after the world) and "buffers" (the same, each system's
// corners and colours streamed into a buffer object every frame, its texture
// coordinates uploaded once). "arrays" against "engine" shows the copy of the
// draw is fair; "buffers" against "arrays" is the gain of the buffer objects.
// Columns as in bench_frames: the frame rate, the mean and 95th percentile
// of the whole frame with glFinish, and the main thread's CPU in the frame
// (our code with the driver's front end). Run it under Xvfb.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/ThemeRegistry.h"
#include "bench/BenchEngine.h"
#include "bench/BenchSignal.h"
#include "bench/BenchStats.h"
#include "engine/Engine.h"
#include "platform/AppLoop.h"

namespace {

using namespace bench;

struct Options : RunOptions {
  int theme = 78;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    const char* value = argv[i + 1];
    int taken = ParseRunOption(arg, value, o);
    if (taken < 0) return false;
    if (taken > 0) continue;
    if (arg != "--theme") return false;
    o->theme = atoi(value);
    if (!IsThemeIndex(o->theme)) return false;
  }
  return argc % 2 == 1;
}

enum DrawMode { kEngineDraw, kArrayDraw, kBufferDraw };

// What the overlay hook draws with: the mode and one buffer per system.
struct ParticleDraw {
  DrawMode mode = kEngineDraw;
  std::vector<GLuint> buffers;
  std::vector<int> uploadedCounts;
};
ParticleDraw draw;

// A free-standing system as ParticleSystem::Render steps and draws it, the
// billboards from client memory or from the system's buffer object.
void DrawSystem(Engine* e, ParticleSystem* s, int index) {
  if (s->count < 1 || !s->corners) return;
  glDisable(GL_DEPTH_TEST);
  glBindTexture(GL_TEXTURE_2D, e->textures[s->texture].glName);
  glPushMatrix();
  glRotatef(s->rotation[0], 1, 0, 0);
  glRotatef(s->rotation[1], 0, 1, 0);
  glRotatef(s->rotation[2], 0, 0, 1);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const float right[3] = {s->size * m[0], s->size * m[4], s->size * m[8]};
  const float up[3] = {s->size * m[1], s->size * m[5], s->size * m[9]};
  s->Update(right, up);
  const size_t n = (size_t)s->count;
  if (draw.mode == kBufferDraw) {
    GLuint buffer = draw.buffers[index];
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const size_t corners = 12 * n * sizeof(float), coords = 8 * n * sizeof(float), colors = 16 * n * sizeof(float);
    if (draw.uploadedCounts[index] != s->count) {
      glBufferData(GL_ARRAY_BUFFER, corners + coords + colors, nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, corners, coords, s->texCoords);
      draw.uploadedCounts[index] = s->count;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, 12 * sizeof(float) * s->drawnCount, s->corners);
    glBufferSubData(GL_ARRAY_BUFFER, corners + coords, 16 * sizeof(float) * s->drawnCount, s->colors);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glTexCoordPointer(2, GL_FLOAT, 0, (const void*)corners);
    glColorPointer(4, GL_FLOAT, 0, (const void*)(corners + coords));
  } else {
    glVertexPointer(3, GL_FLOAT, 0, s->corners);
    glTexCoordPointer(2, GL_FLOAT, 0, s->texCoords);
    glColorPointer(4, GL_FLOAT, 0, s->colors);
  }
  glDrawArrays(GL_QUADS, 0, 4 * s->drawnCount);
  if (draw.mode == kBufferDraw) glBindBuffer(GL_ARRAY_BUFFER, 0);
  glPopMatrix();
  if (e->nowMs >= s->nextTick) s->nextTick = e->nowMs + s->tickInterval;
}

// Runs after the world and the effects: the camera's view and the additive
// pass's state, then every system.
void DrawParticlesAfterWorld(Engine* e) {
  if (draw.mode == kEngineDraw) return;
  // The view the world was drawn with (the effects may have left another).
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(e->modelviewMatrix);
  glDisable(GL_LIGHTING);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDepthMask(GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (int i = 0; i < e->objectCounts[kParticleSystemCount]; ++i) {
    if (ParticleSystem* s = e->GetParticleSystem(i)) DrawSystem(e, s, i);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glPopMatrix();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
}

void SetSystemsActive(Engine* e, int active) {
  for (int i = 0; i < e->objectCounts[kParticleSystemCount]; ++i) {
    if (ParticleSystem* s = e->GetParticleSystem(i)) s->active = (uint8_t)active;
  }
}

void RunFrames(Engine* e, const Options& o, const char* name, int* tick) {
  std::vector<double> frame, ours;
  double run0 = WallMs();
  for (int f = 0; f < o.frames; ++f, ++*tick) {
    double frameMs, oursMs;
    MeasureFrame(e, *tick, &frameMs, &oursMs);
    frame.push_back(frameMs);
    ours.push_back(oursMs);
  }
  double runMs = WallMs() - run0;
  printf("%-10s %8.1f %8.3f %8.3f %8.3f %8.3f %9.1f\n", name, o.frames * 1000.0 / runMs, Mean(frame),
         Percentile95(frame), Mean(ours), Percentile95(ours), PeakResidentMb());
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr, "usage: %s [--size WxH] [--frames N] [--seed S] [--theme i]\n", argv[0]);
    return 2;
  }
  BenchEngine bench;
  if (!StartBenchEngine("Lumivex particle buffer benchmark", options.width, options.height, &bench)) return 1;
  Engine* e = bench.engine;
  const int width = bench.width, height = bench.height;
  e->overlayHook = DrawParticlesAfterWorld;

  int tick = 0;
  FeedSignal(tick);
  srand(options.seed);
  SelectTheme(options.theme);
  // Every system full at once (a system fills by only emitRate + 1 a frame),
  // so that the three runs draw the same count; the warm-up runs respawn
  // them and let the driver build its shaders.
  for (int i = 0; i < e->objectCounts[kParticleSystemCount]; ++i) {
    if (ParticleSystem* s = e->GetParticleSystem(i)) s->liveCount = s->count;
  }
  const int fill = 100;
  Options warm = options;
  warm.frames = fill;
  printf("# %dx%d, theme %d (%s), systems full, %d frames per run after %d of warm-up; times in ms\n", width, height,
         options.theme, themeTable[options.theme].name, options.frames, fill);
  printf("%-10s %8s %8s %8s %8s %8s %9s\n", "draw", "fps", "mean", "p95", "ours", "ours95", "peakMB");
  RunFrames(e, warm, "(warm-up)", &tick);
  RunFrames(e, options, "engine", &tick);

  int systems = e->objectCounts[kParticleSystemCount];
  draw.buffers.assign(systems, 0);
  draw.uploadedCounts.assign(systems, -1);
  glGenBuffers(systems, draw.buffers.data());
  SetSystemsActive(e, 0);
  draw.mode = kArrayDraw;
  RunFrames(e, options, "arrays", &tick);
  draw.mode = kBufferDraw;
  RunFrames(e, options, "buffers", &tick);
  glDeleteBuffers(systems, draw.buffers.data());
  draw.mode = kEngineDraw;
  SetSystemsActive(e, 1);

  e->overlayHook = nullptr;
  StopBenchEngine(&bench);
  return 0;
}
