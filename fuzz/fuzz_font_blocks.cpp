// The font file's block reader and the text layout over whatever it read.
#include <cstdint>
#include <cstdlib>

#include "engine/Font.h"

namespace {
void CountQuad(const TextQuad& quad, void* context) { *(int*)context += quad.x1 - quad.x0 >= 0 ? 1 : 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FontGlyph* glyphs = nullptr;
  FontKerningPair* pairs = nullptr;
  int32_t glyphCount = 0, kerningCount = 0;
  ParseFontBlocks(data, size, &glyphs, &glyphCount, &pairs, &kerningCount);
  char text[96];
  for (int i = 0; i < 95; ++i) text[i] = (char)(32 + i);
  text[95] = '\0';
  int quads = 0;
  LayoutText(text, glyphs, glyphCount, pairs, kerningCount, 512, CountQuad, &quads);
  free(glyphs);
  free(pairs);
  return 0;
}
