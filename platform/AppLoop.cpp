// The run loop on SDL2. Each turn drains the event queue, runs the callbacks
// other threads posted, then fires every due tick. When no tick is due the loop
// waits for events until the nearest one is; a tick that is always due keeps
// the loop spinning, which is what the frame tick asks for while it draws.
// Once it says it is idle (paused, nothing to draw) it still fires on every
// turn, but the loop no longer turns for it: it waits for the next event,
// posted callback or busy tick.
#include "platform/AppLoop.h"

#include <SDL.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/Alert.h"
#include "platform/DisplayLoss.h"
#include "platform/SdlEvents.h"

namespace platform {
namespace {

constexpr int kMaxTicks = 16;

struct Tick {
  bool used = false;
  double intervalSeconds = 0;
  uint64_t intervalTicks = 0;
  uint64_t nextDue = 0;
  TickFn fn = nullptr;
  void* user = nullptr;
  bool idle = false;  // left out of the wait
};

struct Posted {
  MainThreadFn fn;
  void* user;
};

struct LoopState {
  bool initialised = false;
  Tick ticks[kMaxTicks];
  std::mutex postedLock;
  std::vector<Posted> posted;
  MainThreadFn quitHandler = nullptr;
  void* quitUser = nullptr;
  MainThreadFn displayLostHandler = nullptr;
  void* displayLostUser = nullptr;
  uint64_t counterFrequency = 1;
};

enum CloseStage { kOpen, kClosing, kClosed };

// The longest wait for events: a signal's quit request does not end the
// wait, so it is looked at this often.
constexpr int kMaxWaitMs = 100;

LoopState loop;
std::atomic<bool> quitRequested{false};
std::atomic<int> closeStage{kOpen};  // read by the signal handler
// The event a posted callback sends to end the loop's wait; 0 before the
// loop is set up.
std::atomic<uint32_t> wakeEvent{0};

// A signal on top of a quit not yet served, or during the close path, means
// the ending is stuck or too slow for whoever sent it: it ends the process at
// once instead of waiting for a loop turn that may never come.
void OnTerminationSignal(int) {
  if (quitRequested.load() || closeStage.load() != kOpen) _exit(0);
  quitRequested.store(true);
  CloseAlertsForTermination();
}

void EndProcessNow() {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

void RunQuitHandlerOnce() {
  int stage = closeStage.load();
  if (stage == kClosed) return;
  // Entered again from inside itself (a loop turn or a callback run by the
  // teardown): running it twice could only repeat or loop.
  if (stage == kClosing) EndProcessNow();
  closeStage.store(kClosing);
  if (loop.quitHandler) loop.quitHandler(loop.quitUser);
  closeStage.store(kClosed);
}

// The display is gone, and with it every window and GL context: nothing may
// be torn down, so the quit handler does not run, only the display-lost one,
// and the caller ends the process right after. A close path that already
// finished has saved everything there was.
void OnDisplayLost() {
  quitRequested.store(true);
  if (closeStage.load() == kClosed) return;
  closeStage.store(kClosing);
  if (loop.displayLostHandler) loop.displayLostHandler(loop.displayLostUser);
}

void RunPosted() {
  std::vector<Posted> batch;
  {
    std::lock_guard<std::mutex> guard(loop.postedLock);
    batch.swap(loop.posted);
  }
  for (const Posted& p : batch) p.fn(p.user);
}

void FireDueTicks() {
  for (int i = 0; i < kMaxTicks; i++) {
    Tick& t = loop.ticks[i];
    if (!t.used) continue;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= t.nextDue) {
      // Missed ticks are not caught up: the next one is an interval from now.
      t.nextDue = now + t.intervalTicks;
      t.fn(t.user);
    }
  }
}

// Until the nearest due tick that is not idle, at most kMaxWaitMs; 0 while
// one is due.
int ComputeWaitMs(uint64_t now) {
  uint64_t nearest = 0;
  for (const Tick& t : loop.ticks) {
    if (t.used && !t.idle && (nearest == 0 || t.nextDue < nearest)) nearest = t.nextDue;
  }
  if (nearest == 0) return kMaxWaitMs;
  if (nearest <= now) return 0;
  uint64_t waitMs = (nearest - now) * 1000 / loop.counterFrequency;
  return waitMs < (uint64_t)kMaxWaitMs ? (int)waitMs : kMaxWaitMs;
}

void HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT || event.type == SDL_APP_TERMINATING) {
    quitRequested.store(true);
    return;
  }
  // A posted callback's wake-up: the next turn runs it.
  if (event.type == wakeEvent.load()) return;
  DispatchWindowEvent(event);
}

