// Short sounds played once, such as the screenshot's shutter: decoded whole
// into memory at load (MP3, WAV, OGG, whatever SDL_mixer reads), played on
// the default output device. The device is open only while there is
// something to play: opened by a load or a play, and closed once every
// sound has played out (kQuietCloseSeconds later), so no idle stream sits on
// the sound server and no audio thread mixes silence between sounds. A
// device the sound server lost (ended or restarted) is opened anew in the
// same way; the sounds are decoded again when the device that opens plays
// another format than the one they were decoded for. While the capture's
// device is being opened on a worker (the sound input looked for again),
// no output device opens: SDL would hold that open back until the
// capture's ends, which can take seconds, so a load or play that needs one
// fails at once and the next tries again. A sound already playing, or one
// played on a device still open, is not held up.
//
// Main thread only; the closing is looked for on a tick of the run loop.
// Depends on SDL2_mixer and platform/AppLoop.
#pragma once

namespace platform {

struct Sound;

// How long the device stays open after the last sound ended: the tail of a
// sound is still in the device's and the server's buffers when the mixer
// is done with it.
constexpr double kQuietCloseSeconds = 0.5;

// Null when the file is missing or unreadable, or no output device opens
// (alsa-lib's own error lines kept quiet meanwhile).
Sound* LoadSound(const char* path);
// Starts the sound on a free channel; false when none is free or no output
// device opens.
bool PlaySound(Sound* sound);
// Stops and frees it; null is ignored.
void FreeSound(Sound* sound);
// Whether the output device is open (a sound plays, or one ended less than
// kQuietCloseSeconds ago).
bool IsSoundOutputOpen();

}  // namespace platform
