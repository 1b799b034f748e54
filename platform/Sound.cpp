#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform {

struct Sound {
  Mix_Chunk* chunk;
};

namespace {

int loadedSounds = 0;

bool OpenOutput() {
  if (loadedSounds > 0) return true;
  // The audio subsystem counts its users: capture keeps its own share.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void CloseOutput() {
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
  return new Sound{chunk};
}

bool PlaySound(Sound* sound) { return sound && Mix_PlayChannel(-1, sound->chunk, 0) >= 0; }

void FreeSound(Sound* sound) {
  if (!sound) return;
  // A chunk still playing must not be freed under the mixer.
  for (int channel = 0; channel < Mix_AllocateChannels(-1); channel++)
    if (Mix_GetChunk(channel) == sound->chunk) Mix_HaltChannel(channel);
  Mix_FreeChunk(sound->chunk);
  delete sound;
  if (--loadedSounds == 0) CloseOutput();
}

}  // namespace platform
