// Bitmap fonts: one texture of glyphs and the glyph and kerning tables read
// from a "fnt" file. The tables are Engine fields (Engine::glyphs,
// Engine::kerningPairs and their counts, Engine::fontSlot); the Engine's font
// members (LoadFont, FreeFontTables, DrawText) are defined in Font.cpp.
#pragma once
#include <cstddef>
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

// Reads the blocks of a "fnt" file image (after its 4 header bytes are
// skipped, data points at the whole file). Each field is read by itself,
// little-endian. A glyph or kerning block replaces (and frees) any table
// given before. A block of type 1..5 whose size is below 4 or whose content
// runs past the end of the data stops the reading there: the tables of the
// blocks before it stay, and the result is false. True when every block was
// whole. The tables are allocated with malloc and owned by the caller.
bool ParseFontBlocks(const uint8_t* data, size_t size, FontGlyph** glyphs, int32_t* glyphCount,
                     FontKerningPair** kerningPairs, int32_t* kerningCount);

// One glyph of laid-out text: texture coordinates in atlas pixels (s along
// x; t up from the bottom of the atlas, which is stored bottom row first) and
// the quad's corners in font pixels with y growing down the screen.
struct TextQuad {
  int s0, t0, s1, t1;  // corner 1 (top left) and corner 3 (bottom right)
  int x0, y0, x1, y1;
};
using TextQuadSink = void (*)(const TextQuad& quad, void* context);

// Lays a line of text out with the glyph and kerning tables of an atlas of
// the given height, handing each drawn glyph to sink in order. Characters
// without a glyph, and every code of 128 and above, draw nothing and do not
// move the pen. Returns the number of quads.
int LayoutText(const char* text, const FontGlyph* glyphs, int glyphCount,
               const FontKerningPair* kerningPairs, int kerningCount, int atlasHeight,
               TextQuadSink sink, void* context);