void Turn(bool mayWait) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  RunPosted();
  if (quitRequested.load()) return;
  FireDueTicks();
  if (!mayWait || quitRequested.load()) return;
  int waitMs = ComputeWaitMs(SDL_GetPerformanceCounter());
  if (waitMs > 0 && SDL_WaitEventTimeout(&event, waitMs)) HandleEvent(event);
}

}  // namespace

bool InitApplication(const char* appName) {
  if (loop.initialised) return true;
  // The GL driver copies client arrays into scratch blocks it allocates and
  // frees on every draw call; with the allocator's default limits the heap is
  // handed back to the kernel after each free and faulted in again at the next
  // draw, which cost the 64,000-star theme over half its frame time. Freed
  // memory is kept for reuse instead; the frame draws the same blocks again,
  // so the peak stays where it was.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  SDL_SetHint(SDL_HINT_APP_NAME, appName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, appName);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  // Our own handlers (below) stand for SDL's, so SIGHUP ends the program the same way.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "Lumivex: cannot open the display: %s\n", SDL_GetError());
    return false;
  }
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A write to the display's closed socket then fails with EPIPE and reaches
  // the display-lost handler, instead of killing the process unsaved.
  signal(SIGPIPE, SIG_IGN);
  // After SDL_Init, so it stands in for any handler the video driver set.
  if (const char* driver = SDL_GetCurrentVideoDriver()) {
    if (SDL_strcmp(driver, "x11") == 0) InstallDisplayLossHandler(OnDisplayLost);
  }
  loop.counterFrequency = SDL_GetPerformanceFrequency();
  // SDL hands out event numbers once per process, whatever the restarts.
  static const uint32_t wake = SDL_RegisterEvents(1);
  wakeEvent.store(wake == (uint32_t)-1 ? 0 : wake);
  loop.initialised = true;
  closeStage.store(kOpen);
  quitRequested.store(false);
  return true;
}

int AddRepeatingTick(double intervalSeconds, TickFn fn, void* user) {
  for (int i = 0; i < kMaxTicks; i++) {
    Tick& t = loop.ticks[i];
    if (t.used) continue;
    t.used = true;
    t.intervalSeconds = intervalSeconds;
    t.intervalTicks = (uint64_t)(intervalSeconds * (double)loop.counterFrequency);
    t.nextDue = SDL_GetPerformanceCounter() + t.intervalTicks;
    t.fn = fn;
    t.user = user;
    return i;
  }
  return -1;
}

void RemoveRepeatingTick(int id) {
  if (id < 0 || id >= kMaxTicks) return;
  loop.ticks[id] = Tick();
}

void SetTickIdle(int id, bool idle) {
  if (id < 0 || id >= kMaxTicks || !loop.ticks[id].used) return;
  loop.ticks[id].idle = idle;
}

int GetLoopWaitMs() { return ComputeWaitMs(SDL_GetPerformanceCounter()); }

void PostToMainThread(MainThreadFn fn, void* user) {
  {
    std::lock_guard<std::mutex> guard(loop.postedLock);
    loop.posted.push_back({fn, user});
  }
  uint32_t wake = wakeEvent.load();
  if (wake == 0) return;
  SDL_Event event = {};
  event.type = wake;
  SDL_PushEvent(&event);
}

void SetQuitHandler(MainThreadFn fn, void* user) {
  loop.quitHandler = fn;
  loop.quitUser = user;
}

void SetDisplayLostHandler(MainThreadFn fn, void* user) {
  loop.displayLostHandler = fn;
  loop.displayLostUser = user;
}

int RunApplication() {
  while (!quitRequested.load()) Turn(true);
  RunPosted();
  RunQuitHandlerOnce();
  return 0;
}

void PumpApplication() {
  Turn(false);
  if (quitRequested.load()) RunQuitHandlerOnce();
}

void RequestQuit() { quitRequested.store(true); }

void ShutdownApplication() {
  for (int i = 0; i < kMaxTicks; i++) loop.ticks[i] = Tick();
  loop.quitHandler = nullptr;
  loop.displayLostHandler = nullptr;
  loop.initialised = false;
  wakeEvent.store(0);
  SDL_Quit();
}

}  // namespace platform
