// One copy of the program per user and display, as a desktop program opened
// again does: the second launch finds the first, asks it to come to the
// front, says so on standard error and ends, so two copies never capture at
// once nor save their settings over each other's.
//
// The running copy owns an X selection named after the program and the
// user, through a small window of its own on a connection of its own; the
// server gives the selection up by itself when that copy ends, however it
// ends. A later launch that finds an owner sends that window a client
// message; the running copy reads its connection on an idle tick of the run
// loop and brings its main window to the front, through the window manager
// as pagers do (_NET_ACTIVE_WINDOW), which also shows a minimised window.
// Each display is its own world: copies on two X servers do not see each
// other, so tests on displays of their own run side by side.
//
// Main thread only. Depends on Xlib and platform/AppLoop, platform/Window.
#pragma once

namespace platform {

struct Window;

// True when a copy already runs for this user on this display: it was asked
// to come to the front and a line on standard error says so; this launch
// should end. False when this copy now holds the claim, or when there is no
// display to ask on. Call it after InitApplication, before any window.
bool HandOverToRunningCopy(const char* appName);
// The window brought to the front when a later launch asks (null: none
// yet; a request that came meanwhile is kept for it).
void SetWindowForRelaunch(Window* window);
// Gives the claim up at once, so a launch right after this copy ends finds
// none. Safe when there is no claim.
void ReleaseRunningCopyClaim();

}  // namespace platform
