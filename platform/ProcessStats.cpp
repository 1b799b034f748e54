#include "platform/ProcessStats.h"

#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// One "Name:   123 kB" line of /proc/self/status. getrusage knows only the
// peak, and a leak shows in the size now first.
int64_t StatusKb(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  size_t n = std::strlen(field);
  long long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      std::sscanf(line + n + 1, "%lld", &kb);
      break;
    }
  }
  std::fclose(f);
  return kb;
}

double ClockMs(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

}  // namespace

int64_t ResidentKb() { return StatusKb("VmRSS"); }
void ReturnFreedMemory() { malloc_trim(0); }
int64_t PeakResidentKb() { return StatusKb("VmHWM"); }
double ThreadCpuMs() { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }
double WallMs() { return ClockMs(CLOCK_MONOTONIC); }

}  // namespace platform
