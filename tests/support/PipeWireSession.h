// A PipeWire daemon and its session manager of the test's own: pipewire and
// wireplumber in a dbus-run-session, with a private XDG_RUNTIME_DIR, so
// tests running in parallel on one machine never meet, and nothing of a
// desktop's own session is touched. Start points this process's
// XDG_RUNTIME_DIR at the session.
#pragma once
#include <sys/types.h>

#include <string>

namespace testing_support {

struct PipeWireSession {
  std::string folder;      // the runtime folder, with the daemon's log
  pid_t group = -1;
  std::string savedRuntimeDir;
  bool hadRuntimeDir = false;

  // The programs it needs: pipewire, wireplumber, dbus-run-session, pw-dump.
  static bool HasPrograms(std::string* missing);
  // False, with why, when the daemon or its session manager did not come up.
  bool Start(std::string* why);
  // Ends both and removes the folder; restores XDG_RUNTIME_DIR.
  void Stop();
  // pw-dump's listing of the graph.
  std::string Dump() const;
};

}  // namespace testing_support
