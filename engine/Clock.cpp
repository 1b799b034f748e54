#include "engine/Clock.h"

#include <time.h>

#include <cerrno>

namespace {

// CLOCK_BOOTTIME keeps counting while the machine sleeps, so time spent
// suspended counts as time passed.
int64_t UpTimeNs() {
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

}  // namespace

int64_t GetTimeMs() { return UpTimeNs() / 1000000; }

void SleepMs(int ms) {
  if (ms <= 0) return;
  struct timespec deadline;
  clock_gettime(CLOCK_BOOTTIME, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += (long)(ms % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec++;
    deadline.tv_nsec -= 1000000000;
  }
  // An absolute deadline: a signal that wakes us early does not stretch the wait.
  while (clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}
