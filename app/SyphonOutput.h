// Frame sharing: publishing the program's frames to other applications.
// The publishing server is not part of this build yet, so no server ever
// exists; the request flag is kept so the controls and the settings behave.
// Main thread only.
#pragma once
#include <cstdint>

struct SyphonServer;

extern uint8_t syphonEnabled;        // output requested; never saved
extern SyphonServer* syphonServer;   // null while output is off

// 1 on, 0 off, -1 query; returns syphonEnabled.
int32_t SetSyphonOutput(int32_t on);
// Stops and releases the server, for good, when the main window closes.
void StopSyphonOutput();
