#include "input/MidiMapping.h"

#include <cstddef>

#include "input/AudioFeed.h"
#include "input/MidiState.h"

const int midiControlKindCodes[kMidiControlKindCount] = {
    kMidiKindNoteNumber, kMidiKindVelocity, kMidiKindAfterTouch, kMidiKindPitchBend,
    kMidiKindControlChange};
const char* const midiControlKindTitles[kMidiControlKindCount] = {
    "Note On", "Velocity On", "AfterTouch", "Pitch/Bend", "Control Change"};

int GetMidiControlKindItem(int code) {
  for (int i = 0; i < kMidiControlKindCount; i++)
    if (midiControlKindCodes[i] == code) return i;
  return -1;
}

void ResetMidiMapping(int shownTheme) {
  useMidi.store(0, std::memory_order_relaxed);
  midiPortNumber = -1;
  midiSensitivity = 50;
  static const int kinds[3] = {kMidiKindNoteNumber, kMidiKindVelocity, kMidiKindVelocity};
  for (int k = 0; k < 3; k++) {
    midiControlValue[k].store(0.3f, std::memory_order_relaxed);
    midiControlKind[k].store(kinds[k], std::memory_order_relaxed);
    midiControlNumber[k].store(21 + k, std::memory_order_relaxed);
  }
  midiProgramRequest.store(shownTheme);
  for (auto& note : midiNoteState) note.store(0, std::memory_order_relaxed);
}

namespace {

// Controls 0 and 1 keep a floor of 0.05; control 2 takes the bare value.
void StoreControlValue(int k, float x) {
  midiControlValue[k].store(k < 2 ? 0.05f + x : x, std::memory_order_relaxed);
}

void SetControlsOfKind(int kind, unsigned char dataByte) {
  float x = dataByte / 127.0f;
  for (int k = 0; k < 3; k++)
    if (midiControlKind[k].load(std::memory_order_relaxed) == kind) StoreControlValue(k, x);
}

// The bytes a message of status s must have, 0 for the statuses we ignore.
size_t GetNeededLength(unsigned char s) {
  switch (s & 0xF0) {
    case 0x80: return 2;  // note off: the velocity is not used
    case 0x90: return 3;
    case 0xB0: return 3;
    case 0xC0: return s == 0xC0 ? 2 : 0;  // program change on channel 1 only
    case 0xD0: return 2;
    case 0xE0: return 3;
    default: return 0;  // data bytes, polyphonic pressure, system messages
  }
}

}  // namespace

void OnMidiMessage(double, std::vector<unsigned char>* message, void*) {
  if (!message || message->empty()) return;
  const unsigned char* m = message->data();
  size_t needed = GetNeededLength(m[0]);
  if (needed == 0 || message->size() < needed) return;
  // A data byte with its top bit set is no MIDI data: such a message would
  // index past the note states, so it is dropped whole.
  for (size_t i = 1; i < needed; i++)
    if (m[i] > 127) return;

  switch (m[0] & 0xF0) {
    case 0xC0:
      midiProgramRequest.store(m[1]);
      break;
    case 0xB0: {
      float x = m[2] / 127.0f;
      for (int k = 0; k < 3; k++)
        if (midiControlKind[k].load(std::memory_order_relaxed) == kMidiKindControlChange &&
            midiControlNumber[k].load(std::memory_order_relaxed) == m[1])
          StoreControlValue(k, x);
      break;
    }
    case 0x90:
      SetControlsOfKind(kMidiKindNoteNumber, m[1]);
      SetControlsOfKind(kMidiKindVelocity, m[2]);
      // Velocity 0 counts as held too: the note stays on until its note-off.
      midiNoteState[m[1]].store(1, std::memory_order_relaxed);
      break;
    case 0x80:
      for (int k = 0; k < 3; k++) {
        int kind = midiControlKind[k].load(std::memory_order_relaxed);
        if (kind == kMidiKindNoteNumber || kind == kMidiKindVelocity)
          StoreControlValue(k, 0.0f);
      }
      midiNoteState[m[1]].store(0, std::memory_order_relaxed);
      break;
    case 0xD0:
      SetControlsOfKind(kMidiKindAfterTouch, m[1]);
      break;
    case 0xE0:
      // Only the high byte drives the control; the low byte is too fine to see.
      SetControlsOfKind(kMidiKindPitchBend, m[2]);
      break;
  }
}
