// The texture table on a real GL context: slots, names and fallbacks, the
// size and filter rules as GL actually holds them, the pixel layout of an
// upload, cube maps, bump pairs, buffer textures and material variants.
#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"

namespace {

using testing_support::SaveAndUnload;
using testing_support::SaveGradient;

class TextureTableTest : public testing_support::ScratchResourcesTest {
 protected:
  void SetUp() override {
    ScratchResourcesTest::SetUp();
    if (HasFatalFailure()) return;
    // A table as a theme starts with: emptied, and no font in this folder.
    e->ResetTextures();
  }
  void CopyGeneratedFont() {
    std::string from = std::string(LUMIVEX_BIN_DIR) + "/Contents/Resources/";
    for (const char* f : {"font.png", "font.fnt"}) std::filesystem::copy_file(from + f, resources + f);
  }
  int UsedSlots() {
    int n = 0;
    for (const TextureSlot& t : e->textures) n += t.inUse;
    return n;
  }
  GLint TexParameter(int slot, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, e->textures[slot].glName);
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
  }
  GLint LevelParameter(int slot, int level, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, e->textures[slot].glName);
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &v);
    return v;
  }
  std::vector<uint8_t> ReadTexture(int slot, GLenum format, int components) {
    const TextureSlot& t = e->textures[slot];
    std::vector<uint8_t> pixels((size_t)t.width * t.height * components);
    glBindTexture(GL_TEXTURE_2D, t.glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  // Names GL knows as textures among the first thousand.
  int LiveTextureNames() {
    int n = 0;
    for (GLuint name = 1; name < 1000; ++name) n += glIsTexture(name) ? 1 : 0;
    return n;
  }
};

TEST_F(TextureTableTest, SizesFollowThePowerOfTwoTableAndTheLimit) {
  struct Case {
    int width, height, limit, wantWidth, wantHeight;
  } cases[] = {
      {100, 50, 0, 64, 64}, {2000, 300, 0, 1024, 256}, {32, 32, 0, 64, 64}, {3000, 2000, 1024, 1024, 1024},
  };
  for (const Case& c : cases) {
    std::string name = "pic" + std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveGradient(resources + name + ".png", c.width, c.height, FIF_PNG));
    e->maxTextureSize = (int16_t)c.limit;
    int slot = e->LoadTexture(name.c_str(), GL_REPEAT, false);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(e->textures[slot].width, c.wantWidth);
    EXPECT_EQ(e->textures[slot].height, c.wantHeight);
    EXPECT_EQ(LevelParameter(slot, 0, GL_TEXTURE_WIDTH), c.wantWidth);
    EXPECT_EQ(LevelParameter(slot, 0, GL_TEXTURE_HEIGHT), c.wantHeight);
  }
}

TEST_F(TextureTableTest, UploadsKeepRgbOrderAndBottomRowFirst) {
  // Pixel (x, y from the top) of the gradient is (x * 255 / 63, y * 255 / 63, 77).
  ASSERT_TRUE(SaveGradient(resources + "gradient.png", 64, 64, FIF_PNG));
  int slot = e->LoadTexture("gradient", GL_CLAMP_TO_EDGE, false);
  ASSERT_GT(slot, 0);
  EXPECT_EQ(e->textures[slot].channels, 3);
  std::vector<uint8_t> p = ReadTexture(slot, GL_RGB, 3);
  auto at = [&](int x, int row) { return &p[((size_t)row * 64 + x) * 3]; };
  // Row 0 of the texture is the picture's bottom row.
  EXPECT_EQ(at(0, 0)[0], 0);
  EXPECT_EQ(at(0, 0)[1], 255);
  EXPECT_EQ(at(0, 0)[2], 77);
  EXPECT_EQ(at(63, 63)[0], 255);
  EXPECT_EQ(at(63, 63)[1], 0);
}

