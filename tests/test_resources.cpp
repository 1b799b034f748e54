// The generated resource folder against what the code relies on about each
// file: power-of-two 8-bit images that are never palettised, square RGBA
// font atlases with whole glyph tables, sprites that are black well inside
// their border, cut-outs the glow can pick up, galaxy pictures that tile,
// and cube-map faces of one size and channel count.
#include <FreeImage.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/Texture.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"

namespace {

const std::string kFolder = std::string(LUMIVEX_BIN_DIR) + "/Contents/Resources/";

constexpr double kPi = 3.14159265358979;

bool IsPowerOfTwoSide(int n) { return n >= 64 && n <= 1024 && (n & (n - 1)) == 0; }

struct Decoded {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0, bpp = 0;
  explicit Decoded(const std::string& name) {
    pixels = LoadImageFile((kFolder + name).c_str(), &width, &height, &bpp, 0);
  }
  ~Decoded() { free(pixels); }
};

TEST(ResourceFolder, EveryImageIsAPowerOfTwo8BitPictureThatLoads) {
  int images = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
    std::string file = entry.path().filename().string();
    std::string ext = entry.path().extension().string();
    if (ext != ".png" && ext != ".jpg") continue;
    // The remote panel's skins are no textures: it shows them pixel for
    // pixel at its own size (their test is below). Nor are the theme
    // previews, which the panels scale to their cells.
    if (file.rfind("lumivex_surface", 0) == 0 || file.rfind("preview", 0) == 0) continue;
    SCOPED_TRACE(file);
    ++images;
    FIBITMAP* b = FreeImage_Load(FreeImage_GetFileType(entry.path().c_str(), 0), entry.path().c_str(), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FreeImage_GetImageType(b), FIT_BITMAP);
    unsigned bpp = FreeImage_GetBPP(b);
    EXPECT_TRUE(bpp == 8 || bpp == 24 || bpp == 32) << bpp;
    if (bpp == 8) {
      EXPECT_EQ(FreeImage_GetColorType(b), FIC_MINISBLACK) << "palettised";
    }
    EXPECT_TRUE(IsPowerOfTwoSide((int)FreeImage_GetWidth(b))) << FreeImage_GetWidth(b);
    EXPECT_TRUE(IsPowerOfTwoSide((int)FreeImage_GetHeight(b))) << FreeImage_GetHeight(b);
    FreeImage_Unload(b);
    // The engine's decoder takes it unchanged.
    Decoded d(file);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.bpp * 8, (int)bpp);
  }
  EXPECT_GT(images, 0);
}

// Eleven skins of the full panel's size, each its own design, all dark
// enough (mean luminance under 0.2 of full light) that the panel's light
// text and widgets read on them.
TEST(ResourceFolder, TheElevenRemoteSkinsAreDistinctDarkPanelSizedPictures) {
  std::vector<std::vector<uint8_t>> skins;
  for (int i = 0; i <= 10; i++) {
    std::string path = kFolder + "lumivex_surface" + std::to_string(i) + ".png";
    SCOPED_TRACE(path);
    FIBITMAP* b = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(b), 780u);
    EXPECT_EQ(FreeImage_GetHeight(b), 600u);
    EXPECT_EQ(FreeImage_GetBPP(b), 24u);
    EXPECT_EQ(FreeImage_GetColorType(b), FIC_RGB);
    std::vector<uint8_t> pixels;
    double luminance = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(b); y++) {
      const uint8_t* row = FreeImage_GetScanLine(b, (int)y);
      for (unsigned x = 0; x < FreeImage_GetWidth(b); x++) {
        const uint8_t* p = row + 3 * x;
        luminance += (0.2126 * p[FI_RGBA_RED] + 0.7152 * p[FI_RGBA_GREEN] + 0.0722 * p[FI_RGBA_BLUE]) / 255.0;
        pixels.insert(pixels.end(), p, p + 3);
      }
    }
    luminance /= 780.0 * 600.0;
    EXPECT_LT(luminance, 0.2);
    EXPECT_GT(luminance, 0.01) << "a skin that is all black shows no design";
    FreeImage_Unload(b);
    skins.push_back(pixels);
  }
  ASSERT_EQ(skins.size(), 11u);
  for (size_t i = 0; i < skins.size(); i++)
    for (size_t j = i + 1; j < skins.size(); j++) {
      // Different designs differ over most of the picture, not in a few pixels.
      size_t differing = 0;
      for (size_t k = 0; k < skins[i].size(); k += 3)
        differing += std::abs(skins[i][k] - skins[j][k]) + std::abs(skins[i][k + 1] - skins[j][k + 1]) +
                         std::abs(skins[i][k + 2] - skins[j][k + 2]) > 12;
      EXPECT_GT(differing, skins[i].size() / 3 / 4) << "skins " << i << " and " << j;
    }
}

