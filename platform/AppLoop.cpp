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
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Alert.h"
#include "platform/DisplayLoss.h"
#include "platform/ProtocolErrors.h"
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
  uint64_t lastActivity = 0;  // the last event taken or callback run
};

// The close path's stage, and whether a signal hurries it, in one word: a
// signal and the main thread both change it by compare-and-swap, so neither
// can miss what the other did.
enum CloseStage { kOpen, kClosing, kSaving, kSaved, kClosed };
constexpr int kStageBits = 7;
constexpr int kHurried = 8;
enum SaveOutcome { kNoSave, kSaveSucceeded, kSaveFailed };

// A hurried close is looked at every second. One that has stood still this
// many looks in a row (no loop turn, no step of the close path, and its
// thread spending no processor time, as in a display call that never
// returns) is stuck and ends without its save. A busy machine only slows a
// close that moves: it is waited for however long it takes.
constexpr int kCloseStallSeconds = 3;
// Processor time the close's thread may spend in a second and still count
// as standing still (the watchdog's own look, a stray wake-up).
constexpr long long kIdleNanosecondsPerLook = 2000000;
// A thread that spins without taking a step is stuck all the same: after
// this much processor time with no step the close ends.
constexpr long long kSpinNanoseconds = 10000000000LL;

// The longest wait for events: a signal's quit request does not end the
// wait, so it is looked at this often.
constexpr int kMaxWaitMs = 100;

LoopState loop;
std::atomic<bool> quitRequested{false};
std::atomic<int> closeState{kOpen};     // read and changed by the signal handlers
std::atomic<int> saveOutcome{kNoSave};  // read by the signal handlers
// Counts loop turns and close steps; the watchdog compares it with its last
// look. It wraps, which only matters if it wrapped exactly between two looks.
std::atomic<unsigned> closeProgress{0};
// The processor-time clock of the thread that runs the loop and the close
// path, read by the watchdog (clock_gettime is safe in a handler); unknown
// when it could not be had.
clockid_t loopThreadClock;
std::atomic<bool> loopThreadClockKnown{false};
// The watchdog's last look, set when a signal hurries the close and changed
// only by the watchdog after that.
std::atomic<unsigned> watchedProgress{0};
std::atomic<long long> watchedNanoseconds{0};
std::atomic<int> stillLooks{0};
std::atomic<long long> spinNanoseconds{0};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<long long>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handlers may touch only lock-free atomics");
// The event a posted callback sends to end the loop's wait; 0 before the
// loop is set up.
std::atomic<uint32_t> wakeEvent{0};

int StageOf(int state) { return state & kStageBits; }

void NoteProgress() { closeProgress.fetch_add(1, std::memory_order_relaxed); }

