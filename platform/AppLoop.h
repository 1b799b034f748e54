// The application's run loop: its entry, the loop itself and the repeating
// timers.
//
// Everything registered here is called on the main thread, from inside
// RunApplication. A tick of interval 0 (or any interval shorter than one loop
// turn) fires on every turn of the loop, so the frame tick runs as often as the
// loop allows; pacing is the engine's business. Window events (resize, keys,
// close) are dispatched by the same loop, see Window.h.
#pragma once

namespace platform {

typedef void (*TickFn)(void* user);
typedef void (*MainThreadFn)(void* user);

// Starts the video and event subsystems. Returns false, with a line on
// standard error, when no display can be opened.
bool InitApplication(const char* appName);

// Adds a repeating tick; returns its id, or -1 when the table is full.
int AddRepeatingTick(double intervalSeconds, TickFn fn, void* user);
void RemoveRepeatingTick(int id);

// Queues fn to run on the main thread at the next loop turn. Safe from any thread.
void PostToMainThread(MainThreadFn fn, void* user);

// Called once when the application is asked to end: the last window closed,
// SIGINT, SIGTERM or SIGHUP, or the display connection lost (then the
// process exits right after the handler). Otherwise the handler runs before
// RunApplication returns; it is the one close path of the program.
void SetQuitHandler(MainThreadFn fn, void* user);

// Runs the loop until RequestQuit or a quit event; returns the exit status.
int RunApplication();

// Runs one turn of the loop (events, posted callbacks, due ticks) without
// blocking. Tests and benchmarks drive the loop with it.
void PumpApplication();

// Asks the loop to end after the current turn. Safe from any thread.
void RequestQuit();

void ShutdownApplication();

}  // namespace platform
