// Bitmap fonts on a real context: loading the generated fonts and damaged or
// partial ones, and a word drawn with one of them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"

namespace {

const std::string kGenerated = std::string(LUMIVEX_BIN_DIR) + "/Contents/Resources/";

class FontTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    width = 256;
    height = 96;
    EngineTest::SetUp();
  }
  void TearDown() override {
    if (!bundle.empty()) testing_support::RemoveFolder(bundle);
    EngineTest::TearDown();
  }
  // A resource folder of its own holding copies of the given generated files.
  std::string UseFolderWith(std::vector<std::string> files) {
    bundle = testing_support::MakeScratchFolder();
    std::string resources = bundle + "Contents/Resources/";
    std::filesystem::create_directories(resources);
    for (const std::string& f : files) std::filesystem::copy_file(kGenerated + f, resources + f);
    e->SetResourcePaths(bundle.substr(0, bundle.size() - 1).c_str());
    return resources;
  }
  // The whole window, an orthographic projection and a clear model matrix.
  void Project(double left, double right, double bottom, double top, double zNear, double zFar) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  std::string bundle;
};

TEST_F(FontTest, GeneratedFontsLoadIntoSlotZeroWithTheirTables) {
  for (const char* name : {"font", "fonta", "fontb", "fontc"}) {
    SCOPED_TRACE(name);
    e->LoadFont(name);
    EXPECT_EQ(e->ready, 1) << "ready is restored";
    EXPECT_EQ(e->fontSlot, 0);
    EXPECT_STREQ(e->textures[0].name, name);
    EXPECT_EQ(e->textures[0].channels, 4);
    EXPECT_EQ(e->textures[0].width, e->textures[0].height);
    EXPECT_EQ(e->glyphCount, 95);
    EXPECT_GT(e->kerningCount, 0);
    // Only the font's slot is used.
    int used = 0;
    for (const TextureSlot& t : e->textures) used += t.inUse;
    EXPECT_EQ(used, 1);
  }
}

TEST_F(FontTest, MissingOrDamagedPartsOfAFont) {
  std::string resources = UseFolderWith({"font.png", "fontc.fnt"});
  // Texture without a font file: loaded, no tables.
  e->LoadFont("font");
  EXPECT_TRUE(e->textures[0].inUse);
  EXPECT_EQ(e->glyphs, nullptr);
  EXPECT_EQ(e->glyphCount, 0);
  // Font file without a texture: tables, and slot 0 stays free for no one.
  e->LoadFont("fontc");
  EXPECT_EQ(e->fontSlot, 0);
  EXPECT_FALSE(e->textures[0].inUse);
  EXPECT_EQ(e->glyphCount, 95);
  ASSERT_TRUE(testing_support::SaveGradient(resources + "pic.png", 64, 64, FIF_PNG));
  EXPECT_EQ(e->LoadTexture("pic", GL_REPEAT, false), 1);
  // Loading again frees the tables, though the last font had no texture
  // (the leak check of the sanitizer build sees this).
  e->LoadFont("fontc");
  EXPECT_EQ(e->glyphCount, 95);
  EXPECT_TRUE(e->textures[1].inUse) << "the font never takes or drops another slot";

  // A font file cut in the middle of its glyph block: refused from there.
  std::vector<uint8_t> bytes = testing_support::ReadBytes(kGenerated + "fontc.fnt");
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(testing_support::WriteBytes(resources + "cut.fnt", bytes.data(), bytes.size() / 2));
  e->LoadFont("cut");
  EXPECT_EQ(e->glyphs, nullptr);
  EXPECT_EQ(e->glyphCount, 0);
  // A missing font clears everything.
  e->LoadFont("none");
  EXPECT_EQ(e->glyphs, nullptr);
  EXPECT_EQ(e->kerningPairs, nullptr);
  e->DrawText("nothing drawn", 0, 0, 0, 1, 1, 1, 1, 1, 1);
}

struct Box {
  int x0, y0, x1, y1;
};

bool operator==(const Box& a, const Box& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "{" << b.x0 << ", " << b.y0 << ", " << b.x1 << ", " << b.y1 << "}";
}

// Where fontc's glyphs land, as tools/make_resources renders them: "HiT" has
// H at 3..23 (offset 3), i at 29..33 and T at 34..56 after the advances and
// the kerning; "A" starts at the pen. The rows are the glyphs' own offsets
// and heights.
const std::vector<Box> kHiTBoxes = {{3, 7, 23, 32}, {29, 6, 33, 32}, {34, 7, 56, 32}};
const std::vector<Box> kABoxes = {{0, 7, 23, 32}};