TEST_F(TextureTableTest, OddDepthsAndPalettesGiveSaneTextures) {
  FIBITMAP* gif = FreeImage_Allocate(64, 64, 8);
  RGBQUAD* palette = FreeImage_GetPalette(gif);
  for (int i = 0; i < 256; ++i) {
    palette[i].rgbRed = (BYTE)i;
    palette[i].rgbGreen = 30;
    palette[i].rgbBlue = (BYTE)(255 - i);
  }
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      BYTE index = 200;
      FreeImage_SetPixelIndex(gif, x, y, &index);
    }
  }
  ASSERT_TRUE(SaveAndUnload(gif, resources + "palette.gif", FIF_GIF));
  FIBITMAP* deep = FreeImage_AllocateT(FIT_RGB16, 64, 64);
  for (int y = 0; y < 64; ++y) {
    FIRGB16* row = (FIRGB16*)FreeImage_GetScanLine(deep, y);
    for (int x = 0; x < 64; ++x) row[x] = {0xFFFF, 0x8000, 0};
  }
  ASSERT_TRUE(SaveAndUnload(deep, resources + "deep.png", FIF_PNG));
  // Black with one white texel (bottom row, x 5), so an empty texture cannot
  // pass for it.
  FIBITMAP* mono = FreeImage_Allocate(64, 64, 1);
  FreeImage_GetPalette(mono)[1] = {255, 255, 255, 0};
  BYTE white = 1;
  FreeImage_SetPixelIndex(mono, 5, 0, &white);
  ASSERT_TRUE(SaveAndUnload(mono, resources + "mono.bmp", FIF_BMP));

  struct Case {
    const char* name;
    int channels;
    GLenum format;
    std::vector<int> pixel;  // texel 0
    int whiteTexel;          // a texel whose first component is 255, or -1
  } cases[] = {
      {"palette.gif", 3, GL_RGB, {200, 30, 55}, -1},
      {"deep.png", 3, GL_RGB, {255, 128, 0}, -1},
      {"mono.bmp", 1, GL_LUMINANCE, {0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int slot = e->LoadTexture(c.name, GL_REPEAT, false);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(e->textures[slot].channels, c.channels);
    EXPECT_EQ(LevelParameter(slot, 0, GL_TEXTURE_WIDTH), 64);
    std::vector<uint8_t> p = ReadTexture(slot, c.format, (int)c.pixel.size());
    for (size_t k = 0; k < c.pixel.size(); ++k) EXPECT_NEAR(p[k], c.pixel[k], 1);
    if (c.whiteTexel >= 0) {
      EXPECT_EQ(p[(size_t)c.whiteTexel * c.pixel.size()], 255);
      EXPECT_EQ(p[(size_t)(c.whiteTexel + 1) * c.pixel.size()], 0) << "only that texel is white";
    }
  }
}

TEST_F(TextureTableTest, NamesFallBackToJpgThenPngAndAreLoadedOnce) {
  ASSERT_TRUE(SaveGradient(resources + "only.png", 64, 64, FIF_PNG));
  ASSERT_TRUE(SaveGradient(resources + "both.png", 64, 64, FIF_PNG));
  ASSERT_TRUE(SaveGradient(resources + "both.jpg", 128, 128, FIF_JPEG));
  int only = e->LoadTexture("only", GL_CLAMP_TO_EDGE, false);
  ASSERT_GT(only, 0);
  EXPECT_STREQ(e->textures[only].name, "only");
  int both = e->LoadTexture("both", GL_REPEAT, false);
  ASSERT_GT(both, 0);
  EXPECT_EQ(e->textures[both].width, 128) << "the .jpg comes before the .png";
  // A second load is the same slot, even without the file, and keeps its wrap.
  std::filesystem::remove(resources + "only.png");
  EXPECT_EQ(e->LoadTexture("only", GL_REPEAT, false), only);
  EXPECT_EQ(TexParameter(only, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(e->LoadTexture("nothing", GL_REPEAT, false), 0);
  // An absolute path is taken as it is.
  ASSERT_TRUE(SaveGradient(bundle + "outside.png", 64, 64, FIF_PNG));
  EXPECT_GT(e->LoadTexture((bundle + "outside.png").c_str(), GL_REPEAT, true), 0);
  EXPECT_EQ(e->FindTexture(nullptr), -1);
  EXPECT_EQ(e->FindTexture("nothing"), -1);
}

TEST_F(TextureTableTest, AnUnchangedFileLoadsAgainWithoutADecode) {
  // The picture's bytes are wiped in place, keeping its size and time: the
  // next load after a reset still gets the picture, so it came from the
  // kept decode. Once the file's time moves, the wiped bytes are decoded
  // (and fail) like any new file.
  std::string path = resources + "kept.png";
  ASSERT_TRUE(SaveGradient(path, 64, 64, FIF_PNG));
  int slot = e->LoadTexture("kept", GL_REPEAT, false);
  ASSERT_GT(slot, 0);
  std::vector<uint8_t> first = ReadTexture(slot, GL_RGB, 3);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::vector<char> zeros((size_t)before.st_size, 0);
  FILE* f = fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fwrite(zeros.data(), 1, zeros.size(), f), zeros.size());
  fclose(f);
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  e->ResetTextures();
  slot = e->LoadTexture("kept", GL_REPEAT, false);
  ASSERT_GT(slot, 0);
  EXPECT_EQ(ReadTexture(slot, GL_RGB, 3), first);

  e->ResetTextures();
  times[1].tv_sec += 5;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(e->LoadTexture("kept", GL_REPEAT, false), 0);
}

TEST_F(TextureTableTest, KeptDecodesStayWithinTheirBudgetAndDropTheOldest) {
  // Ten 512 x 512 pictures (768 KB each) outgrow the 6 MB kept: every load
  // still succeeds, the oldest pictures make room, the newest stay.
  for (int i = 0; i < 10; ++i) {
    std::string name = "big" + std::to_string(i);
    ASSERT_TRUE(SaveGradient(resources + name + ".png", 512, 512, FIF_PNG));
    ASSERT_GT(e->LoadTexture(name.c_str(), GL_REPEAT, false), 0) << name;
  }
  size_t kept = 0;
  bool first = false, last = false;
  for (const DecodedImage& d : e->decodedImages) {
    if (!d.pixels) continue;
    kept += (size_t)d.width * d.height * d.bytesPerPixel;
    first = first || std::string(d.path) == resources + "big0.png";
    last = last || std::string(d.path) == resources + "big9.png";
  }
  EXPECT_LE(kept, (size_t)6 << 20);
  EXPECT_FALSE(first);
  EXPECT_TRUE(last);
}

TEST_F(TextureTableTest, SlotZeroStaysTheFontsAndFreedSlotsAreReused) {
  ASSERT_TRUE(SaveGradient(resources + "a.png", 64, 64, FIF_PNG));
  ASSERT_TRUE(SaveGradient(resources + "b.png", 64, 64, FIF_PNG));
  ASSERT_TRUE(SaveGradient(resources + "c.png", 64, 64, FIF_PNG));
  // No font in the folder: slot 0 stays empty, textures start at 1.
  EXPECT_FALSE(e->textures[0].inUse);
  EXPECT_EQ(e->LoadTexture("a", GL_REPEAT, false), 1);
  EXPECT_EQ(e->LoadTexture("b", GL_REPEAT, false), 2);
  e->DeleteTexture(1);
  EXPECT_EQ(e->LoadTexture("c", GL_REPEAT, false), 1) << "the lowest free slot";

  CopyGeneratedFont();
  e->ResetTextures();
  ASSERT_TRUE(e->textures[0].inUse);
  EXPECT_STREQ(e->textures[0].name, "font");
  GLuint fontName = e->textures[0].glName;
  EXPECT_EQ(e->LoadTexture("a", GL_REPEAT, false), 1);
  // A failed load returns 0; releasing what it returned keeps the font.
  int failed = e->LoadTexture("missing", GL_REPEAT, false);
  EXPECT_EQ(failed, 0);
  e->DeleteTexture(failed);
  EXPECT_TRUE(e->textures[0].inUse);
  EXPECT_TRUE(glIsTexture(fontName));
  // Neither does a buffer texture recreated from a slot that holds none.
  int none = 0;
  e->viewportWidth = 128;
  e->viewportHeight = 96;
  EXPECT_EQ(e->ResizeBufferTexture(&none, false), 1);
  EXPECT_GT(none, 0);
  EXPECT_EQ(e->textures[none].width, 64);
  EXPECT_TRUE(glIsTexture(fontName));
  // Out-of-range slots are ignored.
  e->DeleteTexture(255);
  e->DeleteTexture(-1);
  EXPECT_TRUE(e->textures[0].inUse);
}

TEST_F(TextureTableTest, AFullTableRefusesEveryLoader) {
  ASSERT_TRUE(SaveGradient(resources + "pic.png", 64, 64, FIF_PNG));
  ASSERT_TRUE(SaveGradient(resources + "bump.png", 64, 64, FIF_PNG));
  for (const char* face : {"_right", "_left", "_top", "_bottom", "_back", "_front"}) {
    ASSERT_TRUE(SaveGradient(resources + "sky" + face + ".png", 64, 64, FIF_PNG));
  }
  uint8_t pixel[4 * 4 * 3] = {};
  while (UsedSlots() < kTextureSlotCount - 1) ASSERT_GT(e->CreateMemoryTexture(pixel, 4, 4, 3, GL_REPEAT), 0);
  // Slots 1..254 are in use; 0 is the (absent) font's.
  EXPECT_EQ(e->LoadTexture("pic", GL_REPEAT, false), 0);
  EXPECT_EQ(e->CreateBufferTexture(pixel, 4, 4, GL_REPEAT, 3), 0);
  EXPECT_EQ(e->CreateMemoryTexture(pixel, 4, 4, 3, GL_REPEAT), 0);
  EXPECT_EQ(e->LoadCubeMap("sky", false), 0);
  EXPECT_EQ(e->LoadBumpTextures("bump"), 0);
  EXPECT_FALSE(e->textures[0].inUse);
  // One free slot is not a pair.
  e->DeleteTexture(100);
  EXPECT_EQ(e->LoadBumpTextures("bump"), 0);
  EXPECT_EQ(e->LoadTexture("pic", GL_REPEAT, false), 100);
  EXPECT_EQ(e->CreateMemoryTexture(nullptr, 4, 4, 3, GL_REPEAT), 0);
}

TEST_F(TextureTableTest, CubeMapsLoadSixFacesOrLeaveNothingBehind) {
  const char* faces[] = {"_right", "_left", "_top", "_bottom", "_back", "_front"};
  for (const char* face : faces) ASSERT_TRUE(SaveGradient(resources + "sky" + face + ".png", 128, 128, FIF_PNG));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(SaveGradient(resources + "half" + faces[i] + ".png", 128, 128, FIF_PNG));

  e->SetTextureFilter(4);
  int before = LiveTextureNames();
  EXPECT_EQ(e->LoadCubeMap("half", false), 0);
  EXPECT_EQ(e->textureFilter, 4);
  EXPECT_EQ(e->anisotropic, 1);
  EXPECT_EQ(UsedSlots(), 0);
  EXPECT_EQ(LiveTextureNames(), before) << "the half-built cube map was not deleted";

  int slot = e->LoadCubeMap("sky", true);
  ASSERT_GT(slot, 0);
  EXPECT_EQ(e->environmentCubeMap, slot);
  EXPECT_EQ(std::string(e->textures[slot].name), "CUBEMAP" + std::to_string(slot));
  EXPECT_EQ(e->textures[slot].width, 128);
  EXPECT_EQ(e->textures[slot].channels, 3);
  EXPECT_EQ(e->textureFilter, 4) << "restored after the faces";
  glBindTexture(GL_TEXTURE_CUBE_MAP, e->textures[slot].glName);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 128);
  // The side faces are mirrored left to right, the top and bottom faces
  // turned upside down. Texel 0 of the face as loaded (bottom row first)
  // would be red 0, green 255.
  struct Face {
    GLenum target;
    int red, green;
  } faceCases[] = {
      {GL_TEXTURE_CUBE_MAP_POSITIVE_X, 255, 255}, {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, 255, 255},
      {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, 0},     {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, 0},
      {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, 255, 255}, {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 255, 255},
  };
  std::vector<uint8_t> texels(128 * 128 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (const Face& f : faceCases) {
    SCOPED_TRACE(f.target - GL_TEXTURE_CUBE_MAP_POSITIVE_X);
    glGetTexImage(f.target, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], f.red);
    EXPECT_EQ(texels[1], f.green);
  }
  e->useCubeMaps = 0;
  EXPECT_EQ(e->LoadCubeMap("sky", false), 0);
}

TEST_F(TextureTableTest, FilterModesSetTheirGlState) {
  struct Case {
    int mode;
    GLint minFilter, magFilter;
    bool anisotropy, mipmaps;
  } cases[] = {
      {0, GL_NEAREST, GL_NEAREST, false, false},
      {1, GL_LINEAR, GL_LINEAR, false, false},
      {2, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, true},
      {3, GL_LINEAR, GL_LINEAR, true, false},
      {4, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true, true},
      {5, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false, true},
      {6, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true, true},
  };
  e->anisotropyLevel = 4;
  std::vector<uint8_t> pixels(64 * 64 * 3, 128);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    e->SetTextureFilter(c.mode);
    int slot = e->CreateMemoryTexture(pixels.data(), 64, 64, 3, GL_REPEAT);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(e->textureFilter, c.mode);
    EXPECT_EQ(TexParameter(slot, GL_TEXTURE_MIN_FILTER), c.minFilter);
    EXPECT_EQ(TexParameter(slot, GL_TEXTURE_MAG_FILTER), c.magFilter);
    GLfloat anisotropy = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, c.anisotropy ? 4.0f : 1.0f);
    EXPECT_EQ(LevelParameter(slot, 1, GL_TEXTURE_WIDTH), c.mipmaps ? 32 : 0);
  }
  // Out of range: mode 2 with both flags clear.
  e->SetTextureFilter(9);
  EXPECT_EQ(e->textureFilter, 2);
  EXPECT_EQ(e->anisotropic, 0);
  EXPECT_EQ(e->trilinear, 0);
  e->SetTextureFilter(6);
  EXPECT_EQ(e->anisotropic, 1);
  EXPECT_EQ(e->trilinear, 1);
  // The defaults (mode 2, both flags) make the first upload trilinear and
  // anisotropic, and leave the mode at 6.
  e->textureFilter = 2;
  e->anisotropic = 1;
  e->trilinear = 1;
  int slot = e->CreateMemoryTexture(pixels.data(), 64, 64, 3, GL_REPEAT);
  EXPECT_EQ(e->textureFilter, 6);
  EXPECT_EQ(TexParameter(slot, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(TextureTableTest, UploadAlignmentAndTheSizeLimit) {
  std::vector<uint8_t> pixels(256 * 64 * 4, 200);
  e->SetTextureFilter(1);
  int odd = e->CreateMemoryTexture(pixels.data(), 3, 5, 3, GL_REPEAT);
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 1);
  EXPECT_EQ(LevelParameter(odd, 0, GL_TEXTURE_WIDTH), 3);
  e->CreateMemoryTexture(pixels.data(), 4, 4, 3, GL_REPEAT);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 2);

  struct Case {
    int limit, mode, width, height, wantWidth, wantHeight;
  } cases[] = {
      {128, 1, 256, 64, 128, 128},   // a positive limit scales to a square
      {128, 1, 128, 64, 128, 64},    // within the limit: unchanged
      {-128, 2, 256, 64, 128, 32},   // negative with mipmaps: the long side, aspect kept
      {-128, 2, 64, 256, 32, 128},
      {-128, 2, 32, 32, 128, 128},   // smaller ones are enlarged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    e->maxTextureSize = (int16_t)c.limit;
    e->SetTextureFilter(c.mode);
    int slot = e->CreateMemoryTexture(pixels.data(), c.width, c.height, 4, GL_REPEAT);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(e->textures[slot].width, c.wantWidth);
    EXPECT_EQ(e->textures[slot].height, c.wantHeight);
    EXPECT_EQ(LevelParameter(slot, 0, GL_TEXTURE_WIDTH), c.wantWidth);
    std::vector<uint8_t> p = ReadTexture(slot, GL_RGBA, 4);
    EXPECT_EQ(p[0], 200);
  }
}

