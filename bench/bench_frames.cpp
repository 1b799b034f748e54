// The frame benchmark: the real engine on a real context renders themes for a
// fixed number of frames, fed a fixed synthetic signal, and prints one line
// per theme to compare between two runs.
//
//   bench_frames [--size WxH] [--frames N] [--seed S] [--themes all|i,j,...]
//
// Per theme: the rate the frames came at (event pumping included), the mean
// and 95th percentile of the whole frame (scheduler and theme Update, the
// engine's frame, and glFinish), the part of it spent in our own code, the
// theme-switch time, the cores the process used (the rasteriser's threads
// with the main thread) and the peak resident memory so far.
// Our part is the scheduler and Update (wall time: nothing but our code runs
// there) plus the main thread's CPU time inside the engine's frame (object
// updates and draw submission, with the driver's own front end on this
// thread; the rasteriser's threads and the waits for them are not in it).
// Every theme is built with the same seed (--seed), so bench_loop on the same
// theme and seed draws the same frames.
// Run it under Xvfb; the figures are for comparing runs, not for asserting.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/ThemeRegistry.h"
#include "bench/BenchSignal.h"
#include "bench/BenchStats.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "platform/AppLoop.h"
#include "platform/Bundle.h"
#include "platform/Window.h"

namespace {

using namespace bench;

struct Options {
  int width = 1280;
  int height = 720;
  int frames = 300;
  unsigned seed = kDefaultSeed;
  std::vector<int> themes;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  bool all = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--size" && value) {
      if (sscanf(value, "%dx%d", &o->width, &o->height) != 2 || o->width <= 0 || o->height <= 0) return false;
      ++i;
    } else if (arg == "--frames" && value) {
      o->frames = atoi(value);
      if (o->frames <= 0) return false;
      ++i;
    } else if (arg == "--seed" && value) {
      o->seed = (unsigned)strtoul(value, nullptr, 10);
      ++i;
    } else if (arg == "--themes" && value) {
      ++i;
      if (strcmp(value, "all") == 0) continue;
      all = false;
      for (const char* p = value; *p;) {
        char* end = nullptr;
        long index = strtol(p, &end, 10);
        if (end == p || !IsThemeIndex((int)index)) return false;
        o->themes.push_back((int)index);
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
      }
    } else {
      return false;
    }
  }
  if (all) {
    for (int i = 0; i < kThemeCount; ++i) o->themes.push_back(i);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr, "usage: %s [--size WxH] [--frames N] [--seed S] [--themes all|i,j,...]\n", argv[0]);
    return 2;
  }
  if (!platform::InitApplication("Lumivex frame benchmark")) return 1;
  platform::WindowSpec spec;
  spec.title = "Lumivex frame benchmark";
  spec.x = 0;
  spec.y = 0;
  spec.width = options.width;
  spec.height = options.height;
  spec.flags = 0;
  platform::Window* window = platform::CreateGLWindow(spec);
  if (!window) {
    fprintf(stderr, "no GL window (run under Xvfb)\n");
    return 1;
  }
  platform::PumpApplication();
  platform::GLContext* context = platform::GetGLContext(window);
  platform::MakeContextCurrent(context);

  // Started as the view starts it, without settings, capture or MIDI: the
  // audio feed has no capture object, so the arrays keep the signal fed here.
  Engine* e = (Engine*)calloc(1, sizeof(Engine));
  std::string bundle = platform::GetBundlePath();
  e->Init(context, bundle.c_str());
  engine = e;
  e->SetClearColor(0, 0, 0, 0);
  e->InitGLState();
  int width = 0, height = 0;
  platform::GetDrawableSize(window, &width, &height);
  e->ResizeViewport(width, height, 0);
  e->SetVerticalSync(false);
  e->SetWantedFps(1000);
  audioFeed = new AudioFeed(512, nullptr);
  currentTheme = 0;
  loadedTheme = -2;
  nextTheme = -1;
  e->SetReady();

  printf("# %dx%d, %d frames per theme; times in ms; ours = scheduler + Update + engine frame on "
         "the main thread's CPU\n",
         width, height, options.frames);
  printf("%-4s %-26s %8s %8s %8s %8s %8s %8s %6s %9s\n", "idx", "theme", "fps", "mean", "p95", "ours",
         "ours95", "switch", "cores", "peakMB");
  for (int index : options.themes) {
    // Each theme starts from the same signal, so one theme's line does not
    // depend on the themes run before it.
    int tick = 0;
    FeedSignal(tick);
    glFinish();
    srand(options.seed);
    double s0 = WallMs();
    SelectTheme(index);
    glFinish();
    double switchMs = WallMs() - s0;

    std::vector<double> frame, ours;
    frame.reserve(options.frames);
    ours.reserve(options.frames);
    double run0 = WallMs();
    double cpu0 = ProcessCpuMs();
    for (int f = 0; f < options.frames; ++f, ++tick) {
      platform::PumpApplication();
      double w0 = WallMs();
      FeedSignal(tick);
      UpdateController();
      double w1 = WallMs();
      double c1 = ThreadCpuMs();
      e->RenderFrame();
      double c2 = ThreadCpuMs();
      glFinish();
      double w3 = WallMs();
      frame.push_back(w3 - w0);
      ours.push_back((w1 - w0) + (c2 - c1));
    }
    double runMs = WallMs() - run0;
    double cores = (ProcessCpuMs() - cpu0) / runMs;
    printf("%-4d %-26s %8.1f %8.3f %8.3f %8.3f %8.3f %8.2f %6.2f %9.1f\n", index, themeTable[index].name,
           options.frames * 1000.0 / runMs, Mean(frame), Percentile95(frame), Mean(ours), Percentile95(ours),
           switchMs, cores, PeakResidentMb());
    fflush(stdout);
  }

  engine = nullptr;
  e->Shutdown();
  free(e);
  platform::DestroyWindow(window);
  platform::ShutdownApplication();
  return 0;
}
