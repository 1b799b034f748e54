// Decoding image files into upload buffers: power-of-two sizes, RGB order,
// bottom row first, every odd layout converted to grey, RGB or RGBA, and
// pictures too large refused from their header.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "platform/PictureFile.h"
#include "support/ImageFixtures.h"

namespace {

using testing_support::ClaimingPng;
using testing_support::RunWithAddressLimit;
using testing_support::SaveAndUnload;
using testing_support::SaveGradient;

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing_support::MakeScratchFolder();
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override { testing_support::RemoveFolder(folder); }

  struct Decoded {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, bpp = 0;
    ~Decoded() { free(pixels); }
    const uint8_t* At(int x, int y) const { return pixels + ((size_t)y * width + x) * bpp; }
  };
  void Load(const std::string& name, Decoded* d, int maxSize = 0) {
    d->pixels = LoadImageFile((folder + name).c_str(), &d->width, &d->height, &d->bpp, maxSize);
  }
  std::string folder;
};

// Sides are floored to the texture sizes within the limit, and the picture is
// the same picture at that size. A JPEG is decoded reduced where a half, a
// quarter or an eighth of it still covers that size, and comes out as its
// full decode would.
TEST_F(ImageFileTest, SidesBecomePowersOfTwoWithinTheLimit) {
  struct Case {
    int width, height, maxSize;
    FREE_IMAGE_FORMAT format;
    int wantWidth, wantHeight;
  } cases[] = {
      {100, 50, 0, FIF_PNG, 64, 64},
      {2000, 300, 0, FIF_PNG, 1024, 256},
      {32, 32, 0, FIF_PNG, 64, 64},
      {256, 128, 0, FIF_PNG, 256, 128},
      {3000, 2000, 1024, FIF_PNG, 1024, 1024},
      {512, 512, 256, FIF_PNG, 256, 256},
      {1024, 64, 1024, FIF_PNG, 1024, 64},
      {129, 1023, 0, FIF_PNG, 128, 512},
      {2100, 2100, 256, FIF_JPEG, 256, 256},  // an eighth
      {2100, 1100, 256, FIF_JPEG, 256, 256},  // a quarter
      {2100, 1000, 256, FIF_JPEG, 256, 256},  // a half: a quarter of 1000 is short of 256
      {1000, 600, 0, FIF_JPEG, 512, 512},     // the full size: a half is short of 512
  };
  for (const Case& c : cases) {
    std::string name = "size" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                       (c.format == FIF_JPEG ? ".jpg" : ".png");
    SCOPED_TRACE(name + " max " + std::to_string(c.maxSize));
    ASSERT_TRUE(SaveGradient(folder + name, c.width, c.height, c.format));
    Decoded d;
    Load(name, &d, c.maxSize);
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_EQ(d.width, c.wantWidth);
    ASSERT_EQ(d.height, c.wantHeight);
    ASSERT_EQ(d.bpp, 3);
    // The gradient, sampled where each pixel's centre falls in the file:
    // red along x, green from the top down, blue 77.
    auto gradient = [](int at, int side, int fileSide) {
      double source = (at + 0.5) * fileSide / side - 0.5;
      return std::min(255.0, std::max(0.0, source * 255 / (fileSide - 1)));
    };
    for (int y : {d.height / 8, d.height / 2, d.height * 7 / 8}) {
      for (int x : {d.width / 8, d.width / 2, d.width * 7 / 8}) {
        const uint8_t* p = d.At(x, y);
        EXPECT_NEAR(p[0], gradient(x, d.width, c.width), 4) << x << ", " << y;
        EXPECT_NEAR(p[1], gradient(d.height - 1 - y, d.height, c.height), 4) << x << ", " << y;
        EXPECT_NEAR(p[2], 77, 4) << x << ", " << y;
      }
    }
  }
}

