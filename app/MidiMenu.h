// The MIDI controls of the remote panel and the delegate's actions on them.
//
// The controls are plain records (item titles, selection, enabled state and a
// field's number), so the actions work the same whatever widgets show them:
// a panel binds its widgets to a MidiControls record, writes a user's choice
// into it (the chosen item, the typed number) and then calls the action,
// which updates the MIDI state and the other controls' records.
//
//   inputMenu           "None", then one item per input port
//   controlCodeMenu[k]  the five kinds, in the order of midiControlKindCodes
//   keyValueField[k]    controller number of control k (kind 176 only)
//   sensitivityEnabled  the MIDI sensitivity slider
//
// Main thread only. Depends on input/MidiInput, input/MidiMapping,
// input/MidiState.
#pragma once

constexpr int kMidiMenuMaxItems = 64;  // "None" and up to 63 ports
constexpr int kMidiMenuTitleSize = 256;

struct MidiPopupMenu {
  char titles[kMidiMenuMaxItems][kMidiMenuTitleSize];
  int count;     // items in use
  int selected;  // chosen item, -1 none
  bool enabled;
};

struct MidiNumberField {
  int value;
  bool enabled;
};

struct MidiControls {
  MidiPopupMenu inputMenu;
  MidiPopupMenu controlCodeMenu[3];
  MidiNumberField keyValueField[3];
  bool sensitivityEnabled;
};

// Refills the input menu from the ports and selects the item of
// midiPortNumber ("None" for -1). With no port, MIDI is closed and
// midiPortNumber becomes -1.
void InitMIDIMenu(MidiControls* controls);
// The rescan button: the same as InitMIDIMenu.
void UpdateMIDIMenu(MidiControls* controls);
// The input menu's action for its selected item: opens that port ("None"
// closes) and enables or disables the mapping controls to match.
void ChangeMIDIInput(MidiControls* controls);
// Kind menu k's action for its selected item (k = 0, 1, 2).
void ChangeMIDIControlCodeMenu(MidiControls* controls, int k);
// Key-value field k's action: its number becomes controller number k.
void ChangeMIDIKeyValue(MidiControls* controls, int k);

inline void ChangeMIDIControlCodeMenu0(MidiControls* c) { ChangeMIDIControlCodeMenu(c, 0); }
inline void ChangeMIDIControlCodeMenu1(MidiControls* c) { ChangeMIDIControlCodeMenu(c, 1); }
inline void ChangeMIDIControlCodeMenu2(MidiControls* c) { ChangeMIDIControlCodeMenu(c, 2); }
inline void ChangeMIDIKeyValue0(MidiControls* c) { ChangeMIDIKeyValue(c, 0); }
inline void ChangeMIDIKeyValue1(MidiControls* c) { ChangeMIDIKeyValue(c, 1); }
inline void ChangeMIDIKeyValue2(MidiControls* c) { ChangeMIDIKeyValue(c, 2); }
