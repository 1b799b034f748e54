/*
 * Answers what the test machine offers by reading environment variables, searching PATH and
 * locating the running test program.
 */
#include "support/TestEnvironment.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace testing_support {

bool AreToolsRequired() {
  const char* ci = std::getenv("CI");
  const char* required = std::getenv("LUMIVEX_REQUIRE_TOOLS");
  return (ci && std::strcmp(ci, "true") == 0) || (required && std::strcmp(required, "1") == 0);
}

namespace {
bool IsOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "";
  size_t start = 0;
  // With "<=", a PATH ending without a colon still ends the loop: for "/bin", end is 4 and start
  // becomes 5, past the size of 4. Empty entries are skipped rather than read as the current
  // folder.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}
}  // namespace

bool FindPrograms(const char* const* programs, int count, std::string* missing) {
  for (int i = 0; i < count; i++) {
    if (!IsOnPath(programs[i])) {
      *missing = programs[i];
      return false;
    }
  }
  return true;
}

std::string PathThatCannotExist(const char* name) {
  char self[4096];
  // readlink writes no terminator, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string file = length > 0 ? std::string(self, (size_t)length) : std::string("/proc/self/exe");
  return file + "/" + name;
}

}  // namespace testing_support
