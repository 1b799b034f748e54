// The texture table: 255 slots inside the Engine record, each one OpenGL
// texture. Everything outside the table refers to a texture by its slot
// index; slot 0 also means no texture. The Engine's texture members (loading,
// buffer and memory textures, cube maps, bump pairs, the upload path) are
// declared in Engine.h and defined in Texture.cpp; image decoding is in
// ImageFile.cpp and the screenshot in Screenshot.cpp.
#pragma once
#include <cstdint>

struct TextureSlot {
  uint32_t glName;  // 0 when none
  char name[255];   // NUL-terminated, at most 254 characters
  uint8_t channels;
  uint8_t inUse;
  int16_t height;
  int16_t width;

  // Deletes the GL texture when the slot holds one and clears the slot.
  void Release();
};

// Decodes an image file into a tightly packed buffer, bottom row first;
// allocated with malloc, freed by the caller. Null when it cannot be read.
uint8_t* LoadImageFile(const char* path, int* width, int* height, int* bytesPerPixel,
                       int maxSize);

// Copies height rows that lie pitch bytes apart into a new, tightly packed
// buffer of width x height x bytesPerPixel bytes (malloc; null when it cannot
// be allocated). Decoded bitmaps pad their rows to 4 bytes.
uint8_t* PackPixelRows(const uint8_t* rows, int width, int height, int bytesPerPixel, int pitch);
