// user-dirs.dirs holds shell-style lines, XDG_PICTURES_DIR="$HOME/Pictures";
// only the two forms its writer produces are understood, a path under $HOME
// and an absolute path, and nothing in it is ever run through a shell. The
// list is read only when it is a regular file of a list's size: a pipe or a
// link to a device there is no list, and the folder is the fallback.
#include "platform/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/FileRead.h"

namespace platform {

namespace {

// The list names a dozen folders in under a kilobyte.
constexpr int64_t kMaxUserDirsSize = 1 << 20;

std::string DescribeError(const std::string& part, const char* what, int error) {
  return part + " " + what + " (" + std::strerror(error) + ")";
}

// What is wrong with part, which is there but no folder; st is its lstat.
std::string DescribeNotAFolder(const std::string& part, const struct stat& st) {
  if (!S_ISLNK(st.st_mode)) return part + (S_ISREG(st.st_mode) ? " is a file, not a folder" : " is not a folder");
  struct stat target;
  if (stat(part.c_str(), &target) == 0) return part + " is a link to something that is not a folder";
  if (errno != ENOENT) return DescribeError(part, "cannot be reached", errno);
  char link[4096];
  ssize_t n = readlink(part.c_str(), link, sizeof link - 1);
  if (n <= 0) return part + " is a link to nothing";
  return part + " is a link to " + std::string(link, (size_t)n) + ", which does not exist";
}

// One part of the path, made when it is missing. mkdir makes nothing
// through a link, even one that points nowhere: it finds the name taken.
bool MakeFolder(const std::string& part, int mode, std::string* why) {
  struct stat st;
  if (lstat(part.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *why = DescribeError(part, "cannot be reached", errno);
      return false;
    }
    if (mkdir(part.c_str(), (mode_t)mode) == 0) return true;
    if (errno != EEXIST) {
      *why = DescribeError(part, "cannot be created", errno);
      return false;
    }
    // Something took the name meanwhile: judged as if it had been there.
    if (lstat(part.c_str(), &st) != 0) {
      *why = DescribeError(part, "cannot be reached", errno);
      return false;
    }
  }
  if (S_ISDIR(st.st_mode)) return true;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (stat(part.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return true;
  }
  *why = DescribeNotAFolder(part, st);
  return false;
}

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

bool MakeFolders(const std::string& folder, int mode, std::string* why) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string ignored;
  if (!why) why = &ignored;
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string part = path.substr(0, end);
    if (!part.empty() && part.back() != '/' && !MakeFolder(part, mode, why)) return false;
    if (end == std::string::npos) return true;
  }
}

}  // namespace platform
