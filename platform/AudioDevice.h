// The default audio input or output through SDL's audio subsystem, which picks
// PulseAudio, PipeWire or ALSA at run time (SDL_AUDIODRIVER chooses another).
//
// The input is the sound server's default source, the output its default
// sink; the user chooses them, a monitor of what is playing included, in the
// desktop's sound settings, and the streams show there under the program's
// name. Samples are 32-bit floats, interleaved, in buffers of exactly the
// frame count asked for: SDL re-blocks whatever the server uses, so the
// callback never sees a short buffer. A device opens paused; the callback
// runs on SDL's audio thread from the first start until the device is closed.
// alsa-lib's own error lines are kept quiet while a device opens.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct AudioDevice;

enum AudioDirection { kAudioCapture, kAudioPlayback };

struct AudioDeviceFormat {
  int sampleRate;
  int channels;
  int frames;  // frames in every callback
};

// samples holds frames × channels interleaved floats: what was captured, or
// the buffer to fill for playback. Called on the audio thread.
typedef void (*AudioDeviceCallback)(void* user, float* samples, int frames);

enum AudioDeviceFailure {
  kAudioDeviceOpened = 0,
  kAudioDeviceNoDriver = 1,  // no audio back end could be started
  kAudioDeviceNoDevice = 2,  // the back end runs but has no usable device
};

// Opens the default device of the direction, paused, with no callback yet (an
// output plays silence). Null on failure, with the reason in *failure (may be
// null) and SDL's text in LastAudioDeviceError.
AudioDevice* OpenDefaultAudioDevice(AudioDirection direction, int frames, AudioDeviceFailure* failure);
const char* LastAudioDeviceError();

AudioDeviceFormat GetAudioDeviceFormat(const AudioDevice* device);

// The device's name as the sound server shows it; 0 when it cannot be known
// (the name is then left as an empty string). size includes the terminator.
int ReadAudioDeviceName(const AudioDevice* device, char* name, int size);

// Installs the callback; it never runs concurrently with this call.
void SetAudioDeviceCallback(AudioDevice* device, AudioDeviceCallback callback, void* user);

void StartAudioDevice(AudioDevice* device);
void StopAudioDevice(AudioDevice* device);
bool IsAudioDeviceRunning(const AudioDevice* device);

// True once the device is gone for good: unplugged, or its sound server
// ended or was restarted. SDL then calls the callback no more and the device
// must be closed; the default device may be opened again once the server is
// back.
bool IsAudioDeviceLost(const AudioDevice* device);
// Buffers the callback has been given since the device opened, so a caller
// can tell a stream that stopped delivering without being reported lost.
uint64_t CountAudioDeviceBuffers(const AudioDevice* device);

// Closes the device and waits for the audio thread to end, so whatever the
// callback touched may be freed once this returns. Null is ignored.
void CloseAudioDevice(AudioDevice* device);

// The same open on a thread of its own, for a caller that must not wait for
// it (a sound system's set-up can take milliseconds even when it fails). Null
// when no thread could be started.
struct AudioDeviceOpening;
AudioDeviceOpening* StartOpeningDefaultAudioDevice(AudioDirection direction, int frames);
// Whether the open has ended, with a device or without.
bool HasAudioDeviceOpeningEnded(const AudioDeviceOpening* opening);
// Waits for the open to end and frees the record: the device, or null with
// the reason in *failure and SDL's text in *error (either may be null).
AudioDevice* FinishOpeningAudioDevice(AudioDeviceOpening* opening, AudioDeviceFailure* failure, std::string* error);

// Opening and closing may run on any thread. Other code that starts or ends
// SDL's audio, or closes a device by other means (the mixer), holds this
// lock meanwhile; it may be taken again by the same thread. It is never
// held through a device's open.
void LockAudioDevices();
void UnlockAudioDevices();

// Runs open, which opens a device by other means (the mixer) and may start
// SDL's audio, as the opens here run: with the lock held and alsa-lib quiet.
// false without running it while another thread is opening a device: SDL
// would hold this open back until that one ends, however long it hangs.
bool RunAudioDeviceOpen(bool (*open)(void* user), void* user);

}  // namespace platform