TEST_F(TextureTableTest, BufferTexturesAndTheirNames) {
  std::vector<uint8_t> pixels(64 * 64 * 4, 9);
  int rgb = e->CreateBufferTexture(pixels.data(), 64, 64, GL_CLAMP, 3);
  ASSERT_GT(rgb, 0);
  EXPECT_EQ(std::string(e->textures[rgb].name), "BUF" + std::to_string(rgb));
  EXPECT_EQ(e->textures[rgb].channels, 3);
  int memory = e->CreateMemoryTexture(pixels.data(), 64, 64, 4, GL_REPEAT);
  EXPECT_STREQ(e->textures[memory].name, "memory");
  EXPECT_EQ(e->textures[memory].channels, 4);
  // Layouts other than grey, RGB and RGBA are refused rather than read past
  // their end; a render target without contents is black.
  EXPECT_EQ(e->CreateBufferTexture(pixels.data(), 64, 64, GL_CLAMP, 2), 0);
  EXPECT_EQ(e->CreateMemoryTexture(pixels.data(), 64, 64, 2, GL_REPEAT), 0);
  EXPECT_EQ(e->CreateMemoryTexture(pixels.data(), 64, 64, 6, GL_REPEAT), 0);
  e->SetTextureFilter(5);
  int blank = e->CreateBufferTexture(nullptr, 64, 64, GL_CLAMP, 3);
  ASSERT_GT(blank, 0);
  EXPECT_EQ(ReadTexture(blank, GL_RGB, 3)[0], 0);
  e->viewportWidth = 700;
  e->viewportHeight = 300;
  int cube = e->CreateBufferTexture(pixels.data(), 64, 64, GL_CLAMP, 3);
  ASSERT_EQ(e->ResizeBufferTexture(&cube, true), 1);
  EXPECT_EQ(e->textures[cube].width, 256);
  glBindTexture(GL_TEXTURE_CUBE_MAP, e->textures[cube].glName);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 256);
}

