/*
 * Turns choices made in the control records into the MIDI port and mapping state. Menu item i
 * stands for port i - 1, and InitMIDIMenu and ChangeMIDIInput must agree on that offset. The
 * per-control actions update the midiControlCode and midiKeyValue settings first, then copy them
 * into the atomics midiControlKind and midiControlNumber.
 */
#include "app/MidiMenu.h"

#include <cstdio>

#include "app/ThemeRegistry.h"
#include "input/MidiInput.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"

namespace {

// Items beyond the limit are dropped, and a long title is cut to 255 bytes plus the terminator.
void AddMenuItem(MidiPopupMenu* menu, const char* title) {
  if (menu->count >= kMidiMenuMaxItems) return;
  std::snprintf(menu->titles[menu->count], kMidiMenuTitleSize, "%s", title);
  menu->count++;
}

void SetMappingControlsEnabled(MidiControls* controls, bool enabled) {
  for (int k = 0; k < 3; k++) {
    controls->controlCodeMenu[k].enabled = enabled;
    // A controller number has meaning for the control-change kind only, so enabling the group
    // leaves the other kinds' fields disabled.
    controls->keyValueField[k].enabled =
        enabled &&
        midiControlKind[k].load(std::memory_order_relaxed) == kMidiKindControlChange;
  }
  controls->sensitivityEnabled = enabled;
}

}  // namespace

void InitMIDIMenu(MidiControls* controls) {
  MidiPopupMenu* menu = &controls->inputMenu;
  menu->count = 0;
  menu->selected = -1;
  AddMenuItem(menu, "None");
  int ports = CountMidiInputPorts();
  if (ports < 1) {
    midiPortNumber = -1;
    CloseMidiInput();
  } else {
    char name[kMidiMenuTitleSize];
    for (int p = 0; p < ports && menu->count < kMidiMenuMaxItems; p++) {
      GetMidiInputPortName((unsigned)p, name);
      AddMenuItem(menu, name);
    }
  }
  // With two ports count is 3: port 1 selects item 2, while a remembered port 2 gives item 3,
  // which is out of range, so nothing is selected and midiPortNumber stays 2.
  int item = midiPortNumber + 1;
  menu->selected = item >= 0 && item < menu->count ? item : -1;
}

void UpdateMIDIMenu(MidiControls* controls) { InitMIDIMenu(controls); }

void ChangeMIDIInput(MidiControls* controls) {
  int i = controls->inputMenu.selected;
  if (i < 0 || i >= controls->inputMenu.count) return;
  midiPortNumber = i - 1;
  if (i >= 1) {
    OpenMidiInput(i - 1, currentTheme);
    SetMappingControlsEnabled(controls, true);
  } else {
    CloseMidiInput();
    SetMappingControlsEnabled(controls, false);
  }
}

void ChangeMIDIControlCodeMenu(MidiControls* controls, int k) {
  if (k < 0 || k > 2) return;
  int i = controls->controlCodeMenu[k].selected;
  // An invalid selection keeps the previous code; the lines below still bring the field and the
  // published kind into line with it.
  if (i >= 0 && i < kMidiControlKindCount) midiControlCode[k] = midiControlKindCodes[i];
  bool controlChange = midiControlCode[k] == kMidiKindControlChange;
  controls->keyValueField[k].enabled = controlChange;
  midiControlKind[k].store(midiControlCode[k], std::memory_order_relaxed);
  if (controlChange) {
    midiControlNumber[k].store(midiKeyValue[k], std::memory_order_relaxed);
    controls->keyValueField[k].value = midiKeyValue[k];
  }
}

void ChangeMIDIKeyValue(MidiControls* controls, int k) {
  if (k < 0 || k > 2) return;
  // The setting keeps the number, so ChangeMIDIControlCodeMenu can put it back when control change
  // is chosen again.
  midiKeyValue[k] = controls->keyValueField[k].value;
  midiControlNumber[k].store(midiKeyValue[k], std::memory_order_relaxed);
}