TEST(ResourceFolder, NoMaterialVariantsOrProceduralNames) {
  const char* variants[] = {"_LITE", "_ENV", "_NORMAL", "_SPECULAR", "_BUMP", "_CUBEMAP"};
  const char* procedural[] = {"xxCube", "xxx", "xxGauge", "xxArrow", "expander", "xStream"};
  for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
    std::string stem = entry.path().stem().string();
    for (const char* v : variants) EXPECT_EQ(stem.find(v), std::string::npos) << stem;
    for (const char* p : procedural) EXPECT_NE(stem, p);
  }
}

TEST(ResourceFolder, FontsAreSquareRgbaAtlasesWithWholeTables) {
  struct FontCase {
    const char* name;
    int minLine, maxLine;
  } fonts[] = {{"font", 30, 50}, {"fonta", 50, 70}, {"fontb", 30, 50}, {"fontc", 30, 50}};
  for (const FontCase& f : fonts) {
    SCOPED_TRACE(f.name);
    Decoded atlas(std::string(f.name) + ".png");
    ASSERT_NE(atlas.pixels, nullptr);
    EXPECT_EQ(atlas.bpp, 4);
    EXPECT_EQ(atlas.width, atlas.height);
    std::vector<uint8_t> file = testing_support::ReadBytes(kFolder + f.name + ".fnt");
    FontGlyph* glyphs = nullptr;
    FontKerningPair* pairs = nullptr;
    int32_t glyphCount = 0, kerningCount = 0;
    EXPECT_TRUE(ParseFontBlocks(file.data(), file.size(), &glyphs, &glyphCount, &pairs, &kerningCount));
    EXPECT_EQ(glyphCount, 126 - 32 + 1);
    std::vector<bool> seen(128, false);
    int top = 1 << 30, bottom = -(1 << 30);
    for (int i = 0; i < glyphCount; ++i) {
      const FontGlyph& g = glyphs[i];
      ASSERT_TRUE(g.id >= 32 && g.id <= 126) << g.id;
      seen[g.id] = true;
      EXPECT_LE(g.x + g.width, atlas.width) << (char)g.id;
      EXPECT_LE(g.y + g.height, atlas.height) << (char)g.id;
      EXPECT_GT(g.xAdvance, 0) << (char)g.id;
      if (g.height) {
        top = std::min(top, (int)g.yOffset);
        bottom = std::max(bottom, g.yOffset + g.height);
        // Glyphs keep at least 2 px of clear space: the frame 2 px wide
        // around each box, on all four sides, is empty.
        const uint8_t* p = atlas.pixels;
        auto alpha = [&](int x, int yTop) { return p[((size_t)(atlas.height - 1 - yTop) * atlas.width + x) * 4 + 3]; };
        int litInFrame = 0;
        for (int y = g.y - 2; y < g.y + g.height + 2; ++y) {
          if (y < 0 || y >= atlas.height) continue;
          for (int x = g.x - 2; x < g.x + g.width + 2; ++x) {
            if (x < 0 || x >= atlas.width) continue;
            bool inside = x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height;
            if (!inside && alpha(x, y) != 0) ++litInFrame;
          }
        }
        EXPECT_EQ(litInFrame, 0) << (char)g.id;
      }
    }
    for (int c = 32; c <= 126; ++c) EXPECT_TRUE(seen[c]) << "missing " << (char)c;
    int line = bottom - top;
    EXPECT_GE(line, f.minLine);
    EXPECT_LE(line, f.maxLine);
    // Glyph pixels are white; only their alpha carries the coverage.
    for (int i = 0; i < atlas.width * atlas.height; ++i) {
      const uint8_t* q = atlas.pixels + i * 4;
      if (q[3]) {
        ASSERT_TRUE(q[0] == 255 && q[1] == 255 && q[2] == 255);
      }
    }
    free(glyphs);
    free(pairs);
  }
}

