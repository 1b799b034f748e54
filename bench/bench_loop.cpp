// The loop benchmark: the program as users run it, measured from inside. The
// real view is made on a real window (engine, controller start-up, audio
// capture, the overlay), the delegate's launch steps
// run, and the application loop turns with the view's frame tick, the events,
// the present and the one-second tick, for a fixed time on one theme.
//
//   bench_loop [--size WxH] [--seconds N] [--theme i] [--fps wanted]
//              [--frames F] [--seed S] [--capture] [--welcome] [--remote]
//              [--themes-panel]
//
// It prints one line: the frames presented, their rate, the mean and 95th
// percentile interval between presents, the main thread's CPU time per frame
// (our code with the driver's front end), the cores the whole process used,
// the theme switch and the peak resident memory.
//
// --fps sets "wantedFPS" (default 1000: the governor off, as fast as the
// machine draws; 60 is the program's default). --frames also ends the run at
// F presents, for runs under a profiler, where seconds mean little. The themes
// hear the frame benchmark's signal, frame for frame, unless --capture keeps
// the sound of the audio device (the scene then follows that sound). The
// start-up message is taken off the overlay before the run, as it is gone by
// the time a user comes to another theme; --welcome keeps it (it is shown for
// about five seconds and costs light themes a good part of their rate). The
// settings come from a store of the benchmark's own, so the user's are neither
// read nor written. --remote makes the remote panel as the program does and
// keeps it shown at its full size, redrawn on its own tick; --themes-panel
// makes the Themes panel and opens it as the Window menu does, with its
// previews; run with and without them, the difference is what the panels
// cost the animation. With a panel, a "#" line after the figures gives each
// panel's frames, its presents and the time of one redraw.
// Run it under Xvfb, with SDL_AUDIODRIVER=disk or dummy; bench/compare_frames.sh
// runs it beside the frame benchmark.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/OnScreenMenu.h"
#include "app/RemotePanel.h"
#include "app/ThemesPanel.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "bench/BenchSignal.h"
#include "bench/BenchStats.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "platform/AppLoop.h"
#include "platform/Panel.h"
#include "platform/SettingsStore.h"

namespace {

using namespace bench;

struct Options {
  int width = 1280;
  int height = 720;
  double seconds = 10;
  int theme = 0;
  int wantedFps = 1000;
  int frames = 0;  // 0: no limit; else the run also ends at this many presents
  unsigned seed = kDefaultSeed;
  bool capture = false;  // the sound from the audio device instead of the benchmark's signal
  bool welcome = false;  // keep the start-up message on the overlay
  bool remote = false;   // the remote panel shown beside the animation
  bool themes = false;   // the Themes panel opened beside the animation
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--capture") {
      o->capture = true;
      continue;
    }
    if (arg == "--welcome") {
      o->welcome = true;
      continue;
    }
    if (arg == "--remote") {
      o->remote = true;
      continue;
    }
    if (arg == "--themes-panel") {
      o->themes = true;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return false;
    ++i;
    if (arg == "--size") {
      if (sscanf(value, "%dx%d", &o->width, &o->height) != 2 || o->width <= 0 || o->height <= 0) return false;
    } else if (arg == "--seconds") {
      o->seconds = atof(value);
      if (o->seconds <= 0) return false;
    } else if (arg == "--theme") {
      o->theme = atoi(value);
      if (!IsThemeIndex(o->theme)) return false;
    } else if (arg == "--fps") {
      o->wantedFps = atoi(value);
      if (o->wantedFps <= 0) return false;
    } else if (arg == "--frames") {
      o->frames = atoi(value);
      if (o->frames <= 0) return false;
    } else if (arg == "--seed") {
      o->seed = (unsigned)strtoul(value, nullptr, 10);
    } else {
      return false;
    }
  }
  return true;
}

// One record per presented frame, taken by a tick that fires on every turn
// right after the frame tick: the engine counts each present in frameCount
// (which restarts at 0 once a second, moving lastFpsTime), so a change of
// either means the turn presented.
struct Probe {
  int32_t lastCount = 0;
  int64_t lastWindow = 0;
  double lastPresent = 0;
  double lastCpu = 0;
  std::vector<double> intervals;
  std::vector<double> mainCpu;
  int frames = 0;
  int frameLimit = 0;
  bool feedSignal = false;
};

void OnProbeTick(void* user) {
  Probe* p = (Probe*)user;
  if (!engine) return;
  if (engine->frameCount == p->lastCount && engine->lastFpsTime == p->lastWindow) return;
  p->lastCount = engine->frameCount;
  p->lastWindow = engine->lastFpsTime;
  double now = WallMs();
  double cpu = ThreadCpuMs();
  if (p->frames > 0) {
    p->intervals.push_back(now - p->lastPresent);
    p->mainCpu.push_back(cpu - p->lastCpu);
  }
  p->lastPresent = now;
  p->lastCpu = cpu;
  ++p->frames;
  // The next frame's sound, as the frame benchmark feeds it.
  if (p->feedSignal) FeedSignal(p->frames);
  if (p->frameLimit > 0 && p->frames >= p->frameLimit) platform::RequestQuit();
}

void OnStopTick(void*) { platform::RequestQuit(); }

