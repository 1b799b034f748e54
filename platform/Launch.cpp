// Children by posix_spawnp. glibc reports a program that cannot be executed
// as the spawn's own failure, so "not found" is known at once and the caller
// can try the next program.
#include "platform/Launch.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/AppLoop.h"

extern char** environ;

namespace platform {
namespace {

// Often enough that a chooser's answer is taken up before the user looks
// back; the tick costs nothing while no child runs, since it is removed.
constexpr double kPollSeconds = 0.05;

struct LaunchedProgram {
  bool used = false;
  pid_t pid = -1;
  int outputFd = -1;  // -1: not collected, or the pipe reached its end
  bool exited = false;
  int exitStatus = 0;
  std::string output;
  ProgramEndedFn onEnded = nullptr;
  void* user = nullptr;
};

LaunchedProgram programs[kMaxLaunchedPrograms];
int pollTick = -1;

// An address being opened, until its opener has ended; one per child at most.
struct UrlOpening {
  bool used = false;
  std::string url;
  UrlFailedFn onFailed = nullptr;
};

UrlOpening openings[kMaxLaunchedPrograms];

void OnPollTick(void*) { PollLaunchedPrograms(); }

void DrainOutput(LaunchedProgram& p) {
  char buffer[4096];
  while (p.outputFd >= 0) {
    ssize_t n = read(p.outputFd, buffer, sizeof buffer);
    if (n > 0) {
      p.output.append(buffer, (size_t)n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      close(p.outputFd);
      p.outputFd = -1;
    }
  }
}

void Reap(LaunchedProgram& p) {
  if (p.exited) return;
  int status = 0;
  pid_t r = waitpid(p.pid, &status, WNOHANG);
  if (r == p.pid) {
    p.exited = true;
    p.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else if (r < 0 && errno == ECHILD) {
    p.exited = true;
    p.exitStatus = -1;
  }
}

int StartProgram(const char* const* argv, ProgramEndedFn onEnded, void* user, bool collectOutput) {
  if (!argv || !argv[0]) return -1;
  int slot = -1;
  for (int i = 0; i < kMaxLaunchedPrograms; i++)
    if (!programs[i].used) { slot = i; break; }
  if (slot < 0) return -1;

  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (collectOutput) {
    // The read end stays with us only, and never blocks the loop.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return -1;
    }
    fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, (char* const*)argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (error != 0) {
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    return -1;
  }

  LaunchedProgram& p = programs[slot];
  p = LaunchedProgram();
  p.used = true;
  p.pid = pid;
  p.outputFd = pipeFds[0];
  p.onEnded = onEnded;
  p.user = user;
  if (pollTick < 0) pollTick = AddRepeatingTick(kPollSeconds, OnPollTick, nullptr);
  return slot;
}

void OnOpenerEnded(void* user, int exitStatus, const std::string&) {
  UrlOpening* opening = (UrlOpening*)user;
  UrlFailedFn onFailed = opening->onFailed;
  std::string url;
  url.swap(opening->url);
  *opening = UrlOpening();
  if (exitStatus != 0 && onFailed) onFailed(url);
}

}  // namespace

int LaunchProgram(const char* const* argv, ProgramEndedFn onEnded, void* user) {
  return StartProgram(argv, onEnded, user, onEnded != nullptr);
}

int LaunchProgramForStatus(const char* const* argv, ProgramEndedFn onEnded, void* user) {
  return StartProgram(argv, onEnded, user, false);
}

void PollLaunchedPrograms() {
  for (LaunchedProgram& p : programs) {
    if (!p.used) continue;
    DrainOutput(p);
    Reap(p);
    // The output is complete only when the pipe is at its end as well: a
    // child may hand its pipe on to a grandchild that is still writing.
    if (!p.exited || p.outputFd >= 0) continue;
    ProgramEndedFn onEnded = p.onEnded;
    void* user = p.user;
    int exitStatus = p.exitStatus;
    std::string output;
    output.swap(p.output);
    p = LaunchedProgram();
    if (onEnded) onEnded(user, exitStatus, output);
  }
  if (pollTick >= 0 && CountLaunchedPrograms() == 0) {
    RemoveRepeatingTick(pollTick);
    pollTick = -1;
  }
}

int CountLaunchedPrograms() {
  int n = 0;
  for (const LaunchedProgram& p : programs) n += p.used ? 1 : 0;
  return n;
}

bool OpenUrl(const char* url, UrlFailedFn onFailed) {
  if (!url || !*url) return false;
  UrlOpening* opening = nullptr;
  for (UrlOpening& o : openings)
    if (!o.used) { opening = &o; break; }
  // With every slot taken no child can be started either.
  if (!opening) return false;
  opening->used = true;
  opening->url = url;
  opening->onFailed = onFailed;
  const char* const opener[] = {"xdg-open", url, nullptr};
  const char* const gio[] = {"gio", "open", url, nullptr};
  if (LaunchProgramForStatus(opener, OnOpenerEnded, opening) >= 0 ||
      LaunchProgramForStatus(gio, OnOpenerEnded, opening) >= 0)
    return true;
  *opening = UrlOpening();
  return false;
}

}  // namespace platform
