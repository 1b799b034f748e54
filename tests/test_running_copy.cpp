// One copy per user and display: what a launch makes of the copy that holds
// the claim (running, stopped, killed, or named by a process id this
// machine does not have), and two launches at the same moment. Each launch
// is a child process of its own, as a launch is, under a name of this test's
// own so it meets no other program's claim on the display; it tells the
// test what it found, the alert it showed and the requests it was asked,
// one line each, through a pipe.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "platform/Alert.h"
#include "platform/AppLoop.h"
#include "platform/RunningCopy.h"

namespace {

using namespace platform;

std::string AppName() { return "LumivexTest" + std::to_string((long)getpid()); }

int reportFd = -1;
int claimPauseMs = 0;

void Report(const std::string& line) {
  std::string text = line + "\n";
  ssize_t written = write(reportFd, text.data(), text.size());
  (void)written;
}

struct Launch {
  pid_t pid = -1;
  int report = -1;  // what the launch tells, a line at a time
  int stop = -1;    // closed to end a launch that runs
  std::string told;
};

// A launch that waits for go to close (when given), looks, and when it runs
// as the first copy keeps its loop turning until stop closes.
Launch StartLaunch(const std::string& app, int go = -1, int pauseMs = 0) {
  int report[2], stop[2];
  if (pipe(report) != 0 || pipe(stop) != 0) return Launch();
  Launch launch;
  launch.pid = fork();
  if (launch.pid == 0) {
    // Only its own ends stay open: a copy of another launch's stop pipe
    // would keep that launch from ever seeing it close.
    for (int fd = 3; fd < 1024; fd++)
      if (fd != report[1] && fd != stop[0] && fd != go) close(fd);
    reportFd = report[1];
    SetAlertsHeadless(true);
    SetAlertObserver([](const char*, const char* text, void*) { Report(std::string("alert ") + text); }, nullptr);
    if (!InitApplication(app.c_str())) _exit(2);
    char byte;
    while (go >= 0 && read(go, &byte, 1) > 0) {
    }
    claimPauseMs = pauseMs;
    if (pauseMs > 0) SetClaimLookHook([] { usleep(claimPauseMs * 1000); });
    RunningCopyLook look = HandOverToRunningCopy(app.c_str());
    SetRelaunchHandler([](void*) { Report("front"); }, nullptr);
    Report("look " + std::to_string((int)look));
    for (int turns = 0; look == kNoRunningCopy && turns < 6000; turns++) {
      PumpApplication();
      pollfd p = {stop[0], POLLIN, 0};
      if (poll(&p, 1, 10) > 0) break;
    }
    ReleaseRunningCopyClaim();
    ShutdownApplication();
    _exit(0);
  }
  close(report[1]);
  close(stop[0]);
  launch.report = report[0];
  launch.stop = stop[1];
  return launch;
}

// Reads what the launch told until a line starts with prefix; false after
// 60 s without one.
bool WaitForLine(Launch* launch, const std::string& prefix) {
  for (int waited = 0; waited < 60000; waited += 50) {
    size_t start = 0;
    for (size_t end; (end = launch->told.find('\n', start)) != std::string::npos; start = end + 1)
      if (launch->told.compare(start, prefix.size(), prefix) == 0) return true;
    pollfd p = {launch->report, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buffer[512];
      ssize_t n = read(launch->report, buffer, sizeof buffer);
      if (n > 0) launch->told.append(buffer, (size_t)n);
    }
  }
  return false;
}

bool HasLine(const Launch& launch, const std::string& line) {
  return ("\n" + launch.told).find("\n" + line + "\n") != std::string::npos;
}

void EndLaunch(Launch* launch) {
  if (launch->pid <= 0) return;
  kill(launch->pid, SIGCONT);
  close(launch->stop);
  close(launch->report);
  int status = 0;
  for (int waited = 0; waited < 30000 && waitpid(launch->pid, &status, WNOHANG) == 0; waited += 10) usleep(10000);
  if (waitpid(launch->pid, &status, WNOHANG) == 0) {
    kill(launch->pid, SIGKILL);
    waitpid(launch->pid, &status, 0);
  }
  launch->pid = -1;
}

std::string LookLine(RunningCopyLook look) { return "look " + std::to_string((int)look); }

// The window that owns the app's claim on this display, 0 when none does.
::Window FindOwner(Display* display, const std::string& app) {
  std::string name = "_" + app + "_RUNNING_U" + std::to_string((long)getuid());
  for (char& c : name) c = (char)std::toupper((unsigned char)c);
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False));
}