TEST(ResourceFolder, SpritesAreGlowsThatAreBlackWellInsideTheirBorder) {
  std::vector<std::string> sprites = {"particle", "particle0", "particle1", "particle2", "particle3", "particle4",
                                      "star",     "star2",     "star3",     "smoke",     "bubble",    "stargate",
                                      "esaflare", "flare1",    "flare2",    "flare3",    "flare4",    "flare45",
                                      "sunsphere", "sunflare", "photon0",   "photon1",   "photon2",   "photon3"};
  for (int n = 1; n <= 6; ++n) {
    for (int k = 1; k <= 5; ++k) sprites.push_back("optical" + std::to_string(n) + "p" + std::to_string(k));
  }
  for (const std::string& name : sprites) {
    SCOPED_TRACE(name);
    Decoded d(name + ".png");
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_TRUE(d.width >= 64 && d.width <= 256);
    EXPECT_EQ(d.width, d.height);
    int band = d.width / 16, brightest = 0, peak = 0;
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        const uint8_t* p = d.pixels + ((size_t)y * d.width + x) * d.bpp;
        int v = std::max(p[0], std::max(p[1], p[2]));
        bool border = x < band || y < band || x >= d.width - band || y >= d.height - band;
        if (border) brightest = std::max(brightest, v);
        peak = std::max(peak, v);
      }
    }
    EXPECT_EQ(brightest, 0) << "the border band is not black";
    EXPECT_GT(peak, 150) << "no glow";
  }
}

// "smoke" also covers the faces of the slabs a beam theme stretches it over,
// twelve times longer than wide: a single round puff shows there as one soft
// dot on each face, so its wisps reach out towards the fade nearly as bright
// as its middle, whose light they share.
TEST(ResourceFolder, SmokeReachesOutTowardsItsBorder) {
  Decoded d("smoke.png");
  ASSERT_NE(d.pixels, nullptr);
  double middle = 0, ring = 0;
  int middleCount = 0, ringCount = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      double u = (x + 0.5) / d.width * 2 - 1, v = (y + 0.5) / d.height * 2 - 1, r = std::sqrt(u * u + v * v);
      const uint8_t* p = d.pixels + ((size_t)y * d.width + x) * d.bpp;
      double value = std::max(p[0], std::max(p[1], p[2])) / 255.0;
      if (r < 0.3) middle += value, ++middleCount;
      if (r > 0.45 && r < 0.65) ring += value, ++ringCount;
    }
  }
  middle /= middleCount;
  ring /= ringCount;
  EXPECT_GT(ring, 0.4 * middle) << "the ring at half the width to the middle";
}