// The feedback and glow targets are rebuilt this way when the window
// changes; an effect may show one before its first capture has filled it,
// so it must start black, never with what the heap held before.
TEST_F(TextureTableTest, ARebuiltRenderTargetStartsBlack) {
  e->viewportWidth = 300;
  e->viewportHeight = 200;
  for (bool cube : {false, true}) {
    SCOPED_TRACE(cube ? "cube map" : "2D");
    const size_t bytes = 128 * 128 * 3;
    void* used = malloc(bytes);
    ASSERT_NE(used, nullptr);
    memset(used, 0x80, bytes);
    free(used);
    int slot = 0;
    ASSERT_EQ(e->ResizeBufferTexture(&slot, cube), 1);
    ASSERT_EQ(e->textures[slot].width, 128);
    std::vector<uint8_t> texels(bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (cube) {
      glBindTexture(GL_TEXTURE_CUBE_MAP, e->textures[slot].glName);
      glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    } else {
      texels = ReadTexture(slot, GL_RGB, 3);
    }
    size_t lit = 0;
    for (uint8_t t : texels) lit += t != 0;
    EXPECT_EQ(lit, 0u);
  }
}

TEST_F(TextureTableTest, BumpPairsHoldTheHeightAndItsInverseAtHalfIntensity) {
  FIBITMAP* b = FreeImage_Allocate(64, 64, 24);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      RGBQUAD c = {100, 100, 100, 0};
      FreeImage_SetPixelColor(b, x, y, &c);
    }
  }
  ASSERT_TRUE(SaveAndUnload(b, resources + "rock.png", FIF_PNG));
  ASSERT_TRUE(SaveGradient(resources + "x.png", 64, 64, FIF_PNG));
  e->LoadTexture("x", GL_REPEAT, false);  // slot 1
  e->SetTextureFilter(1);
  int first = e->LoadBumpTextures("rock");
  ASSERT_EQ(first, 2);
  EXPECT_STREQ(e->textures[2].name, "rock");
  EXPECT_STREQ(e->textures[3].name, "rock");
  EXPECT_EQ(e->textures[2].channels, 1);
  EXPECT_EQ(e->textures[3].channels, 1);
  EXPECT_NEAR(ReadTexture(2, GL_RGB, 3)[0], 50, 1);
  EXPECT_NEAR(ReadTexture(3, GL_RGB, 3)[0], 78, 1);  // (255 - 100) / 2
  EXPECT_EQ(e->LoadBumpTextures("rock"), 2);
  // The scales are back to 1 for every later upload.
  GLfloat scale = 0;
  glGetFloatv(GL_RED_SCALE, &scale);
  EXPECT_EQ(scale, 1.0f);
}

