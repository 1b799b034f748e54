// The user's folders: home, configuration, and the named folders of the
// desktop's user-dirs list (pictures, desktop, ...).
#pragma once
#include <string>

namespace platform {

// $HOME, else the folder of the user's password entry, else ".".
std::string GetHomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string GetConfigFolder();
// The folder that user-dirs.dirs names by XDG_<name>_DIR (name such as
// "PICTURES"), else home/fallback. No trailing slash; not created.
std::string GetUserFolder(const char* name, const char* fallback);

}  // namespace platform
