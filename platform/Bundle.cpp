/*
 * Finds the folder that holds the resources: the environment override is returned as given, then
 * the executable's folder and the installed share folder are each tried for Contents/Resources.
 */
#include "platform/Bundle.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

namespace platform {
namespace {

bool HasResourceFolder(const std::string& bundle) {
  struct stat st;
  std::string folder = bundle + "/Contents/Resources";
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string GetExecutableFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so one byte is kept free for it.
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string s(path);
  size_t slash = s.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return s.substr(0, slash);
}

std::string GetBundlePath() {
  const char* override = std::getenv("LUMIVEX_BUNDLE");
  if (override && *override) return override;
  std::string exe = GetExecutableFolder();
  if (HasResourceFolder(exe)) return exe;
  // Installed: <prefix>/bin/lumivex with the bundle in <prefix>/share/lumivex.
  size_t slash = exe.rfind('/');
  if (slash != std::string::npos) {
    // An executable in /usr/bin gives /usr/share/lumivex.
    std::string installed = exe.substr(0, slash) + "/share/lumivex";
    if (HasResourceFolder(installed)) return installed;
  }
  // With no resource folder found, the caller still gets a path.
  return exe;
}

}  // namespace platform
