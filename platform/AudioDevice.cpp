#include "platform/AudioDevice.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace platform {

struct AudioDevice {
  SDL_AudioDeviceID id;
  AudioDirection direction;
  AudioDeviceFormat format;
  AudioDeviceCallback callback;  // read on the audio thread under SDL's device lock
  void* user;
  char name[256];
  bool named;
  std::atomic<uint64_t> buffers{0};  // written on the audio thread
};

namespace {

const char* kAppName = "Lumivex";

// SDL's subsystem counts are not safe to change from two threads at once,
// and the capture is looked for again on a worker. The lock is held only
// for what the opens share (the counts, and whether an open is under way),
// never through a device's open: that can hang (a driver reading a pipe
// with no writer, a sound server that does not answer), and the shutter on
// the main thread must not wait for it.
std::recursive_mutex deviceOpening;
// Device opens under way outside the lock; under the lock. SDL keeps every
// other open (and every listing of devices) waiting until one ends.
int opensUnderWay = 0;

// alsa-lib prints a line of its own for every step of a failed open (eight
// for a machine without a card); the failure reaches the caller through
// SDL's error text anyway, and a device looked for every few seconds would
// fill the terminal with them.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib is quiet while any open is under way. Under the lock.
void BeginQuietOpen() {
  if (opensUnderWay++ == 0) snd_lib_error_set_handler(IgnoreAlsaError);
}

void EndQuietOpen() {
  if (--opensUnderWay == 0) snd_lib_error_set_handler(nullptr);
}

void OnSdlAudio(void* userdata, Uint8* stream, int len) {
  AudioDevice* device = (AudioDevice*)userdata;
  device->buffers.fetch_add(1, std::memory_order_relaxed);
  if (!device->callback) {
    // SDL plays whatever the buffer holds.
    if (device->direction == kAudioPlayback) std::memset(stream, 0, (size_t)len);
    return;
  }
  int frameBytes = (int)sizeof(float) * device->format.channels;
  device->callback(device->user, (float*)stream, len / frameBytes);
}

void SetHintOnce(const char* name, const char* value) {
  if (!SDL_GetHint(name)) SDL_SetHint(name, value);
}

// The default device's name and preferred format, when the back end can tell
// them (PulseAudio and PipeWire can). Otherwise a back end listing exactly one
// device of the direction has that one as its default.
void ReadDefaultDeviceInfo(AudioDevice* device, SDL_AudioSpec* preferred) {
  int capture = device->direction == kAudioCapture;
  char* name = nullptr;
  if (SDL_GetDefaultAudioInfo(&name, preferred, capture) == 0) {
    if (name) {
      SDL_strlcpy(device->name, name, sizeof(device->name));
      device->named = true;
      SDL_free(name);
    }
    return;
  }
  SDL_zerop(preferred);
  if (SDL_GetNumAudioDevices(capture) == 1) {
    const char* only = SDL_GetAudioDeviceName(0, capture);
    if (only) {
      SDL_strlcpy(device->name, only, sizeof(device->name));
      device->named = true;
    }
  }
}

}  // namespace

void LockAudioDevices() { deviceOpening.lock(); }

void UnlockAudioDevices() { deviceOpening.unlock(); }

bool RunAudioDeviceOpen(bool (*open)(void* user), void* user) {
  std::lock_guard<std::recursive_mutex> held(deviceOpening);
  if (opensUnderWay > 0) return false;
  BeginQuietOpen();
  bool opened = open(user);
  EndQuietOpen();
  return opened;
}

AudioDevice* OpenDefaultAudioDevice(AudioDirection direction, int frames, AudioDeviceFailure* failure) {
  AudioDeviceFailure unused;
  if (!failure) failure = &unused;
  {
    std::lock_guard<std::recursive_mutex> held(deviceOpening);
    SetHintOnce(SDL_HINT_APP_NAME, kAppName);
    SetHintOnce(SDL_HINT_AUDIO_DEVICE_APP_NAME, kAppName);
    // Lets a monitor of an output be listed and chosen like any other input.
    SetHintOnce(SDL_HINT_AUDIO_INCLUDE_MONITORS, "1");
    BeginQuietOpen();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      EndQuietOpen();
      *failure = kAudioDeviceNoDriver;
      return nullptr;
    }
  }
  AudioDevice* device = new (std::nothrow) AudioDevice();
  SDL_AudioDeviceID id = 0;
  if (device) {
    device->direction = direction;
    SDL_AudioSpec preferred;
    ReadDefaultDeviceInfo(device, &preferred);

    SDL_AudioSpec wanted, obtained;
    SDL_zero(wanted);
    wanted.freq = preferred.freq > 0 ? preferred.freq : 48000;
    wanted.channels = preferred.channels > 0 && preferred.channels <= 8 ? preferred.channels : 2;
    wanted.format = AUDIO_F32SYS;
    wanted.samples = (Uint16)frames;
    wanted.callback = OnSdlAudio;
    wanted.userdata = device;
    // The rate and channel count may follow the device; the frame count may
    // not, since every buffer must hold exactly the frames the FFT was planned
    // for, or one whole buffer of the source an output plays.
    id = SDL_OpenAudioDevice(nullptr, direction == kAudioCapture, &wanted, &obtained,
                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    device->id = id;
    device->format.sampleRate = obtained.freq;
    device->format.channels = obtained.channels;
    device->format.frames = obtained.samples;
  } else {
    SDL_SetError("out of memory");
  }
  std::lock_guard<std::recursive_mutex> held(deviceOpening);
  EndQuietOpen();
  if (id == 0) {
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    *failure = kAudioDeviceNoDevice;
    return nullptr;
  }
  *failure = kAudioDeviceOpened;
  return device;
}