TEST_F(TextureTableTest, MaterialVariantsFillTheirChannels) {
  FIBITMAP* rgba = FreeImage_Allocate(64, 64, 32);
  ASSERT_TRUE(SaveAndUnload(rgba, resources + "glass.png", FIF_PNG));
  for (const char* v : {"glass_LITE", "glass_BUMP", "metal", "metal_NORMAL", "metal_BUMP", "box_00_LITE"}) {
    ASSERT_TRUE(SaveGradient(resources + v + ".png", 64, 64, FIF_PNG));
  }
  Model* m = (Model*)calloc(1, sizeof(Model));
  m->engine = e;
  snprintf(m->name, sizeof m->name, "box");
  ASSERT_TRUE(Model::CreateProceduralPart(m, 3, 1));
  MaterialGroup& g = m->parts[0].groups[0];

  m->LoadMaterialTextures(0, 0, "glass");
  EXPECT_GT(g.diffuseTexture, 0);
  EXPECT_EQ(g.transparent, 1);
  EXPECT_EQ(m->hasAlpha, 1);
  EXPECT_GT(g.lightmapTexture, 0);
  EXPECT_EQ(g.envTexture, 0);
  EXPECT_EQ(g.normalTexture, 0);
  EXPECT_GT(g.bumpTexture, 0);
  EXPECT_EQ(g.bumpInverseTexture, g.bumpTexture + 1);
  EXPECT_EQ(m->wantsTangentSpace, 0);

  // A normal map: tangent space wanted, no emboss pair.
  m->LoadMaterialTextures(0, 0, "metal");
  EXPECT_EQ(g.transparent, 0);
  EXPECT_GT(g.normalTexture, 0);
  EXPECT_EQ(g.bumpTexture, 0);
  EXPECT_EQ(m->wantsTangentSpace, 1);

  // Switches off: no variant is looked up.
  e->useLightmaps = 0;
  e->useDot3 = 0;
  e->useBumpMaps = 0;
  m->LoadMaterialTextures(0, 0, "glass");
  EXPECT_EQ(g.lightmapTexture, 0);
  EXPECT_EQ(g.bumpTexture, 0);

  // The group's own lightmap replaces the "_LITE" variant, once it has
  // lightmap coordinates and lightmaps are on.
  e->useLightmaps = 1;
  m->LoadLightmap(0, 0);
  EXPECT_EQ(g.lightmapTexture, 0) << "no coordinates";
  g.lightmapCoords = (int32_t*)calloc(12, sizeof(int32_t));
  m->LoadLightmap(0, 0);
  EXPECT_EQ(g.lightmapTexture, e->FindTexture("box_00_LITE"));
  EXPECT_GT(g.lightmapTexture, 0);
  m->LoadMaterialTextures(3, 0, "glass");  // no such part: nothing happens
  m->LoadLightmap(0, 7);

  m->LoadDefaultCubeMap();
  EXPECT_EQ(m->cubeMap, 0);
  m->Destroy();
  free(m);
}

}  // namespace

