// A real GL context for tests: a small window on the test display (Xvfb with
// Mesa's software renderer under the test command).
#pragma once
#include "platform/Window.h"

namespace testing_support {

// Opens the application layer and a shown window of the given drawable size
// with its context current. Returns null (and the test should fail) when no
// display is available.
platform::Window* OpenGLTestWindow(int width = 256, int height = 256);
void CloseGLTestWindow(platform::Window* window);

}  // namespace testing_support