// A sprite drawn a few pixels wide shows one of its small mip levels, where
// each texel is the average of a block of the picture (the box filter the
// engine's mipmap builder uses): drawn four pixels wide a star shows the
// 4 x 4 level, drawn two wide the 2 x 2 level. Stars are drawn so small by
// the star fields, and must still show a bright point there, which only a
// core that carries light of its own gives. The sparkles ("star2",
// "flare45") keep their light in a glow instead, since they are also drawn
// large (the next test), and show a dimmer point; every other sprite keeps
// at least a visible centre.
TEST(ResourceFolder, SpritesKeepAVisibleCoreAtTheirSmallMipLevels) {
  struct Case {
    const char* name;
    float atFour, atTwo;  // the least brightest texel of the 4 x 4 and 2 x 2 levels, 0..1
  };
  const float kPoint[2] = {0.3f, 0.07f}, kSparkle[2] = {0.12f, 0.03f}, kVisible[2] = {0.08f, 0.02f};
  std::vector<Case> cases;
  for (const char* name : {"star", "star3"}) cases.push_back({name, kPoint[0], kPoint[1]});
  for (const char* name : {"star2", "flare45"}) cases.push_back({name, kSparkle[0], kSparkle[1]});
  for (const char* name : {"particle", "particle0", "particle1", "particle2", "particle3", "particle4", "esaflare",
                           "flare1", "flare2", "flare3", "flare4", "sunflare", "photon0", "photon1", "photon2",
                           "photon3"}) {
    cases.push_back({name, kVisible[0], kVisible[1]});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d(std::string(c.name) + ".png");
    ASSERT_NE(d.pixels, nullptr);
    int side = d.width;
    std::vector<float> level((size_t)side * side);
    for (int i = 0; i < side * side; ++i) {
      const uint8_t* p = d.pixels + (size_t)i * d.bpp;
      level[i] = std::max(p[0], std::max(p[1], p[2])) / 255.0f;
    }
    for (; side > 2; side /= 2) {
      const int half = side / 2;
      std::vector<float> next((size_t)half * half);
      for (int y = 0; y < half; ++y) {
        for (int x = 0; x < half; ++x) {
          const float* row = &level[(size_t)(2 * y) * side + 2 * x];
          next[(size_t)y * half + x] = (row[0] + row[1] + row[side] + row[side + 1]) / 4;
        }
      }
      level.swap(next);
      if (half == 4) {
        EXPECT_GE(*std::max_element(level.begin(), level.end()), c.atFour) << "drawn 4 px wide";
      }
    }
    EXPECT_GE(*std::max_element(level.begin(), level.end()), c.atTwo) << "drawn 2 px wide";
  }
}

// The sparkles are drawn large too: beam tips, the flares on a sphere around
// the camera, the stars of a close field, and "star2" as the sphere map added
// to the disc player's tray and disc. A core at full white to a fifth of the
// width then shows as a white coin, and on the disc, which faces the camera
// and so takes the map's middle, as a white face that hides the label: only
// a pinpoint may reach white, and "star2"'s middle stays below it.
TEST(ResourceFolder, SparklesHaveNoFlatWhiteCore) {
  struct Case {
    const char* name;
    int middleBelow;  // the centre's brightest channel stays under this
  } cases[] = {{"star2", 200}, {"flare45", 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d(std::string(c.name) + ".png");
    ASSERT_NE(d.pixels, nullptr);
    auto brightest = [&](int x, int y) {
      const uint8_t* p = d.pixels + ((size_t)y * d.width + x) * d.bpp;
      return std::max(p[0], std::max(p[1], p[2]));
    };
    int white = 0;
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) white += brightest(x, y) >= 250;
    }
    // At most a disc a tenth of the half-width across.
    const double half = d.width / 2.0, pinpoint = kPi * (0.1 * half) * (0.1 * half);
    EXPECT_LE(white, pinpoint) << "white pixels";
    EXPECT_LT(brightest(d.width / 2, d.height / 2), c.middleBelow);
  }
}