TEST_F(ImageFileTest, RgbOrderAndBottomRowFirst) {
  // A binary PPM is RGB with its top row first by definition; written by hand,
  // it checks the decoder against something FreeImage did not write.
  const int w = 64, h = 64;
  std::string ppm = "P6\n64 64\n255\n";
  std::vector<uint8_t> body((size_t)w * h * 3, 0);
  auto put = [&](int x, int yTop, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &body[((size_t)yTop * w + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  };
  put(0, 0, 250, 10, 20);     // top left: red
  put(0, h - 1, 5, 15, 240);  // bottom left: blue
  put(w - 1, h - 1, 1, 2, 3);
  ppm.append((const char*)body.data(), body.size());
  ASSERT_TRUE(testing_support::WriteBytes(folder + "order.ppm", ppm.data(), ppm.size()));
  Decoded d;
  Load("order.ppm", &d);
  ASSERT_NE(d.pixels, nullptr);
  ASSERT_EQ(d.bpp, 3);
  EXPECT_EQ(std::vector<int>(d.At(0, 0), d.At(0, 0) + 3), (std::vector<int>{5, 15, 240}));
  EXPECT_EQ(std::vector<int>(d.At(w - 1, 0), d.At(w - 1, 0) + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::vector<int>(d.At(0, h - 1), d.At(0, h - 1) + 3), (std::vector<int>{250, 10, 20}));

  // RGBA keeps its alpha in the fourth byte.
  FIBITMAP* rgba = FreeImage_Allocate(64, 64, 32);
  RGBQUAD c = {30, 20, 10, 99};  // blue, green, red, alpha
  FreeImage_SetPixelColor(rgba, 0, 0, &c);
  ASSERT_TRUE(SaveAndUnload(rgba, folder + "alpha.png", FIF_PNG));
  Decoded a;
  Load("alpha.png", &a);
  ASSERT_NE(a.pixels, nullptr);
  ASSERT_EQ(a.bpp, 4);
  EXPECT_EQ(std::vector<int>(a.At(0, 0), a.At(0, 0) + 4), (std::vector<int>{10, 20, 30, 99}));
}

// A palettised bitmap whose index i is the colour (i * 40 mod 256, 255 - i, 9).
FIBITMAP* MakePalettised(int bpp, int transparentIndex) {
  FIBITMAP* b = FreeImage_Allocate(64, 64, bpp);
  RGBQUAD* palette = FreeImage_GetPalette(b);
  int colours = 1 << bpp;
  for (int i = 0; i < colours; ++i) {
    palette[i].rgbRed = (BYTE)(i * 40);
    palette[i].rgbGreen = (BYTE)(255 - i);
    palette[i].rgbBlue = 9;
  }
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      BYTE index = (BYTE)((x / 8) % colours);
      FreeImage_SetPixelIndex(b, x, y, &index);
    }
  }
  if (transparentIndex >= 0) {
    BYTE table[256];
    memset(table, 255, sizeof table);
    table[transparentIndex] = 0;
    FreeImage_SetTransparencyTable(b, table, colours);
  }
  return b;
}

TEST_F(ImageFileTest, OddLayoutsBecomeGreyRgbOrRgba) {
  struct Case {
    const char* name;
    FIBITMAP* bitmap;
    FREE_IMAGE_FORMAT format;
    int wantBpp;
    std::vector<int> wantPixel8;  // pixel (8, 0): index 1 of the palettes
  };
  // 1-bit black and white.
  FIBITMAP* mono = FreeImage_Allocate(64, 64, 1);
  RGBQUAD* monoPalette = FreeImage_GetPalette(mono);
  monoPalette[1].rgbRed = monoPalette[1].rgbGreen = monoPalette[1].rgbBlue = 255;
  BYTE one = 1;
  for (int x = 8; x < 16; ++x) FreeImage_SetPixelIndex(mono, x, 0, &one);
  // 8-bit grey ramp.
  FIBITMAP* grey = FreeImage_Allocate(64, 64, 8);
  RGBQUAD* greyPalette = FreeImage_GetPalette(grey);
  for (int i = 0; i < 256; ++i) greyPalette[i].rgbRed = greyPalette[i].rgbGreen = greyPalette[i].rgbBlue = (BYTE)i;
  for (int x = 0; x < 64; ++x) {
    BYTE level = (BYTE)(x * 2);
    FreeImage_SetPixelIndex(grey, x, 0, &level);
  }
  // 16-bit 5-6-5.
  FIBITMAP* rgb565 = FreeImage_Allocate(64, 64, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK);
  ((uint16_t*)FreeImage_GetScanLine(rgb565, 0))[8] = (uint16_t)((31 << 11) | (0 << 5) | 31);
  // 48-bit and 16-bit grey.
  FIBITMAP* rgb16 = FreeImage_AllocateT(FIT_RGB16, 64, 64);
  ((FIRGB16*)FreeImage_GetScanLine(rgb16, 0))[8] = {0x8000, 0xFFFF, 0x1000};
  FIBITMAP* grey16 = FreeImage_AllocateT(FIT_UINT16, 64, 64);
  ((uint16_t*)FreeImage_GetScanLine(grey16, 0))[8] = 0xC000;
  FIBITMAP* rgba16 = FreeImage_AllocateT(FIT_RGBA16, 64, 64);
  ((FIRGBA16*)FreeImage_GetScanLine(rgba16, 0))[8] = {0xFFFF, 0, 0x8000, 0x4000};

  Case cases[] = {
      {"mono.png", mono, FIF_PNG, 1, {255}},
      {"mono.bmp", FreeImage_Clone(mono), FIF_BMP, 1, {255}},
      {"grey.png", grey, FIF_PNG, 1, {16}},
      {"four.bmp", MakePalettised(4, -1), FIF_BMP, 3, {40, 254, 9}},
      {"palette.png", MakePalettised(8, -1), FIF_PNG, 3, {40, 254, 9}},
      {"palette.gif", MakePalettised(8, -1), FIF_GIF, 3, {40, 254, 9}},
      {"clear.gif", MakePalettised(8, 0), FIF_GIF, 4, {40, 254, 9, 255}},
      {"clear4.png", MakePalettised(4, 1), FIF_PNG, 4, {40, 254, 9, 0}},
      {"rgb565.bmp", rgb565, FIF_BMP, 3, {255, 0, 255}},
      {"rgb48.png", rgb16, FIF_PNG, 3, {128, 255, 16}},
      {"grey16.png", grey16, FIF_PNG, 1, {192}},
      {"rgba64.png", rgba16, FIF_PNG, 4, {255, 0, 128, 64}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveAndUnload(c.bitmap, folder + c.name, c.format));
    Decoded d;
    Load(c.name, &d);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.width, 64);
    EXPECT_EQ(d.height, 64);
    EXPECT_EQ(d.bpp, c.wantBpp);
    std::vector<int> pixel(d.At(8, 0), d.At(8, 0) + d.bpp);
    for (size_t k = 0; k < pixel.size() && k < c.wantPixel8.size(); ++k) {
      EXPECT_NEAR(pixel[k], c.wantPixel8[k], 1) << "component " << k;
    }
  }
}

