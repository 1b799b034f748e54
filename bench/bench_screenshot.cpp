// The screenshot benchmark: what a screenshot costs the frame it is taken
// from. The engine draws a theme at 1280x720 (by default) as the frame
// benchmark does; every few frames one is drawn with the screenshot key's
// request pending, and the main thread's processor and wall time of that
// frame are set beside those of the frames around it. The difference is the
// animation's stall a user sees when pressing S. Each shot is then awaited
// (the file in place, its line printed) before the next, pumping the loop.
//
//   bench_screenshot [--size WxH] [--shots N] [--theme i] [--seed S]
//
// It prints one line per figure, times in milliseconds: the frames without a
// shot, the frames with one, the difference (the shot's share of the main
// thread), and the time from the request until the file was there. The
// desktop folder is a temporary one of its own (HOME is set to it), removed
// at the end. Run it under Xvfb.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Screenshot.h"
#include "bench/BenchEngine.h"
#include "engine/FilePaths.h"

namespace {

using namespace bench;

struct Options {
  RunOptions run;
  int shots = 10;
  int theme = 0;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return false;
    int taken = ParseRunOption(arg, value, &o->run);
    if (taken < 0) return false;
    if (taken == 0) {
      if (arg == "--shots") {
        o->shots = atoi(value);
        if (o->shots < 1) return false;
      } else if (arg == "--theme") {
        o->theme = atoi(value);
        if (o->theme < 0 || o->theme >= kThemeCount) return false;
      } else {
        return false;
      }
    }
    i++;
  }
  return true;
}

struct FrameCost {
  double cpuMs;
  double wallMs;
};

// One frame of the theme, as the view's tick draws it, up to the present.
FrameCost DrawFrame(Engine* e, int tick) {
  FeedSignal(tick);
  double w0 = WallMs(), c0 = ThreadCpuMs();
  UpdateController();
  AdvanceBenchClock();
  e->RenderFrame();
  return {ThreadCpuMs() - c0, WallMs() - w0};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr, "usage: bench_screenshot [--size WxH] [--shots N] [--theme i] [--seed S]\n");
    return 2;
  }
  char folderTemplate[] = "/tmp/lumivex-bench-shot-XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder) {
    perror("bench_screenshot: temporary folder");
    return 1;
  }
  setenv("HOME", folder, 1);
  setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);

  BenchEngine b;
  if (!StartBenchEngine("Lumivex", options.run.width, options.run.height, &b)) return 1;
  Engine* e = b.engine;
  e->presentHook = TakeRequestedScreenshot;
  srand(options.run.seed);
  SelectTheme(options.theme);

  int tick = 0;
  for (int i = 0; i < 30; i++) DrawFrame(e, tick++);
  std::vector<double> plainCpu, plainWall, shotCpu, shotWall, savedMs;
  std::string desktop = GetScreenshotFolder();
  for (int shot = 1; shot <= options.shots; shot++) {
    for (int i = 0; i < 5; i++) {
      FrameCost plain = DrawFrame(e, tick++);
      plainCpu.push_back(plain.cpuMs);
      plainWall.push_back(plain.wallMs);
    }
    std::string path = desktop + "Lumivex" + std::to_string(shot) + ".png";
    double asked = WallMs();
    GrabScene();
    FrameCost taken = DrawFrame(e, tick++);
    shotCpu.push_back(taken.cpuMs);
    shotWall.push_back(taken.wallMs);
    // The loop turns meanwhile, as it does for the program's frames.
    for (double deadline = WallMs() + 30000; !std::filesystem::exists(path) && WallMs() < deadline;) {
      platform::PumpApplication();
      usleep(1000);
    }
    for (int i = 0; i < 20; i++) platform::PumpApplication();
    if (!std::filesystem::exists(path)) {
      fprintf(stderr, "bench_screenshot: %s was not saved\n", path.c_str());
      break;
    }
    savedMs.push_back(WallMs() - asked);
  }
  FinishScreenshots();

  printf("# screenshot: %dx%d, theme %d %s, %zu shots; main thread, ms\n", e->viewportWidth, e->viewportHeight,
         options.theme, themeTable[options.theme].name, savedMs.size());
  printf("frame without a shot   cpu %8.2f  wall %8.2f\n", Mean(plainCpu), Mean(plainWall));
  printf("frame with a shot      cpu %8.2f  wall %8.2f  (p95 wall %.2f)\n", Mean(shotCpu), Mean(shotWall),
         Percentile95(shotWall));
  printf("the shot's share       cpu %8.2f  wall %8.2f\n", Mean(shotCpu) - Mean(plainCpu),
         Mean(shotWall) - Mean(plainWall));
  printf("request to file        wall %8.2f\n", Mean(savedMs));
  StopBenchEngine(&b);
  std::filesystem::remove_all(folder);
  return 0;
}
