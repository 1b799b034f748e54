// The flash benchmark: how much each theme's picture jumps from one frame to
// the next with music at the levels real music has. Every theme is built
// afresh, run for a while of its own time (bench/LookMusic.h: the program's
// audio path, a clock of its own at 60 frames a second), and then the mean
// brightness of a run of consecutive frames is measured, each frame as it is
// handed to the screen. A picture whose mean moves by more than a third of
// the scale between two frames, several times a second, is a strobe.
//
//   bench_jumps [--size WxH] [--start S] [--frames N] [--jump J] [--seed S]
//               [--themes all|i,j,...] [--levels dB,dB,...] [--series DIR]
//               [--save DIR]
//
// One tab-separated line per theme and level: the level, the theme's index
// and name, the number of jumps (consecutive means more than J apart,
// default 0.3) among the N frames (default 120) from S seconds on (default
// 4), the jumps a second, the largest step, and the lowest and highest mean.
// --series writes each frame's mean to DIR/<level>/theme<index>.tsv, with
// the sound the theme drew it from (the sums of the spectrum entries and of
// the centred waveform entries, and the waveform's mean distance from
// silence), to tell the music's own beat from a fault;
// --save writes every measured frame as DIR/<level>/theme<index>-<n>.png, to
// look at what a jump shows. bench/look_jumps.sh runs every theme in a
// process of its own, several at once. Run it under Xvfb.
#include <FreeImage.h>
#include <GL/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/ThemeRegistry.h"
#include "bench/BenchEngine.h"
#include "bench/LookMusic.h"
#include "bench/MusicSignal.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"

namespace {

using namespace bench;

struct Options : RunOptions {
  double start = 4;
  double jump = 0.3;
  std::vector<int> themes;
  std::vector<double> levels = {-14};
  std::string series;
  std::string save;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  o->width = 640;
  o->height = 480;
  o->frames = 120;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return false;
    int taken = ParseRunOption(arg, value, o);
    if (taken < 0) return false;
    ++i;
    if (taken > 0) continue;
    if (arg == "--start") {
      o->start = atof(value);
      if (o->start < 0) return false;
    } else if (arg == "--jump") {
      o->jump = atof(value);
      if (o->jump <= 0) return false;
    } else if (arg == "--series") {
      o->series = value;
    } else if (arg == "--save") {
      o->save = value;
    } else if (int taken = ParseLookListOption(arg, value, &o->levels, &o->themes); taken != 0) {
      if (taken < 0) return false;
    } else {
      return false;
    }
  }
  if (o->themes.empty()) {
    for (int i = 0; i < kThemeCount; ++i) o->themes.push_back(i);
  }
  return true;
}

// What the present hook does with the frame it is handed: nothing until the
// measured run begins, then its mean, and the frame saved when asked.
struct FrameProbe {
  bool on = false;
  int width = 0, height = 0;
  std::string savePrefix;  // empty: frames are not saved
  std::vector<double> means;
  std::vector<double> spectrumSums, waveformSums, waveformDistances;
  std::vector<uint8_t> pixels;
};
FrameProbe probe;

void SavePixels(const std::vector<uint8_t>& pixels, int width, int height, const std::string& path) {
  FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(const_cast<uint8_t*>(pixels.data()), width, height, 4 * width,
                                                  32, 0xFF0000, 0x00FF00, 0x0000FF, FALSE);
  if (!bitmap) return;
  if (!FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT)) fprintf(stderr, "could not save %s\n", path.c_str());
  FreeImage_Unload(bitmap);
}

// The frame as it is about to be presented: after a swap the back buffer's
// contents are the driver's to choose, so it is read here, not after.
void MeasurePresentedFrame(Engine*) {
  if (!probe.on) return;
  const int w = probe.width, h = probe.height;
  probe.pixels.resize((size_t)4 * w * h);
  GLint readBuffer = GL_BACK, packAlignment = 4;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, probe.pixels.data());
  glReadBuffer(readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  uint64_t sum = 0;
  for (size_t i = 0; i < probe.pixels.size(); i += 4) sum += probe.pixels[i] + probe.pixels[i + 1] + probe.pixels[i + 2];
  probe.means.push_back(sum / (3 * 255.0 * w * h));
  double spectrumSum = 0, waveformSum = 0, waveformDistance = 0;
  for (int i = 0; i < kAudioEntries; ++i) {
    spectrumSum += spectrum[i];
    waveformSum += waveform[i] - kWaveformRest;
    waveformDistance += std::abs(waveform[i] - kWaveformRest);
  }
  probe.spectrumSums.push_back(spectrumSum);
  probe.waveformSums.push_back(waveformSum);
  probe.waveformDistances.push_back(waveformDistance / kAudioEntries);
  if (!probe.savePrefix.empty()) {
    SavePixels(probe.pixels, w, h, probe.savePrefix + std::to_string(probe.means.size() - 1) + ".png");
  }
}