// The quads of text as the layout places them with the engine's font.
std::vector<Box> LayoutBoxes(const Engine* e, const char* text) {
  std::vector<Box> boxes;
  LayoutText(text, e->glyphs, e->glyphCount, e->kerningPairs, e->kerningCount, e->textures[0].height,
             [](const TextQuad& q, void* c) {
               ((std::vector<Box>*)c)->push_back({q.x0, q.y0, q.x1, q.y1});
             },
             &boxes);
  return boxes;
}

TEST_F(FontTest, AWordIsDrawnWhereTheLayoutPutsItsGlyphs) {
  e->LoadFont("fontc");
  ASSERT_EQ(e->glyphCount, 95);
  Project(0, width, height, 0, -1, 1);  // y down, as the overlay draws
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const char* word = "HiT";
  const int x = 12, y = 20;
  e->trianglesDrawn = 0;
  e->DrawText(word, (float)x, (float)y, 0.5f, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(e->trianglesDrawn, 6);

  ASSERT_EQ(LayoutBoxes(e, word), kHiTBoxes);
  const std::vector<Box>& boxes = kHiTBoxes;
  std::vector<uint8_t> pixels((size_t)width * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<int> litInBox(boxes.size(), 0);
  int litOutside = 0;
  for (int row = 0; row < height; ++row) {
    int sy = height - 1 - row;
    for (int sx = 0; sx < width; ++sx) {
      if (pixels[((size_t)row * width + sx) * 4] < 128) continue;
      bool inside = false;
      for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        if (sx >= x + b.x0 - 1 && sx <= x + b.x1 && sy >= y + b.y0 - 1 && sy <= y + b.y1) {
          inside = true;
          ++litInBox[i];
        }
      }
      if (!inside) ++litOutside;
    }
  }
  EXPECT_EQ(litOutside, 0);
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(litInBox[i], 40) << "glyph " << i;
  // 'T' is upright: its bar is lit at the top left, and below the bar, left
  // of the stem, nothing is.
  const Box& t = boxes[2];
  auto lit = [&](int sx, int sy) { return pixels[((size_t)(height - 1 - sy) * width + sx) * 4] >= 128; };
  int leftX = x + t.x0 + 2;
  EXPECT_TRUE(lit(leftX, y + t.y0 + 1)) << "no bar at the top: drawn upside down or elsewhere";
  EXPECT_FALSE(lit(leftX, y + t.y1 - 3));
}

TEST_F(FontTest, TheQuadsLieAtTheTruncatedDepthInTheScaledFrame) {
  e->LoadFont("fontc");
  ASSERT_EQ(e->glyphCount, 95);
  Project(-1, 1, -1, 1, -10, 10);  // eye z e lands at window depth (1 - e / 10) / 2
  glTranslatef(0, 0, -10);
  glDisable(GL_CULL_FACE);
  std::vector<GLfloat> feedback(256);
  glFeedbackBuffer((GLsizei)feedback.size(), GL_3D, feedback.data());
  glRenderMode(GL_FEEDBACK);
  e->DrawText("A", 0, 0, 3.7f, 0.01f, 0.01f, 1, 1, 1, 1);
  int values = glRenderMode(GL_RENDER);
  // Translated by 3.7, the vertices at 3 in the scaled frame: eye z -10 + 6.7.
  const float wantDepth = (1 + 3.3f / 10) / 2;
  ASSERT_EQ(LayoutBoxes(e, "A"), kABoxes);
  const std::vector<Box>& boxes = kABoxes;
  float minX = 1e9f, maxX = -1e9f;
  int vertices = 0;
  for (int i = 0; i < values;) {
    ASSERT_EQ(feedback[i], (GLfloat)GL_POLYGON_TOKEN);
    int n = (int)feedback[i + 1];
    for (int k = 0; k < n; ++k) {
      const GLfloat* v = &feedback[i + 2 + 3 * k];
      EXPECT_NEAR(v[2], wantDepth, 1e-4f);
      minX = std::min(minX, v[0]);
      maxX = std::max(maxX, v[0]);
      ++vertices;
    }
    i += 2 + 3 * n;
  }
  EXPECT_GE(vertices, 4);
  // x scaled by 0.01: window x = (x + 1) / 2 * width.
  EXPECT_NEAR(minX, (boxes[0].x0 * 0.01f + 1) / 2 * width, 1e-2f);
  EXPECT_NEAR(maxX, (boxes[0].x1 * 0.01f + 1) / 2 * width, 1e-2f);
}

}  // namespace
