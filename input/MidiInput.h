// MIDI input: the one RtMidi input port the program listens to.
//
// Every RtMidi input is made with the default API, the client name "RtMidi
// Input Client" and a queue of 100 messages (unused: a callback is
// installed). RtMidi reports failures by exception; they are caught here, at
// its edge, printed, and shown as "Lumivex Warning" alerts. A machine with
// no MIDI system (platform/MidiSystem) is not asked at all: it has no ports,
// which a line on standard error explains, and nothing is shown. After any
// failure MIDI is closed: no input, `useMidi` 0.
//
// Everything here runs on the main thread; once a port is open, RtMidi calls
// OnMidiMessage (input/MidiMapping) on its own thread. Depends on
// input/MidiState, input/MidiMapping, platform/Alert and platform/MidiSystem.
#pragma once

class RtMidiIn;

extern RtMidiIn* midiIn;  // the open input, null when none

// The number of input ports, 0 on error.
int CountMidiInputPorts();
// Copies the name of a port into out (at most 255 bytes and a terminator);
// out is empty on error.
void GetMidiInputPortName(unsigned port, char* out);
// Opens the port (closing the current one first) and installs the callback.
// Returns 1 when the port is open, else 0 with MIDI closed. A negative port
// only closes. An open port starts with a program request equal to the theme
// shown, which asks for no change.
int OpenMidiInput(int port, int shownTheme);
void CloseMidiInput();
