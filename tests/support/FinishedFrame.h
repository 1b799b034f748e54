// The finished frame as an overlay hook sees it: after the screen effects'
// composites, before the frame is shown.
#pragma once
#include <vector>

struct Engine;

namespace testing_support {

struct FinishedFrame {
  // RGBA rows, bottom row first, of the last frame read.
  static std::vector<unsigned char> pixels;
  // An Engine::overlayHook that reads the back buffer into pixels.
  static void Read(Engine* e);
};

}  // namespace testing_support
