// The texture table: 255 slots in the Engine record, each one GL texture, and
// every operation that fills or empties a slot.
//
// Everything outside refers to a texture by its slot index, and slot 0 also
// means "no texture": a loader that fails returns 0 and its caller carries on
// untextured. Slot 0 therefore belongs to the bitmap font alone. Ordinary
// allocations search from slot 1, so a texture never lands in slot 0 when the
// font is missing (where it would read as "no texture"), and releasing the
// slot a failed load returned never deletes the font (see LoadFont).
//
// All of it runs on the main thread; the loaders make the engine's context
// current themselves. Image decoding is in ImageFile.cpp, the screenshot in
// Screenshot.cpp, the model texture conventions in ModelTextures.cpp.
#include "engine/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/FilePaths.h"
#include "engine/PixelBytes.h"
#include "engine/TextureSizes.h"
#include "platform/Window.h"

namespace {

const int kFirstSharedSlot = 1;  // slot 0 is the font's
const char* kCubeFaceSuffixes[6] = {"_right", "_left", "_top", "_bottom", "_back", "_front"};

// Buffers of any other layout would be read past their end (a 2-byte pixel
// uploaded as RGB or RGBA); they are refused.
bool IsUploadLayout(int channels) { return channels == 1 || channels == 3 || channels == 4; }

bool ModeUsesMipmaps(int mode) {
  return mode == kFilterMipmapped || mode == kFilterMipmappedAnisotropic || mode == kFilterTrilinear ||
         mode == kFilterTrilinearAnisotropic;
}
bool ModeUsesAnisotropy(int mode) {
  return mode == kFilterLinearAnisotropic || mode == kFilterMipmappedAnisotropic ||
         mode == kFilterTrilinearAnisotropic;
}
bool ModeIsTrilinear(int mode) { return mode == kFilterTrilinear || mode == kFilterTrilinearAnisotropic; }

GLenum PixelFormatFor(int bytesPerPixel) {
  if (bytesPerPixel == 4) return GL_RGBA;
  if (bytesPerPixel == 1) return GL_LUMINANCE;
  return GL_RGB;
}

// The filter mode as a temporary operation sets it and restores it.
struct SavedFilter {
  Engine* engine;
  int mode;
  explicit SavedFilter(Engine* e) : engine(e), mode(e->textureFilter) {
    e->textureFilter = kFilterLinear;
    e->anisotropic = 0;
    e->trilinear = 0;
  }
  ~SavedFilter() { engine->SetTextureFilter(mode); }
};

void CopyName(TextureSlot* slot, const char* name) { snprintf(slot->name, sizeof slot->name, "%s", name); }

void RecordSlot(TextureSlot* slot, int channels, int width, int height, const char* name) {
  slot->channels = (uint8_t)channels;
  slot->inUse = 1;
  slot->width = (int16_t)width;
  slot->height = (int16_t)height;
  ResetLitBox(slot);
  CopyName(slot, name);
}

// Gives the slot a new GL texture with the wrap mode and uploads the pixels;
// width and height come back as uploaded.
void UploadNewTexture(Engine* e, TextureSlot* t, uint8_t* pixels, int channels, int wrap, int* width,
                      int* height) {
  glGenTextures(1, &t->glName);
  glBindTexture(GL_TEXTURE_2D, t->glName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  e->UploadTextureImage(pixels, channels, PixelFormatFor(channels), width, height, GL_TEXTURE_2D);
}

}  // namespace

void TextureSlot::Release() {
  if (glName != 0 && inUse) glDeleteTextures(1, &glName);
  name[0] = '\0';
  channels = 0;
  inUse = 0;
  glName = 0;
  width = 0;
  height = 0;
  ResetLitBox(this);
}

void Engine::SetTextureFilter(int mode) {
  if (mode >= kFilterModeCount) {
    textureFilter = kFilterMipmapped;
    anisotropic = 0;
    trilinear = 0;
    return;
  }
  textureFilter = mode;
  anisotropic = ModeUsesAnisotropy(mode) ? 1 : 0;
  trilinear = ModeIsTrilinear(mode) ? 1 : 0;
}

int Engine::FindTexture(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kTextureSlotCount; ++i) {
    if (textures[i].inUse && strcmp(textures[i].name, name) == 0) return i;
  }
  return -1;
}

