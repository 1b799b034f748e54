/*
 * Runs child programs with posix_spawnp and collects them with waitpid. A server's pid comes from
 * StartProcessGroup, may be polled with HasExited and goes to StopProcessGroup at the end, while
 * ReadProgramOutput blocks until its program has ended. An exit status can be collected once, so
 * after HasExited returns true the pid no longer stands for that child.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

// The pointers lead into the strings of args, so args must stay alive and unchanged until the
// spawn; exec needs the closing null.
std::vector<char*> MakeArgv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

pid_t StartProcessGroup(const std::vector<std::string>& args, const std::string& logPath) {
  if (args.empty()) return -1;
  std::vector<char*> argv = MakeArgv(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!logPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order added, so standard error copies a descriptor 1 that already
    // points at the log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's own pid the group id, so StopProcessGroup can signal -leader.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
}

void StopProcessGroup(pid_t leader) {
  // Besides the -1 of a failed start this keeps out 0, which would signal the test's own group.
  if (leader <= 0) return;
  kill(-leader, SIGTERM);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (waitpid(leader, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(-leader, SIGKILL);
      waitpid(leader, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // What the leader started may outlive it by a moment.
  kill(-leader, SIGKILL);
}

bool HasExited(pid_t pid, int* exitStatus) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  if (exitStatus) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

std::string ReadProgramOutput(const std::vector<std::string>& args) {
  std::string out;
  if (args.empty()) return out;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return out;
  std::vector<char*> argv = MakeArgv(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read would never report the end of
  // the output.
  close(fds[1]);
  if (error == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) out.append(buffer, (size_t)n);
    waitpid(pid, nullptr, 0);
  }
  close(fds[0]);
  return out;
}

}  // namespace testing_support