// The loop thread's processor time in nanoseconds; 0 when unknown.
long long ReadLoopThreadNanoseconds() {
  struct timespec t;
  if (!loopThreadClockKnown.load() || clock_gettime(loopThreadClock, &t) != 0) return 0;
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Sets the stage, keeping the hurried mark; returns the word before.
int SetStage(int stage) {
  NoteProgress();
  int state = closeState.load();
  while (!closeState.compare_exchange_weak(state, (state & kHurried) | stage)) {
  }
  return state;
}

// 0 when nothing was lost: the save succeeded, or a close path with none ran
// to its end. 1 when the save failed, or the ending cut it short.
int ExitStatusFor(int state) {
  if (StageOf(state) == kSaving) return 1;
  int outcome = saveOutcome.load();
  if (outcome != kNoSave) return outcome == kSaveSucceeded ? 0 : 1;
  return StageOf(state) == kClosed ? 0 : 1;
}

// The signal handlers below touch only lock-free atomics and call only
// alarm, clock_gettime and _exit, which are safe in a handler; stdio is not.
[[noreturn]] void EndInSignal(int state) { _exit(ExitStatusFor(state)); }

// A signal on top of a quit not yet served, or during the close path, means
// whoever sent it wants the ending quick: the close goes on up to the end of
// its save and the process ends there (at once when the save is already
// done). A further signal ends it at once, whatever the stage.
void HurryClose() {
  int state = closeState.load();
  for (;;) {
    int stage = StageOf(state);
    if ((state & kHurried) || stage == kSaved || stage == kClosed) EndInSignal(state);
    if (closeState.compare_exchange_weak(state, state | kHurried)) break;
  }
  // Only the first hurry gets here: a later signal ended the process above.
  watchedProgress.store(closeProgress.load());
  watchedNanoseconds.store(ReadLoopThreadNanoseconds());
  stillLooks.store(0);
  spinNanoseconds.store(0);
  alarm(1);
}

// Whether the close moved since the watchdog's last look: a step taken, or
// its thread at work (a loop turn that draws a frame on a loaded machine can
// take seconds). A thread that works without a step for long is spinning.
bool HasCloseMoved() {
  unsigned progress = closeProgress.load();
  long long now = ReadLoopThreadNanoseconds();
  long long used = now - watchedNanoseconds.exchange(now);
  if (progress != watchedProgress.exchange(progress)) {
    stillLooks.store(0);
    spinNanoseconds.store(0);
    return true;
  }
  if (used > kIdleNanosecondsPerLook) {
    stillLooks.store(0);
    return spinNanoseconds.fetch_add(used) + used < kSpinNanoseconds;
  }
  return stillLooks.fetch_add(1) + 1 < kCloseStallSeconds;
}

void OnTerminationSignal(int) {
  int savedErrno = errno;
  if (quitRequested.exchange(true)) {
    HurryClose();
  } else {
    CloseAlertsForTermination();
  }
  errno = savedErrno;
}

// Looks at a hurried close every second. A save under way is waited for:
// cutting it short would lose what it writes. A close that stopped moving
// before its save ends here, without it.
void OnCloseWatchdog(int) {
  int savedErrno = errno;
  int state = closeState.load();
  if (!(state & kHurried)) return;
  bool moved = HasCloseMoved();
  if (StageOf(state) != kSaving && !moved) EndInSignal(state);
  alarm(1);
  errno = savedErrno;
}

[[noreturn]] void EndProcessNow() {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(ExitStatusFor(closeState.load()));
}

void RunQuitHandlerOnce() {
  int stage = StageOf(closeState.load());
  if (stage == kClosed) return;
  // Entered again from inside itself (a loop turn or a callback run by the
  // teardown): running it twice could only repeat or loop.
  if (stage != kOpen) EndProcessNow();
  SetStage(kClosing);
  if (loop.quitHandler) loop.quitHandler(loop.quitUser);
  // Hurried, and with no save to end at: the close path's end is the soonest.
  if (SetStage(kClosed) & kHurried) EndProcessNow();
}

// The display is gone, and with it every window and GL context: nothing may
// be torn down, so the quit handler does not run, only the display-lost one,
// and the caller ends the process right after with the status returned. A
// close path that already finished has saved everything there was.
int OnDisplayLost() {
  quitRequested.store(true);
  int stage = StageOf(closeState.load());
  if (stage == kClosed) return ExitStatusFor(closeState.load());
  if (stage == kOpen) SetStage(kClosing);
  if (loop.displayLostHandler) loop.displayLostHandler(loop.displayLostUser);
  if (StageOf(closeState.load()) != kSaving) SetStage(kClosed);
  return ExitStatusFor(closeState.load());
}

void RunPosted() {
  std::vector<Posted> batch;
  {
    std::lock_guard<std::mutex> guard(loop.postedLock);
    batch.swap(loop.posted);
  }
  if (!batch.empty()) loop.lastActivity = SDL_GetPerformanceCounter();
  for (const Posted& p : batch) {
    NoteProgress();
    p.fn(p.user);
  }
}

void FireDueTicks() {
  for (int i = 0; i < kMaxTicks; i++) {
    Tick& t = loop.ticks[i];
    if (!t.used) continue;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= t.nextDue) {
      // Missed ticks are not caught up: the next one is an interval from now.
      t.nextDue = now + t.intervalTicks;
      NoteProgress();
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
  loop.lastActivity = SDL_GetPerformanceCounter();
  if (event.type == SDL_QUIT || event.type == SDL_APP_TERMINATING) {
    quitRequested.store(true);
    return;
  }
  // A posted callback's wake-up: the next turn runs it.
  if (event.type == wakeEvent.load()) return;
  DispatchWindowEvent(event);
}

void Turn(bool mayWait) {
  NoteProgress();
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
  // X11 only: without a display SDL would fall back to its offscreen driver
  // and the program would run on with no window for anyone to see or close.
  // The hint gives way to an SDL_VIDEODRIVER the user set on purpose.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
      std::fprintf(stderr, "Lumivex: cannot open the display \"%s\": %s\n", display, SDL_GetError());
    else
      std::fprintf(stderr, "Lumivex: cannot open the display: DISPLAY is not set (%s)\n", SDL_GetError());
    return false;
  }
  closeState.store(kOpen);
  saveOutcome.store(kNoSave);
  quitRequested.store(false);
  alarm(0);
  // The thread that runs the loop runs the close path too.
  loopThreadClockKnown.store(false);
  loopThreadClockKnown.store(pthread_getcpuclockid(pthread_self(), &loopThreadClock) == 0);
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = OnCloseWatchdog;
  // Its look comes every second of a slow close: the calls it lands in go on.
  action.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &action, nullptr);
  // A write to the display's closed socket then fails with EPIPE and reaches
  // the display-lost handler, instead of killing the process unsaved.
  signal(SIGPIPE, SIG_IGN);
  // After SDL_Init, so they stand in for the handlers the video driver set
  // (SDL's own for protocol errors ends in Xlib's default, which exits).
  if (const char* driver = SDL_GetCurrentVideoDriver()) {
    if (SDL_strcmp(driver, "x11") == 0) {
      InstallDisplayLossHandler(OnDisplayLost);
      InstallProtocolErrorHandler();
    }
  }
  loop.counterFrequency = SDL_GetPerformanceFrequency();
  // SDL hands out event numbers once per process, whatever the restarts.
  static const uint32_t wake = SDL_RegisterEvents(1);
  wakeEvent.store(wake == (uint32_t)-1 ? 0 : wake);
  loop.initialised = true;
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

bool HasFasterBusyTick(int id) {
  if (id < 0 || id >= kMaxTicks || !loop.ticks[id].used) return false;
  for (int i = 0; i < kMaxTicks; i++) {
    const Tick& t = loop.ticks[i];
    if (i != id && t.used && !t.idle && t.intervalTicks <= loop.ticks[id].intervalTicks) return true;
  }
  return false;
}

double GetSecondsSinceActivity() {
  return (double)(SDL_GetPerformanceCounter() - loop.lastActivity) / (double)loop.counterFrequency;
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
  return ExitStatusFor(closeState.load());
}

void PumpApplication() {
  Turn(false);
  if (quitRequested.load()) RunQuitHandlerOnce();
}

void RequestQuit() { quitRequested.store(true); }

void BeginCloseSave() {
  if (StageOf(closeState.load()) == kClosing) SetStage(kSaving);
}

void EndCloseSave(bool saved) {
  if (StageOf(closeState.load()) != kSaving) return;
  saveOutcome.store(saved ? kSaveSucceeded : kSaveFailed);
  // Hurried: what follows the save is not worth waiting for.
  if (SetStage(kSaved) & kHurried) EndProcessNow();
}

void ShutdownApplication() {
  for (int i = 0; i < kMaxTicks; i++) loop.ticks[i] = Tick();
  loop.quitHandler = nullptr;
  loop.displayLostHandler = nullptr;
  loop.initialised = false;
  wakeEvent.store(0);
  SDL_Quit();
}

}  // namespace platform
