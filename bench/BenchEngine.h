// The engine as the frame benchmarks start it: a window of the asked size
// with its GL context, the engine on it as the view starts it but without
// settings, capture or MIDI (the audio feed has no capture object, so the
// arrays keep the signal the benchmark feeds), the governor off, ready for
// SelectTheme. Each call is paired with StopBenchEngine.
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ThemeRegistry.h"
#include "bench/BenchSignal.h"
#include "bench/BenchStats.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "platform/AppLoop.h"
#include "platform/Bundle.h"
#include "platform/Window.h"

namespace bench {

// The options every frame benchmark takes: the window's size, the frames of
// a run and the seed the themes are built with.
struct RunOptions {
  int width = 1280;
  int height = 720;
  int frames = 300;
  unsigned seed = kDefaultSeed;
};

// Takes one of --size WxH, --frames N and --seed S with its value: 1 when
// taken, 0 when the argument is another one, -1 when the value is bad.
inline int ParseRunOption(const std::string& arg, const char* value, RunOptions* o) {
  if (arg == "--size") {
    return sscanf(value, "%dx%d", &o->width, &o->height) == 2 && o->width > 0 && o->height > 0 ? 1 : -1;
  }
  if (arg == "--frames") {
    o->frames = atoi(value);
    return o->frames > 0 ? 1 : -1;
  }
  if (arg == "--seed") {
    o->seed = (unsigned)strtoul(value, nullptr, 10);
    return 1;
  }
  return 0;
}

// The engine's clock in a benchmark: a sixtieth of a second for each frame
// drawn, whatever the frame cost. The themes time their media refreshes, with
// the transition flash that starts each one, by this clock; on the wall clock
// a loaded machine reached a refresh at another frame, and the same run gave
// another picture (the previews came out under a grey veil, or not).
inline int64_t& BenchFrameCount() {
  static int64_t count = 0;
  return count;
}
inline int64_t ReadBenchClock() { return 1000000 + BenchFrameCount() * 1000 / 60; }
inline void AdvanceBenchClock() { ++BenchFrameCount(); }

struct BenchEngine {
  platform::Window* window = nullptr;
  Engine* engine = nullptr;
  int width = 0, height = 0;  // the drawable's size
};

inline bool StartBenchEngine(const char* title, int width, int height, BenchEngine* b) {
  if (!platform::InitApplication(title)) return false;
  platform::WindowSpec spec;
  spec.title = title;
  spec.x = 0;
  spec.y = 0;
  spec.width = width;
  spec.height = height;
  spec.flags = 0;
  b->window = platform::CreateGLWindow(spec);
  if (!b->window) {
    fprintf(stderr, "no GL window (run under Xvfb)\n");
    return false;
  }
  platform::PumpApplication();
  platform::GLContext* context = platform::GetGLContext(b->window);
  platform::MakeContextCurrent(context);

  Engine* e = (Engine*)calloc(1, sizeof(Engine));
  e->readClock = ReadBenchClock;
  std::string bundle = platform::GetBundlePath();
  e->Init(context, bundle.c_str());
  engine = e;
  b->engine = e;
  e->SetClearColor(0, 0, 0, 0);
  e->InitGLState();
  platform::GetDrawableSize(b->window, &b->width, &b->height);
  e->ResizeViewport(b->width, b->height, 0);
  e->SetVerticalSync(false);
  e->SetWantedFps(1000);
  audioFeed = new AudioFeed(512, nullptr);
  currentTheme = 0;
  loadedTheme = -2;
  nextTheme = -1;
  e->SetReady();
  return true;
}

// One measured frame of the current theme: the scheduler and its Update, the
// engine's frame, and glFinish. frameMs is the whole of it; oursMs the
// scheduler's wall time plus the main thread's CPU in the engine's frame
// (our code with the driver's front end; not the rasteriser's threads).
inline void MeasureFrame(Engine* e, int tick, double* frameMs, double* oursMs) {
  platform::PumpApplication();
  // The signal stands in for the capture: its making is not ours.
  FeedSignal(tick);
  double w0 = WallMs();
  UpdateController();
  double w1 = WallMs();
  double c1 = ThreadCpuMs();
  AdvanceBenchClock();
  e->RenderFrame();
  double c2 = ThreadCpuMs();
  glFinish();
  *frameMs = WallMs() - w0;
  *oursMs = (w1 - w0) + (c2 - c1);
}

inline void StopBenchEngine(BenchEngine* b) {
  engine = nullptr;
  b->engine->Shutdown();
  free(b->engine);
  platform::DestroyWindow(b->window);
  platform::ShutdownApplication();
}

}  // namespace bench
