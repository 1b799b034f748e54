// The MIDI state: what the MIDI thread's callback writes and the main thread
// reads on every tick. Each value is a single 32-bit atomic with relaxed
// ordering (a control value or a note flag read one tick late is harmless);
// the program-change request is one atomic value that the frame timer takes
// and resets to -1 in one exchange.
#pragma once
#include <atomic>

extern std::atomic<int> useMidi;                 // 1 while an input port is open
extern int midiPortNumber;                       // chosen input port, -1 none
extern std::atomic<int> midiControlKind[3];      // live kind of each control
extern std::atomic<int> midiControlNumber[3];    // live controller number (kind 176)
extern std::atomic<float> midiControlValue[3];   // the three control values
extern std::atomic<int> midiNoteState[128];      // 1 while note n is held
extern std::atomic<int> midiProgramRequest;      // last program received, -1 when taken
extern int midiControlCode[3];                   // saved kinds ("midiControlCode0..2")
extern int midiKeyValue[3];                      // saved controller numbers ("midiKeyValue0..2")
