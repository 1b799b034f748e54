// The lit box of a texture: the rectangle outside which no texel can add
// light. Sprites are mostly round glows on a black square, and the
// additive blend adds nothing for a black texel, so drawing only the box
// gives the same picture for fewer fragments, which is what the software
// rasteriser spends a sprite-heavy frame on.
//
// The box is widened by a texel of the coarser of the file and the upload
// (a downscaled upload spreads a lit edge by up to one of its own texels),
// and by another for the bilinear filter, which reaches half a texel past
// the last lit one.
#include <algorithm>

#include "engine/Texture.h"

namespace {

bool IsLit(const uint8_t* t, int channels) {
  switch (channels) {
    case 1: return t[0] != 0;
    case 2: return t[0] != 0 && t[1] != 0;
    case 3: return (t[0] | t[1] | t[2]) != 0;
    default: return (t[0] | t[1] | t[2]) != 0 && t[3] != 0;
  }
}

void SetWhole(float box[4]) {
  box[0] = box[1] = 0;
  box[2] = box[3] = 1;
}

}  // namespace

void ResetLitBox(TextureSlot* slot) { SetWhole(slot->litBox); }

void MeasureLitBox(const uint8_t* pixels, int width, int height, int channels, int uploadedWidth,
                   int uploadedHeight, float box[4]) {
  SetWhole(box);
  if (!pixels || width <= 0 || height <= 0 || channels < 1 || channels > 4) return;
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + (size_t)y * width * channels;
    for (int x = 0; x < width; ++x) {
      if (!IsLit(row + (size_t)x * channels, channels)) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return;
  const float marginS = 2.0f / (float)std::max(1, std::min(width, uploadedWidth));
  const float marginT = 2.0f / (float)std::max(1, std::min(height, uploadedHeight));
  box[0] = std::max(0.0f, (float)x0 / width - marginS);
  box[1] = std::max(0.0f, (float)y0 / height - marginT);
  box[2] = std::min(1.0f, (float)(x1 + 1) / width + marginS);
  box[3] = std::min(1.0f, (float)(y1 + 1) / height + marginT);
}
