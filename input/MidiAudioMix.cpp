// The held MIDI notes on top of the audio: each held note n raises entries n,
// n+128, n+256 and n+384 of every half of both arrays by midiSensitivity, on
// every tick. Entries the feed does not rewrite (a short device buffer, no
// capture at all) therefore keep growing while a note is held; they stop at
// the 32-bit limits.
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "input/SaturatingInt.h"

void MixMidiIntoAudio() {
  if (!useMidi.load(std::memory_order_relaxed)) return;
  int64_t amount[128];
  for (int n = 0; n < 128; n++)
    amount[n] = (int64_t)midiSensitivity * midiNoteState[n].load(std::memory_order_relaxed);
  for (int half = 0; half < kAudioEntries; half += kChannelEntries) {
    for (int j = 0; j < kChannelEntries; j++) {
      waveform[half + j] = SaturatingAdd(waveform[half + j], amount[j & 127]);
      spectrum[half + j] = SaturatingAdd(spectrum[half + j], amount[j & 127]);
    }
  }
}
