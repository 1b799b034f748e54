// Bitmap fonts: one texture of glyphs and the glyph and kerning tables read
// from a "fnt" file. The tables are Engine fields (Engine::glyphs,
// Engine::kerningPairs and their counts, Engine::fontSlot); the Engine's font
// members (LoadFont, FreeFontTables, DrawText) are defined in Font.cpp.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
// 18 bytes, as stored in the file and in memory.
struct FontGlyph {
  uint16_t id;
  uint16_t x;
  uint16_t y;
  uint16_t width;
  uint16_t height;
  int16_t xOffset;
  int16_t yOffset;
  int16_t xAdvance;
  uint8_t page;
  uint8_t channel;
};

// 6 bytes: amount is added to the pen advance when first is followed by second.
struct FontKerningPair {
  uint16_t first;
  uint16_t second;
  int16_t amount;
};
#pragma pack(pop)

static_assert(sizeof(FontGlyph) == 18, "glyph records are read straight from the file");
static_assert(sizeof(FontKerningPair) == 6, "kerning records are read straight from the file");