TEST_F(ImageFileTest, UnreadableFilesGiveNull) {
  ASSERT_TRUE(SaveGradient(folder + "whole.png", 64, 64, FIF_PNG));
  FILE* f = fopen((folder + "whole.png").c_str(), "rb");
  std::vector<char> png(100000);
  png.resize(fread(png.data(), 1, png.size(), f));
  fclose(f);
  ASSERT_TRUE(testing_support::WriteBytes(folder + "cut.png", png.data(), png.size() / 3));
  ASSERT_TRUE(testing_support::WriteBytes(folder + "text.png", "not a picture", 13));
  ASSERT_TRUE(testing_support::WriteBytes(folder + "empty", "", 0));
  for (const char* name : {"missing.png", "text.png", "empty", "cut.png"}) {
    SCOPED_TRACE(name);
    int w = -1, h = -1, bpp = -1;
    uint8_t* pixels = LoadImageFile((folder + name).c_str(), &w, &h, &bpp, 0);
    // A cut file may decode to a partial picture; it must never crash, and
    // whatever it gives has a sane layout.
    if (pixels) {
      EXPECT_TRUE(bpp == 1 || bpp == 3 || bpp == 4);
    } else {
      EXPECT_EQ(w, -1);
    }
    if (std::string(name) != "cut.png") {
      EXPECT_EQ(pixels, nullptr);
    }
    free(pixels);
  }
  EXPECT_EQ(LoadImageFile(nullptr, nullptr, nullptr, nullptr, 0), nullptr);
}

