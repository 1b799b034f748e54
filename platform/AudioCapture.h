// Capture of the default audio input through SDL's audio subsystem, which picks
// PulseAudio, PipeWire or ALSA at run time (SDL_AUDIODRIVER chooses another).
//
// The input is the sound server's default source; the user chooses it, a
// monitor of what is playing included, in the desktop's sound settings, and
// the stream shows there under the program's name. Samples arrive as 32-bit
// floats, interleaved, in buffers of exactly the frame count asked for: SDL
// re-blocks whatever the server delivers, so the callback never sees a short
// buffer. The device opens paused; the callback runs on SDL's audio thread
// from the first start until the input is closed.
#pragma once

namespace platform {

struct AudioInput;

struct AudioInputFormat {
  int sampleRate;
  int channels;
  int frames;  // frames in every callback
};

// samples holds frames × channels interleaved floats; called on the audio thread.
typedef void (*AudioInputCallback)(void* user, const float* samples, int frames);

enum AudioInputFailure {
  kAudioInputOpened = 0,
  kAudioInputNoDriver = 1,  // no audio back end could be started
  kAudioInputNoDevice = 2,  // the back end runs but has no usable input
};

// Opens the default input, paused, with no callback yet. Null on failure, with
// the reason in *failure (may be null) and SDL's text in LastAudioInputError.
AudioInput* OpenDefaultAudioInput(int frames, AudioInputFailure* failure);
const char* LastAudioInputError();

AudioInputFormat GetAudioInputFormat(const AudioInput* input);

// The input's name as the sound server shows it; 0 when it cannot be known
// (the name is then left as an empty string). size includes the terminator.
int ReadAudioInputName(const AudioInput* input, char* name, int size);

// Installs the callback; it never runs concurrently with this call.
void SetAudioInputCallback(AudioInput* input, AudioInputCallback callback, void* user);

void StartAudioInput(AudioInput* input);
void StopAudioInput(AudioInput* input);
bool IsAudioInputRunning(const AudioInput* input);

// Closes the device and waits for the audio thread to end, so whatever the
// callback wrote into may be freed once this returns. Null is ignored.
void CloseAudioInput(AudioInput* input);

}  // namespace platform
