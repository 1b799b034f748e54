// The audio feed: the bridge from the capture classes to the themes.
//
// Once per tick, on the main thread, AudioFeed::Update copies the last input
// buffer and its spectrum out of the capture object and scales them into the
// two shared arrays; MixMidiIntoAudio then adds the held MIDI notes, and the
// theme's Update reads the result. Apart from these two only SetAudioSource
// writes the arrays (it zeroes them).
//
//   waveform: entry i of a half = (int)(sample i × audioSensitivity) + 128.
//   spectrum: entries 2i and 2i+1 of a half = 19 (left) or 20 (right) ×
//             (int)(spectrum value i × audioSensitivity); value 0 is the sum
//             term, the last value of a block the Nyquist term.
// Left half 0..511, right half 512..1023; a mono input fills both halves from
// its one channel. Silence gives 128 and 0. Conversions truncate toward zero
// and saturate at the 32-bit limits.
#pragma once
#include <cstdint>

#include "input/AudioInputWatch.h"

struct AuralithEnvironmentManager;
struct AuralithBufferList;

// The size of each array, the entries of one channel's half, and the value a
// waveform entry holds in silence.
enum { kAudioEntries = 1024, kChannelEntries = 512, kWaveformRest = 128 };

extern int32_t waveform[kAudioEntries];
extern int32_t spectrum[kAudioEntries];

// Settings keys "audioSource", "audioSensitivity", "midiSensitivity".
extern int audioSource;       // stored and saved; capture always uses the default input
extern int audioSensitivity;  // 1..1024 once loaded, default 512
extern int midiSensitivity;   // what one held MIDI note adds, default 50

struct AudioFeed {
  uint32_t maxFrames;                   // frames used per tick, at most
  AuralithEnvironmentManager* manager;  // owned; null when capture failed
  AudioInputWatch inputWatch;           // see WatchAudioInput

  // Creates the environment manager, which starts capture.
  explicit AudioFeed(uint32_t frameLimit);
  // Adopts a manager set up by other means.
  AudioFeed(uint32_t frameLimit, AuralithEnvironmentManager* existing);

  // Fills the arrays from the capture object; false when there is no manager.
  bool Update();
};

extern AudioFeed* audioFeed;               // created by the first non-query SetAudioSource
extern float* spectrumBuffer;              // the feed's copy of the spectrum blocks
extern AuralithBufferList* sampleBuffer;   // the feed's copy of the render buffers

// -1 queries. Any other value is stored, both arrays are zeroed, and the feed
// is created when there is none. Returns audioSource.
int SetAudioSource(int source);
// -1 queries; any other value is stored as it is. Return the value.
int SetAudioSensitivity(int sensitivity);
int SetMidiSensitivity(int sensitivity);

// While useMidi is set, every entry j of each half of both arrays grows by
// midiSensitivity × midiNoteState[j mod 128].
void MixMidiIntoAudio();
