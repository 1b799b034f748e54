// The texture table's operations. (Loading, uploads, cube maps and the
// screenshot are still to be written: for now every load fails silently with
// slot 0, as a missing file would.)
#include "engine/Texture.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/Engine.h"

void TextureSlot::Release() {
  if (glName != 0 && inUse) glDeleteTextures(1, &glName);
  name[0] = '\0';
  channels = 0;
  inUse = 0;
  glName = 0;
  width = 0;
  height = 0;
}

uint8_t* LoadImageFile(const char*, int*, int*, int*, int) { return nullptr; }

void Engine::SetTextureFilter(int mode) { textureFilter = mode; }

int Engine::FindTexture(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kTextureSlotCount; ++i) {
    if (textures[i].inUse && strcmp(textures[i].name, name) == 0) return i;
  }
  return -1;
}

int16_t Engine::LoadTexture(const char*, int, bool) { return 0; }

int Engine::CreateBufferTexture(const uint8_t*, int, int, int, int) { return 0; }

int Engine::CreateMemoryTexture(const uint8_t*, int, int, int, int) { return 0; }

int Engine::LoadCubeMap(const char*, bool) { return 0; }

int Engine::ResizeBufferTexture(int*, bool) { return 0; }

int Engine::LoadBumpTextures(const char*) { return 0; }

void Engine::DeleteTexture(int slot) {
  if (slot >= 0 && slot < kTextureSlotCount) textures[slot].Release();
}

void Engine::DeleteAllTextures() {
  for (int i = 0; i < kTextureSlotCount; ++i) textures[i].Release();
}

int Engine::ResetTextures() {
  DeleteAllTextures();
  LoadFont("font");
  return 1;
}

void Engine::UploadTextureImage(uint8_t*, int, int, int*, int*, int) {}

uint8_t* Engine::LoadImageWithFallback(char*, int*, int*, int*) { return nullptr; }

int Engine::SaveScreenshot(const char*) { return 1; }
