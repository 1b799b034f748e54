// MIDI mapping: how incoming MIDI messages become the three control values,
// the 128 note states and the program-change request of the MIDI state.
//
// Each of the three controls is driven by one kind of message, chosen by the
// user. The kinds are the interface's own codes, not status bytes (1442, note
// velocity, stands apart from the status-like codes):
//   144 note number, 1442 note velocity, 208 channel pressure,
//   224 pitch-bend high byte, 176 one control-change controller.
// A value x of 0..1 is stored as 0.05 + x by controls 0 and 1 and as x by
// control 2, so the first two never fall to zero while a note is held.
//
// OnMidiMessage runs on the MIDI thread; it only stores single relaxed atomics
// and never allocates or locks. Depends on input/MidiState.
#pragma once
#include <vector>

enum MidiControlKindCode {
  kMidiKindNoteNumber = 144,
  kMidiKindVelocity = 1442,
  kMidiKindAfterTouch = 208,
  kMidiKindPitchBend = 224,
  kMidiKindControlChange = 176,
};

// The kinds in the order of the interface's kind menus, with their titles.
constexpr int kMidiControlKindCount = 5;
extern const int midiControlKindCodes[kMidiControlKindCount];
extern const char* const midiControlKindTitles[kMidiControlKindCount];
// The menu item of a kind code, -1 for a code no item has.
int GetMidiControlKindItem(int code);

// The start values of the whole MIDI state: closed, no port, default kinds and
// controller numbers, control values 0.3, no note held, and a program request
// equal to the theme shown (which asks for no change).
void ResetMidiMapping(int shownTheme);

// The input callback (RtMidi's callback type): the time stamp and user data
// are not used. Empty, short or malformed messages change nothing.
void OnMidiMessage(double timeStamp, std::vector<unsigned char>* message, void* userData);
