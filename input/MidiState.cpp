/*
 * Gives the MIDI state its start values, which match ResetMidiMapping's defaults except the
 * program request: -1, none waiting.
 */
#include "input/MidiState.h"

std::atomic<int> useMidi{0};
int midiPortNumber = -1;
std::atomic<int> midiControlKind[3] = {{144}, {1442}, {1442}};
std::atomic<int> midiControlNumber[3] = {{21}, {22}, {23}};
std::atomic<float> midiControlValue[3] = {{0.3f}, {0.3f}, {0.3f}};
std::atomic<int> midiNoteState[128] = {};
std::atomic<int> midiProgramRequest{-1};
// Plain ints, since OnMidiMessage reads only the atomic kinds and numbers above.
int midiControlCode[3] = {144, 1442, 1442};
int midiKeyValue[3] = {21, 22, 23};
