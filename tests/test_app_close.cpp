// How the run loop ends when the ending goes wrong: the display dying under
// the loop or under the close path, the close path entered again from inside
// itself, termination signals that arrive while a quit is pending or the
// close path runs (before, during or after its save, slow or stuck), or while an
// alert box waits for its user, and a request the display refuses. Each case
// runs in a child process (the process must end there) and writes one word a
// step into a file the test reads back; the cases that kill an X server get
// a server of their own, never the suite's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "platform/Alert.h"
#include "platform/AppLoop.h"
#include "platform/Window.h"
#include "support/AudioSignals.h"
#include "support/ImageFixtures.h"
#include "support/TestEnvironment.h"

namespace {

std::string stepsPath;
pid_t serverPid = -1;

void WriteStep(const char* word) {
  int fd = open(stepsPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  std::string line = std::string(word) + "\n";
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

std::string ReadSteps() {
  std::vector<uint8_t> bytes = testing_support::ReadBytes(stepsPath);
  return std::string(bytes.begin(), bytes.end());
}

// An Xvfb of this test's own; its display name, or "" when it did not start.
std::string StartPrivateServer() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  serverPid = fork();
  if (serverPid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
           (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  // The server writes its number once it accepts clients; a server that
  // failed closes the pipe instead.
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

void StopPrivateServer() {
  if (serverPid <= 0) return;
  kill(serverPid, SIGKILL);
  waitpid(serverPid, nullptr, 0);
  serverPid = -1;
}

void OnQuit(void*) { WriteStep("quit"); }
void OnLost(void*) { WriteStep("lost"); }

void OnQuitEnteringAgain(void*) {
  WriteStep("quit");
  platform::PumpApplication();
  WriteStep("returned");
}

// The close path's save as the program makes it, with a step before and
// after; a close hurried by a signal must end right after "saved".
void SaveOnClose(bool succeeds) {
  platform::BeginCloseSave();
  WriteStep("saved");
  platform::EndCloseSave(succeeds);
  WriteStep("after the save");
}

void OnQuitSaving(void*) {
  WriteStep("quit");
  SaveOnClose(true);
}

void SignalBeforeTheSave(bool succeeds) {
  WriteStep("quit");
  raise(SIGTERM);
  WriteStep("went on");
  SaveOnClose(succeeds);
}
void OnQuitSignalledBeforeTheSave(void*) { SignalBeforeTheSave(true); }
void OnQuitSignalledBeforeAFailedSave(void*) { SignalBeforeTheSave(false); }

void OnQuitSignalledAfterTheSave(void*) {
  WriteStep("quit");
  platform::BeginCloseSave();
  WriteStep("saved");
  platform::EndCloseSave(true);
  raise(SIGTERM);
  WriteStep("after the save");
}

void OnQuitSignalledTwice(void*) {
  WriteStep("quit");
  raise(SIGTERM);
  raise(SIGTERM);
  WriteStep("went on");
  SaveOnClose(true);
}

// Stuck before the save, as in a display call that never returns.
void OnQuitSignalledThenStuck(void*) {
  WriteStep("quit");
  raise(SIGTERM);
  for (;;) pause();
}

// A close a busy machine makes slow, longer than a stuck one is given before
// it counts as stuck: its thread at work in the bits of processor time the
// machine leaves it, with no step (a frame that takes seconds to draw),
// shows that it moves.
double ReadSeconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

void OnQuitSignalledThenSlowAtWork(void*) {
  WriteStep("quit");
  raise(SIGTERM);
  double start = ReadSeconds(CLOCK_MONOTONIC);
  while (ReadSeconds(CLOCK_MONOTONIC) - start < 4) {
    double worked = ReadSeconds(CLOCK_THREAD_CPUTIME_ID);
    while (ReadSeconds(CLOCK_THREAD_CPUTIME_ID) - worked < 0.005) {
    }
    usleep(50000);
  }
  SaveOnClose(true);
}

// A save that takes longer than a stuck close is given.
void OnQuitSignalledDuringASlowSave(void*) {
  WriteStep("quit");
  raise(SIGTERM);
  platform::BeginCloseSave();
  sleep(4);
  WriteStep("saved");
  platform::EndCloseSave(true);
  WriteStep("after the save");
}

platform::Window* window = nullptr;

// Kills this test's server and waits until it is gone: its process, the
// test's child, stays a zombie that nobody reaps while the case runs, but
// its connections are closed by then.
void KillServer() {
  kill(serverPid, SIGKILL);
  std::string stat = "/proc/" + std::to_string(serverPid) + "/stat";
  for (int i = 0; i < 30000; i++) {
    char state = 0;
    FILE* f = std::fopen(stat.c_str(), "r");
    if (!f) return;
    int matched = std::fscanf(f, "%*d (%*[^)]) %c", &state);
    std::fclose(f);
    if (matched == 1 && (state == 'Z' || state == 'X')) return;
    usleep(1000);
  }
}

// The teardown of a window whose server has just died.
void OnQuitServerGone(void*) {
  WriteStep("quit");
  KillServer();
  platform::DestroyWindow(window);
  window = nullptr;
  WriteStep("returned");
}

// The child's part: the loop on the display in DISPLAY, ended by `ending`;
// it must end the process itself.
void RunChild(void (*quit)(void*), void (*ending)()) {
  if (!platform::InitApplication("Lumivex close test")) _exit(2);
  struct sigaction pipeAction;
  sigaction(SIGPIPE, nullptr, &pipeAction);
  if (pipeAction.sa_handler != SIG_IGN) WriteStep("SIGPIPE not ignored");
  platform::WindowSpec spec;
  spec.width = 320;
  spec.height = 240;
  window = platform::CreateGLWindow(spec);
  platform::SetQuitHandler(quit, nullptr);
  platform::SetDisplayLostHandler(OnLost, nullptr);
  ending();
  // A child that gets here past its ending is stuck: the loop turns for a
  // generous while, then the case fails with the loop's own return.
  for (int i = 0; i < 20000; i++) {
    platform::PumpApplication();
    usleep(1000);
  }
  WriteStep("loop returned");
  _exit(3);
}

void RequestQuitOnly() { platform::RequestQuit(); }

// The processes the child has started and not yet reaped.
std::vector<pid_t> ListChildren() {
  std::string children =
      "/proc/" + std::to_string(getpid()) + "/task/" + std::to_string(getpid()) + "/children";
  std::vector<uint8_t> listed = testing_support::ReadBytes(children);
  std::vector<pid_t> pids;
  long pid = 0;
  for (uint8_t c : listed) {
    if (c >= '0' && c <= '9') {
      pid = pid * 10 + (c - '0');
    } else if (pid > 0) {
      pids.push_back((pid_t)pid);
      pid = 0;
    }
  }
  return pids;
}

std::atomic<bool> alertsDone{false};

// The box's window by its title, once it is mapped (xdotool finds no window
// whose name is only in UTF-8, as SDL's box names its own).
std::string FindShownWindow(const std::string& title) {
  return "id=$(xwininfo -root -tree | awk -v t='\"" + title +
         "\":' 'index($0, t) { print $1 }'); [ -n \"$id\" ] && xwininfo -id $id | grep -q IsViewable";
}

// Waits for the box on the screen, then sends the signal a session manager
// sends. A box still shown 20 s later (this one or a later one) is ended by
// the test, so the case fails on its steps instead of hanging.
void SignalOnceTheAlertShows(std::string title) {
  std::string search = "for i in $(seq 600); do " + FindShownWindow(title) + " && exit 0; sleep 0.1; done; exit 1";
  if (std::system(search.c_str()) != 0) WriteStep("no alert window");
  kill(getpid(), SIGTERM);
  for (int i = 0; i < 20000 && !alertsDone.load(); i++) usleep(1000);
  if (alertsDone.load()) return;
  WriteStep("alert still shown");
  while (!alertsDone.load()) {
    for (pid_t pid : ListChildren()) kill(pid, SIGKILL);
    usleep(20000);
  }
}

void RunAlertChild() {
  if (!platform::InitApplication("Lumivex close test")) _exit(2);
  platform::WindowSpec spec;
  spec.width = 320;
  spec.height = 240;
  window = platform::CreateGLWindow(spec);
  platform::SetQuitHandler(OnQuit, nullptr);
  platform::SetAlertsHeadless(false);
  unsetenv("LUMIVEX_HEADLESS_ALERTS");
  std::string title = "Lumivex close test " + std::to_string(getpid());
  std::thread signaller(SignalOnceTheAlertShows, title);
  static const char* const buttons[] = {"Close"};
  int pressed = platform::ShowAlert(title.c_str(), "A termination signal closes this box", buttons, 1);
  // A later alert only prints: the program is ending.
  int later = platform::ShowAlert(title.c_str(), "Shown after the signal", buttons, 1);
  alertsDone.store(true);
  signaller.join();
  WriteStep(pressed == -1 ? "alert closed" : "alert answered");
  if (later != -1) WriteStep("later alert answered");
  WriteStep(ListChildren().empty() ? "no child" : "child left");
  int status = platform::RunApplication();
  WriteStep("loop returned");
  _exit(status);
}
void SignalTwice() {
  raise(SIGTERM);
  WriteStep("first signal");
  raise(SIGTERM);
  WriteStep("second signal");
}

class AppClose : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    stepsPath = TemporaryPath("close-steps.txt");
    unlink(stepsPath.c_str());
  }
  void TearDown() override {
    StopPrivateServer();
    unlink(stepsPath.c_str());
  }
};

struct Ending {
  const char* what;
  void (*quit)(void*);
  void (*ending)();
  const char* steps;  // what the child wrote before the process ended
  int status = 0;     // 1: the settings were not kept
};

// Runs the child on a display of its own, when the ending kills the server,
// or on the suite's.
void ExpectEndingAtOnce(const Ending& c, bool ownServer) {
  SCOPED_TRACE(c.what);
  unlink(stepsPath.c_str());
  std::string shared = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  if (ownServer) {
    std::string display = StartPrivateServer();
    ASSERT_NE(display, "") << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
  }
  EXPECT_EXIT(RunChild(c.quit, c.ending), testing::ExitedWithCode(c.status), "");
  setenv("DISPLAY", shared.c_str(), 1);
  EXPECT_EQ(ReadSteps(), c.steps);
  StopPrivateServer();
}

TEST_F(AppClose, LosingTheDisplaySavesWithoutTheTeardownAndExitsWithZero) {
  const Ending endings[] = {
      // Only the display-lost handler: windows of a dead connection are never torn down.
      {"server killed while the loop turns", OnQuit, KillServer, "lost\n"},
      // The teardown touching the dead display ends in the display-lost
      // handler, never in a wait for a reply that cannot come.
      {"server killed during the close path", OnQuitServerGone, RequestQuitOnly, "quit\nlost\n"},
  };
  for (const Ending& c : endings) ExpectEndingAtOnce(c, true);
}

TEST_F(AppClose, ASecondSignalLetsTheSaveFinishThenEndsAtOnceAndAThirdEndsAtOnce) {
  const Ending endings[] = {
      {"a second signal while the first quit is pending", OnQuitSaving, SignalTwice,
       "first signal\nsecond signal\nquit\nsaved\n"},
      {"a signal while the close path runs, before its save", OnQuitSignalledBeforeTheSave, RequestQuitOnly,
       "quit\nwent on\nsaved\n"},
      {"the same with a save that fails", OnQuitSignalledBeforeAFailedSave, RequestQuitOnly,
       "quit\nwent on\nsaved\n", 1},
      {"a signal after the save", OnQuitSignalledAfterTheSave, RequestQuitOnly, "quit\nsaved\n"},
      {"a third signal before the save", OnQuitSignalledTwice, RequestQuitOnly, "quit\n", 1},
      {"a close path without a save runs to its end", OnQuit, SignalTwice, "first signal\nsecond signal\nquit\n"},
      {"the close path entered again from inside itself", OnQuitEnteringAgain, RequestQuitOnly, "quit\n", 1},
  };
  for (const Ending& c : endings) ExpectEndingAtOnce(c, false);
}

TEST_F(AppClose, AHurriedCloseStuckBeforeItsSaveEndsWithinSecondsButASlowOneIsWaitedFor) {
  const Ending endings[] = {
      {"stuck before the save", OnQuitSignalledThenStuck, RequestQuitOnly, "quit\n", 1},
      {"slow before the save, at work", OnQuitSignalledThenSlowAtWork, RequestQuitOnly, "quit\nsaved\n"},
      {"a save slower than the watchdog", OnQuitSignalledDuringASlowSave, RequestQuitOnly, "quit\nsaved\n"},
  };
  for (const Ending& c : endings) ExpectEndingAtOnce(c, false);
}

// A window of no size is a request every server refuses (BadValue).
void RunRefusedRequestChild() {
  if (!platform::InitApplication("Lumivex close test")) _exit(2);
  Display* display = XOpenDisplay(nullptr);
  if (!display) _exit(2);
  XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0, 0);
  XSync(display, False);
  WriteStep("went on");
  XCloseDisplay(display);
  _exit(0);
}

TEST_F(AppClose, ARequestTheDisplayRefusesIsLoggedAndTheProgramGoesOn) {
  EXPECT_EXIT(RunRefusedRequestChild(), testing::ExitedWithCode(0), "the display refused a request: BadValue");
  EXPECT_EQ(ReadSteps(), "went on\n");
}

TEST_F(AppClose, ASignalWhileAnAlertIsShownClosesItAndRunsTheClosePath) {
  LUMIVEX_NEED_TOOL(std::system("command -v xdotool >/dev/null 2>&1") == 0, "needs xdotool");
  EXPECT_EXIT(RunAlertChild(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadSteps(), "alert closed\nno child\nquit\nloop returned\n");
}

}  // namespace
