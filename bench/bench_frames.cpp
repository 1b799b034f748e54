// The frame benchmark: the real engine on a real context renders themes for a
// fixed number of frames, fed a fixed synthetic signal, and prints one line
// per theme to compare between two runs.
//
//   bench_frames [--size WxH] [--frames N] [--themes all|i,j,...]
//
// Per theme: the mean and 95th percentile of the whole frame (scheduler and
// theme Update, the engine's frame, and glFinish), the part of it spent in
// our own code, the theme-switch time and the peak resident memory so far.
// Our part is the scheduler and Update (wall time: nothing but our code runs
// there) plus the main thread's CPU time inside the engine's frame (object
// updates and draw submission, with the driver's own front end on this
// thread; the rasteriser's threads and the waits for them are not in it).
// Run it under Xvfb; the figures are for comparing runs, not for asserting.
#include <GL/gl.h>
#include <sys/resource.h>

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
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "platform/AppLoop.h"
#include "platform/Bundle.h"
#include "platform/Window.h"

namespace {

double WallMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ThreadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double PeakResidentMb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The same signal on every run: two tones and a little noise in the
// waveform, a falling spectrum that pulses, both moving with the tick.
void FeedSignal(int tick) {
  uint32_t noise = 12345u + (uint32_t)tick * 7919u;
  for (int i = 0; i < 1024; ++i) {
    int j = i % 512;
    double t = tick * 0.02 + j / 512.0;
    noise = noise * 1664525u + 1013904223u;
    double n = ((noise >> 16) % 21) - 10;
    double v = 70 * std::sin(2 * M_PI * 3 * t) + 30 * std::sin(2 * M_PI * 37 * t) + n;
    waveform[i] = 128 + (int)v;
  }
  double pulse = 0.6 + 0.4 * std::sin(tick * 0.15);
  for (int k = 0; k < 256; ++k) {
    int value = (int)(19 * 8 * pulse * std::exp(-k / 40.0) * (1 + 0.3 * std::sin(k * 0.7 + tick * 0.1)));
    spectrum[2 * k] = spectrum[2 * k + 1] = value;
    spectrum[512 + 2 * k] = spectrum[512 + 2 * k + 1] = value * 20 / 19;
  }
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / v.size();
}

double Percentile95(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t k = (size_t)std::ceil(0.95 * v.size()) - 1;
  return v[std::min(k, v.size() - 1)];
}

struct Options {
  int width = 1280;
  int height = 720;
  int frames = 300;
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
    fprintf(stderr, "usage: %s [--size WxH] [--frames N] [--themes all|i,j,...]\n", argv[0]);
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
  printf("%-4s %-26s %8s %8s %8s %8s %8s %9s\n", "idx", "theme", "mean", "p95", "ours", "ours95",
         "switch", "peakMB");
  int tick = 0;
  for (int index : options.themes) {
    FeedSignal(tick);
    glFinish();
    double s0 = WallMs();
    SelectTheme(index);
    glFinish();
    double switchMs = WallMs() - s0;

    std::vector<double> frame, ours;
    frame.reserve(options.frames);
    ours.reserve(options.frames);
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
    printf("%-4d %-26s %8.3f %8.3f %8.3f %8.3f %8.2f %9.1f\n", index, themeTable[index].name,
           Mean(frame), Percentile95(frame), Mean(ours), Percentile95(ours), switchMs,
           PeakResidentMb());
    fflush(stdout);
  }

  engine = nullptr;
  e->Shutdown();
  free(e);
  platform::DestroyWindow(window);
  platform::ShutdownApplication();
  return 0;
}
