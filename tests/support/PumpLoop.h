// Driving the program's own loop from a test: the panels and windows only
// move on as their events are pumped, so a test waits by pumping.
#pragma once
#include <chrono>
#include <thread>

#include "platform/AppLoop.h"

namespace testing_support {

// Runs the loop until the condition holds; false when `seconds` passed first.
template <typename Condition>
bool PumpUntil(Condition done, double seconds = 60) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    platform::PumpApplication();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline void PumpFor(int milliseconds) {
  auto start = std::chrono::steady_clock::now();
  PumpUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(milliseconds); });
}

}  // namespace testing_support
