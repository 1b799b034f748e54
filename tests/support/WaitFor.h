// Waiting for another thread in a test: polls a condition until it holds or
// a deadline generous enough for a loaded machine has passed.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// Runs work while something it must not wait for is held (a server another
// client grabbed, a pipe no writer opens), then ends the hold with release.
// A helper thread ends it early when work has not returned after `seconds`,
// so work that does wait still returns: true then, the test's failure.
template <typename Work, typename Release>
bool WaitedForTheHold(Work work, Release release, int seconds = 20) {
  std::mutex lock;
  std::condition_variable ended;
  bool returned = false, letGo = false;
  std::thread holder([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (ended.wait_for(hold, std::chrono::seconds(seconds), [&] { return returned; })) return;
    letGo = true;
    release();
  });
  work();
  {
    std::lock_guard<std::mutex> hold(lock);
    returned = true;
  }
  ended.notify_all();
  holder.join();
  if (!letGo) release();
  return letGo;
}

}  // namespace testing_support
