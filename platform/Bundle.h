// The bundle: the folder that holds Contents/Resources/. In the build tree it
// is the folder of the executable; once installed it is <prefix>/share/lumivex.
#pragma once
#include <string>

namespace platform {

// The bundle path without a trailing slash. LUMIVEX_BUNDLE overrides it, so
// tests can point the program at a resource folder of their own.
std::string GetBundlePath();

// The folder of the running executable, without a trailing slash.
std::string GetExecutableFolder();

}  // namespace platform