// The tunnel patterns scroll along nested tubes and repeat around them, so
// each meets itself at every edge; six of them are added on top of each
// other, so they are mostly dark. The backdrops turn about their centre and
// fade to black before their edge.
TEST(ResourceFolder, OpArtPatternsTileAndStayDarkAndTheirBackdropsFadeOut) {
  auto value = [](const Decoded& d, int x, int y) {
    const uint8_t* p = d.pixels + ((size_t)y * d.width + x) * d.bpp;
    return (p[0] + p[1] + p[2]) / 3.0;
  };
  auto brightest = [](const Decoded& d, int x, int y) {
    const uint8_t* p = d.pixels + ((size_t)y * d.width + x) * d.bpp;
    return (double)std::max({p[0], p[1], p[2]});
  };
  for (int n = 1; n <= 6; ++n) {
    std::string pattern = "optical" + std::to_string(n);
    SCOPED_TRACE(pattern);
    Decoded d(pattern + ".png");
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_EQ(d.bpp, 3);
    // Across a wrapped edge the step is no larger than between neighbours
    // inside the picture.
    double inside = 0, across = 0, mean = 0;
    for (int k = 0; k < d.height; ++k) {
      inside += std::abs(value(d, d.width / 2, k) - value(d, d.width / 2 - 1, k)) +
                std::abs(value(d, k, d.height / 2) - value(d, k, d.height / 2 - 1));
      across += std::abs(value(d, 0, k) - value(d, d.width - 1, k)) + std::abs(value(d, k, 0) - value(d, k, d.height - 1));
    }
    EXPECT_LT(across, 2 * inside + 2 * d.height);
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) mean += value(d, x, y);
    mean /= d.width * d.height * 255.0;
    EXPECT_GT(mean, 0.04);
    EXPECT_LT(mean, 0.4);

    Decoded back(pattern + "back.png");
    ASSERT_NE(back.pixels, nullptr);
    double rim = 0, centre = 0;
    for (int k = 0; k < back.width; ++k) {
      rim = std::max({rim, brightest(back, k, 0), brightest(back, 0, k), brightest(back, k, back.height - 1)});
    }
    for (int y = back.height / 4; y < 3 * back.height / 4; ++y)
      for (int x = back.width / 4; x < 3 * back.width / 4; ++x) centre = std::max(centre, brightest(back, x, y));
    EXPECT_LT(rim, 2);
    EXPECT_GT(centre, 150);
  }
}

TEST(ResourceFolder, CutoutsAreWhiteShapesInTheirAlphaWithSoftEdges) {
  // Drawn with plain alpha blending: white everywhere, so the particle
  // colour alone tints them and clear pixels leave no dark fringe.
  std::vector<std::vector<uint8_t>> alphas;
  for (const char* name : {"twheel", "tstar2", "tstar", "tcory", "tcircle"}) {
    SCOPED_TRACE(name);
    Decoded d(std::string(name) + ".png");
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_EQ(d.bpp, 4);
    EXPECT_EQ(d.width, 128);
    EXPECT_EQ(d.height, 128);
    int band = d.width / 16, opaque = 0, edge = 0, borderAlpha = 0, notWhite = 0, bright = 0;
    std::vector<uint8_t> alpha;
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        const uint8_t* p = d.pixels + ((size_t)y * d.width + x) * 4;
        notWhite += p[0] != 255 || p[1] != 255 || p[2] != 255;
        bool border = x < band || y < band || x >= d.width - band || y >= d.height - band;
        if (border) borderAlpha = std::max<int>(borderAlpha, p[3]);
        opaque += p[3] == 255;
        edge += p[3] > 0 && p[3] < 255;
        // The wall's glow keeps what is brighter than 0.6 of full light.
        bright += std::min(p[0], std::min(p[1], p[2])) * p[3] > 0.6 * 255 * 255;
        alpha.push_back(p[3]);
      }
    }
    EXPECT_EQ(notWhite, 0);
    EXPECT_EQ(borderAlpha, 0) << "the border band is not clear";
    EXPECT_GT(opaque, 128 * 128 / 16) << "too little shape";
    EXPECT_GT(bright, 128 * 128 / 16) << "the glow misses the shape";
    EXPECT_GT(edge, 100) << "hard edges";
    EXPECT_LT(edge, opaque) << "a blur, not a crisp shape";
    alphas.push_back(alpha);
  }
  // The two stars are different shapes, not one picture under two names.
  ASSERT_EQ(alphas.size(), 5u);
  int differing = 0;
  for (size_t i = 0; i < alphas[1].size(); ++i) differing += std::abs(alphas[1][i] - alphas[2][i]) > 128;
  EXPECT_GT(differing, 128 * 128 / 32) << "tstar2 and tstar";
}

