// Programs a test runs beside itself: servers it starts and stops, and
// tools whose output it reads. Each server gets a process group of its own,
// so stopping it also ends whatever it started.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

// Starts args[0] (looked up on PATH) in a new process group, its output
// appended to logPath (inherited when empty). -1 when it cannot be started.
pid_t StartProcessGroup(const std::vector<std::string>& args, const std::string& logPath = "");
// SIGTERM to the group, then waits for its leader; SIGKILL to the group
// when it has not ended within a generous deadline.
void StopProcessGroup(pid_t leader);
// True once the child has ended (and then it is reaped), with its status.
bool HasExited(pid_t pid, int* exitStatus);
// Runs the program to its end and returns its standard output.
std::string ReadProgramOutput(const std::vector<std::string>& args);

}  // namespace testing_support
