// What the look benchmarks share: the themes' clock at 60 frames a second and
// the capture side fed with the stand-in for music, so that a theme runs
// through the program's own audio path (the capture wrapper's buffers and
// transform, then the audio feed's scaling at the default sensitivity) on a
// time of its own, whatever this machine's speed.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "app/ThemeRegistry.h"
#include "bench/BenchEngine.h"
#include "bench/MusicSignal.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "platform/AppLoop.h"

namespace bench {

constexpr int kLookFramesPerSecond = 60;
constexpr uint32_t kLookBufferFrames = 512;  // what the capture device is asked for

// A comma-separated list of numbers; false when it holds anything else or
// nothing.
inline bool ParseList(const char* value, std::vector<double>* list) {
  list->clear();
  for (const char* p = value; *p;) {
    char* end = nullptr;
    double v = strtod(p, &end);
    if (end == p || (*end && *end != ',')) return false;
    list->push_back(v);
    p = *end == ',' ? end + 1 : end;
  }
  return !list->empty();
}

// The look benchmarks' --levels and --themes ("all", or indices): 1 taken,
// -1 taken but wrong, 0 another option. No theme listed means every theme.
inline int ParseLookListOption(const std::string& arg, const char* value, std::vector<double>* levels,
                               std::vector<int>* themes) {
  if (arg == "--levels") return ParseList(value, levels) ? 1 : -1;
  if (arg != "--themes") return 0;
  themes->clear();
  if (std::strcmp(value, "all") == 0) return 1;
  std::vector<double> list;
  if (!ParseList(value, &list)) return -1;
  for (double v : list) {
    if (v != (int)v || !IsThemeIndex((int)v)) return -1;
    themes->push_back((int)v);
  }
  return 1;
}

// The themes' clock: milliseconds of theme time, stepped once a frame. It
// starts far past the longest media period, as the program's clock (the
// machine's up time) does. A switch leaves the last media tick at 0, so the
// first Update's change tick is the only one in a theme's first seconds; on a
// clock that began below the period, the first theme of a run got a second
// one when the clock passed it, with new colours, drift and tints, and its
// figures were not those it gave after another theme.
inline int64_t lookNowMs = 1000000;
inline int64_t ReadLookClock() { return lookNowMs; }

// The capture side as a device would drive it: the wrapper set up for a
// stereo float device, handed to the feed the themes' controller updates.
struct AudioPath {
  AuralithEnvironmentManager* manager = nullptr;
  AuralithAUHALFromInputWrapper* wrapper = nullptr;
  std::vector<float> buffer = std::vector<float>(2 * kLookBufferFrames);
};

inline bool StartAudioPath(AudioPath* path) {
  path->wrapper = new AuralithAUHALFromInputWrapper();
  if (path->wrapper->setupWithDeviceFormat(MakeInterleavedFloatFormat(kMusicRate, 2), kLookBufferFrames) != 0) {
    return false;
  }
  path->manager = new AuralithEnvironmentManager();
  path->manager->_auIn = path->wrapper;
  delete audioFeed;
  audioFeed = new AudioFeed(kLookBufferFrames, path->manager);
  audioSensitivity = 512;  // the settings' default
  return true;
}

// A level as the tables and folders name it ("-14dB").
inline std::string LevelName(double dbfs) {
  char name[32];
  snprintf(name, sizeof name, "%+.0fdB", dbfs);
  return name;
}

// The window, the engine on the themes' clock and the audio path of a look
// run; false, said on standard error, when one cannot be had.
inline bool StartLookRun(const char* title, int width, int height, BenchEngine* bench, AudioPath* audio) {
  if (!StartBenchEngine(title, width, height, bench)) return false;
  // The engine read its own clock when it started; objects timed from that
  // reading would wait for the themes' clock to catch up with it.
  bench->engine->readClock = ReadLookClock;
  bench->engine->nowMs = ReadLookClock();
  if (!StartAudioPath(audio)) {
    fprintf(stderr, "the audio path could not be set up\n");
    return false;
  }
  return true;
}

// The device buffer that ends at the given theme time, as the capture
// callback would have delivered it last. The music is a bar in when the
// theme starts, as when the themes are switched while it plays.
inline void DeliverBuffer(AudioPath* path, const MusicSignal& music, int64_t ms) {
  const int64_t last = (ms + 2000) * kMusicRate / 1000;
  for (uint32_t f = 0; f < kLookBufferFrames; ++f) {
    const int64_t n = last - kLookBufferFrames + 1 + f;
    for (int c = 0; c < 2; ++c) path->buffer[2 * f + c] = (float)music.Sample(n, c);
  }
  path->wrapper->renderWithSamples(path->buffer.data(), kLookBufferFrames);
}

// Builds the theme afresh from the same start as every other: its clock,
// the sound and rand(). Returns the theme time it starts at.
inline int64_t StartLookTheme(int index, unsigned seed, AudioPath* audio, const MusicSignal& music) {
  const int64_t start = lookNowMs;
  DeliverBuffer(audio, music, 0);
  audioFeed->Update();
  srand(seed);
  loadedTheme = -2;  // built again even when it is the one loaded
  SelectTheme(index);
  return start;
}

// Frame f (from 1) of a theme started at `start`: the clock and the sound
// moved on to it, the scheduler with the theme's Update, and the frame.
inline void RunLookFrame(Engine* e, AudioPath* audio, const MusicSignal& music, int64_t start, int f) {
  platform::PumpApplication();
  // 16 or 17 ms a frame, 60 frames to the second.
  lookNowMs = start + (int64_t)f * 1000 / kLookFramesPerSecond;
  DeliverBuffer(audio, music, lookNowMs - start);
  UpdateController();
  e->RenderFrame();
}

}  // namespace bench