TEST(ResourceFolder, GalaxyPicturesTileBothWaysAndAreMostlyDark) {
  // The nebula floor spins and the tube bands scroll in u and v, so any
  // edge may meet the opposite one; six tubes add up, so the bands stay dark.
  struct Case {
    const char* name;
    double minMean, maxMean;
  } cases[] = {{"m42", 0.02, 0.2}, {"x_galaxy", 0.12, 0.28}, {"x_galaxy_vortex", 0.12, 0.28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d(std::string(c.name) + ".png");
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_EQ(d.bpp, 3);
    EXPECT_EQ(d.width, 512);
    EXPECT_EQ(d.height, 512);
    auto at = [&](int x, int y, int k) { return (int)d.pixels[((size_t)y * d.width + x) * 3 + k]; };
    // Neighbour differences across the wrap and inside the picture, in u
    // (0) and v (1), and the mean of each channel.
    double seam[2] = {0, 0}, inside[2] = {0, 0}, mean[3] = {0, 0, 0};
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        for (int k = 0; k < 3; ++k) {
          mean[k] += at(x, y, k);
          double du = std::abs(at(x, y, k) - at((x + 1) % d.width, y, k));
          double dv = std::abs(at(x, y, k) - at(x, (y + 1) % d.height, k));
          (x == d.width - 1 ? seam[0] : inside[0]) += du;
          (y == d.height - 1 ? seam[1] : inside[1]) += dv;
        }
      }
    }
    for (int a = 0; a < 2; ++a) {
      int across = a == 0 ? d.height : d.width, along = a == 0 ? d.width : d.height;
      seam[a] /= 3.0 * across;
      inside[a] /= 3.0 * across * (along - 1);
      EXPECT_LT(seam[a], 2 * inside[a] + 1) << "a seam across " << (a == 0 ? "u" : "v");
    }
    for (double& m : mean) m /= 255.0 * d.width * d.height;
    double overall = (mean[0] + mean[1] + mean[2]) / 3;
    EXPECT_GT(overall, c.minMean);
    EXPECT_LT(overall, c.maxMean);
    if (c.name[0] == 'x') {
      EXPECT_GE(mean[2], mean[0]) << "neutral to blue-white";
    }
  }
}

// "sky" lies on the inside of a cube around the camera in the space themes,
// faint over their planets, asteroids and galaxies: a dark starry sky, not a
// daytime one, that shows as a sky of stars even at a fifth of its value.
// Each face shows the whole picture and meets its neighbours' edges in any
// of their turns, so its border is plain dark sky all round.
TEST(ResourceFolder, TheSkyIsDarkAndStarryAndPlainAtItsBorder) {
  Decoded d("sky.png");
  ASSERT_NE(d.pixels, nullptr);
  ASSERT_EQ(d.bpp, 3);
  double mean = 0;
  int stars = 0, border = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const uint8_t* p = d.pixels + ((size_t)y * d.width + x) * 3;
      int value = std::max(p[0], std::max(p[1], p[2]));
      mean += (p[0] + p[1] + p[2]) / (3 * 255.0);
      stars += value > 150;
      bool edge = x < 2 || y < 2 || x >= d.width - 2 || y >= d.height - 2;
      if (edge) border = std::max(border, value);
    }
  }
  mean /= (double)d.width * d.height;
  EXPECT_LT(mean, 0.06);
  EXPECT_GT(stars, 100);
  EXPECT_LE(border, 8) << "the border is not plain dark sky";
}

