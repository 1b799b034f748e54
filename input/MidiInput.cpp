#include "input/MidiInput.h"

#include <rtmidi/RtMidi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "input/MidiMapping.h"
#include "input/MidiState.h"
#include "platform/Alert.h"
#include "platform/MidiSystem.h"

RtMidiIn* midiIn = nullptr;

namespace {

const char* const kClientName = "RtMidi Input Client";
const char* const kPortName = "RtMidi Input";
const unsigned kQueueSize = 100;

void ShowMidiWarning(const char* text) {
  static const char* const buttons[] = {"Close"};
  platform::ShowAlert("Lumivex Warning", text, buttons, 1);
}

// A machine without a MIDI system has no ports, as one without MIDI devices;
// that is no error to alert about, only a line for whoever looks. The menu
// scans the ports each time it is built, and no scan can change the answer,
// so the line is said once, and again only for another reason.
bool FindMidiSystem() {
  static std::string toldReason;
  char reason[300];
  if (platform::HasMidiSystem(reason, (int)sizeof reason)) return true;
  if (toldReason == reason) return false;
  toldReason = reason;
  std::fprintf(stderr, "Lumivex: no MIDI system (%s), so no MIDI ports\n", reason);
  return false;
}

}  // namespace

int CountMidiInputPorts() {
  if (!FindMidiSystem()) return 0;
  try {
    RtMidiIn probe(RtMidi::UNSPECIFIED, kClientName, kQueueSize);
    return (int)probe.getPortCount();
  } catch (RtMidiError& error) {
    error.printMessage();
    ShowMidiWarning("An error occurred enumerating MIDI port, please restart and retry");
    return 0;
  }
}

void GetMidiInputPortName(unsigned port, char* out) {
  out[0] = '\0';
  if (!FindMidiSystem()) return;
  try {
    RtMidiIn probe(RtMidi::UNSPECIFIED, kClientName, kQueueSize);
    std::string name = probe.getPortName(port);
    std::snprintf(out, 256, "%s", name.c_str());
  } catch (RtMidiError& error) {
    error.printMessage();
    ShowMidiWarning("An error occurred getting MIDI port name, please restart and retry");
    out[0] = '\0';
  }
}

int OpenMidiInput(int port, int shownTheme) {
  if (port < 0) {
    CloseMidiInput();
    return 0;
  }
  if (midiIn) CloseMidiInput();
  try {
    // No MIDI system is no ports: any port is beyond the count.
    if (FindMidiSystem()) midiIn = new RtMidiIn(RtMidi::UNSPECIFIED, kClientName, kQueueSize);
    if (midiIn && (unsigned)port < midiIn->getPortCount()) {
      midiIn->openPort((unsigned)port, kPortName);
      std::printf("\nDevice MIDI: %s", midiIn->getPortName((unsigned)port).c_str());
      std::fflush(stdout);
      // A port that did not open gets no callback and leaves MIDI off, so
      // nothing claims an input that delivers nothing.
      if (midiIn->isPortOpen()) {
        midiIn->setCallback(OnMidiMessage, nullptr);
        midiIn->ignoreTypes(true, true, true);
        useMidi.store(1, std::memory_order_relaxed);
        midiProgramRequest.store(shownTheme);
        return 1;
      }
      ShowMidiWarning("Unable to open selected MIDI port, please restart and retry");
    } else {
      std::printf("\nNo input ports available!");
      std::fflush(stdout);
    }
  } catch (RtMidiError& error) {
    error.printMessage();
    ShowMidiWarning("Unable to open selected MIDI port, please restart and retry");
  }
  CloseMidiInput();
  return 0;
}

// Deleting the input closes its port and joins RtMidi's thread, so no callback
// runs once midiIn is cleared.
void CloseMidiInput() {
  delete midiIn;
  midiIn = nullptr;
  useMidi.store(0, std::memory_order_relaxed);
}
