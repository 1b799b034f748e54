// The application's run loop: its entry, the loop itself and the repeating
// timers.
//
// Everything registered here is called on the main thread, from inside
// RunApplication. A tick of interval 0 (or any interval shorter than one loop
// turn) fires on every turn of the loop, so the frame tick runs as often as the
// loop allows; pacing is the engine's business. A tick with nothing to do says
// so (SetTickIdle), and the loop then waits for events, posted callbacks and
// the other ticks instead of spinning for it. Window events (resize, keys,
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
// An idle tick still fires when due, on every turn the loop makes, but the
// loop does not turn for it: the tick says idle when it had nothing to do
// and busy again when it has.
void SetTickIdle(int id, bool idle);
// Whether a busy tick other than id fires at least as often as id: the loop
// then turns at id's rate whatever id says.
bool HasFasterBusyTick(int id);
// Seconds since the loop last took an event (any input, window or quit
// event, or a posted callback's wake-up) or ran a posted callback.
double GetSecondsSinceActivity();
// How long the loop, turning now, would wait for events before the next
// turn, in milliseconds: 0 while a busy tick is due, else until the nearest
// busy tick, at most 100 (signals are looked at this often).
int GetLoopWaitMs();

// Queues fn to run on the main thread at the next loop turn, ending the
// loop's wait for events. Safe from any thread.
void PostToMainThread(MainThreadFn fn, void* user);

// Called once when the application is asked to end: the last window closed,
// SIGINT, SIGTERM or SIGHUP. The handler runs before RunApplication returns;
// it is the one close path of the program.
//
// A signal while a quit is pending or the handler runs hurries the ending:
// the close path goes on to the end of its save (BeginCloseSave ..
// EndCloseSave, or the handler's end when it has none) and the process ends
// there, skipping what follows; past the save it ends at once. A hurried
// close is waited for as long as it moves, however slowly a busy machine
// lets it: one that stands still for 3 s before its save (no loop turn, no
// stage taken, no processor time spent by its thread) is stuck and ends
// without it, and so does one whose thread spins for 10 s of processor time
// without a step; a save under way is waited for. So the handler asks the
// display nothing before its save: a server that is slow to answer would
// pass for a stuck close. A further signal ends the process at once
// whatever the stage, and so does the handler entered again from inside
// itself.
//
// Every ending's exit status says whether the settings were kept: 0 when the
// save succeeded (or a close path without one ran to its end), 1 when it
// failed or the ending cut it short.
void SetQuitHandler(MainThreadFn fn, void* user);

// The quit handler's save: begun, then ended with whether it succeeded.
// Outside the close path both do nothing. In a hurried close EndCloseSave
// does not return: the process ends there.
void BeginCloseSave();
void EndCloseSave(bool saved);

// Called instead of the quit handler when the display connection is lost, on
// the thread that noticed, unless the quit handler already finished. It may
// do only what needs no display (record what is known, save); the process
// then exits, with the status above, without destroying any window or GL
// context, since the connection they belong to is gone.
void SetDisplayLostHandler(MainThreadFn fn, void* user);

// Runs the loop until RequestQuit or a quit event; returns the exit status.
int RunApplication();

// Runs one turn of the loop (events, posted callbacks, due ticks) without
// blocking. Tests and benchmarks drive the loop with it.
void PumpApplication();

// Asks the loop to end after the current turn. Safe from any thread.
void RequestQuit();

void ShutdownApplication();

}  // namespace platform
