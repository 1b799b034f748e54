// The look benchmark: how bright each theme is with music at the levels real
// music has. Every theme is built afresh and run for a few seconds of its own
// time at each level, fed through the program's own audio path (the capture
// wrapper's buffers and transform, then the audio feed's scaling at the
// default sensitivity), and its last frame is measured and saved.
//
//   bench_look [--size WxH] [--seconds S] [--seed S] [--themes all|i,j,...]
//              [--levels dB,dB,...] [--out DIR] [--previews DIR]
//
// One line per theme and level: the mean brightness of the frame (0..1, the
// mean of the three channels), the share of white pixels (every channel above
// 250) and of black ones (every channel below 5). With --out, each frame is
// saved as DIR/<level>/theme<index>.png and the lines also go to
// DIR/look.tsv; bench/look_sheets.sh makes the contact sheets from them,
// running each theme at each level in a process of its own, so that what one
// theme leaves in the engine and the GL state never reaches another.
// --previews saves each theme's frame at the first level as the theme
// browser's DIR/preview<index + 1>.jpg: the build renders them so
// (tools/make_previews.sh), after long enough with music for each theme to
// show its look.
//
// The themes run on a clock of their own at 60 frames a second, as the
// program runs them, so the seconds are theme time whatever this machine's
// speed; the signal moves with the same clock. Run it under Xvfb.
#include <FreeImage.h>
#include <GL/gl.h>
#include <sys/stat.h>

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
#include "platform/AppLoop.h"

namespace {

using namespace bench;

constexpr int kFramesPerSecond = kLookFramesPerSecond;

struct Options : RunOptions {
  double seconds = 3;
  std::vector<int> themes;
  std::vector<double> levels = {-30, -14, -8};
  std::string out;
  std::string previews;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  o->width = 640;
  o->height = 480;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    int taken = value ? ParseRunOption(arg, value, o) : 0;
    if (taken < 0) return false;
    if (taken > 0) {
      ++i;
      continue;
    }
    if (!value) return false;
    ++i;
    if (arg == "--seconds") {
      o->seconds = atof(value);
      if (o->seconds <= 0) return false;
    } else if (arg == "--out") {
      o->out = value;
    } else if (arg == "--previews") {
      o->previews = value;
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

// The measured RMS of the limited signal over its first eight bars, in dB.
double MeasuredLevel(const MusicSignal& music) {
  double sum = 0;
  const int64_t samples = 16 * kMusicRate;
  for (int64_t n = 0; n < samples; ++n) {
    for (int c = 0; c < 2; ++c) sum += music.Sample(n, c) * music.Sample(n, c);
  }
  return 10 * std::log10(sum / (2.0 * samples));
}

struct Look {
  double mean, white, black;
};

// Saves the pixels (bottom row first, rows `pitch` bytes apart) in the
// format the path's extension names; false when it cannot.
bool SavePixels(const std::vector<uint8_t>& pixels, int width, int height, int pitch, const std::string& path) {
  FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(const_cast<uint8_t*>(pixels.data()), width, height, pitch, 24,
                                                  0xFF0000, 0x00FF00, 0x0000FF, FALSE);
  if (!bitmap) return false;
  const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
  const bool saved = jpeg ? FreeImage_Save(FIF_JPEG, bitmap, path.c_str(), JPEG_QUALITYGOOD) != 0
                          : FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

// Reads the back buffer, measures it and saves it to each path that is not
// empty.
Look MeasureFrame(int width, int height, const std::vector<std::string>& paths) {
  const int pitch = (3 * width + 3) & ~3;
  std::vector<uint8_t> pixels((size_t)pitch * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glFinish();
  glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
  double sum = 0;
  long white = 0, black = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &pixels[(size_t)y * pitch];
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + 3 * x;
      sum += p[0] + p[1] + p[2];
      white += p[0] > 250 && p[1] > 250 && p[2] > 250;
      black += p[0] < 5 && p[1] < 5 && p[2] < 5;
    }
  }
  const double count = (double)width * height;
  for (const std::string& path : paths) {
    if (!path.empty() && !SavePixels(pixels, width, height, pitch, path)) {
      fprintf(stderr, "could not save %s\n", path.c_str());
    }
  }
  return {sum / (3 * 255.0 * count), white / count, black / count};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr,
            "usage: %s [--size WxH] [--seconds S] [--seed S] [--themes all|i,j,...] [--levels dB,dB,...] "
            "[--out DIR] [--previews DIR]\n",
            argv[0]);
    return 2;
  }
  BenchEngine bench;
  AudioPath audio;
  if (!StartLookRun("Lumivex look benchmark", options.width, options.height, &bench, &audio)) return 1;
  Engine* e = bench.engine;
  FILE* table = nullptr;
  if (!options.out.empty()) {
    mkdir(options.out.c_str(), 0755);
    table = fopen((options.out + "/look.tsv").c_str(), "w");
    if (table) fprintf(table, "level\tindex\ttheme\tmean\twhite\tblack\n");
  }
  const int frames = (int)(options.seconds * kFramesPerSecond + 0.5);
  printf("# %dx%d, the frame after %d frames (%.1f s at %d fps)\n", bench.width, bench.height, frames,
         options.seconds, kFramesPerSecond);
  for (double level : options.levels) {
    MusicSignal music;
    music.SetLevel(level);
    std::string folder;
    if (!options.out.empty()) {
      folder = options.out + "/" + LevelName(level);
      mkdir(folder.c_str(), 0755);
    }
    printf("# level %s: measured %.1f dB RMS\n", LevelName(level).c_str(), MeasuredLevel(music));
    printf("%-6s %-4s %-26s %7s %7s %7s\n", "level", "idx", "theme", "mean", "white", "black");
    for (int index : options.themes) {
      const int64_t start = StartLookTheme(index, options.seed, &audio, music);
      for (int f = 1; f <= frames; ++f) RunLookFrame(e, &audio, music, start, f);
      std::string path = folder.empty() ? "" : folder + "/theme" + std::to_string(index) + ".png";
      std::string preview = options.previews.empty() || level != options.levels.front()
                                ? ""
                                : options.previews + "/preview" + std::to_string(index + 1) + ".jpg";
      Look look = MeasureFrame(bench.width, bench.height, {path, preview});
      printf("%-6s %-4d %-26s %7.3f %6.1f%% %6.1f%%\n", LevelName(level).c_str(), index, themeTable[index].name,
             look.mean, 100 * look.white, 100 * look.black);
      if (table) {
        fprintf(table, "%s\t%d\t%s\t%.4f\t%.4f\t%.4f\n", LevelName(level).c_str(), index, themeTable[index].name,
                look.mean, look.white, look.black);
        fflush(table);  // a run stopped part-way keeps the themes it measured
      }
      fflush(stdout);
      lookNowMs += 1000;
    }
  }
  if (table) fclose(table);
  StopBenchEngine(&bench);
  delete audio.manager;
  return 0;
}
