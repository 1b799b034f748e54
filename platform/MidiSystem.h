// The MIDI system: the ALSA sequencer device, which RtMidi's ALSA back end
// opens for every input it makes. A machine whose sequencer cannot be opened
// (a virtual machine or container without the device, a sandbox that hides
// it, a user not allowed to use it) has no MIDI system at all: like a
// machine without MIDI devices, it has no ports, and no restart brings one.
// Any other failure to open it (no file descriptors left, an interrupted
// call) is a passing fault of a system that is there.
//
// The device is /dev/snd/seq; LUMIVEX_MIDI_SEQUENCER names another, so tests
// can stand for a machine with a sequencer or without one.
#pragma once

namespace platform {

// True when the sequencer opens, or fails for a passing reason. False when
// the machine has no MIDI system; reason (when not null) then holds the
// device and why it cannot be opened, at most size bytes with the end.
bool HasMidiSystem(char* reason, int size);

}  // namespace platform
