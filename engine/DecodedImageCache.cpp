// The images decoded lately. Decoding a picture costs far more than putting
// it on the card, and the same files come back: every theme switch resets the
// texture table and loads the fonts again, and a theme visited again loads
// the pictures it had. The engine keeps the last few decoded buffers, up to a
// fixed number of bytes, and hands out copies of them while the file on disk
// is the one that was decoded; the least lately used entry makes room.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"

namespace {

// Enough for the fonts and a theme's large pictures; more would only add to
// the resident memory.
const size_t kDecodedImageBytes = 6u << 20;

size_t PixelBytesOf(const DecodedImage& d) { return (size_t)d.width * d.height * d.bytesPerPixel; }

void FreeEntry(DecodedImage* d) {
  free(d->pixels);
  memset(d, 0, sizeof *d);
}

uint8_t* CopyPixels(const uint8_t* pixels, size_t bytes) {
  uint8_t* copy = (uint8_t*)malloc(bytes);
  if (copy) memcpy(copy, pixels, bytes);
  return copy;
}

// The kept entry used least lately; null when none is kept.
DecodedImage* FindOldestEntry(Engine* e) {
  DecodedImage* oldest = nullptr;
  for (DecodedImage& d : e->decodedImages) {
    if (d.pixels && (!oldest || d.lastUse < oldest->lastUse)) oldest = &d;
  }
  return oldest;
}

// The entry to give up for a new one: a free entry, else the oldest.
DecodedImage* FindEntryToReuse(Engine* e) {
  for (DecodedImage& d : e->decodedImages) {
    if (!d.pixels) return &d;
  }
  return FindOldestEntry(e);
}

size_t CountKeptBytes(const Engine* e) {
  size_t bytes = 0;
  for (const DecodedImage& d : e->decodedImages) bytes += d.pixels ? PixelBytesOf(d) : 0;
  return bytes;
}

void KeepDecodedImage(Engine* e, const char* path, const struct stat& file, const uint8_t* pixels, int width,
                      int height, int bytesPerPixel) {
  size_t bytes = (size_t)width * height * bytesPerPixel;
  if (bytes == 0 || bytes > kDecodedImageBytes || strlen(path) >= sizeof e->decodedImages[0].path) return;
  for (DecodedImage& d : e->decodedImages) {
    if (d.pixels && strcmp(d.path, path) == 0) FreeEntry(&d);
  }
  while (CountKeptBytes(e) + bytes > kDecodedImageBytes) FreeEntry(FindOldestEntry(e));
  DecodedImage* d = FindEntryToReuse(e);
  FreeEntry(d);
  d->pixels = CopyPixels(pixels, bytes);
  if (!d->pixels) return;
  snprintf(d->path, sizeof d->path, "%s", path);
  d->fileSize = (int64_t)file.st_size;
  d->modifiedNs = (int64_t)file.st_mtim.tv_sec * 1000000000 + file.st_mtim.tv_nsec;
  d->maxSize = e->maxTextureSize;
  d->width = width;
  d->height = height;
  d->bytesPerPixel = bytesPerPixel;
  d->lastUse = ++e->decodedImageUses;
}

}  // namespace

uint8_t* Engine::DecodeImageFile(const char* path, int* width, int* height, int* bytesPerPixel) {
  if (!path) return nullptr;
  struct stat file;
  if (stat(path, &file) != 0) return LoadImageFile(path, width, height, bytesPerPixel, maxTextureSize);
  int64_t modified = (int64_t)file.st_mtim.tv_sec * 1000000000 + file.st_mtim.tv_nsec;
  for (DecodedImage& d : decodedImages) {
    if (!d.pixels || strcmp(d.path, path) != 0) continue;
    if (d.fileSize != (int64_t)file.st_size || d.modifiedNs != modified || d.maxSize != maxTextureSize) break;
    uint8_t* copy = CopyPixels(d.pixels, PixelBytesOf(d));
    if (!copy) return nullptr;
    d.lastUse = ++decodedImageUses;
    *width = d.width;
    *height = d.height;
    *bytesPerPixel = d.bytesPerPixel;
    return copy;
  }
  uint8_t* pixels = LoadImageFile(path, width, height, bytesPerPixel, maxTextureSize);
  if (pixels) KeepDecodedImage(this, path, file, pixels, *width, *height, *bytesPerPixel);
  return pixels;
}

void Engine::ForgetDecodedImages() {
  for (DecodedImage& d : decodedImages) FreeEntry(&d);
  decodedImageUses = 0;
}
