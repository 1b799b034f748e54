// Starting a thread without the exception. A thread that cannot be made (no
// memory for its stack, the process's thread limit reached) throws from
// std::thread's constructor, which would end the program; here it is a false
// return, and the caller refuses what the thread was for.
//
// Any thread. Depends on the standard library only.
#pragma once
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

template <typename Function, typename... Arguments>
bool StartThread(std::thread* thread, Function&& function, Arguments&&... arguments) {
  try {
    *thread = std::thread(std::forward<Function>(function), std::forward<Arguments>(arguments)...);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace platform
