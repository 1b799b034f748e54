/*
 * Draws known pictures with fixed-function OpenGL and reads pictures back from PNG files or the
 * frame buffer, so tests can compare the two. The drawing functions first go through
 * EnterPlainDrawing, which sets the state they depend on and does not restore it. Whole pictures
 * are kept as tightly packed RGB with the bottom row first, whichever source they come from. The
 * sprite helpers build a small texture and check that its lit box changes nothing visible in what
 * a caller's function draws.
 */
#include "support/TestPattern.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Engine.h"

namespace testing_support {
namespace {

void EnterPlainDrawing(int w, int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel with the origin at the bottom left, so rectangle corners can be given in
  // pixels.
  glOrtho(0, w, 0, h, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Each of these states could alter or discard the plain colours, and the code under test may
  // have left any of them on.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
}

void FillRect(float x0, float y0, float x1, float y1, float r, float g, float b) {
  glColor3f(r, g, b);
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

}  // namespace

void DrawTestPattern(int w, int h) {
  EnterPlainDrawing(w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  FillRect(0, 0, 50, (float)h, 1, 0, 0);
  FillRect(50, 0, (float)w, (float)h, 0, 1, 0);
  // Drawn last so that it covers the lowest row of both halves: pixel (0, 0) ends up blue, not
  // red.
  FillRect(0, 0, (float)w, 1, 0, 0, 1);
}

void DrawFlatColour(int w, int h, int r, int g, int b) {
  EnterPlainDrawing(w, h);
  glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void DrawNoise(int w, int h, unsigned seed) {
  EnterPlainDrawing(w, h);
  std::vector<uint8_t> pixels((size_t)w * h * 3);
  for (uint8_t& p : pixels) {
    seed = seed * 1103515245u + 12345u;
    // The higher bits are taken because the low bits of such a generator repeat after short
    // cycles. The unsigned arithmetic wraps, so one seed gives the same picture each time.
    p = (uint8_t)(seed >> 16);
  }
  // The rows have no padding. With an alignment of 4 and w = 5, GL would step 16 bytes per row
  // instead of 15, skewing the picture and reading past the buffer.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glRasterPos2i(0, 0);
  glDrawPixels(w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

std::vector<uint8_t> ReadPngRgb(const std::string& pngPath, int* width, int* height) {
  std::vector<uint8_t> rgb;
  FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, pngPath.c_str(), 0);
  if (!bitmap) return rgb;
  int w = (int)FreeImage_GetWidth(bitmap), h = (int)FreeImage_GetHeight(bitmap);
  if (width) *width = w;
  if (height) *height = h;
  rgb.reserve((size_t)w * h * 3);
  // FreeImage's rows count from the bottom too.
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      // Zeroed, so a pixel FreeImage gives no colour for comes out black.
      RGBQUAD c = {};
      FreeImage_GetPixelColor(bitmap, x, y, &c);
      rgb.insert(rgb.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
  }
  FreeImage_Unload(bitmap);
  return rgb;
}

std::vector<uint8_t> ReadFrameRgb(int w, int h) {
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return rgb;
}

void ExpectTestPattern(const std::string& pngPath, int w, int h) {
  FIBITMAP* b = FreeImage_Load(FIF_PNG, pngPath.c_str(), 0);
  ASSERT_NE(b, nullptr) << pngPath;
  EXPECT_EQ((int)FreeImage_GetWidth(b), w);
  EXPECT_EQ((int)FreeImage_GetHeight(b), h);
  // The probes at x = 49 and x = 50 straddle the colour border, and those in row 0 and row h - 1
  // show a picture that is upside down. They need w above 50 and h of at least 2.
  struct Probe {
    int x, yFromBottom, r, g, b;
  } probes[] = {{10, h / 2, 255, 0, 0}, {49, h - 1, 255, 0, 0}, {50, h / 2, 0, 255, 0},
                {w - 1, h - 1, 0, 255, 0}, {w - 1, 0, 0, 0, 255}, {0, 0, 0, 0, 255}};
  for (const Probe& p : probes) {
    RGBQUAD c;
    // FreeImage's rows count from the bottom.
    ASSERT_TRUE(FreeImage_GetPixelColor(b, p.x, p.yFromBottom, &c)) << pngPath;
    EXPECT_EQ(c.rgbRed, p.r) << p.x << "," << p.yFromBottom;
    EXPECT_EQ(c.rgbGreen, p.g) << p.x << "," << p.yFromBottom;
    EXPECT_EQ(c.rgbBlue, p.b) << p.x << "," << p.yFromBottom;
  }
  FreeImage_Unload(b);
}

bool ReadPngPixel(const std::string& pngPath, int x, int y, int* r, int* g, int* b, int* width, int* height) {
  FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, pngPath.c_str(), 0);
  if (!bitmap) return false;
  int w = (int)FreeImage_GetWidth(bitmap), h = (int)FreeImage_GetHeight(bitmap);
  if (width) *width = w;
  if (height) *height = h;
  RGBQUAD c;
  // The caller counts rows from the top, FreeImage from the bottom: with h = 100, y = 0 reads row
  // 99. The bounds are tested first, and c is used only if the read succeeded.
  bool inside = x >= 0 && y >= 0 && x < w && y < h && FreeImage_GetPixelColor(bitmap, x, h - 1 - y, &c);
  FreeImage_Unload(bitmap);
  if (!inside) return false;
  *r = c.rgbRed;
  *g = c.rgbGreen;
  *b = c.rgbBlue;
  return true;
}

int MakeRimmedSprite(Engine* e, float litBox[4]) {
  uint8_t pixels[16 * 16 * 3] = {};
  for (int y = 5; y <= 12; ++y) {
    for (int x = 3; x <= 9; ++x) {
      uint8_t* t = pixels + (y * 16 + x) * 3;
      // Red climbs from 60 to 210 across the seven columns and green from 40 to 215 up the eight
      // rows, so no value overflows a byte and no two texels of the block are alike.
      t[0] = (uint8_t)(60 + 25 * (x - 3));
      t[1] = (uint8_t)(40 + 25 * (y - 5));
      t[2] = 90;
    }
  }
  int slot = e->CreateMemoryTexture(pixels, 16, 16, 3, GL_CLAMP);
  MeasureLitBox(pixels, 16, 16, 3, 16, 16, litBox);
  if (slot > 0) SetLitBox(e, slot, litBox, false);
  return slot;
}

// The box holds the low corner, then the high corner, as fractions of the texture, so {0, 0, 1, 1}
// covers it all.
void SetLitBox(Engine* e, int slot, const float litBox[4], bool whole) {
  const float all[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) e->textures[slot].litBox[k] = whole ? all[k] : litBox[k];
}

int ExpectALitBoxDrawsLikeTheWholeSprite(
    Engine* e, const std::function<std::vector<uint8_t>(int sprite, float size)>& draw) {
  float lit[4];
  const int sprite = MakeRimmedSprite(e, lit);
  EXPECT_GT(sprite, 0);
  if (sprite <= 0) return 0;
  // The box must really be narrower than the texture, or both drawings would be the same and the
  // comparison would prove nothing.
  EXPECT_LT(lit[2] - lit[0], 0.75f);
  for (float size : {6.0f, -6.0f}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> pictures[2];
    for (int whole = 0; whole < 2; ++whole) {
      SetLitBox(e, sprite, lit, whole);
      pictures[whole] = draw(sprite, size);
    }
    int litPixels = 0;
    // Steps by four, so draw must return pictures of four bytes per pixel; only the first channel
    // is looked at. The count keeps two empty pictures from passing as equal.
    for (size_t i = 0; i < pictures[0].size(); i += 4) litPixels += pictures[0][i] > 0;
    EXPECT_GT(litPixels, 100);
    // A difference of one step allows for rounding between the two sets of texture coordinates.
    EXPECT_LE(LargestChannelDifference(pictures[0], pictures[1]), 1);
  }
  SetLitBox(e, sprite, lit, false);
  return sprite;
}

int LargestChannelDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // 256 is more than two bytes can differ by, so pictures of unequal size fail any limit a test
  // sets.
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs((int)a[i] - (int)b[i]));
  return largest;
}

}  // namespace testing_support
