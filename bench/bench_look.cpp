// The look benchmark: how bright each theme is with music at the levels real
// music has, and how much of its objects it shows. Every theme is built
// afresh and run for a few seconds of its own time at each level, fed through
// the program's own audio path (the capture wrapper's buffers and transform,
// then the audio feed's scaling at the default sensitivity), and its frame at
// each of the moments asked for is measured and saved.
//
//   bench_look [--size WxH] [--seconds S,S,...] [--seed S] [--themes all|i,j,...]
//              [--levels dB,dB,...] [--out DIR] [--search WxH] [--previews DIR]
//
// One line per theme, level and moment: the mean brightness of the frame
// (0..1, the mean of the three channels), the share of white pixels (every
// channel above 250) and of black ones (every channel below 5), and its
// detail (bench/FrameDetail.h). The moments are seconds into one run, so
// several cost no more than the last of them. With --out, each frame is
// saved as DIR/<level>/theme<index>.png (theme<index>-<seconds>s.png when
// there are several moments) and the lines also go to DIR/look.tsv;
// bench/look_sheets.sh makes the contact sheets from them, running each theme
// at each level in a process of its own, so that what one theme leaves in the
// engine and the GL state never reaches another.
//
// --search WxH runs the levels and moments in that smaller part of the
// window (the frames are cheaper and their detail comes out close), then
// renders the theme again at the level and to the moment whose frame had the
// most detail, at the full size, and measures that frame; --previews saves
// each theme's frame with the most detail (that one, with a search) as the
// theme browser's DIR/preview<index + 1>.jpg, and prints a line "preview",
// index, name, level, seconds, the detail found in the search and the
// saved frame's, tab-separated. tools/make_previews.sh renders the previews
// so.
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
#include "bench/FrameDetail.h"
#include "bench/LookMusic.h"
#include "bench/MusicSignal.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "platform/AppLoop.h"

namespace {

using namespace bench;

constexpr int kFramesPerSecond = kLookFramesPerSecond;

struct Options : RunOptions {
  std::vector<double> seconds = {3};
  std::vector<int> themes;
  std::vector<double> levels = {-30, -14, -8};
  std::string out;
  std::string previews;
  int searchWidth = 0, searchHeight = 0;  // none: the levels and moments at the full size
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
      if (!ParseList(value, &o->seconds)) return false;
      for (size_t k = 0; k < o->seconds.size(); ++k) {
        if (o->seconds[k] <= 0 || (k > 0 && o->seconds[k] <= o->seconds[k - 1])) return false;
      }
    } else if (arg == "--out") {
      o->out = value;
    } else if (arg == "--search") {
      if (sscanf(value, "%dx%d", &o->searchWidth, &o->searchHeight) != 2 || o->searchWidth <= 0 ||
          o->searchHeight <= 0) {
        return false;
      }
    } else if (arg == "--previews") {
      o->previews = value;
    } else if (int taken = ParseLookListOption(arg, value, &o->levels, &o->themes); taken != 0) {
      if (taken < 0) return false;
    } else {
      return false;
    }
  }
  if (o->searchWidth > o->width || o->searchHeight > o->height) return false;
  if (o->themes.empty()) {
    for (int i = 0; i < kThemeCount; ++i) o->themes.push_back(i);
  }
  return true;
}

struct Look {
  double mean, white, black, detail;
};

// A frame read back from the window: BGR, bottom row first, rows `pitch`
// bytes apart.
struct Frame {
  int width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> pixels;
};

// Saves the frame in the format the path's extension names; false when it
// cannot.
bool SaveFrame(const Frame& frame, const std::string& path) {
  FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(const_cast<uint8_t*>(frame.pixels.data()), frame.width,
                                                  frame.height, frame.pitch, 24, 0xFF0000, 0x00FF00, 0x0000FF, FALSE);
  if (!bitmap) return false;
  const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
  const bool saved = jpeg ? FreeImage_Save(FIF_JPEG, bitmap, path.c_str(), JPEG_QUALITYGOOD) != 0
                          : FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

Frame ReadFrame(int width, int height) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.pitch = (3 * width + 3) & ~3;
  frame.pixels.resize((size_t)frame.pitch * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glFinish();
  glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, frame.pixels.data());
  return frame;
}

Look MeasureFrame(const Frame& frame) {
  double sum = 0;
  long white = 0, black = 0;
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* row = &frame.pixels[(size_t)y * frame.pitch];
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = row + 3 * x;
      sum += p[0] + p[1] + p[2];
      white += p[0] > 250 && p[1] > 250 && p[2] > 250;
      black += p[0] < 5 && p[1] < 5 && p[2] < 5;
    }
  }
  const double count = (double)frame.width * frame.height;
  return {sum / (3 * 255.0 * count), white / count, black / count,
          MeasureDetail(frame.pixels.data(), frame.width, frame.height, frame.pitch)};
}

