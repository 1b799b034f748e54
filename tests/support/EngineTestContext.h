// An engine on a real GL test window, driven by a clock the test sets, with
// the sleeps of refused ticks counted instead of slept.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/Window.h"

namespace testing_support {

// The clock and sleep that the engine under test reads.
struct FakeClock {
  static int64_t now;
  static int reads;
  static int sleeps;
  static int sleptMs;
  static int64_t Read();
  static void Sleep(int ms);
  static void Reset(int64_t start);
};

// Opens a window, allocates a zero-filled engine and starts it as the view
// does: Init on the window's context, clear colour (0, 0, 0, 0), GL set-up,
// the window's size, ready. Null when no display or engine could be made.
Engine* StartTestEngine(platform::Window* window, int width, int height);
void StopTestEngine(Engine* e);

// The red, green and blue of texel (x, y) of a 2D texture slot, read back
// from GL (row 0 is the texture's first, the picture's bottom).
std::vector<int> ReadTexel(const Engine* e, int slot, int x, int y);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  int width = 128;
  int height = 96;
  platform::Window* window = nullptr;
  Engine* e = nullptr;
};

// An engine whose resource folder is a fresh scratch bundle's
// "Contents/Resources/" (resources, with a trailing '/'), removed afterwards.
class ScratchResourcesTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string bundle;
  std::string resources;
};

}  // namespace testing_support
