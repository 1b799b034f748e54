#include "engine/Clock.h"

#include <time.h>

#include <cerrno>

namespace {

// CLOCK_MONOTONIC stands still while the machine is suspended. A clock that
// counted the sleep (CLOCK_BOOTTIME) would hand the first frame after a wake
// one step as long as the whole suspend: physics, the frame governor, fades
// and particle timers would all jump at once.
int64_t UpTimeNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

}  // namespace

int64_t GetTimeMs() { return UpTimeNs() / 1000000; }

void SleepMs(int ms) {
  if (ms <= 0) return;
  struct timespec deadline;
  // The same clock as GetTimeMs, so a wait that spans a suspend ends ms of
  // running time later, as a frame's pacing expects.
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += (long)(ms % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec++;
    deadline.tv_nsec -= 1000000000;
  }
  // An absolute deadline: a signal that wakes us early does not stretch the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}
