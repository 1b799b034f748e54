// The user's folders: home, configuration, and the named folders of the
// desktop's user-dirs list (pictures, desktop, ...), and the making of a
// folder the program writes into.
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

// Makes folder and every folder above it that is missing, the new ones with
// mode (less the umask). Whatever is there already must be a folder or a
// link to one; nothing is made where a link points. True when folder is a
// folder at the end; otherwise false with *why naming the part of the path
// in the way and what is wrong with it ("/home/u/Desktop is a file, not a
// folder", "... is a link to /x, which does not exist", "... cannot be
// created (Permission denied)").
bool MakeFolders(const std::string& folder, int mode, std::string* why);

}  // namespace platform