long ReadOwnerPid(Display* display, ::Window owner) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, owner, XInternAtom(display, "_LUMIVEX_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      count == 1)
    pid = *(long*)data;
  if (data) XFree(data);
  return pid;
}

// A process id no process of this machine has: one that just ended.
long FindUnusedPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return (long)child;
}

class RunningCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
  }
  void TearDown() override {
    EndLaunch(&first);
    EndLaunch(&second);
    if (display) XCloseDisplay(display);
  }
  Display* display = nullptr;
  Launch first, second;
};

struct FirstCopyCase {
  const char* what;
  // Done to the first copy, once it holds the claim, before the second launch.
  std::function<void(Display*, ::Window owner, pid_t)> change;
  RunningCopyLook found;
  bool broughtToFront;
};

// The claim alone says a copy runs: whatever the process id it names, a
// copy that holds it is asked, and only one that answers comes to the front.
TEST_F(RunningCopy, SecondLaunchTakesTheFirstCopyForWhatItsClaimSays) {
  const FirstCopyCase cases[] = {
      {"a copy that runs", [](Display*, ::Window, pid_t) {}, kRunningCopyAsked, true},
      {"a copy stopped", [](Display*, ::Window, pid_t pid) { kill(pid, SIGSTOP); }, kRunningCopySilent, false},
      {"a copy killed a moment ago",
       [](Display*, ::Window, pid_t pid) {
         kill(pid, SIGKILL);
         waitpid(pid, nullptr, 0);
       },
       kNoRunningCopy, false},
      // As a copy in another PID namespace names itself.
      {"a copy whose process id names no process here",
       [](Display* d, ::Window owner, pid_t) {
         long unused = FindUnusedPid();
         XChangeProperty(d, owner, XInternAtom(d, "_LUMIVEX_PID", False), XA_CARDINAL, 32, PropModeReplace,
                         (unsigned char*)&unused, 1);
         XSync(d, False);
       },
       kRunningCopyAsked, true},
  };
  for (const FirstCopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string app = AppName();
    first = StartLaunch(app);
    ASSERT_TRUE(WaitForLine(&first, "look "));
    ASSERT_TRUE(HasLine(first, LookLine(kNoRunningCopy))) << first.told;
    ::Window owner = FindOwner(display, app);
    ASSERT_NE(owner, 0u);
    c.change(display, owner, first.pid);

    second = StartLaunch(app);
    ASSERT_TRUE(WaitForLine(&second, "look "));
    EXPECT_TRUE(HasLine(second, LookLine(c.found))) << second.told;
    if (c.found == kRunningCopySilent) {
      // Named, with the way to end it; and it keeps the claim: no second copy runs.
      std::string pid = std::to_string((long)first.pid);
      EXPECT_NE(second.told.find("alert " + app + " is already running on this display (process " + pid +
                                 "),\nbut it does not answer, so this launch ends.\nTo end that copy: kill " + pid),
                std::string::npos)
          << second.told;
      EXPECT_EQ(FindOwner(display, app), owner);
    } else {
      EXPECT_EQ(second.told.find("alert "), std::string::npos) << second.told;
    }
    if (c.broughtToFront) EXPECT_TRUE(WaitForLine(&first, "front")) << first.told;
    if (c.found == kNoRunningCopy) EXPECT_EQ(ReadOwnerPid(display, FindOwner(display, app)), (long)second.pid);
    EndLaunch(&second);
    EndLaunch(&first);
  }
}

// Each launch pauses between its look and its claim, the second twice as
// long: both look while the selection is free, so only the claim's being
// taken whole, against other clients, keeps the second from taking it over.
TEST_F(RunningCopy, OfTwoLaunchesAtTheSameMomentOneRunsAndTheOtherAsksIt) {
  std::string app = AppName();
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  first = StartLaunch(app, go[0], 200);
  second = StartLaunch(app, go[0], 400);
  close(go[0]);
  // Both launches are past their start-up now, and look at once.
  close(go[1]);
  ASSERT_TRUE(WaitForLine(&first, "look "));
  ASSERT_TRUE(WaitForLine(&second, "look "));
  bool firstRuns = HasLine(first, LookLine(kNoRunningCopy)), secondRuns = HasLine(second, LookLine(kNoRunningCopy));
  ASSERT_NE(firstRuns, secondRuns) << "first: " << first.told << "second: " << second.told;
  const Launch& asking = firstRuns ? second : first;
  EXPECT_TRUE(HasLine(asking, LookLine(kRunningCopyAsked))) << asking.told;
  Launch* running = firstRuns ? &first : &second;
  EXPECT_TRUE(WaitForLine(running, "front")) << running->told;
}

}  // namespace