// The any-map formats' headers are plain numbers; a damaged one (a width with
// too many digits made the image library write past its bitmap) is refused,
// while sound headers, comments included, still decode.
TEST_F(ImageFileTest, AnyMapHeadersAreCheckedBeforeDecoding) {
  const std::string body(64, '\x5a');
  struct Case {
    const char* name;
    std::string bytes;
    bool decodes;
  } cases[] = {
      {"grey.pgm", "P5\n8 8\n255\n" + body, true},
      {"comment.pgm", "P5\n# made by hand\n8 8\n255\n" + body, true},
      {"bits.pbm", "P4\n8 8\n" + body.substr(0, 8), true},
      {"wide.pgm", "P5\n6500000000000000000000000000000000000000 8\n255\n" + body, false},
      // A file the image library crashed on: its width wraps.
      {"noise.pbm", std::string("P4\n( $\n6500000000000000000000000000000P5\n8 8\n6553.5\n\xff""\xdb""\xb6""\x00""\x00""\x08""\xdb""\xb6""\xdb""\xb6""\xdb""\xb6""\xdb""\x92""I\x00""\x00""\x80""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x04""\x00""3.5\n\xff""\xff""\xff""E\xff""\xff""", 90), false},
      {"zero.pgm", "P5\n0 8\n255\n" + body, false},
      {"huge.ppm", "P6\n65535 65535\n255\n" + body, false},
      {"depth.pgm", "P5\n8 8\n70000\n" + body, false},
      {"short.pgm", "P5\n8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testing_support::WriteBytes(folder + c.name, c.bytes.data(), c.bytes.size()));
    Decoded d;
    Load(c.name, &d);
    EXPECT_EQ(d.pixels != nullptr, c.decodes);
  }
}

// A header beyond 32768 a side or 256 megapixels is refused with a line
// before its pixels are allocated: under a limit far below what the pixels
// would take, the refusal is what comes back.
TEST_F(ImageFileTest, PicturesTooLargeAreRefusedFromTheirHeader) {
  struct Case {
    uint32_t width, height;
  } cases[] = {{100000, 100000}, {30000, 30000}, {40000, 16}, {16, 40000}};
  for (const Case& c : cases) {
    std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    SCOPED_TRACE(size);
    const std::string path = folder + "claims.png", output = folder + "output.txt";
    const std::string png = ClaimingPng(c.width, c.height);
    ASSERT_TRUE(testing_support::WriteBytes(path, png.data(), png.size()));
    int status = RunWithAddressLimit(64u << 20, output, [&] {
      int w = 0, h = 0, bpp = 0;
      uint8_t* pixels = LoadImageFile(path.c_str(), &w, &h, &bpp, 1024);
      return pixels ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    std::vector<uint8_t> printed = testing_support::ReadBytes(output);
    std::string line(printed.begin(), printed.end());
    EXPECT_NE(line.find(path + ": " + size + " pixels"), std::string::npos) << line;
  }
}

// What a user's picture path may name beyond a picture: a DDS texture under
// a JPEG's name whose reader in the image library throws (the exception once
// ended the program), DDS and GIF headers claiming what their few bytes
// cannot hold (their readers take no header alone, so the claim was
// allocated), and a named pipe (whose open waited for a writer). Each is
// refused with a line, in a child whose address space is held far below the
// claims and which is ended if it waits; small sound files of the same
// formats still decode.
// A picture kept with the image fuzzer's seeds.
std::string ReadSeed(const char* name) {
  std::vector<uint8_t> bytes = testing_support::ReadBytes(std::string(LUMIVEX_SOURCE_DIR "/fuzz/seeds/images/") + name);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(ImageFileTest, DamagedClaimingAndNonRegularFilesAreRefusedWithALine) {
  ASSERT_TRUE(SaveAndUnload(FreeImage_Allocate(64, 32, 8), folder + "small.gif", FIF_GIF));
  ASSERT_TRUE(SaveAndUnload(FreeImage_Allocate(64, 32, 24), folder + "small.tga", FIF_TARGA));
  ASSERT_EQ(mkfifo((folder + "pipe.jpg").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string bytes;  // empty: the file is there already
    const char* said;   // part of the line; null when the picture decodes
  } cases[] = {
      {"holiday.jpg", testing_support::CraftedDds(0xfffffff8u, 4), "4294967288 x 4 pixels is more than"},
      {"claims.dds", testing_support::CraftedDds(32768, 32768), "32768 x 32768 pixels is more than"},
      {"cut.dds", testing_support::CraftedDds(4096, 4096), "far more than its 184 bytes hold"},
      {"small.dds", testing_support::CraftedDds(8, 4), nullptr},
      {"claims.gif", testing_support::CraftedGif(32768, 8192), "claiming 32768 x 8192 pixels"},
      {"small.gif", "", nullptr},
      {"pipe.jpg", "", "not a regular file"},
      // The JPEG XR reader asserts on this container, ending the process.
      {"damaged.jxr", ReadSeed("damaged.jxr"), "a format whose reader is not safe"},
      // A TGA has no signature: these 55 bytes read as one, and its reader
      // asks for memory without end, then draws into none.
      {"damaged.tga", ReadSeed("damaged.tga"), "far more than its 55 bytes hold"},
      {"small.tga", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + c.name, output = folder + "output.txt";
    if (!c.bytes.empty()) {
      ASSERT_TRUE(testing_support::WriteBytes(path, c.bytes.data(), c.bytes.size()));
    }
    int status = RunWithAddressLimit(64u << 20, output, [&] {
      alarm(20);
      int w = 0, h = 0, bpp = 0;
      uint8_t* pixels = LoadImageFile(path.c_str(), &w, &h, &bpp, 1024);
      return pixels && w >= 64 && h >= 64 && (bpp == 1 || bpp == 3 || bpp == 4) ? 1 : 0;
    });
    std::vector<uint8_t> printed = testing_support::ReadBytes(output);
    std::string line(printed.begin(), printed.end());
    EXPECT_EQ(status, c.said ? 0 : 1) << line;
    if (c.said) {
      EXPECT_NE(line.find("the picture " + path), std::string::npos) << line;
      EXPECT_NE(line.find(c.said), std::string::npos) << line;
    }
  }
}

// What the image library throws from inside the boundary is a refused
// picture with a line, never an exception leaving it.
// The lines are taken from the sink, not from a captured standard output:
// an exception that left the boundary would reach the test's own report,
// which a capture still running would swallow.
std::string refusedLines;
void KeepRefusedLine(const char* path, const char* why) { refusedLines += std::string(path) + " " + why + "\n"; }

TEST(ImageLibraryBoundary, TurnsWhatTheLibraryThrowsIntoARefusal) {
  refusedLines.clear();
  platform::SetRefusedPictureSink(KeepRefusedLine);
  struct RestoreSink {
    ~RestoreSink() { platform::SetRefusedPictureSink(nullptr); }
  } restoreSink;
  bool ran = platform::RunImageLibrary("/tmp/thrown.dds", [] { throw std::bad_array_new_length(); });
  const std::string said = refusedLines;
  EXPECT_FALSE(ran);
  EXPECT_NE(said.find("/tmp/thrown.dds made the image library fail"), std::string::npos) << said;
  int calls = 0;
  EXPECT_TRUE(platform::RunImageLibrary("/tmp/fine.png", [&] { calls++; }));
  EXPECT_EQ(calls, 1);
}

// Only the eighth of a large JPEG is decoded for a small target: the full
// 48 MB do not fit the limit.
TEST_F(ImageFileTest, JpegsAreDecodedReduced) {
  const std::string path = folder + "large.jpg";
  ASSERT_TRUE(SaveGradient(path, 4096, 4096, FIF_JPEG));
  int status = RunWithAddressLimit(16u << 20, folder + "output.txt", [&] {
    int w = 0, h = 0, bpp = 0;
    uint8_t* pixels = LoadImageFile(path.c_str(), &w, &h, &bpp, 256);
    return pixels && w == 256 && h == 256 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// A PNG above 16 megapixels is reduced to its texture size as it is decoded:
// within an address limit below its full decode, bottom row first like every
// upload buffer.
TEST_F(ImageFileTest, LargePngsAreReducedAsTheyAreDecoded) {
  const std::string path = folder + "large.png";
  FIBITMAP* picture = FreeImage_Allocate(4100, 4100, 24);
  for (int y = 0; y < 4100; y++) {  // FreeImage's row 0 is the bottom one: blue there, red at the top
    BYTE* line = FreeImage_GetScanLine(picture, y);
    for (int x = 0; x < 4100; x++) line[3 * x + FI_RGBA_RED] = y < 2050 ? 0 : 255, line[3 * x + FI_RGBA_BLUE] = y < 2050 ? 255 : 0;
  }
  ASSERT_TRUE(SaveAndUnload(picture, path, FIF_PNG));
  int status = RunWithAddressLimit(40u << 20, folder + "output.txt", [&] {
    int w = 0, h = 0, bpp = 0;
    uint8_t* pixels = LoadImageFile(path.c_str(), &w, &h, &bpp, 1024);
    if (!pixels || w != 1024 || h != 1024 || bpp != 4) return 1;
    const uint8_t* bottom = pixels;
    const uint8_t* top = pixels + (size_t)1023 * 1024 * 4;
    return bottom[0] == 0 && bottom[2] == 255 && top[0] == 255 && top[2] == 0 && top[3] == 255 ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

TEST(PackPixelRows, CopiesRowsWithTheirPitch) {
  // 5 pixels of 3 bytes in rows padded to 16 bytes.
  uint8_t rows[3 * 16];
  for (int i = 0; i < 48; ++i) rows[i] = (uint8_t)i;
  uint8_t* packed = PackPixelRows(rows, 5, 3, 3, 16);
  ASSERT_NE(packed, nullptr);
  for (int y = 0; y < 3; ++y) {
    for (int b = 0; b < 15; ++b) EXPECT_EQ(packed[y * 15 + b], y * 16 + b);
  }
  free(packed);
}

}  // namespace
