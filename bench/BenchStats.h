// What the benchmarks share: the clocks they read, the statistics they print
// and the seed that makes two runs draw the same scene.
//
// The themes draw their drift and colours with rand(), and the engine seeds it
// with the time, so two runs of one theme would fly the camera along different
// paths and cost different amounts to draw. Every benchmark seeds rand() with
// one value right before the theme is built; a frame benchmark and a loop run
// of the same theme then see the same scene frame for frame.
#pragma once
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace bench {

constexpr unsigned kDefaultSeed = 1;

inline double ReadClockMs(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double WallMs() { return ReadClockMs(CLOCK_MONOTONIC); }
inline double ThreadCpuMs() { return ReadClockMs(CLOCK_THREAD_CPUTIME_ID); }
inline double ProcessCpuMs() { return ReadClockMs(CLOCK_PROCESS_CPUTIME_ID); }

inline double PeakResidentMb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

inline double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / v.size();
}

inline double Percentile95(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t k = (size_t)std::ceil(0.95 * v.size()) - 1;
  return v[std::min(k, v.size() - 1)];
}

}  // namespace bench
