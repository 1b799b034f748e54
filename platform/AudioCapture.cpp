#include "platform/AudioCapture.h"

#include <SDL.h>

#include <cstring>
#include <new>

namespace platform {

struct AudioInput {
  SDL_AudioDeviceID device;
  AudioInputFormat format;
  AudioInputCallback callback;  // read on the audio thread under SDL's device lock
  void* user;
  char name[256];
  bool named;
};

namespace {

const char* kAppName = "Lumivex";

void OnSdlAudio(void* userdata, Uint8* stream, int len) {
  AudioInput* input = (AudioInput*)userdata;
  if (!input->callback) return;
  int frameBytes = (int)sizeof(float) * input->format.channels;
  input->callback(input->user, (const float*)stream, len / frameBytes);
}

void SetHintOnce(const char* name, const char* value) {
  if (!SDL_GetHint(name)) SDL_SetHint(name, value);
}

// The default input's name and preferred format, when the back end can tell
// them (PulseAudio and PipeWire can). Otherwise a back end listing exactly one
// input has that one as its default.
void ReadDefaultInputInfo(AudioInput* input, SDL_AudioSpec* preferred) {
  char* name = nullptr;
  if (SDL_GetDefaultAudioInfo(&name, preferred, 1) == 0) {
    if (name) {
      SDL_strlcpy(input->name, name, sizeof(input->name));
      input->named = true;
      SDL_free(name);
    }
    return;
  }
  SDL_zerop(preferred);
  if (SDL_GetNumAudioDevices(1) == 1) {
    const char* only = SDL_GetAudioDeviceName(0, 1);
    if (only) {
      SDL_strlcpy(input->name, only, sizeof(input->name));
      input->named = true;
    }
  }
}

}  // namespace

AudioInput* OpenDefaultAudioInput(int frames, AudioInputFailure* failure) {
  AudioInputFailure unused;
  if (!failure) failure = &unused;
  SetHintOnce(SDL_HINT_APP_NAME, kAppName);
  SetHintOnce(SDL_HINT_AUDIO_DEVICE_APP_NAME, kAppName);
  // Lets a monitor of an output be listed and chosen like any other input.
  SetHintOnce(SDL_HINT_AUDIO_INCLUDE_MONITORS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *failure = kAudioInputNoDriver;
    return nullptr;
  }
  AudioInput* input = new (std::nothrow) AudioInput();
  if (!input) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetError("out of memory");
    *failure = kAudioInputNoDevice;
    return nullptr;
  }
  SDL_AudioSpec preferred;
  ReadDefaultInputInfo(input, &preferred);

  SDL_AudioSpec wanted, obtained;
  SDL_zero(wanted);
  wanted.freq = preferred.freq > 0 ? preferred.freq : 48000;
  wanted.channels = preferred.channels > 0 && preferred.channels <= 8 ? preferred.channels : 2;
  wanted.format = AUDIO_F32SYS;
  wanted.samples = (Uint16)frames;
  wanted.callback = OnSdlAudio;
  wanted.userdata = input;
  // The rate and channel count may follow the device; the frame count may
  // not, since every buffer must hold exactly the frames the FFT was planned for.
  input->device = SDL_OpenAudioDevice(nullptr, 1, &wanted, &obtained,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (input->device == 0) {
    delete input;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    *failure = kAudioInputNoDevice;
    return nullptr;
  }
  input->format.sampleRate = obtained.freq;
  input->format.channels = obtained.channels;
  input->format.frames = obtained.samples;
  *failure = kAudioInputOpened;
  return input;
}

const char* LastAudioInputError() { return SDL_GetError(); }

AudioInputFormat GetAudioInputFormat(const AudioInput* input) { return input->format; }

int ReadAudioInputName(const AudioInput* input, char* name, int size) {
  if (size <= 0) return 0;
  name[0] = 0;
  if (!input->named) return 0;
  SDL_strlcpy(name, input->name, (size_t)size);
  return 1;
}

void SetAudioInputCallback(AudioInput* input, AudioInputCallback callback, void* user) {
  SDL_LockAudioDevice(input->device);
  input->callback = callback;
  input->user = user;
  SDL_UnlockAudioDevice(input->device);
}

void StartAudioInput(AudioInput* input) { SDL_PauseAudioDevice(input->device, 0); }

void StopAudioInput(AudioInput* input) { SDL_PauseAudioDevice(input->device, 1); }

bool IsAudioInputRunning(const AudioInput* input) {
  return SDL_GetAudioDeviceStatus(input->device) == SDL_AUDIO_PLAYING;
}

void CloseAudioInput(AudioInput* input) {
  if (!input) return;
  SDL_CloseAudioDevice(input->device);
  delete input;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
