// The "fnt" file: 4 header bytes, then blocks of (u8 type, i32 size, content)
// until the end, little-endian. The size counts its own 4 bytes. Types 1..3
// are skipped, 4 holds 18-byte glyph records and 5 holds 6-byte kerning
// pairs; any other type has no content, so the next type byte follows its
// size field at once.
//
// Font files come from the resource folder, but a damaged one must not make
// the engine read past its end, so every size is checked against the bytes
// that are left before anything is read.
#include <cstdlib>

#include "engine/Font.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at;

  size_t Left() const { return size - at; }
  uint8_t U8() { return data[at++]; }
  uint16_t U16() {
    uint16_t v = (uint16_t)(data[at] | (data[at + 1] << 8));
    at += 2;
    return v;
  }
  int32_t I32() {
    uint32_t v = (uint32_t)data[at] | ((uint32_t)data[at + 1] << 8) | ((uint32_t)data[at + 2] << 16) |
                 ((uint32_t)data[at + 3] << 24);
    at += 4;
    return (int32_t)v;
  }
};

const int kHeaderSize = 4;
const int kGlyphRecordSize = 18;
const int kKerningRecordSize = 6;

}  // namespace

bool ParseFontBlocks(const uint8_t* data, size_t size, FontGlyph** glyphs, int32_t* glyphCount,
                     FontKerningPair** kerningPairs, int32_t* kerningCount) {
  // Without its header nothing of the file can be trusted.
  if (!data || size < (size_t)kHeaderSize) return false;
  Reader in = {data, size, kHeaderSize};
  while (in.Left() >= 1) {
    uint8_t type = in.U8();
    if (in.Left() < 4) return false;
    int32_t blockSize = in.I32();
    if (type < 1 || type > 5) continue;
    if (blockSize < 4 || (size_t)(blockSize - 4) > in.Left()) return false;
    size_t content = (size_t)(blockSize - 4);
    if (type <= 3) {
      in.at += content;
    } else if (type == 4) {
      // A second glyph block replaces the first.
      free(*glyphs);
      int32_t count = (int32_t)(content / kGlyphRecordSize);
      *glyphs = count ? (FontGlyph*)malloc(sizeof(FontGlyph) * count) : nullptr;
      *glyphCount = *glyphs ? count : 0;
      for (int32_t i = 0; i < *glyphCount; ++i) {
        FontGlyph& g = (*glyphs)[i];
        g.id = in.U16();
        g.x = in.U16();
        g.y = in.U16();
        g.width = in.U16();
        g.height = in.U16();
        g.xOffset = (int16_t)in.U16();
        g.yOffset = (int16_t)in.U16();
        g.xAdvance = (int16_t)in.U16();
        g.page = in.U8();
        g.channel = in.U8();
      }
      // Bytes after the last whole record are not skipped: the next type
      // byte is read right there, as the files have always been read.
    } else {
      free(*kerningPairs);
      int32_t count = (int32_t)(content / kKerningRecordSize);
      *kerningPairs = count ? (FontKerningPair*)malloc(sizeof(FontKerningPair) * count + 4) : nullptr;
      *kerningCount = *kerningPairs ? count : 0;
      for (int32_t i = 0; i < *kerningCount; ++i) {
        FontKerningPair& k = (*kerningPairs)[i];
        k.first = in.U16();
        k.second = in.U16();
        k.amount = (int16_t)in.U16();
      }
    }
  }
  return true;
}
