// The font file's blocks and the text layout, without a GL context.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "engine/Font.h"

namespace {

// Bytes writes a font file in memory, one little-endian field at a time, and Tables runs
// ParseFontBlocks over it and owns the arrays that come back. The block tests compare the return
// value and both counts for whole and damaged files. The layout tests need no file: LayoutFont
// holds ready glyph and kerning arrays, and Layout collects the quads that LayoutText passes to
// its callback. A Bytes object starts with the four header bytes, and its methods return the
// object so that a file reads as one chain.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes() { U8('L').U8('V').U8('F').U8(1); }
  Bytes& U8(int v) {
    data.push_back((uint8_t)v);
    return *this;
  }
  // Negative values go out in two's complement: -3 becomes the bytes FD FF, and 300 becomes 2C 01.
  Bytes& U16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Bytes& I32(int64_t v) {
    // The cast wraps modulo 2^32, so -5 goes out as FB FF FF FF and INT_MIN as 00 00 00 80.
    uint32_t u = (uint32_t)v;
    return U8(u & 0xFF).U8((u >> 8) & 0xFF).U8((u >> 16) & 0xFF).U8(u >> 24);
  }
  // The size counts its own four bytes but not the type byte: one 18-byte glyph needs 4 + 18 = 22,
  // two 6-byte pairs need 4 + 12 = 16.
  Bytes& Block(int type, int64_t size) { return U8(type).I32(size); }
  Bytes& Glyph(int id, int x, int y, int w, int h, int xo, int yo, int adv) {
    return U16(id).U16(x).U16(y).U16(w).U16(h).U16(xo).U16(yo).U16(adv).U8(0).U8(15);
  }
  Bytes& Pair(int first, int second, int amount) { return U16(first).U16(second).U16(amount); }
};

struct Tables {
  FontGlyph* glyphs = nullptr;
  FontKerningPair* pairs = nullptr;
  int32_t glyphCount = 0;
  int32_t kerningCount = 0;
  // The caller owns the parsed arrays and releases them with free; a table that was never filled
  // is still null, which free accepts.
  ~Tables() {
    free(glyphs);
    free(pairs);
  }
  bool Parse(const Bytes& b) {
    return ParseFontBlocks(b.data.data(), b.data.size(), &glyphs, &glyphCount, &pairs, &kerningCount);
  }
};

TEST(FontBlocks, ReadsEveryFieldLittleEndian) {
  Bytes b;
  b.Block(4, 22).Glyph(0x141, 300, 2, 17, 40, -3, 5, 21);
  b.Block(5, 16).Pair('A', 'V', -2).Pair('T', 'o', 0x7FFF);
  Tables t;
  ASSERT_TRUE(t.Parse(b));
  ASSERT_EQ(t.glyphCount, 1);
  const FontGlyph& g = t.glyphs[0];
  EXPECT_EQ(g.id, 0x141);
  EXPECT_EQ(g.x, 300);
  EXPECT_EQ(g.y, 2);
  EXPECT_EQ(g.width, 17);
  EXPECT_EQ(g.height, 40);
  EXPECT_EQ(g.xOffset, -3);
  EXPECT_EQ(g.yOffset, 5);
  EXPECT_EQ(g.xAdvance, 21);
  EXPECT_EQ(g.page, 0);
  EXPECT_EQ(g.channel, 15);
  ASSERT_EQ(t.kerningCount, 2);
  EXPECT_EQ(t.pairs[0].first, 'A');
  EXPECT_EQ(t.pairs[0].second, 'V');
  EXPECT_EQ(t.pairs[0].amount, -2);
  EXPECT_EQ(t.pairs[1].amount, 0x7FFF);
}

struct BlockCase {
  const char* what;
  Bytes file;
  bool whole;
  int glyphs;
  int pairs;
};

