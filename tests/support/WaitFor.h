// Waiting for another thread in a test: polls a condition until it holds or
// a deadline generous enough for a loaded machine has passed.
#pragma once
#include <chrono>
#include <thread>

namespace testing_support {

template <typename Condition>
bool WaitFor(Condition done, std::chrono::seconds deadline = std::chrono::seconds(60)) {
  auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
