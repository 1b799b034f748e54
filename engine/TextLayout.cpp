// Text layout for the bitmap font: the pen walks the string, each character
// with a glyph gives one quad and moves the pen by its advance plus the
// kerning with the character after it.
//
// Texture coordinates are in atlas pixels; the caller divides both by the
// atlas height (the q coordinate), which is why font atlases are square.
#include "engine/Font.h"

namespace {

const FontGlyph* FindGlyph(const FontGlyph* glyphs, int glyphCount, int code) {
  for (int i = 0; i < glyphCount; ++i) {
    if (glyphs[i].id == code) return &glyphs[i];
  }
  return nullptr;
}

int FindKerning(const FontKerningPair* pairs, int count, int first, int second) {
  for (int i = 0; i < count; ++i) {
    if (pairs[i].first == first && pairs[i].second == second) return pairs[i].amount;
  }
  return 0;
}

}  // namespace

int LayoutText(const char* text, const FontGlyph* glyphs, int glyphCount,
               const FontKerningPair* kerningPairs, int kerningCount, int atlasHeight,
               TextQuadSink sink, void* context) {
  if (!text || !glyphs) return 0;
  int pen = 0, quads = 0;
  for (const unsigned char* c = (const unsigned char*)text; *c; ++c) {
    // The tables hold 7-bit codes only; bytes of 128 and above (UTF-8 parts
    // or other code pages) never match one.
    if (*c >= 128) continue;
    const FontGlyph* g = FindGlyph(glyphs, glyphCount, *c);
    if (!g) continue;
    TextQuad quad;
    quad.s0 = g->x;
    quad.t0 = atlasHeight - g->y;
    quad.s1 = g->x + g->width;
    quad.t1 = atlasHeight - g->y - g->height;
    quad.x0 = pen + g->xOffset;
    quad.y0 = g->yOffset;
    quad.x1 = quad.x0 + g->width;
    quad.y1 = g->yOffset + g->height;
    if (sink) sink(quad, context);
    ++quads;
    pen += g->xAdvance;
    if (c[1] && kerningPairs) pen += FindKerning(kerningPairs, kerningCount, *c, c[1]);
  }
  return quads;
}
