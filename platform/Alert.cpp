#include "platform/Alert.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

bool headlessAlerts = false;
AlertObserver observer = nullptr;
void* observerUser = nullptr;

// SDL shows a box from a child process it forks, and its wait for that child
// goes on through any signal; a box left open (or a user away from the
// screen) would then hold a session manager's SIGTERM off for ever. So a
// termination signal wakes a watcher, through this pipe, that kills the box's
// process: the wait returns, and the run loop finds the quit the signal asked
// for. The pipe lives as long as the process, so the handler can never write
// into a descriptor that was closed and reused.
constexpr char kAlertDone = 0;
constexpr char kTerminate = 1;
int wakeFds[2] = {-1, -1};
std::atomic<int> wakeWrite{-1};
std::atomic<bool> terminationSignalled{false};

bool IsHeadless() {
  if (headlessAlerts) return true;
  const char* env = std::getenv("LUMIVEX_HEADLESS_ALERTS");
  return env && std::strcmp(env, "0") != 0 && *env;
}

bool OpenWakePipe() {
  if (wakeFds[0] >= 0) return true;
  if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakeFds[0] = wakeFds[1] = -1;
    return false;
  }
  return true;
}

void DrainWakePipe() {
  char byte;
  while (read(wakeFds[0], &byte, 1) == 1) {
  }
}

// The processes this one has started; the box's is the one that was not
// there before the box was asked for.
std::vector<pid_t> ListChildren() {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  pid_t self = getpid();
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) continue;
    char line[512];
    size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    // The command name in parentheses may hold spaces: the fields go on after its last ')'.
    const char* close = std::strrchr(line, ')');
    char state = 0;
    long parent = 0;
    if (close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == self) {
      children.push_back((pid_t)pid);
    }
  }
  closedir(proc);
  return children;
}

void KillNewChildren(const std::vector<pid_t>& before) {
  for (pid_t pid : ListChildren()) {
    bool old = false;
    for (pid_t b : before) old = old || b == pid;
    // The box's process is a copy of this one, with its signal handlers: only
    // SIGKILL is sure to end it.
    if (!old) kill(pid, SIGKILL);
  }
}

// Once told of a termination, it goes on killing until the box call
// returns: the signal may come before SDL has started the box's process.
void WatchForTermination(std::vector<pid_t> before) {
  bool terminating = false;
  for (;;) {
    pollfd p = {wakeFds[0], POLLIN, 0};
    if (poll(&p, 1, terminating ? 20 : -1) > 0) {
      char byte;
      while (read(wakeFds[0], &byte, 1) == 1) {
        if (byte == kAlertDone) return;
        terminating = true;
      }
    }
    if (terminating) KillNewChildren(before);
  }
}

int ShowMessageBox(const SDL_MessageBoxData& box) {
  if (!OpenWakePipe()) {
    int pressed = -1;
    return SDL_ShowMessageBox(&box, &pressed) == 0 ? pressed : -1;
  }
  DrainWakePipe();
  std::thread watcher(WatchForTermination, ListChildren());
  wakeWrite.store(wakeFds[1]);
  int pressed = -1;
  // A signal that came before the watcher could hear of it is seen here.
  bool shown = !terminationSignalled.load() && SDL_ShowMessageBox(&box, &pressed) == 0;
  wakeWrite.store(-1);
  char done = kAlertDone;
  while (write(wakeFds[1], &done, 1) != 1) usleep(1000);
  watcher.join();
  if (!shown || terminationSignalled.load()) return -1;
  return pressed;
}

}  // namespace

void SetAlertsHeadless(bool headless) { headlessAlerts = headless; }

void SetAlertObserver(AlertObserver fn, void* user) {
  observer = fn;
  observerUser = user;
}

void CloseAlertsForTermination() {
  terminationSignalled.store(true);
  int fd = wakeWrite.load();
  if (fd >= 0) {
    char byte = kTerminate;
    ssize_t written = write(fd, &byte, 1);
    (void)written;
  }
}

int ShowAlert(const char* title, const char* text, const char* const* buttons, int buttonCount) {
  if (!title) title = "";
  if (!text) text = "";
  // The box breaks its text where it says; standard error keeps one line an alert.
  std::string line = text;
  for (char& c : line)
    if (c == '\n') c = ' ';
  std::fprintf(stderr, "%s: %s\n", title, line.c_str());
  std::fflush(stderr);
  if (observer) observer(title, text, observerUser);
  if (IsHeadless()) return 0;
  // The program is ending: a box now would only hold the ending up.
  if (terminationSignalled.load()) return -1;

  constexpr int kMaxButtons = 3;
  SDL_MessageBoxButtonData data[kMaxButtons] = {};
  int count = buttonCount < 0 ? 0 : (buttonCount > kMaxButtons ? kMaxButtons : buttonCount);
  for (int i = 0; i < count; i++) {
    // SDL lays buttons out right to left; list them so the first stays the default on the right.
    data[i].buttonid = i;
    data[i].text = buttons[i] ? buttons[i] : "";
    data[i].flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
  }
  SDL_MessageBoxButtonData fallback = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
  SDL_MessageBoxData box = {};
  box.flags = SDL_MESSAGEBOX_WARNING;
  box.title = title;
  box.message = text;
  box.numbuttons = count > 0 ? count : 1;
  box.buttons = count > 0 ? data : &fallback;
  return ShowMessageBox(box);
}

}  // namespace platform
