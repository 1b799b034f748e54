// Losing the display: when the X connection goes away (the session ends, the
// server dies), Xlib calls one handler and must not get control back: every
// later call on the dead connection fails or waits forever for a reply. The
// handler saves what the program can save without a display, so a desktop
// that logs out still gets the settings kept, and ends the process there.
#pragma once

namespace platform {

// Returns the status the process exits with.
typedef int (*DisplayLostFn)();

// Installs the handler for every display the process opens; onLost runs
// once, on the thread that noticed, then the process exits with the status
// it returned. onLost must not touch the display: a second loss inside it
// exits at once, with status 1, since its work did not finish.
void InstallDisplayLossHandler(DisplayLostFn onLost);
// True from the moment the loss is noticed: code that onLost may reach asks
// before it talks to the display.
bool IsDisplayLost();

}  // namespace platform