std::vector<BlockCase> BlockCases() {
  std::vector<BlockCase> cases;
  auto add = [&](const char* what, Bytes b, bool whole, int glyphs, int pairs) {
    cases.push_back({what, b, whole, glyphs, pairs});
  };
  add("header only", Bytes(), true, 0, 0);
  add("info, common and pages blocks are skipped",
      Bytes().Block(1, 7).U8(1).U8(2).U8(3).Block(2, 4).Block(3, 5).U8(9).Block(4, 22).Glyph('a', 0, 0, 1, 1, 0, 0, 1),
      true, 1, 0);
  add("other types have no content: the next block follows the size",
      Bytes().Block(9, 1000).Block(0, -5).Block(4, 40).Glyph('a', 0, 0, 1, 1, 0, 0, 1).Glyph('b', 0, 0, 1, 1, 0, 0, 1),
      true, 2, 0);
  // Size 23 leaves 19 bytes of content. One glyph takes 18 and reading goes on right behind it, so
  // the leftover byte 5 opens a kerning block of size 10, which is 4 + 6.
  add("bytes after the last whole record are read as the next type",
      Bytes().Block(4, 23).Glyph('a', 0, 0, 1, 1, 0, 0, 1).U8(5).I32(10).Pair('a', 'b', 1), true, 1, 1);
  add("an empty glyph block", Bytes().Block(4, 4), true, 0, 0);
  add("a second glyph block replaces the first",
      Bytes().Block(4, 22).Glyph('a', 0, 0, 1, 1, 0, 0, 1).Block(4, 58).Glyph('b', 0, 0, 1, 1, 0, 0, 1)
          .Glyph('c', 0, 0, 1, 1, 0, 0, 1).Glyph('d', 0, 0, 1, 1, 0, 0, 1),
      true, 3, 0);
  add("a second kerning block replaces the first",
      Bytes().Block(5, 10).Pair(1, 2, 3).Block(5, 16).Pair(1, 2, 3).Pair(4, 5, 6), true, 0, 2);
  add("a truncated size field", Bytes().Block(4, 22).Glyph('a', 0, 0, 1, 1, 0, 0, 1).U8(4).U8(22).U8(0), false, 1, 0);
  for (int64_t size : {3LL, 0LL, -1LL, -18LL, (long long)INT_MIN}) {
    // A size must cover its own four bytes, whether the block would be skipped or stored. The
    // glyph behind it leaves bytes to read, so the file fails on the size and not on a missing
    // tail.
    for (int type : {1, 4, 5}) {
      add("a size below 4", Bytes().Block(type, size).Glyph('a', 0, 0, 1, 1, 0, 0, 1), false, 0, 0);
    }
  }
  // Size 40 promises 36 bytes and only 18 follow; the one complete glyph among them is not kept.
  add("a glyph block past the end", Bytes().Block(4, 40).Glyph('a', 0, 0, 1, 1, 0, 0, 1), false, 0, 0);
  add("a kerning block past the end", Bytes().Block(5, 16).Pair(1, 2, 3), false, 0, 0);
  add("a skipped block past the end", Bytes().Block(2, 100).U8(0), false, 0, 0);
  add("a huge size", Bytes().Block(4, INT_MAX).Glyph('a', 0, 0, 1, 1, 0, 0, 1), false, 0, 0);
  // The bad size belongs to a second glyph block, so the first table must outlive a replacement
  // that fails.
  add("damage after whole blocks keeps them",
      Bytes().Block(4, 22).Glyph('a', 0, 0, 1, 1, 0, 0, 1).Block(5, 10).Pair(1, 2, 3).Block(4, 2), false, 1, 1);
  return cases;
}

TEST(FontBlocks, TableOfWholeAndDamagedFiles) {
  for (const BlockCase& c : BlockCases()) {
    SCOPED_TRACE(c.what);
    Tables t;
    EXPECT_EQ(t.Parse(c.file), c.whole);
    EXPECT_EQ(t.glyphCount, c.glyphs);
    EXPECT_EQ(t.kerningCount, c.pairs);
    // An empty glyph block has to leave the pointer null, not just the count zero.
    EXPECT_EQ(t.glyphs != nullptr, c.glyphs > 0);
  }
}