int Engine::FindFreeTextureSlot() {
  for (int i = kFirstSharedSlot; i < kTextureSlotCount; ++i) {
    if (!textures[i].inUse) return i;
  }
  return 0;
}

void Engine::UploadTextureImage(uint8_t* pixels, int internalFormat, int pixelFormat, int* width,
                                int* height, int target) {
  // The flags win over the mode asked for (see TextureFilterMode).
  if (trilinear) textureFilter = anisotropic ? kFilterTrilinearAnisotropic : kFilterTrilinear;
  if (anisotropic) {
    if (textureFilter == kFilterLinear) textureFilter = kFilterLinearAnisotropic;
    else if (textureFilter == kFilterMipmapped) textureFilter = kFilterMipmappedAnisotropic;
    else if (textureFilter == kFilterTrilinear) textureFilter = kFilterTrilinearAnisotropic;
  } else {
    if (textureFilter == kFilterLinearAnisotropic) textureFilter = kFilterLinear;
    else if (textureFilter == kFilterMipmappedAnisotropic) textureFilter = kFilterMipmapped;
    else if (textureFilter == kFilterTrilinearAnisotropic) textureFilter = kFilterTrilinear;
  }
  int mode = textureFilter;
  GLenum parameterTarget = (target == GL_TEXTURE_2D) ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
  GLenum minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  switch (mode) {
    case kFilterNearest: minFilter = magFilter = GL_NEAREST; break;
    case kFilterMipmapped: case kFilterMipmappedAnisotropic: minFilter = GL_LINEAR_MIPMAP_NEAREST; break;
    case kFilterTrilinear: case kFilterTrilinearAnisotropic: minFilter = GL_LINEAR_MIPMAP_LINEAR; break;
    default: break;
  }
  glTexParameteri(parameterTarget, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(parameterTarget, GL_TEXTURE_MAG_FILTER, magFilter);
  // A level below 1 is no valid anisotropy; it means the context has none.
  if (ModeUsesAnisotropy(mode) && anisotropyLevel >= 1) {
    glTexParameterf(parameterTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, (float)anisotropyLevel);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  int w = *width, h = *height;
  // Render targets may come without contents; the mipmap builder reads its
  // source, so it gets a black one.
  uint8_t* blank = nullptr;
  if (!pixels) {
    blank = (uint8_t*)calloc((size_t)w * h, (size_t)internalFormat);
    if (!blank) return;
    pixels = blank;
  }
  uint8_t* upload = pixels;
  uint8_t* scaled = nullptr;
  int limit = maxTextureSize;
  if (limit != 0 && (w > limit || h > limit || limit < 0)) {
    int side = limit < 0 ? -limit : limit;
    int newW = side, newH = side;
    if (ModeUsesMipmaps(mode) && limit < 0) {
      if (w > h) newH = (int)((float)h / w * side);
      else if (w < h) newW = (int)((float)w / h * side);
    }
    if (newW < 1) newW = 1;
    if (newH < 1) newH = 1;
    scaled = (uint8_t*)malloc((size_t)newW * newH * internalFormat);
    if (scaled) {
      // Both buffers are tightly packed whatever the stores say.
      GLint pack = 4, unpack = 4;
      glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
      glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      if (gluScaleImage(pixelFormat, w, h, GL_UNSIGNED_BYTE, pixels, newW, newH, GL_UNSIGNED_BYTE, scaled) == 0) {
        upload = scaled;
        w = newW;
        h = newH;
      }
      glPixelStorei(GL_PACK_ALIGNMENT, pack);
      glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    }
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, (w & 1) ? 1 : 2);
  if (ModeUsesMipmaps(mode)) {
    gluBuild2DMipmaps(target, internalFormat, w, h, pixelFormat, GL_UNSIGNED_BYTE, upload);
  } else {
    glTexImage2D(target, 0, internalFormat, w, h, 0, pixelFormat, GL_UNSIGNED_BYTE, upload);
  }
  free(scaled);
  free(blank);
  *width = w;
  *height = h;
}

uint8_t* Engine::LoadImageWithFallback(char* path, int* width, int* height, int* bytesPerPixel) {
  // path lies in a buffer of kPathFieldSize bytes; a fallback name that would
  // not fit is not tried (cut short, it would name some other file).
  if (!path) return nullptr;
  if (!FileExists(path)) {
    char candidate[kPathFieldSize];
    const char* extensions[] = {"jpg", "png"};
    bool found = false;
    for (const char* ext : extensions) {
      int n = snprintf(candidate, sizeof candidate, "%s.%s", path, ext);
      if (n < 0 || n >= (int)sizeof candidate) return nullptr;
      if (FileExists(candidate)) {
        found = true;
        break;
      }
    }
    // The buffer holds the last name tried, found or not.
    memcpy(path, candidate, strlen(candidate) + 1);
    if (!found) return nullptr;
  }
  return DecodeImageFile(path, width, height, bytesPerPixel);
}

bool Engine::BuildResourcePath(char path[], const char* name, const char* suffix) {
  int n = snprintf(path, kPathFieldSize, "%s%s%s", resourceFolder, name, suffix ? suffix : "");
  return n >= 0 && n < kPathFieldSize;
}

int16_t Engine::LoadTextureInto(int slot, const char* name, int wrap, bool absolutePath) {
  if (!name || strlen(name) >= sizeof textures[0].name) return 0;
  char path[kPathFieldSize];
  if (absolutePath) {
    if (snprintf(path, sizeof path, "%s", name) >= (int)sizeof path) return 0;
  } else if (!BuildResourcePath(path, name, nullptr)) {
    return 0;
  }
  int width = 0, height = 0, bpp = 0;
  uint8_t* pixels = LoadImageWithFallback(path, &width, &height, &bpp);
  if (!pixels) return 0;
  TextureSlot* t = &textures[slot];
  const int fileWidth = width, fileHeight = height;
  UploadNewTexture(this, t, pixels, bpp, wrap, &width, &height);
  RecordSlot(t, bpp, width, height, name);
  MeasureLitBox(pixels, fileWidth, fileHeight, bpp, width, height, t->litBox);
  free(pixels);
  return (int16_t)slot;
}

int16_t Engine::LoadTexture(const char* name, int wrap, bool absolutePath) {
  if (glContext) platform::MakeContextCurrent(glContext);
  int found = FindTexture(name);
  if (found >= 0) return (int16_t)found;
  int slot = FindFreeTextureSlot();
  if (slot == 0) return 0;
  return LoadTextureInto(slot, name, wrap, absolutePath);
}

int Engine::CreateBufferTexture(const uint8_t* pixels, int width, int height, int wrap, int channels) {
  if (glContext) platform::MakeContextCurrent(glContext);
  if (!IsUploadLayout(channels) || width <= 0 || height <= 0) return 0;
  int slot = FindFreeTextureSlot();
  if (slot == 0) return 0;
  TextureSlot* t = &textures[slot];
  UploadNewTexture(this, t, const_cast<uint8_t*>(pixels), channels, wrap, &width, &height);
  char name[16];
  snprintf(name, sizeof name, "BUF%d", slot);
  RecordSlot(t, channels, width, height, name);
  return slot;
}

int Engine::UpdateBufferTexture(int slot, const uint8_t* pixels, int width, int height, int wrap,
                                int channels) {
  if (slot < kFirstSharedSlot || slot >= kTextureSlotCount) return 0;
  if (!pixels || !IsUploadLayout(channels) || width <= 0 || height <= 0) return 0;
  if (glContext) platform::MakeContextCurrent(glContext);
  TextureSlot* t = &textures[slot];
  GLenum format = PixelFormatFor(channels);
  GLint unpack = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (t->inUse && t->glName != 0 && t->width == width && t->height == height && t->channels == channels) {
    glBindTexture(GL_TEXTURE_2D, t->glName);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    ResetLitBox(t);
    // What it held by name (a placeholder picture) is gone.
    snprintf(t->name, sizeof t->name, "BUF%d", slot);
  } else {
    // Frames come many times a second: no mipmap chain to rebuild, and
    // their own size whatever the engine's texture limit.
    t->Release();
    glGenTextures(1, &t->glName);
    glBindTexture(GL_TEXTURE_2D, t->glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, channels, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    char name[16];
    snprintf(name, sizeof name, "BUF%d", slot);
    RecordSlot(t, channels, width, height, name);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  return slot;
}

int Engine::CreateMemoryTexture(const uint8_t* pixels, int width, int height, int channels, int wrap) {
  if (!pixels || !IsUploadLayout(channels) || width <= 0 || height <= 0) return 0;
  int slot = FindFreeTextureSlot();
  if (slot == 0) return 0;
  if (glContext) platform::MakeContextCurrent(glContext);
  TextureSlot* t = &textures[slot];
  UploadNewTexture(this, t, const_cast<uint8_t*>(pixels), channels, wrap, &width, &height);
  RecordSlot(t, channels, width, height, "memory");
  return slot;
}

int Engine::LoadCubeMap(const char* name, bool makeEnvironment) {
  if (glContext) platform::MakeContextCurrent(glContext);
  if (!name || !useCubeMaps || !HasGLExtension("GL_ARB_texture_cube_map")) return 0;
  int slot = FindFreeTextureSlot();
  if (slot == 0) return 0;
  SavedFilter filter(this);
  TextureSlot* t = &textures[slot];
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  GLenum format = GL_RGB;
  int width = 0, height = 0, bpp = 0;
  for (int face = 0; face < 6; ++face) {
    char path[kPathFieldSize];
    uint8_t* pixels = nullptr;
    if (BuildResourcePath(path, name, kCubeFaceSuffixes[face])) {
      pixels = LoadImageWithFallback(path, &width, &height, &bpp);
    }
    if (!pixels) {
      // Nothing of the half-built cube map stays behind.
      glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
      glDeleteTextures(1, &texture);
      return 0;
    }
    bool flip = face == 2 || face == 3;
    if (flip) FlipRows(pixels, width, height, bpp);
    else MirrorRows(pixels, width, height, bpp);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    if (bpp == 1 || bpp == 3 || bpp == 4) format = PixelFormatFor(bpp);
    UploadTextureImage(pixels, bpp, format, &width, &height, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
    free(pixels);
  }
  t->glName = texture;
  char slotName[24];
  snprintf(slotName, sizeof slotName, "CUBEMAP%d", slot);
  RecordSlot(t, bpp, width, height, slotName);
  if (makeEnvironment) environmentCubeMap = slot;
  return slot;
}

int Engine::ResizeBufferTexture(int* slot, bool cube) {
  int side = FloorTextureSize(viewportWidth < viewportHeight ? viewportWidth : viewportHeight);
  return ResizeBufferTexture(slot, cube, side, side);
}

int Engine::ResizeBufferTexture(int* slot, bool cube, int width, int height) {
  if (glContext) platform::MakeContextCurrent(glContext);
  if (!slot || width <= 0 || height <= 0 || (cube && width != height)) return 0;
  // The caller's slot: when it holds none (a buffer texture that could not be
  // made reads as 0), a free one is taken, so the font's slot is never
  // recreated as a render target.
  if (*slot < kFirstSharedSlot || *slot >= kTextureSlotCount) {
    int free = FindFreeTextureSlot();
    if (free == 0) return 0;
    *slot = free;
  }
  TextureSlot* t = &textures[*slot];
  if (t->glName != 0 || t->inUse) t->Release();
  glEnable(GL_TEXTURE_2D);
  // Black, not whatever the heap held: an effect may show the target before
  // its first capture has written all of it, and then every run of the same
  // frames would draw a different veil.
  uint8_t* pixels = (uint8_t*)calloc((size_t)width * height, 3);
  if (!pixels) return 0;
  glGenTextures(1, &t->glName);
  {
    SavedFilter filter(this);
    if (cube) {
      glBindTexture(GL_TEXTURE_CUBE_MAP, t->glName);
      for (int face = 0; face < 6; ++face) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        int w = width, h = height;
        UploadTextureImage(pixels, 3, GL_RGB, &w, &h, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
      }
    } else {
      glBindTexture(GL_TEXTURE_2D, t->glName);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
      int w = width, h = height;
      UploadTextureImage(pixels, 3, GL_RGB, &w, &h, GL_TEXTURE_2D);
    }
  }
  free(pixels);
  char name[16];
  snprintf(name, sizeof name, "BUF%d", *slot);
  RecordSlot(t, 3, width, height, name);
  return 1;
}

int Engine::LoadBumpTextures(const char* name) {
  if (glContext) platform::MakeContextCurrent(glContext);
  int found = FindTexture(name);
  if (found >= 0) return found;
  if (!name || strlen(name) >= sizeof textures[0].name) return 0;
  int first = 0;
  for (int i = kFirstSharedSlot; i + 1 < kTextureSlotCount; ++i) {
    if (!textures[i].inUse && !textures[i + 1].inUse) {
      first = i;
      break;
    }
  }
  if (first == 0) return 0;
  char path[kPathFieldSize];
  if (!BuildResourcePath(path, name, nullptr)) return 0;
  int width = 0, height = 0, bpp = 0;
  uint8_t* pixels = LoadImageWithFallback(path, &width, &height, &bpp);
  if (!pixels) return 0;
  GLenum format = PixelFormatFor(bpp);
  glPixelTransferf(GL_RED_SCALE, 0.5f);
  glPixelTransferf(GL_GREEN_SCALE, 0.5f);
  glPixelTransferf(GL_BLUE_SCALE, 0.5f);
  TextureSlot* height0 = &textures[first];
  glGenTextures(1, &height0->glName);
  glBindTexture(GL_TEXTURE_2D, height0->glName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  int w = width, h = height;
  UploadTextureImage(pixels, bpp, format, &w, &h, GL_TEXTURE_2D);
  RecordSlot(height0, 1, w, h, name);
  size_t bytes = (size_t)width * height * bpp;
  for (size_t i = 0; i < bytes; ++i) pixels[i] = (uint8_t)(255 - pixels[i]);
  TextureSlot* inverse = &textures[first + 1];
  glGenTextures(1, &inverse->glName);
  glBindTexture(GL_TEXTURE_2D, inverse->glName);
  w = width, h = height;
  UploadTextureImage(pixels, bpp, format, &w, &h, GL_TEXTURE_2D);
  RecordSlot(inverse, 1, w, h, name);
  free(pixels);
  glPixelTransferf(GL_RED_SCALE, 1.0f);
  glPixelTransferf(GL_GREEN_SCALE, 1.0f);
  glPixelTransferf(GL_BLUE_SCALE, 1.0f);
  return first;
}

void Engine::DeleteTexture(int slot) {
  // Slot 0 is what a failed load returns; it is the font's and is released
  // only by the font loader and the resets.
  if (slot >= kFirstSharedSlot && slot < kTextureSlotCount) textures[slot].Release();
}

void Engine::DeleteAllTextures() {
  for (int i = 0; i < kTextureSlotCount; ++i) textures[i].Release();
}

int Engine::ResetTextures() {
  DeleteAllTextures();
  LoadFont("font");
  return 1;
}