// "terrain1" wraps the asteroids: grey rock, not green land and sea, mid
// grey because they are lit, and tiling, since it wraps round them.
TEST(ResourceFolder, TheAsteroidsRockIsGreyAndTiles) {
  Decoded d("terrain1.png");
  ASSERT_NE(d.pixels, nullptr);
  ASSERT_EQ(d.bpp, 3);
  auto at = [&](int x, int y) { return d.pixels + ((size_t)y * d.width + x) * 3; };
  double mean = 0, spread = 0, seam = 0, inside = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const uint8_t* p = at(x, y);
      mean += (p[0] + p[1] + p[2]) / (3 * 255.0);
      spread += (std::max(p[0], std::max(p[1], p[2])) - std::min(p[0], std::min(p[1], p[2]))) / 255.0;
      for (int k = 0; k < 3; ++k) {
        // Across the wrap both ways, against the same steps inside.
        double step = std::abs(p[k] - at((x + 1) % d.width, y)[k]) + std::abs(p[k] - at(x, (y + 1) % d.height)[k]);
        (x == d.width - 1 || y == d.height - 1 ? seam : inside) += step;
      }
    }
  }
  const double count = (double)d.width * d.height, edgeCount = d.width + d.height - 1;
  EXPECT_GT(mean / count, 0.25);
  EXPECT_LT(mean / count, 0.55);
  EXPECT_LT(spread / count, 0.06) << "the channels differ: a coloured picture";
  EXPECT_LT(seam / edgeCount, 2 * inside / (count - edgeCount) + 1) << "a seam";
}

TEST(ResourceFolder, PlainTexturesAndTheBlackCubeMap) {
  Decoded white("white.png"), black("black.png"), spot("spot.png"), live("livehigh.png");
  ASSERT_NE(white.pixels, nullptr);
  ASSERT_NE(black.pixels, nullptr);
  EXPECT_EQ(white.width, 64);
  EXPECT_EQ(black.width, 64);
  EXPECT_EQ(white.pixels[0], 255);
  EXPECT_EQ(black.pixels[0], 0);
  ASSERT_NE(spot.pixels, nullptr);
  EXPECT_GT(spot.pixels[((size_t)spot.height / 2 * spot.width + spot.width / 2) * spot.bpp], 250);
  EXPECT_EQ(spot.pixels[0], 0);
  ASSERT_NE(live.pixels, nullptr);
  EXPECT_EQ(live.bpp, 3);
  int side = 0, bpp = 0;
  for (const char* face : {"_right", "_left", "_top", "_bottom", "_back", "_front"}) {
    SCOPED_TRACE(face);
    Decoded d(std::string("black") + face + ".png");
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.width, d.height);
    if (!side) side = d.width, bpp = d.bpp;
    EXPECT_EQ(d.width, side);
    EXPECT_EQ(d.bpp, bpp);
  }
  EXPECT_EQ(side, 256);
}

class GeneratedFolderLoads : public testing_support::EngineTest {};

TEST_F(GeneratedFolderLoads, ThroughTheEnginesOwnLoaders) {
  // Textures by their bare names, as the themes ask for them.
  for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
    if (entry.path().extension() != ".png" && entry.path().extension() != ".jpg") continue;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    int slot = e->LoadTexture(name.c_str(), GL_REPEAT, false);
    // "font" is already in slot 0, loaded by the engine's start.
    EXPECT_TRUE(e->textures[slot].inUse);
    EXPECT_STREQ(e->textures[slot].name, name.c_str());
  }
  e->ResetTextures();
  EXPECT_GT(e->LoadCubeMap("black", false), 0);
  for (const char* font : {"font", "fonta", "fontb", "fontc"}) {
    SCOPED_TRACE(font);
    e->LoadFont(font);
    EXPECT_TRUE(e->textures[0].inUse);
    EXPECT_EQ(e->glyphCount, 95);
  }
}

}  // namespace
