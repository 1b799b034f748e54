/*
 * Replaces Xlib's process-wide error handler with one that counts refused requests and writes the
 * first twenty to standard error.
 */
#include "platform/ProtocolErrors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

// A refused request made every frame would write a line every frame.
constexpr long kErrorsLogged = 20;

std::atomic<long> errorCount{0};

int OnProtocolError(Display* display, XErrorEvent* error) {
  long n = errorCount.fetch_add(1) + 1;
  // Refusal 20 still prints, with the closing notice; from 21 on only the count rises.
  if (n > kErrorsLogged) return 0;
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "Lumivex: the display refused a request: %s (request %d.%d, resource 0x%lx)%s\n", text,
               error->request_code, error->minor_code, error->resourceid,
               n == kErrorsLogged ? "; further refusals are not shown" : "");
  // Xlib ignores this value; returning at all is what keeps the process running.
  return 0;
}

}  // namespace

void InstallProtocolErrorHandler() { XSetErrorHandler(OnProtocolError); }

}  // namespace platform
