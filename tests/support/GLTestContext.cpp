/*
 * Opens the application layer and then a window on it, and closes the two in reverse order.
 */
#include "support/GLTestContext.h"

#include "platform/Alert.h"
#include "platform/AppLoop.h"

namespace testing_support {

platform::Window* OpenGLTestWindow(int width, int height) {
  // Comes first, so that it already holds while the application layer and the window start.
  platform::SetAlertsHeadless(true);
  if (!platform::InitApplication("Lumivex tests")) return nullptr;
  platform::WindowSpec spec;
  spec.title = "Lumivex test";
  spec.x = 0;
  spec.y = 0;
  spec.width = width;
  spec.height = height;
  spec.flags = 0;
  platform::Window* window = platform::CreateGLWindow(spec);
  if (window) platform::PumpApplication();
  return window;
}

void CloseGLTestWindow(platform::Window* window) {
  platform::DestroyWindow(window);
  platform::ShutdownApplication();
}

}  // namespace testing_support
