// Keeping the capture going when the sound system goes away and comes back.
//
// The capture object is made once, at start-up, on the default input, and on
// Linux that input belongs to a sound server (PulseAudio, PipeWire) that can
// end under the program, restarted when a Bluetooth device is switched or the
// user logs in again, or that was not running yet when the program started.
// The watch looks once per tick. An input SDL reports lost is let go, and
// the arrays hold the zeros of no input; while there is none, the default
// input is tried again every kInputRetryMs, without a line on standard
// output for each try, and once it opens the feed goes on from it. A try
// opens the device on a worker thread of its own: with no sound server, SDL
// falls back to ALSA, whose set-up takes milliseconds even on a machine
// without a card, and a frame must not wait for it; the watch takes up the
// try's outcome at the first look after it ended. An input
// whose buffers have stopped coming for kStalledInputMs while it runs is
// reported too, but kept: closing a stream whose server hangs would hang
// the program with it. When its buffers come again it is reported back; when
// its server goes, it is lost as above. Each change is reported once, for the
// caller to tell the user.
//
// Main thread only, beside AudioFeed::Update (the try's thread touches
// nothing but its own record). Depends on the capture classes and
// platform/AudioDevice.
#pragma once
#include <cstdint>
#include <string>

struct AudioFeed;
namespace platform {
struct AudioDeviceOpening;
}

constexpr int64_t kInputRetryMs = 3000;
constexpr int64_t kStalledInputMs = 5000;

enum AudioInputChange { kAudioInputSteady, kAudioInputLost, kAudioInputBack };

struct AudioInputWatch {
  bool missing = false;     // there is no input, and that was reported
  bool stalled = false;     // the input delivers nothing, and that was reported
  int64_t nextTryMs = 0;    // when to try the default input again
  uint64_t buffers = 0;     // the input's buffer count at the last look
  int64_t deliveredMs = 0;  // when that count was last seen to grow
  int64_t lookedMs = -1;    // the last look; -1 none yet
  platform::AudioDeviceOpening* trying = nullptr;  // a try under way or not yet taken up; owned
};

// What changed since the last look at nowMs (milliseconds of any steady
// clock). *detail is, for the user, why an input went, could not be opened or
// delivers nothing (and when it is looked for again), or the name of the
// input that came back; untouched when nothing changed.
AudioInputChange WatchAudioInput(AudioFeed* feed, int64_t nowMs, std::string* detail);
// Waits for a try under way and lets what it opened go; before the audio
// system ends. Null is ignored.
void StopWatchingAudioInput(AudioFeed* feed);