TEST_F(TextureTableTest, LitBoxesHoldEveryTexelThatCanAddLightWithAFilterTexelToSpare) {
  // A 64x64 file, black but for a block at x 16..31, y 8..23 (rows from the
  // bottom, as uploaded). "clear" is lit everywhere but transparent outside
  // the block; "shrunk" is decoded at the 16x16 limit, whose filter spreads
  // the block (4..7, 2..5 there) by a texel before the margin of two.
  auto save = [&](const char* name, int bpp, bool litOutside) {
    FIBITMAP* b = FreeImage_Allocate(64, 64, bpp);
    for (int y = 0; y < 64; ++y) {
      BYTE* row = FreeImage_GetScanLine(b, y);
      for (int x = 0; x < 64; ++x) {
        bool inside = x >= 16 && x <= 31 && y >= 8 && y <= 23;
        BYTE* t = row + x * (bpp / 8);
        t[0] = t[1] = t[2] = (inside || litOutside) ? 200 : 0;
        if (bpp == 32) t[3] = inside ? 255 : 0;
      }
    }
    return SaveAndUnload(b, resources + name + ".png", FIF_PNG);
  };
  ASSERT_TRUE(save("block", 24, false));
  ASSERT_TRUE(save("clear", 32, true));
  ASSERT_TRUE(save("shrunk", 24, false));
  ASSERT_TRUE(SaveAndUnload(FreeImage_Allocate(64, 64, 24), resources + "dark.png", FIF_PNG));
  struct Case {
    const char* name;
    int limit;
    float box[4];
  } cases[] = {
      {"block", 0, {14 / 64.0f, 6 / 64.0f, 34 / 64.0f, 26 / 64.0f}},
      {"clear", 0, {14 / 64.0f, 6 / 64.0f, 34 / 64.0f, 26 / 64.0f}},
      {"shrunk", 16, {1 / 16.0f, 0, 11 / 16.0f, 9 / 16.0f}},
      {"dark", 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e->maxTextureSize = (int16_t)c.limit;
    int slot = e->LoadTexture(c.name, GL_CLAMP, false);
    ASSERT_GT(slot, 0);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(e->textures[slot].litBox[k], c.box[k]) << k;
  }
  // Texels the table did not read from a file may be anything.
  const uint8_t black[4 * 4 * 3] = {};
  int memory = e->CreateMemoryTexture(black, 4, 4, 3, GL_CLAMP);
  ASSERT_GT(memory, 0);
  EXPECT_FLOAT_EQ(e->textures[memory].litBox[2], 1);
  int slot = e->FindTexture("block");
  ASSERT_GT(slot, 0);
  e->textures[slot].Release();
  EXPECT_FLOAT_EQ(e->textures[slot].litBox[0], 0);
  EXPECT_FLOAT_EQ(e->textures[slot].litBox[3], 1);
}
