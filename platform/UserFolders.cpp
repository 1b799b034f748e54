// user-dirs.dirs holds shell-style lines, XDG_PICTURES_DIR="$HOME/Pictures";
// only the two forms its writer produces are understood, a path under $HOME
// and an absolute path, and nothing in it is ever run through a shell.
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace platform {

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
  std::ifstream file(GetConfigFolder() + "/user-dirs.dirs");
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
