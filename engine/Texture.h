// The texture table: 255 slots inside the Engine record, each one OpenGL
// texture. Everything outside the table refers to a texture by its slot
// index; slot 0 also means no texture. The Engine's texture members (loading,
// buffer and memory textures, cube maps, bump pairs, the upload path) are
// declared in Engine.h and defined in Texture.cpp; image decoding is in
// ImageFile.cpp and the screenshot in Screenshot.cpp.
#pragma once
#include <cstdint>

// The filter modes of an upload (Engine::textureFilter). Mip-mapped modes
// build the whole chain; anisotropic ones also set the anisotropy level.
//
// Why an upload rewrites the mode: two flags override it. Engine::anisotropic
// is cleared when the context lacks anisotropic filtering, and
// Engine::trilinear asks for trilinear filtering whatever the caller set. So
// every upload first turns the stored mode into the one the flags allow and
// stores it back, and the mode in force is always the one the last texture
// got. A caller that needs a plain mode for a while (render targets, the
// fonts) sets it with Engine::SetTextureFilter, which derives both flags from
// the mode, and restores the old mode the same way.
enum TextureFilterMode {
  kFilterNearest = 0,
  kFilterLinear = 1,
  kFilterMipmapped = 2,             // LINEAR_MIPMAP_NEAREST
  kFilterLinearAnisotropic = 3,
  kFilterMipmappedAnisotropic = 4,
  kFilterTrilinear = 5,             // LINEAR_MIPMAP_LINEAR
  kFilterTrilinearAnisotropic = 6,
  kFilterModeCount = 7,
};

struct TextureSlot {
  uint32_t glName;  // 0 when none
  char name[255];   // NUL-terminated, at most 254 characters
  uint8_t channels;
  uint8_t inUse;
  int16_t height;
  int16_t width;
  // The part of the texture that can add light, as texture coordinates
  // {s0, t0, s1, t1}: outside it every texel is black or fully transparent,
  // with a texel of margin for the filtering. A sprite drawn additively
  // needs no fragments beyond it, and a sprite blown up over the screen
  // spends most of its fill on its dark corners. The whole texture unless
  // the slot was loaded from an image file.
  float litBox[4];

  // Deletes the GL texture when the slot holds one and clears the slot.
  void Release();
};

// The lit box (see TextureSlot::litBox) of a tightly packed image of the
// given channels, rows in upload order; uploadedWidth and uploadedHeight are
// the sizes it went to the GL at, which may be smaller. An image with no lit
// texel at all keeps the whole texture.
void MeasureLitBox(const uint8_t* pixels, int width, int height, int channels, int uploadedWidth,
                   int uploadedHeight, float box[4]);
// The whole texture, for a slot whose texels are not known here.
void ResetLitBox(TextureSlot* slot);

// Decodes an image file into a tightly packed buffer, bottom row first;
// allocated with malloc, freed by the caller. Null when it cannot be read,
// and, with a line, when it is beyond 32768 a side or 256 megapixels.
uint8_t* LoadImageFile(const char* path, int* width, int* height, int* bytesPerPixel,
                       int maxSize);

// A frame read back for a screenshot (Screenshot.cpp): BGR pixels (malloc,
// freed with FreeScreenshotFrame), rows of pitch bytes, bottom row first
// unless topRowFirst. It is read on the main thread and may be written on
// any: the encoding at best compression takes a good part of a second, too
// long for the frame it is taken from.
struct ScreenshotFrame {
  uint8_t* pixels;
  int width;
  int height;
  int pitch;
  bool topRowFirst;
};

void FreeScreenshotFrame(ScreenshotFrame* frame);
// Encodes the frame as a 24-bit PNG at best compression and writes it whole
// under path, or leaves nothing there; it never replaces anything already
// under the name (*error is then EEXIST). 1 when it is on the disk; 0 with
// *error the errno of the write that failed, or 0 when it could not be
// encoded.
int WriteScreenshotFile(const ScreenshotFrame& frame, const char* path, int* error);

// Copies height rows that lie pitch bytes apart into a new, tightly packed
// buffer of width x height x bytesPerPixel bytes (malloc; null when it cannot
// be allocated). Decoded bitmaps pad their rows to 4 bytes.
uint8_t* PackPixelRows(const uint8_t* rows, int width, int height, int bytesPerPixel, int pitch);

// One image decoded lately, kept by the engine so that loading the same file
// again skips the decode: the fonts are loaded at every theme switch, and a
// theme's pictures again on each visit. The file's size and modification
// time tell a changed file from the one decoded.
struct DecodedImage {
  char path[255];  // empty when the entry is free
  int64_t fileSize;
  int64_t modifiedNs;
  int32_t maxSize;  // the size limit the image was decoded under
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;
  uint8_t* pixels;  // malloc, owned by the entry
  uint32_t lastUse;
};
