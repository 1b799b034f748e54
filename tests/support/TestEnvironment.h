// What the machine running the tests offers, and how strict to be about it.
// In CI (CI=true) and under the test command (which sets
// LUMIVEX_REQUIRE_TOOLS=1) a tool a test needs must be there: a skipped test
// would pass in silence. Elsewhere the test is skipped with its reason.
#pragma once
#include <string>

namespace testing_support {

bool AreToolsRequired();
// True when every program is on PATH; else `missing` names the first absent one.
bool FindPrograms(const char* const* programs, int count, std::string* missing);
// A path that cannot exist on any machine, for a file or folder that must be
// missing: `name` under the test program's own file (a regular file, so
// nothing can be found or made there; a top-level folder such as
// /nonexistent may well exist and be writable).
std::string PathThatCannotExist(const char* name);

}  // namespace testing_support

// Inside a test body or SetUp: fails in CI, skips elsewhere.
#define LUMIVEX_NEED_TOOL(available, reason)                       \
  do {                                                             \
    if (!(available)) {                                            \
      if (testing_support::AreToolsRequired()) FAIL() << (reason); \
      GTEST_SKIP() << (reason);                                    \
    }                                                              \
  } while (0)