std::string MakeLevelFolder(const std::string& root, double level) {
  if (root.empty()) return "";
  mkdir(root.c_str(), 0755);
  std::string folder = root + "/" + LevelName(level);
  mkdir(folder.c_str(), 0755);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr,
            "usage: %s [--size WxH] [--start S] [--frames N] [--jump J] [--seed S] [--themes all|i,j,...] "
            "[--levels dB,dB,...] [--series DIR] [--save DIR]\n",
            argv[0]);
    return 2;
  }
  BenchEngine bench;
  AudioPath audio;
  if (!StartLookRun("Lumivex flash benchmark", options.width, options.height, &bench, &audio)) return 1;
  Engine* e = bench.engine;
  e->presentHook = MeasurePresentedFrame;
  probe.width = bench.width;
  probe.height = bench.height;
  const int lead = (int)(options.start * kLookFramesPerSecond + 0.5);
  printf("# %dx%d, %d frames from %.1f s at %d fps, jumps of more than %.2f\n", bench.width, bench.height,
         options.frames, options.start, kLookFramesPerSecond, options.jump);
  printf("level\tindex\ttheme\tjumps\tper_second\tlargest\tlowest\thighest\n");
  for (double level : options.levels) {
    MusicSignal music;
    music.SetLevel(level);
    const std::string seriesFolder = MakeLevelFolder(options.series, level);
    const std::string saveFolder = MakeLevelFolder(options.save, level);
    for (int index : options.themes) {
      const int64_t start = StartLookTheme(index, options.seed, &audio, music);
      probe.on = false;
      probe.means.clear();
      probe.spectrumSums.clear();
      probe.waveformSums.clear();
      probe.waveformDistances.clear();
      for (int f = 1; f <= lead; ++f) RunLookFrame(e, &audio, music, start, f);
      probe.on = true;
      probe.savePrefix = saveFolder.empty() ? "" : saveFolder + "/theme" + std::to_string(index) + "-";
      for (int f = lead + 1; f <= lead + options.frames; ++f) RunLookFrame(e, &audio, music, start, f);
      probe.on = false;

      int jumps = 0;
      double largest = 0;
      for (size_t i = 1; i < probe.means.size(); ++i) {
        const double step = std::fabs(probe.means[i] - probe.means[i - 1]);
        largest = std::max(largest, step);
        jumps += step > options.jump;
      }
      double lowest = 1, highest = 0;
      for (double m : probe.means) {
        lowest = std::min(lowest, m);
        highest = std::max(highest, m);
      }
      // Frames the governor refused are not presented and not counted.
      const double seconds = (double)probe.means.size() / kLookFramesPerSecond;
      printf("%s\t%d\t%s\t%d\t%.1f\t%.3f\t%.3f\t%.3f\n", LevelName(level).c_str(), index, themeTable[index].name,
             jumps, seconds > 0 ? jumps / seconds : 0.0, largest, lowest, highest);
      fflush(stdout);
      if (!seriesFolder.empty()) {
        if (FILE* file = fopen((seriesFolder + "/theme" + std::to_string(index) + ".tsv").c_str(), "w")) {
          fprintf(file, "frame\tmean\tspectrum_sum\twaveform_sum\twaveform_distance\n");
          for (size_t i = 0; i < probe.means.size(); ++i) {
            fprintf(file, "%zu\t%.4f\t%.0f\t%.0f\t%.2f\n", i, probe.means[i], probe.spectrumSums[i],
                    probe.waveformSums[i], probe.waveformDistances[i]);
          }
          fclose(file);
        }
      }
      lookNowMs += 1000;
    }
  }
  StopBenchEngine(&bench);
  delete audio.manager;
  return 0;
}
