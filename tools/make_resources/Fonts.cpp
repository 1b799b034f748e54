// The bitmap fonts: printable ASCII rasterised with FreeType from the DejaVu
// fonts into a square RGBA atlas (white, coverage in alpha) and the glyph and
// kerning tables in the engine's block format.
//
// The atlas must be square: the text drawing divides both texture coordinates
// by the atlas height. Glyphs keep a few pixels of empty space around them
// because the atlas is mip-mapped, and a glyph bleeding into its neighbour at
// the smaller levels shows as dirt beside the letters.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

// "fontc" is the overlay font normally shown (drawn at 0.6) and "fontb" the
// other 40-pixel set; "fonta" is drawn at 0.4 and so is cut at 60 pixels to
// come out at the same size on screen. "font" is loaded on every reset.
struct FontSpec {
  const char* name;
  const char* file;
  int lineHeight;
};
const FontSpec kFonts[] = {
    {"font", "DejaVuSans-Bold.ttf", 40},
    {"fonta", "DejaVuSans.ttf", 60},
    {"fontb", "DejaVuSerif-Bold.ttf", 40},
    {"fontc", "DejaVuSans.ttf", 40},
};

const int kFirstCode = 32;
const int kLastCode = 126;
const int kPadding = 3;

struct Glyph {
  int code = 0;
  int width = 0, height = 0;
  int left = 0, top = 0, advance = 0;
  std::vector<uint8_t> coverage;  // width x height, top row first
  int atlasX = 0, atlasY = 0;
};

struct Kerning {
  int first, second, amount;
};

void PutU8(std::vector<uint8_t>& out, int v) { out.push_back((uint8_t)v); }
void PutU16(std::vector<uint8_t>& out, int v) {
  out.push_back((uint8_t)(v & 0xFF));
  out.push_back((uint8_t)((v >> 8) & 0xFF));
}
void PutI32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(((uint32_t)v >> (8 * i)) & 0xFF));
}

// Shelf packing, tallest first; false when the glyphs do not fit the side.
bool PackGlyphs(std::vector<Glyph*>& order, int side) {
  int x = kPadding, y = kPadding, shelf = 0;
  for (Glyph* g : order) {
    if (x + g->width + kPadding > side) {
      x = kPadding;
      y += shelf + 2 * kPadding;
      shelf = 0;
    }
    if (y + g->height + kPadding > side) return false;
    g->atlasX = x;
    g->atlasY = y;
    x += g->width + 2 * kPadding;
    shelf = std::max(shelf, g->height);
  }
  return true;
}

