#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "platform/AppLoop.h"
#include "platform/AudioDevice.h"

namespace platform {

struct Sound {
  Mix_Chunk* chunk;
  std::string path;
  int format;  // the output format the chunk was converted to (see outputFormat)
};

namespace {

// The capture may be opening or closing its device on a worker meanwhile.
// Held only while SDL's audio is started or ended and the mixer's device
// closed; the mixer's open runs through RunAudioDeviceOpen. Playing and
// looking at the mixer touch nothing the capture does.
struct DevicesHeld {
  DevicesHeld() { LockAudioDevices(); }
  ~DevicesHeld() { UnlockAudioDevices(); }
};

// SDL numbers open devices from 1 up to this.
constexpr int kAudioDeviceIds = 16;

int loadedSounds = 0;
bool mixerOpen = false;
// The mixer's device, 0 when it could not be told.
SDL_AudioDeviceID mixerDevice = 0;
// Moves each time the mixer opens with another rate, sample format or
// channel count than before: chunks are converted to the format at load.
int outputFormat = 0;
int openedRate = 0, openedChannels = 0;
Uint16 openedSampleFormat = 0;

// Looks for the end of the sounds while the device is open; -1 none.
constexpr double kQuietLookSeconds = 0.1;
int quietTick = -1;
// When the mixer was first seen with nothing playing; 0 while it plays.
Uint64 quietSinceMs = 0;

// The mixer does not say which device it opened; it is the one that reads
// playing once it opened and read stopped (closed, or lost) before. The
// mixer opens only while no other device is opening, so no other opens
// meanwhile.
SDL_AudioDeviceID FindOpenedDevice(const SDL_AudioStatus* before) {
  SDL_AudioDeviceID found = 0;
  for (int id = 1; id <= kAudioDeviceIds; id++) {
    if (before[id - 1] != SDL_AUDIO_STOPPED || SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_PLAYING) continue;
    if (found) return 0;
    found = id;
  }
  return found;
}

// Under RunAudioDeviceOpen.
bool OpenMixerNow() {
  SDL_AudioStatus before[kAudioDeviceIds];
  for (int id = 1; id <= kAudioDeviceIds; id++) before[id - 1] = SDL_GetAudioDeviceStatus(id);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
  mixerOpen = true;
  mixerDevice = FindOpenedDevice(before);
  int rate = 0, channels = 0;
  Uint16 sampleFormat = 0;
  Mix_QuerySpec(&rate, &sampleFormat, &channels);
  if (rate != openedRate || sampleFormat != openedSampleFormat || channels != openedChannels) outputFormat++;
  openedRate = rate;
  openedSampleFormat = sampleFormat;
  openedChannels = channels;
  return true;
}

// While the capture's device is being opened on a worker, SDL would make
// this open wait for that one, however long it takes: the sound is not
// played then, and the next one tries again.
bool OpenMixer() {
  return RunAudioDeviceOpen([](void*) { return OpenMixerNow(); }, nullptr);
}

void StopLookingForQuiet() {
  if (quietTick >= 0) RemoveRepeatingTick(quietTick);
  quietTick = -1;
  quietSinceMs = 0;
}

void CloseMixer() {
  if (mixerOpen) {
    DevicesHeld held;
    Mix_CloseAudio();
  }
  mixerOpen = false;
  mixerDevice = 0;
  StopLookingForQuiet();
}

// The tick never keeps the loop turning: it is looked at whenever the loop
// turns anyway, at least every 100 ms.
void OnQuietTick(void*) {
  if (!mixerOpen) {
    StopLookingForQuiet();
    return;
  }
  if (Mix_Playing(-1) > 0) {
    quietSinceMs = 0;
    return;
  }
  Uint64 now = SDL_GetTicks64();
  if (quietSinceMs == 0) quietSinceMs = now;
  if ((double)(now - quietSinceMs) >= kQuietCloseSeconds * 1000) CloseMixer();
}

void LookForQuiet() {
  quietSinceMs = 0;
  if (quietTick >= 0) return;
  quietTick = AddRepeatingTick(kQuietLookSeconds, OnQuietTick, nullptr);
  SetTickIdle(quietTick, true);
}

// Under RunAudioDeviceOpen.
bool StartOutput() {
  // The audio subsystem counts its users: capture keeps its own share.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  Mix_Init(MIX_INIT_MP3);
  if (!OpenMixerNow()) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

bool OpenOutput() {
  if (loadedSounds > 0) return mixerOpen || OpenMixer();
  return RunAudioDeviceOpen([](void*) { return StartOutput(); }, nullptr);
}

void CloseOutput() {
  CloseMixer();
  Mix_Quit();
  DevicesHeld held;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL marks a device its back end lost (the sound server ended or was
// restarted) as stopped, and never opens it again by itself: the mixer
// would play into nothing from then on. Opened anew, it reaches the server
// that runs now; one that cannot be opened is tried again at the next sound.
bool RecoverOutput() {
  if (mixerOpen && mixerDevice && SDL_GetAudioDeviceStatus(mixerDevice) == SDL_AUDIO_STOPPED) CloseMixer();
  return mixerOpen || OpenMixer();
}

}  // namespace

Sound* LoadSound(const char* path) {
  if (!path || !OpenOutput()) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV(path);
  if (!chunk) {
    if (loadedSounds == 0) CloseOutput();
    return nullptr;
  }
  loadedSounds++;
  LookForQuiet();
  return new Sound{chunk, path, outputFormat};
}

bool PlaySound(Sound* sound) {
  if (!sound || !RecoverOutput()) return false;
  if (sound->format != outputFormat) {
    // Loaded for another format: played as it is, it would sound wrong.
    Mix_Chunk* chunk = Mix_LoadWAV(sound->path.c_str());
    if (!chunk) return false;
    Mix_FreeChunk(sound->chunk);
    sound->chunk = chunk;
    sound->format = outputFormat;
  }
  LookForQuiet();
  return Mix_PlayChannel(-1, sound->chunk, 0) >= 0;
}

void FreeSound(Sound* sound) {
  if (!sound) return;
  // A chunk still playing must not be freed under the mixer.
  if (mixerOpen) {
    for (int channel = 0; channel < Mix_AllocateChannels(-1); channel++)
      if (Mix_GetChunk(channel) == sound->chunk) Mix_HaltChannel(channel);
  }
  Mix_FreeChunk(sound->chunk);
  delete sound;
  if (--loadedSounds == 0) CloseOutput();
}

bool IsSoundOutputOpen() { return mixerOpen; }

}  // namespace platform
