// Losing the display: when the X connection goes away (the session ends, the
// server dies), Xlib calls one handler and then ends the process whatever it
// does. The handler runs the program's close path first, so a desktop that
// logs out still gets the settings saved.
#pragma once

namespace platform {

typedef void (*DisplayLostFn)();

// Installs the handler for the display the video subsystem opened; onLost
// runs once, on the thread that noticed, then the process exits with
// status 0. A second loss inside onLost (the teardown touching the dead
// display) exits at once.
void InstallDisplayLossHandler(DisplayLostFn onLost);

}  // namespace platform