bool WriteFont(FT_Library library, const std::string& folder, const FontSpec& spec) {
  std::string path = DejaVuPath(spec.file);
  FT_Face face;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "make_resources: cannot open %s\n", path.c_str());
    return false;
  }
  // The line height of a face is a fixed ratio of its size in pixels.
  int pixelSize = (int)std::lround((double)spec.lineHeight * face->units_per_EM / face->height);
  FT_Set_Pixel_Sizes(face, 0, pixelSize);
  int ascender = (int)((face->size->metrics.ascender + 32) >> 6);

  std::vector<Glyph> glyphs;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    Glyph g;
    g.code = code;
    g.width = (int)slot->bitmap.width;
    g.height = (int)slot->bitmap.rows;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = (int)((slot->advance.x + 32) >> 6);
    g.coverage.resize((size_t)g.width * g.height);
    for (int row = 0; row < g.height; ++row) {
      std::memcpy(&g.coverage[(size_t)row * g.width], slot->bitmap.buffer + row * slot->bitmap.pitch,
                  g.width);
    }
    glyphs.push_back(std::move(g));
  }

  std::vector<Kerning> kerning;
  if (FT_HAS_KERNING(face)) {
    for (const Glyph& a : glyphs) {
      for (const Glyph& b : glyphs) {
        FT_Vector delta;
        FT_Get_Kerning(face, FT_Get_Char_Index(face, a.code), FT_Get_Char_Index(face, b.code),
                       FT_KERNING_DEFAULT, &delta);
        int amount = (int)std::lround(delta.x / 64.0);
        if (amount != 0) kerning.push_back({a.code, b.code, amount});
      }
    }
  }
  FT_Done_Face(face);

  std::vector<Glyph*> order;
  for (Glyph& g : glyphs) order.push_back(&g);
  std::stable_sort(order.begin(), order.end(),
                   [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
  int side = 256;
  while (!PackGlyphs(order, side)) {
    side *= 2;
    if (side > 1024) {
      std::fprintf(stderr, "make_resources: the glyphs of %s do not fit 1024x1024\n", spec.name);
      return false;
    }
  }

  // White everywhere, so that the filtered edges of the glyphs stay white
  // and only their alpha falls off.
  Image atlas = MakeImage(side, side, 4);
  for (size_t i = 0; i < atlas.pixels.size(); i += 4) {
    atlas.pixels[i] = atlas.pixels[i + 1] = atlas.pixels[i + 2] = 255;
  }
  for (const Glyph& g : glyphs) {
    for (int row = 0; row < g.height; ++row) {
      for (int col = 0; col < g.width; ++col) {
        PixelAt(atlas, g.atlasX + col, g.atlasY + row)[3] = g.coverage[(size_t)row * g.width + col];
      }
    }
  }
  if (!SavePng(folder, std::string(spec.name) + ".png", atlas)) {
    std::fprintf(stderr, "make_resources: cannot write the atlas of %s\n", spec.name);
    return false;
  }

  // Header, one glyph block, one kerning block: nothing else.
  std::vector<uint8_t> file = {'L', 'V', 'F', 1};
  PutU8(file, 4);
  PutI32(file, (int32_t)(4 + 18 * glyphs.size()));
  for (const Glyph& g : glyphs) {
    PutU16(file, g.code);
    PutU16(file, g.atlasX);
    PutU16(file, g.atlasY);
    PutU16(file, g.width);
    PutU16(file, g.height);
    PutU16(file, g.left);
    // The quad's top edge, measured down from the top of the line.
    PutU16(file, ascender - g.top);
    PutU16(file, g.advance);
    PutU8(file, 0);
    PutU8(file, 15);
  }
  if (!kerning.empty()) {
    PutU8(file, 5);
    PutI32(file, (int32_t)(4 + 6 * kerning.size()));
    for (const Kerning& k : kerning) {
      PutU16(file, k.first);
      PutU16(file, k.second);
      PutU16(file, k.amount);
    }
  }
  std::string fntPath = folder + "/" + spec.name + ".fnt";
  FILE* out = std::fopen(fntPath.c_str(), "wb");
  bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (out && std::fclose(out) != 0) written = false;
  if (!written) std::fprintf(stderr, "make_resources: cannot write %s\n", fntPath.c_str());
  return written;
}

}  // namespace

std::string DejaVuPath(const char* fileName) {
  return std::string("/usr/share/fonts/truetype/dejavu/") + fileName;
}

bool WriteFonts(const std::string& folder) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return false;
  bool ok = true;
  for (const FontSpec& spec : kFonts) ok = WriteFont(library, folder, spec) && ok;
  FT_Done_FreeType(library);
  return ok;
}

bool StampText(Image& image, const char* text, const char* fontFile, int pixelSize, int centerX,
               int baselineY, const float color[3]) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face;
  std::string path = DejaVuPath(fontFile);
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, pixelSize);
  int width = 0;
  for (const char* c = text; *c; ++c) {
    if (FT_Load_Char(face, (unsigned char)*c, FT_LOAD_DEFAULT) == 0) width += (int)(face->glyph->advance.x >> 6);
  }
  int pen = centerX - width / 2;
  for (const char* c = text; *c; ++c) {
    if (FT_Load_Char(face, (unsigned char)*c, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    for (int row = 0; row < (int)slot->bitmap.rows; ++row) {
      for (int col = 0; col < (int)slot->bitmap.width; ++col) {
        int x = pen + slot->bitmap_left + col, y = baselineY - slot->bitmap_top + row;
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        float a = slot->bitmap.buffer[row * slot->bitmap.pitch + col] / 255.0f;
        uint8_t* p = PixelAt(image, x, y);
        for (int k = 0; k < 3 && k < image.channels; ++k) p[k] = ToByte((p[k] / 255.0f) * (1 - a) + color[k] * a);
      }
    }
    pen += (int)(slot->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}

}  // namespace resources