TEST(FontBlocks, RefusesFilesShorterThanTheirHeader) {
  Tables t;
  uint8_t three[3] = {1, 2, 3};
  EXPECT_FALSE(ParseFontBlocks(three, 3, &t.glyphs, &t.glyphCount, &t.pairs, &t.kerningCount));
  EXPECT_FALSE(ParseFontBlocks(nullptr, 0, &t.glyphs, &t.glyphCount, &t.pairs, &t.kerningCount));
  EXPECT_EQ(t.glyphs, nullptr);
}

// A font of 256-pixel atlas with glyphs for A, V, a space and a tall 'g'.
struct LayoutFont {
  std::vector<FontGlyph> glyphs = {
      {'A', 10, 20, 30, 40, 1, 5, 28, 0, 0},
      {'V', 50, 20, 30, 40, -2, 5, 27, 0, 0},
      {' ', 0, 0, 0, 0, 0, 0, 11, 0, 0},
      {'g', 100, 60, 20, 50, 2, 15, 22, 0, 0},
  };
  std::vector<FontKerningPair> pairs = {{'A', 'V', -2}, {'V', 'A', -3}};
};

std::vector<TextQuad> Layout(const char* text, const LayoutFont& f, bool kerning = true) {
  std::vector<TextQuad> quads;
  // The lambda captures nothing, so it converts to a plain function pointer and reaches the vector
  // through the context argument.
  int n = LayoutText(text, f.glyphs.data(), (int)f.glyphs.size(), kerning ? f.pairs.data() : nullptr,
                     kerning ? (int)f.pairs.size() : 0, 256,
                     [](const TextQuad& q, void* c) { ((std::vector<TextQuad>*)c)->push_back(q); }, &quads);
  EXPECT_EQ(n, (int)quads.size());
  return quads;
}

TEST(TextLayout, QuadCornersAndAtlasCoordinates) {
  LayoutFont f;
  std::vector<TextQuad> q = Layout("g", f);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].s0, 100);
  EXPECT_EQ(q[0].s1, 120);
  EXPECT_EQ(q[0].t0, 256 - 60);  // the glyph's top row, counted from the atlas bottom
  EXPECT_EQ(q[0].t1, 256 - 60 - 50);
  EXPECT_EQ(q[0].x0, 2);
  EXPECT_EQ(q[0].x1, 22);
  EXPECT_EQ(q[0].y0, 15);
  EXPECT_EQ(q[0].y1, 65);
}

TEST(TextLayout, PenAdvanceKerningAndSkippedCharacters) {
  LayoutFont f;
  // Kerning moves the pen itself, so later glyphs shift too. In AVA the pen is at 28 after the
  // first A, 26 with the A-V pair, 53 after V and 50 with the V-A pair; the last A's offset of 1
  // puts its edge at 51.
  struct Case {
    const char* text;
    bool kerning;
    std::vector<int> x0;  // left edge of each quad
  } cases[] = {
      {"AV", true, {1, 28 - 2 - 2}},
      {"AV", false, {1, 28 - 2}},
      {"AVA", true, {1, 24, 26 + 27 - 3 + 1}},
      {"A A", true, {1, 28, 28 + 11 + 1}},   // the space has a glyph: drawn, and it advances
      {"AxA", true, {1, 28 + 1}},            // no glyph for x: nothing drawn, no advance
      {"A\xC3\xA9V", true, {1, 28 - 2}},     // UTF-8 bytes are skipped; the A-V pair does not apply
      {"A\x80\xFFV", true, {1, 28 - 2}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TextQuad> q = Layout(c.text, f, c.kerning);
    ASSERT_EQ(q.size(), c.x0.size());
    for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i].x0, c.x0[i]) << "quad " << i;
  }
}

TEST(TextLayout, NothingWithoutAGlyphTable) {
  // The callback is null in both calls, so LayoutText must return before it emits a quad.
  EXPECT_EQ(LayoutText("AV", nullptr, 0, nullptr, 0, 256, nullptr, nullptr), 0);
  LayoutFont f;
  EXPECT_EQ(LayoutText(nullptr, f.glyphs.data(), 4, nullptr, 0, 256, nullptr, nullptr), 0);
}

}  // namespace