// The settings a user would have after choosing the rate and the window's
// frame; everything else keeps its first-launch value.
void StoreSettings(platform::SettingsStore* store, const Options& o) {
  platform::SetSettingBool(store, "first_time", true);
  platform::SetSettingInteger(store, "wantedFPS", o.wantedFps);
  platform::SetSettingInteger(store, "mainOriginX", 0);
  platform::SetSettingInteger(store, "mainOriginY", 0);
  platform::SetSettingInteger(store, "mainSizeX", o.width);
  platform::SetSettingInteger(store, "mainSizeY", o.height);
  platform::SetSettingInteger(store, "midiPortNumber", -1);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr, "usage: %s [--size WxH] [--seconds N] [--theme i] [--fps wanted] [--frames F] [--seed S] "
                    "[--capture] [--welcome] [--remote] [--themes-panel]\n", argv[0]);
    return 2;
  }
  char folderTemplate[] = "/tmp/lumivex-bench-XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder) {
    perror("bench_loop: temporary folder");
    return 1;
  }
  std::string settingsPath = std::string(folder) + "/settings.json";
  platform::SettingsStore store;
  platform::OpenSettingsStore(&store, settingsPath);
  StoreSettings(&store, options);
  userDefaults = &store;

  if (!platform::InitApplication("Lumivex")) return 1;
  LumivexView* view = CreateLumivexView(800, 600);
  if (!view || !engine) {
    fprintf(stderr, "no GL window (run under Xvfb)\n");
    return 1;
  }
  mainWindow = view->window;
  if (options.remote) CreateRemotePanel();
  if (options.themes) CreateThemesPanel();
  ApplicationDidFinishLaunching();
  if (options.themes) ViewThemes();
  // The window takes the stored frame through the loop; the theme is built
  // once the engine has the size.
  for (double deadline = WallMs() + 5000; WallMs() < deadline;) {
    if (engine->viewportWidth == options.width && engine->viewportHeight == options.height) break;
    platform::PumpApplication();
  }

  if (!options.capture && audioFeed) {
    // The device stops; the feed keeps the arrays the probe writes.
    delete audioFeed->manager;
    audioFeed->manager = nullptr;
    FeedSignal(0);
  }
  // A user who comes to a theme later no longer sees the welcome message;
  // the overlay is still drawn each frame, with nothing on it.
  if (!options.welcome) messageAlpha = 0;
  // The start theme was built with the time's seed; the measured one is
  // built again with the benchmark's.
  srand(options.seed);
  loadedTheme = -2;
  double s0 = WallMs();
  SelectTheme(options.theme);
  double switchMs = WallMs() - s0;

  Probe probe;
  probe.frameLimit = options.frames;
  probe.feedSignal = !options.capture;
  int probeTick = platform::AddRepeatingTick(0, OnProbeTick, &probe);
  int stopTick = platform::AddRepeatingTick(options.seconds, OnStopTick, nullptr);
  double cpu0 = ProcessCpuMs();
  double t0 = WallMs();
  platform::RunApplication();
  double elapsed = WallMs() - t0;
  double cores = (ProcessCpuMs() - cpu0) / elapsed;
  platform::RemoveRepeatingTick(probeTick);
  platform::RemoveRepeatingTick(stopTick);

  int width = engine->viewportWidth, height = engine->viewportHeight;
  printf("# loop: %dx%d drawn, wantedFPS %d, %.1f s; times in ms\n", width, height, options.wantedFps,
         elapsed / 1000);
  printf("%-4s %-26s %7s %8s %8s %8s %8s %6s %8s %9s\n", "idx", "theme", "frames", "fps", "mean", "p95",
         "main", "cores", "switch", "peakMB");
  printf("%-4d %-26s %7d %8.1f %8.3f %8.3f %8.3f %6.2f %8.2f %9.1f\n", options.theme,
         themeTable[options.theme].name, probe.frames, probe.frames * 1000.0 / elapsed, Mean(probe.intervals),
         Percentile95(probe.intervals), Mean(probe.mainCpu), cores, switchMs, PeakResidentMb());
  // Then the panels' tick, timed alone: the widgets of each, and the drawing
  // and present of those whose picture changed.
  const struct {
    const char* name;
    platform::Panel* panel;
  } panels[] = {{"remote panel", options.remote ? remoteOutlets.panel : nullptr},
                {"themes panel", options.themes ? themesOutlets.panel : nullptr}};
  long presents[2] = {};
  bool any = false;
  for (int k = 0; k < 2; k++) {
    if (!panels[k].panel) continue;
    any = true;
    printf("# %s: %ld frames and %ld presents in the run\n", panels[k].name, platform::CountPanelFrames(panels[k].panel),
           platform::CountPanelPresents(panels[k].panel));
    presents[k] = platform::CountPanelPresents(panels[k].panel);
  }
  if (any) {
    const int redraws = 60;
    double start = WallMs();
    for (int i = 0; i < redraws; i++) platform::DrawPanels();
    printf("# panels: %.3f ms a tick of the shown panels over %d ticks", (WallMs() - start) / redraws, redraws);
    for (int k = 0; k < 2; k++) {
      if (panels[k].panel)
        printf(", %s %ld presents", panels[k].name, platform::CountPanelPresents(panels[k].panel) - presents[k]);
    }
    printf("\n");
  }
  fflush(stdout);

  DestroyThemesPanel();
  DestroyRemotePanel();
  DestroyLumivexView(view);
  mainWindow = nullptr;
  platform::ShutdownApplication();
  userDefaults = nullptr;
  platform::CloseSettingsStore(&store);
  unlink(settingsPath.c_str());
  rmdir(folder);
  return 0;
}
