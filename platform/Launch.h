// Child programs: the sound settings, the file chooser and the like.
//
// A program is started from an argument vector and looked up on PATH; no
// shell ever sees the arguments, so a path or a title can hold any
// character. Every child is reaped. When the caller wants its output, the
// child's standard output is a pipe that the run loop drains without
// blocking, and the caller hears once, on the main thread, when the child
// has ended and its output is complete. A child whose output nobody wants
// keeps the program's standard output; the caller may still hear how it
// ended.
//
// Main thread only. Depends on platform/AppLoop.
#pragma once
#include <string>

namespace platform {

// exitStatus is the child's exit code, or -1 when it was killed by a signal.
typedef void (*ProgramEndedFn)(void* user, int exitStatus, const std::string& output);

constexpr int kMaxLaunchedPrograms = 8;

// Starts argv[0] (searched on PATH) with argv, which ends with a null.
// onEnded may be null; with one, the child's output is collected for it.
// Returns the child's slot, or -1 when the program cannot be started (not
// found, not executable) or every slot is taken.
int LaunchProgram(const char* const* argv, ProgramEndedFn onEnded, void* user);
// The same for a child whose output nobody wants, such as an opener that
// hands the program's standard output on to the browser it starts, which
// may run for hours: onEnded hears its exit status once it has ended, with
// an empty output.
int LaunchProgramForStatus(const char* const* argv, ProgramEndedFn onEnded, void* user);
// Reads what the children wrote, reaps those that ended and calls their
// handlers. The run loop calls it on a short tick while any child runs;
// tests may call it themselves.
void PollLaunchedPrograms();
// Children started and not yet reaped.
int CountLaunchedPrograms();

typedef void (*UrlFailedFn)(const std::string& url);

// Opens the address in the user's default browser through xdg-open, else
// `gio open`. False when neither could be started. The opener runs on its
// own; when it ends with a failure (no browser, an address it cannot hand
// on), onFailed (may be null) hears so on the main thread, with the address.
bool OpenUrl(const char* url, UrlFailedFn onFailed);

}  // namespace platform
