// Bitmap fonts. (Still to be written: for now no font loads and text draws
// nothing.)
#include "engine/Font.h"

#include <cstdlib>

#include "engine/Engine.h"

void Engine::LoadFont(const char*) {}

void Engine::FreeFontTables() {
  free(glyphs);
  glyphs = nullptr;
  free(kerningPairs);
  kerningPairs = nullptr;
}

void Engine::DrawText(const char*, float, float, float, float, float, float, float, float,
                      float) {}
