// X protocol errors: a request the server refused (a window or an image too
// large for it, a window that is already gone). Xlib's default handler prints
// the error and exits, so one refused request would end the program unsaved,
// and at every launch again when a saved value caused it. The handler here
// logs the error and lets the program go on; the request simply had no
// effect. Losing the connection itself is DisplayLoss's.
#pragma once

namespace platform {

// Installs the handler for every display the process opens. Call it after
// the video driver's start-up, which installs a handler of its own.
void InstallProtocolErrorHandler();

}  // namespace platform
