// user-dirs.dirs holds shell-style lines, XDG_PICTURES_DIR="$HOME/Pictures";
// only the two forms its writer produces are understood, a path under $HOME
// and an absolute path, and nothing in it is ever run through a shell. The
// list is read only when it is a regular file of a list's size: a pipe or a
// link to a device there is no list, and the folder is the fallback.
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/FileRead.h"

namespace platform {

namespace {

// The list names a dozen folders in under a kilobyte.
constexpr int64_t kMaxUserDirsSize = 1 << 20;

}  // namespace

std::string GetHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()))
    if (entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
  return ".";
}

std::string GetConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  return GetHomeFolder() + "/.config";
}

std::string GetUserFolder(const char* name, const char* fallback) {
  std::string home = GetHomeFolder();
  std::string prefix = std::string("XDG_") + name + "_DIR=\"";
  std::string text;
  ReadRegularFile((GetConfigFolder() + "/user-dirs.dirs").c_str(), kMaxUserDirsSize, &text);
  std::istringstream file(text);
  std::string line;
  while (std::getline(file, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    size_t end = line.rfind('"');
    if (end == std::string::npos || end < prefix.size()) continue;
    std::string value = line.substr(prefix.size(), end - prefix.size());
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') continue;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // The list names home itself when the user has no such folder.
    if (value == home) break;
    return value;
  }
  return home + "/" + fallback;
}

}  // namespace platform
