#include "platform/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace platform {
namespace {

DisplayLostFn lostHandler = nullptr;
bool handling = false;

int OnIOError(Display*) {
  int status = 1;
  if (!handling) {
    handling = true;
    std::fprintf(stderr, "Lumivex: the display connection was lost; closing.\n");
    status = lostHandler ? lostHandler() : 0;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // Returning would let Xlib exit with its own message; exit handlers that
  // talk to the dead display must not run either.
  _exit(status);
}

}  // namespace

bool IsDisplayLost() { return handling; }

void InstallDisplayLossHandler(DisplayLostFn onLost) {
  lostHandler = onLost;
  XSetIOErrorHandler(OnIOError);
}

}  // namespace platform