const char* LastAudioDeviceError() { return SDL_GetError(); }

// SDL's own thread, not a std::thread: SDL keeps its error text per thread,
// and frees it only for threads it started.
struct AudioDeviceOpening {
  SDL_Thread* thread = nullptr;
  AudioDirection direction = kAudioCapture;
  int frames = 0;
  std::atomic<bool> ended{false};
  AudioDevice* device = nullptr;
  AudioDeviceFailure failure = kAudioDeviceOpened;
  std::string error;
};

namespace {

int RunOpening(void* data) {
  AudioDeviceOpening* o = (AudioDeviceOpening*)data;
  o->device = OpenDefaultAudioDevice(o->direction, o->frames, &o->failure);
  if (!o->device) o->error = SDL_GetError();
  o->ended.store(true, std::memory_order_release);
  return 0;
}

}  // namespace

AudioDeviceOpening* StartOpeningDefaultAudioDevice(AudioDirection direction, int frames) {
  AudioDeviceOpening* o = new (std::nothrow) AudioDeviceOpening();
  if (!o) return nullptr;
  o->direction = direction;
  o->frames = frames;
  o->thread = SDL_CreateThread(RunOpening, "LumivexAudioOpen", o);
  if (!o->thread) {
    delete o;
    return nullptr;
  }
  return o;
}

bool HasAudioDeviceOpeningEnded(const AudioDeviceOpening* opening) {
  return opening->ended.load(std::memory_order_acquire);
}

AudioDevice* FinishOpeningAudioDevice(AudioDeviceOpening* opening, AudioDeviceFailure* failure, std::string* error) {
  SDL_WaitThread(opening->thread, nullptr);
  AudioDevice* device = opening->device;
  if (failure) *failure = opening->failure;
  if (error) *error = opening->error;
  delete opening;
  return device;
}

AudioDeviceFormat GetAudioDeviceFormat(const AudioDevice* device) { return device->format; }

int ReadAudioDeviceName(const AudioDevice* device, char* name, int size) {
  if (size <= 0) return 0;
  name[0] = 0;
  if (!device->named) return 0;
  SDL_strlcpy(name, device->name, (size_t)size);
  return 1;
}

void SetAudioDeviceCallback(AudioDevice* device, AudioDeviceCallback callback, void* user) {
  SDL_LockAudioDevice(device->id);
  device->callback = callback;
  device->user = user;
  SDL_UnlockAudioDevice(device->id);
}

void StartAudioDevice(AudioDevice* device) { SDL_PauseAudioDevice(device->id, 0); }

void StopAudioDevice(AudioDevice* device) { SDL_PauseAudioDevice(device->id, 1); }

bool IsAudioDeviceRunning(const AudioDevice* device) {
  return SDL_GetAudioDeviceStatus(device->id) == SDL_AUDIO_PLAYING;
}

// An open device reads as paused or playing; SDL marks one that its back end
// lost (a read or write that failed, the server's connection closed) as
// stopped, the same moment it posts its device-removed event.
bool IsAudioDeviceLost(const AudioDevice* device) {
  return SDL_GetAudioDeviceStatus(device->id) == SDL_AUDIO_STOPPED;
}

uint64_t CountAudioDeviceBuffers(const AudioDevice* device) {
  return device->buffers.load(std::memory_order_relaxed);
}

void CloseAudioDevice(AudioDevice* device) {
  if (!device) return;
  std::lock_guard<std::recursive_mutex> opening(deviceOpening);
  SDL_CloseAudioDevice(device->id);
  delete device;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
