// The audio path's two hot spots: one capture callback on the audio thread
// (split a stereo 512-frame buffer into channels and run two 512-point
// transforms) and one per-tick AudioFeed::Update on the main thread (three
// locked copy-outs and 2 × 512 array writes per array).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "input/AudioFeed.h"

namespace {

std::vector<float> StereoBuffer() {
  std::vector<float> v(2 * 512);
  for (int i = 0; i < 512; i++) {
    v[2 * i] = 0.6f * std::sin(0.05f * i) + 0.1f;
    v[2 * i + 1] = 0.4f * std::cos(0.31f * i);
  }
  return v;
}

AuralithAUHALFromInputWrapper* MakeStereoWrapper() {
  AuralithAUHALFromInputWrapper* w = new AuralithAUHALFromInputWrapper();
  w->setupWithDeviceFormat(MakeInterleavedFloatFormat(48000, 2), 512);
  return w;
}

void BM_CaptureCallback(benchmark::State& state) {
  AuralithAUHALFromInputWrapper* w = MakeStereoWrapper();
  std::vector<float> buffer = StereoBuffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(w->renderWithSamples(buffer.data(), 512));
    benchmark::ClobberMemory();
  }
  delete w;
}
BENCHMARK(BM_CaptureCallback);

void BM_AudioFeedUpdate(benchmark::State& state) {
  AuralithAUHALFromInputWrapper* w = MakeStereoWrapper();
  std::vector<float> buffer = StereoBuffer();
  w->renderWithSamples(buffer.data(), 512);
  AuralithEnvironmentManager* m = new AuralithEnvironmentManager();
  m->_auIn = w;
  AudioFeed feed(512, m);
  feed.Update();  // the first tick allocates the copy buffers
  for (auto _ : state) {
    benchmark::DoNotOptimize(feed.Update());
    benchmark::ClobberMemory();
  }
  delete m;
}
BENCHMARK(BM_AudioFeedUpdate);

}  // namespace
