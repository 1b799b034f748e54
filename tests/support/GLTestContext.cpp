#include "support/GLTestContext.h"

#include <dlfcn.h>

#include "platform/Alert.h"
#include "platform/AppLoop.h"

namespace testing_support {

namespace {

// Mesa unloads its driver when the last context goes; LeakSanitizer then cannot
// name the module of the driver's own leftovers, and the suppressions cannot
// match them. Keeping the driver loaded for the life of the test keeps it named.
void PinGLDriver() {
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  const char* modules[] = {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                           "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"};
  for (const char* m : modules) dlopen(m, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}

}  // namespace

platform::Window* OpenGLTestWindow(int width, int height) {
  PinGLDriver();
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