void SaveOrSay(const Frame& frame, const std::string& path) {
  if (!SaveFrame(frame, path)) fprintf(stderr, "could not save %s\n", path.c_str());
}

// "1.2s", as the frames' file names and the lines give a moment.
std::string MomentName(double seconds) {
  char name[32];
  snprintf(name, sizeof name, "%gs", seconds);
  return name;
}

// A frame's line, on standard output and in the table when there is one.
void PrintLook(FILE* table, const std::string& level, int index, double seconds, const Look& look) {
  printf("%-6s %-4d %-26s %7s %7.3f %6.1f%% %6.1f%% %7.2f\n", level.c_str(), index, themeTable[index].name,
         MomentName(seconds).c_str(), look.mean, 100 * look.white, 100 * look.black, look.detail);
  if (table) {
    fprintf(table, "%s\t%d\t%s\t%g\t%.4f\t%.4f\t%.4f\t%.3f\n", level.c_str(), index, themeTable[index].name,
            seconds, look.mean, look.white, look.black, look.detail);
    fflush(table);  // a run stopped part-way keeps the themes it measured
  }
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr,
            "usage: %s [--size WxH] [--seconds S,S,...] [--seed S] [--themes all|i,j,...] [--levels dB,dB,...] "
            "[--out DIR] [--search WxH] [--previews DIR]\n",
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
    if (table) fprintf(table, "level\tindex\ttheme\tseconds\tmean\twhite\tblack\tdetail\n");
  }
  std::vector<int> moments;  // the frames measured, counted from the theme's start
  for (double s : options.seconds) moments.push_back((int)(s * kFramesPerSecond + 0.5));
  printf("# %dx%d, the frames after %d to %d frames (%.1f to %.1f s at %d fps)\n", bench.width, bench.height,
         moments.front(), moments.back(), options.seconds.front(), options.seconds.back(), kFramesPerSecond);
  std::vector<MusicSignal> music(options.levels.size());
  for (size_t l = 0; l < options.levels.size(); ++l) {
    music[l].SetLevel(options.levels[l]);
    printf("# level %s: measured %.1f dB RMS\n", LevelName(options.levels[l]).c_str(), music[l].MeasuredLevel());
    if (!options.out.empty()) mkdir((options.out + "/" + LevelName(options.levels[l])).c_str(), 0755);
  }
  printf("%-6s %-4s %-26s %7s %7s %7s %7s %7s\n", "level", "idx", "theme", "seconds", "mean", "white", "black",
         "detail");
  const bool search = options.searchWidth > 0;
  const int runWidth = search ? options.searchWidth : bench.width;
  const int runHeight = search ? options.searchHeight : bench.height;
  for (int index : options.themes) {
    struct Best {
      Frame frame;
      double detail = -1;
      size_t level = 0, moment = 0;
    } best;
    e->ResizeViewport(runWidth, runHeight, 0);
    for (size_t l = 0; l < options.levels.size(); ++l) {
      const std::string level = LevelName(options.levels[l]);
      const int64_t start = StartLookTheme(index, options.seed, &audio, music[l]);
      size_t next = 0;
      for (int f = 1; f <= moments.back(); ++f) {
        RunLookFrame(e, &audio, music[l], start, f);
        if (f != moments[next]) continue;
        const double seconds = options.seconds[next++];
        Frame frame = ReadFrame(runWidth, runHeight);
        Look look = MeasureFrame(frame);
        if (!options.out.empty()) {
          const std::string name = moments.size() == 1 ? "" : "-" + MomentName(seconds);
          SaveOrSay(frame, options.out + "/" + level + "/theme" + std::to_string(index) + name + ".png");
        }
        PrintLook(table, level, index, seconds, look);
        if (look.detail > best.detail) best = {std::move(frame), look.detail, l, next - 1};
      }
      lookNowMs += 1000;
    }
    double found = best.detail;
    if (search) {
      // The chosen frame again, at the size the preview is shown at.
      e->ResizeViewport(bench.width, bench.height, 0);
      const int64_t start = StartLookTheme(index, options.seed, &audio, music[best.level]);
      for (int f = 1; f <= moments[best.moment]; ++f) RunLookFrame(e, &audio, music[best.level], start, f);
      best.frame = ReadFrame(bench.width, bench.height);
      Look look = MeasureFrame(best.frame);
      PrintLook(table, LevelName(options.levels[best.level]), index, options.seconds[best.moment], look);
      best.detail = look.detail;
      lookNowMs += 1000;
    }
    if (!options.previews.empty()) {
      SaveOrSay(best.frame, options.previews + "/preview" + std::to_string(index + 1) + ".jpg");
      printf("preview\t%d\t%s\t%g\t%g\t%.2f\t%.2f\n", index, themeTable[index].name, options.levels[best.level],
             options.seconds[best.moment], found, best.detail);
      fflush(stdout);
    }
  }
  if (table) fclose(table);
  StopBenchEngine(&bench);
  delete audio.manager;
  return 0;
}
