// Losing the display: when the X connection goes away (the session ends, the
// server dies), Xlib calls one handler and must not get control back: every
// later call on the dead connection fails or waits forever for a reply. The
// handler saves what the program can save without a display, so a desktop
// that logs out still gets the settings kept, and ends the process there.
#pragma once

namespace platform {

typedef void (*DisplayLostFn)();

// Installs the handler for every display the process opens; onLost runs
// once, on the thread that noticed, then the process exits with status 0.
// onLost must not touch the display: a second loss inside it exits at once.
void InstallDisplayLossHandler(DisplayLostFn onLost);

}  // namespace platform
