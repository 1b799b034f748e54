// The engine's one bitmap font: its texture in slot 0 and the glyph and
// kerning tables of its "fnt" file, and the text drawing over them.
//
// The font texture is always loaded into slot 0 and nothing else ever takes
// that slot, so a font that failed to load leaves slot 0 empty rather than
// handing it to the next texture, and slot 0 keeps meaning "no texture" for
// everyone else. The tables are freed before every load, whether or not the
// previous font's texture is still there.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Font.h"
#include "platform/Window.h"

namespace {

// Fonts are a few kilobytes; anything far larger is not one.
const long kLargestFontFile = 16 * 1024 * 1024;

struct DrawState {
  int z;
  int width, height;
  int32_t* trianglesDrawn;
};

void EmitQuad(const TextQuad& q, void* context) {
  DrawState* d = (DrawState*)context;
  // q = the atlas height divides both coordinates; r carries its width.
  glTexCoord4i(q.s0, q.t0, d->width, d->height);
  glVertex3i(q.x0, q.y0, d->z);
  glTexCoord4i(q.s1, q.t0, d->width, d->height);
  glVertex3i(q.x1, q.y0, d->z);
  glTexCoord4i(q.s1, q.t1, d->width, d->height);
  glVertex3i(q.x1, q.y1, d->z);
  glTexCoord4i(q.s0, q.t1, d->width, d->height);
  glVertex3i(q.x0, q.y1, d->z);
  *d->trianglesDrawn += 2;
}

}  // namespace

void Engine::LoadFont(const char* name) {
  uint8_t wasReady = ready;
  ready = 0;
  if (fontSlot >= 0 && fontSlot < kTextureSlotCount && textures[fontSlot].inUse) textures[fontSlot].Release();
  fontSlot = 0;
  FreeFontTables();
  if (!name) {
    ready = wasReady;
    return;
  }
  if (glContext) platform::MakeContextCurrent(glContext);
  int found = FindTexture(name);
  if (found >= 0) {
    fontSlot = found;
  } else {
    if (textures[0].inUse) textures[0].Release();
    fontSlot = LoadTextureInto(0, name, GL_CLAMP_TO_EDGE, false);
  }

  char path[kPathFieldSize];
  FILE* file = BuildResourcePath(path, name, ".fnt") ? fopen(path, "rb") : nullptr;
  if (!file) {
    ready = wasReady;
    return;
  }
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  uint8_t* bytes = nullptr;
  if (size > 0 && size <= kLargestFontFile && fseek(file, 0, SEEK_SET) == 0) {
    bytes = (uint8_t*)malloc((size_t)size);
    if (bytes && fread(bytes, 1, (size_t)size, file) != (size_t)size) {
      free(bytes);
      bytes = nullptr;
    }
  }
  fclose(file);
  if (bytes) {
    // A damaged block ends the reading; the whole blocks before it are kept.
    ParseFontBlocks(bytes, (size_t)size, &glyphs, &glyphCount, &kerningPairs, &kerningCount);
    free(bytes);
  }
  ready = wasReady;
}

void Engine::FreeFontTables() {
  free(glyphs);
  glyphs = nullptr;
  glyphCount = 0;
  free(kerningPairs);
  kerningPairs = nullptr;
  kerningCount = 0;
}

void Engine::DrawText(const char* text, float x, float y, float z, float sx, float sy, float r, float g,
                      float b, float a) {
  if (!glyphs || !text) return;
  const TextureSlot& font = textures[fontSlot >= 0 && fontSlot < kTextureSlotCount ? fontSlot : 0];
  glPushMatrix();
  glBindTexture(GL_TEXTURE_2D, font.glName);
  glColor4f(r, g, b, a);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glTranslatef(x, y, z);
  glScalef(sx, sy, 1);
  DrawState state = {(int)z, font.width, font.height, &trianglesDrawn};
  glBegin(GL_QUADS);
  LayoutText(text, glyphs, glyphCount, kerningPairs, kerningCount, font.height, EmitQuad, &state);
  glEnd();
  glPopMatrix();
}
