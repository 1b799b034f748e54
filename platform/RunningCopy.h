// One copy of the program per user and display, as a desktop program opened
// again does: the second launch finds the first, asks it to come to the
// front, says so on standard error and ends, so two copies never capture at
// once nor save their settings over each other's.
//
// The running copy owns an X selection named after the program and the
// user, through a small window of its own on a connection of its own; the
// server gives the selection up by itself when that copy ends, however it
// ends. That is the only sign of a running copy this trusts: the process id
// the window names may belong to another PID namespace, so it only names the
// copy to the user. A later launch that finds an owner sends that window a
// client message and waits a short time for the answer, which the running
// copy gives from its run loop (an idle tick) by counting the requests in a
// property of the same window. A copy that does not answer (stopped, or its
// main thread stuck) cannot come to the front: the launch says so, in an
// alert as well as on standard error (a launch from a desktop menu has no
// terminal), and ends with a failure, starting no second copy.
// Each display is its own world: copies on two X servers do not see each
// other, so tests on displays of their own run side by side.
//
// Main thread only. Depends on Xlib and platform/AppLoop, platform/Alert.
#pragma once

#include "platform/AppLoop.h"

namespace platform {

// What a launch found.
enum RunningCopyLook {
  kNoRunningCopy,      // this copy holds the claim now, or there is no display to ask on: it runs
  kRunningCopyAsked,   // a copy runs and answered: it comes to the front, and this launch ends
  kRunningCopySilent,  // a copy holds the claim but did not answer (said so): this launch ends, failing
};

// Looks for a copy that runs for this user on this display and, when there
// is one, asks it to come to the front; a line on standard error says what
// came of it. Call it after InitApplication, before any window.
RunningCopyLook HandOverToRunningCopy(const char* appName);
// What brings this copy to the front when a later launch asks (null: none
// yet; a request that came meanwhile is kept for it). Called on the main
// thread.
void SetRelaunchHandler(MainThreadFn fn, void* user);
// Gives the claim up at once (the handler with it), so a launch right after
// this copy ends finds none. Safe when there is no claim.
void ReleaseRunningCopyClaim();

// For tests: called between the look that found no owner and the claim,
// where a second launch at the same moment must not slip in.
void SetClaimLookHook(void (*hook)());

}  // namespace platform
