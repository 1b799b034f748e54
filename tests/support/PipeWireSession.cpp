/*
 * Runs a private PipeWire session for a test through a shell script started as a process group.
 * Start makes a fresh runtime folder, points the environment at it, launches the group and polls
 * pw-dump until the session manager shows up. Stop undoes this from the saved members, so it must
 * follow Start.
 */
#include "support/PipeWireSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ImageFixtures.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

namespace testing_support {

bool PipeWireSession::HasPrograms(std::string* missing) {
  const char* const programs[] = {"pipewire", "wireplumber", "dbus-run-session", "pw-dump"};
  return FindPrograms(programs, 4, missing);
}

bool PipeWireSession::Start(std::string* why) {
  char pattern[] = "/tmp/lumivex-pipewire-XXXXXX";
  if (!mkdtemp(pattern)) {
    *why = "no temporary folder";
    return false;
  }
  folder = pattern;
  chmod(folder.c_str(), 0700);
  const char* current = std::getenv("XDG_RUNTIME_DIR");
  hadRuntimeDir = current != nullptr;
  savedRuntimeDir = current ? current : "";
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  // These two variables could steer PipeWire clients away from the private folder, so they must
  // not be inherited.
  unsetenv("PIPEWIRE_REMOTE");
  unsetenv("PIPEWIRE_RUNTIME_DIR");
  group = StartProcessGroup({"dbus-run-session", "--", "sh", LUMIVEX_SOURCE_DIR "/tests/support/pipewire_session.sh",
                             std::to_string(getpid())},
                            folder + "/session.log");
  if (group < 0) {
    *why = "dbus-run-session could not be started";
    return false;
  }
  // The session manager is up once its exporting connection is: it has
  // loaded its scripts by then, and links streams from there on.
  bool up = WaitFor([&] {
    int status;
    // An early exit also ends the wait, so a failed launch is reported without sitting out the
    // timeout; group = -1 tells the two outcomes apart afterwards.
    if (HasExited(group, &status)) {
      group = -1;
      return true;
    }
    return Dump().find("\"application.name\": \"WirePlumber [export]\"") != std::string::npos;
  });
  if (!up || group < 0) {
    std::vector<uint8_t> log = ReadBytes(folder + "/session.log");
    *why = "pipewire and wireplumber did not come up:\n" + std::string(log.begin(), log.end());
    return false;
  }
  return true;
}

void PipeWireSession::Stop() {
  // The processes end before their folder is removed, since they keep their log and sockets there.
  StopProcessGroup(group);
  group = -1;
  if (!folder.empty()) std::filesystem::remove_all(folder);
  folder.clear();
  if (hadRuntimeDir) {
    setenv("XDG_RUNTIME_DIR", savedRuntimeDir.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

std::string PipeWireSession::Dump() const { return ReadProgramOutput({"pw-dump"}); }

}  // namespace testing_support
