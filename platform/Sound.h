// Short sounds played once, such as the screenshot's shutter: decoded whole
// into memory at load (MP3, WAV, OGG, whatever SDL_mixer reads), played on
// the default output device. The device is opened with the first sound and
// closed with the last one freed; one the sound server lost (ended or
// restarted) is opened again when a sound is next played, the sounds
// decoded again if the new device plays another format.
//
// Main thread only. Depends on SDL2_mixer.
#pragma once

namespace platform {

struct Sound;

// Null when the file is missing or unreadable, or no output device opens.
Sound* LoadSound(const char* path);
// Starts the sound on a free channel; false when none is free or no output
// device opens.
bool PlaySound(Sound* sound);
// Stops and frees it; null is ignored.
void FreeSound(Sound* sound);

}  // namespace platform
