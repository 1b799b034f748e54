// The user's pictures decoded in the decoder's own process: files that end
// or fill a decoding process (an XPM whose colour name overruns its reader,
// headers that claim gigabytes, a valid TIFF that decodes to 768 MB) refused
// with their reason or decoded there, the program untouched; stand-in
// decoders that crash, hang, run out of memory or answer badly; and a stop
// that ends the decoder, or the wait for one, at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/PictureDecoderProcess.h"
#include "platform/PictureFile.h"
#include "support/ImageFixtures.h"
#include "support/WaitFor.h"

namespace {

using testing_support::WaitFor;

const std::string kStandIn = std::string(LUMIVEX_BIN_DIR) + "/stand_in_picture_decoder";

std::string refusedLines;
void KeepRefusedLine(const char* path, const char* why) { refusedLines += std::string(path) + " " + why + "\n"; }

class PictureDecoderTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = testing_support::MakeScratchFolder();
    refusedLines.clear();
    platform::SetRefusedPictureSink(KeepRefusedLine);
  }
  void TearDown() override {
    platform::SetRefusedPictureSink(nullptr);
    platform::SetPictureDecoderProgram(nullptr);
    platform::SetPictureDecoderSeconds(0);
    testing_support::RemoveFolder(folder);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = folder + name;
    EXPECT_TRUE(testing_support::WriteBytes(path, bytes.data(), bytes.size()));
    return path;
  }
  std::string folder;
};

// The process id a sleeping stand-in wrote, once it has.
pid_t WaitForSleeper(const std::string& path) {
  pid_t pid = 0;
  WaitFor([&] {
    FILE* file = std::fopen((path + ".pid").c_str(), "r");
    if (!file) return false;
    int read = std::fscanf(file, "%d", &pid);
    std::fclose(file);
    return read == 1 && pid > 0;
  });
  return pid;
}

bool IsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string Xpm(int nameLength) {
  return "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c " + std::string(nameLength, 'f') +
         "\",\n\"a\"\n};\n";
}

// A bitmap of 16384 x 16384 palette pixels in RLE8, its 256 colours and
// only an end-of-bitmap code: 1,080 bytes whose widening to 24 bits would
// take 768 MB beside the 256 MB of its decode.
std::string RleBitmap() {
  auto le = [](std::string* s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) s->push_back((char)(v >> (8 * i)));
  };
  std::string b = "BM";
  le(&b, 1080, 4), le(&b, 0, 4), le(&b, 1078, 4);
  le(&b, 40, 4), le(&b, 16384, 4), le(&b, 16384, 4), le(&b, 1, 2), le(&b, 8, 2), le(&b, 1, 4), le(&b, 2, 4);
  le(&b, 0, 4), le(&b, 0, 4), le(&b, 256, 4), le(&b, 0, 4);
  b += std::string(1024, '\0') + std::string("\0\1", 2);
  return b;
}

TEST_F(PictureDecoderTest, PicturesThatEndOrFillTheirDecoderAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;  // null: decoded
  };
  FIBITMAP* small = FreeImage_Allocate(64, 32, 24);
  ASSERT_TRUE(testing_support::SaveAndUnload(small, folder + "small.png", FIF_PNG));
  const Case cases[] = {
      // The XPM reader's buffer for a colour name is overrun from some 240
      // characters on: the process would end.
      {"holiday.jpg", Xpm(300), "is a XPM file whose header is damaged"},
      {"header.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16384 +X 16384\n", "needs more than 1 GB"},
      {"claim.ppm", "P6\n16384 16384\n65535\n", "needs more than 1 GB"},
      // The conversion's failed allocation is said by no reader.
      {"rle8.bmp", RleBitmap(), "needs more than 1 GB"},
      {"small.png", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = c.bytes.empty() ? folder + c.name : Write(c.name, c.bytes);
    refusedLines.clear();
    platform::MediaPixels media;
    platform::PanelPixels panel;
    platform::PictureDecodeOutcome forMedia = platform::DecodeMediaPictureApart(path.c_str(), 1024, nullptr, &media);
    std::string saidForMedia = refusedLines;
    refusedLines.clear();
    platform::PictureDecodeOutcome forPanel =
        platform::DecodePanelPictureApart(path.c_str(), 100, 100, platform::kImageFit, nullptr, &panel);
    if (!c.said) {
      ASSERT_EQ(forMedia, platform::kPictureDecoded) << saidForMedia;
      EXPECT_EQ(media.width, 64);
      EXPECT_EQ(media.height, 64);
      EXPECT_EQ(media.bytesPerPixel, 3);
      EXPECT_EQ(media.bytes.size(), 64u * 64 * 3);
      ASSERT_EQ(forPanel, platform::kPictureDecoded) << refusedLines;
      EXPECT_EQ(panel.width, 100);
      EXPECT_EQ(panel.height, 50);
      EXPECT_EQ(panel.rows.size(), 100u * 50 * 4);
      continue;
    }
    EXPECT_EQ(forMedia, platform::kPictureNotDecoded);
    EXPECT_EQ(forPanel, platform::kPictureNotDecoded);
    EXPECT_EQ(saidForMedia, path + " " + c.said + "\n");
    EXPECT_EQ(refusedLines, path + " " + c.said + "\n");
  }
  // A file that is gone is no picture and no line.
  platform::MediaPixels media;
  EXPECT_EQ(platform::DecodeMediaPictureApart((folder + "gone.png").c_str(), 1024, nullptr, &media),
            platform::kPictureNotDecoded);
  EXPECT_EQ(refusedLines, "");
}

// 789 KB of deflated zeros that decode to 16384 x 16384 RGB: the decode's
// gigabyte is the decoder's, never the program's.
TEST_F(PictureDecoderTest, AValidTiffOf768MegabytesCostsTheProgramNothing) {
  const std::string path = folder + "zeros.tif";
  std::string make = "python3 " LUMIVEX_SOURCE_DIR "/tests/support/make_big_tiff.py " + path;
  ASSERT_EQ(std::system(make.c_str()), 0);
  long before = PeakResidentKilobytes();
  platform::MediaPixels media;
  platform::PictureDecodeOutcome outcome = platform::DecodeMediaPictureApart(path.c_str(), 1024, nullptr, &media);
  if (outcome == platform::kPictureDecoded) {
    EXPECT_EQ(media.width, 1024);
    EXPECT_EQ(media.height, 1024);
  } else {
    // A slow machine or a sanitizer build may not decode it in time; the
    // refusal says why, and never that its reader crashed.
    EXPECT_EQ(refusedLines.find("crashed"), std::string::npos) << refusedLines;
    EXPECT_NE(refusedLines, "");
  }
  EXPECT_LT(PeakResidentKilobytes() - before, 64L << 10) << "kilobytes more at the program's peak";
}

TEST_F(PictureDecoderTest, DecodersThatCrashHangRunOutOfMemoryOrAnswerBadlyRefuseThePicture) {
  platform::SetPictureDecoderProgram(kStandIn.c_str());
  struct Case {
    const char* word;
    const char* said;  // null: decoded
  };
  const Case cases[] = {
      {"crash", ": its reader crashed"},
      {"sleep", "took longer than 3 s"},
      {"memory", "needs more than 1 GB"},
      {"oversized", ": its decoder gave back a damaged answer"},
      {"silent", ": its decoder gave back a damaged answer"},
      {"fine", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    refusedLines.clear();
    // Only the sleeper is held to a short limit, which the others' start
    // under a sanitizer may come near.
    platform::SetPictureDecoderSeconds(std::strcmp(c.word, "sleep") == 0 ? 3 : 0);
    std::string path = Write(std::string(c.word) + ".png", c.word);
    platform::PanelPixels pixels;
    platform::PictureDecodeOutcome outcome =
        platform::DecodePanelPictureApart(path.c_str(), 100, 100, platform::kImageFit, nullptr, &pixels);
    if (!c.said) {
      EXPECT_EQ(outcome, platform::kPictureDecoded) << refusedLines;
      EXPECT_EQ(pixels.width, 2);
      EXPECT_EQ(pixels.rows.size(), 16u);
      continue;
    }
    EXPECT_EQ(outcome, platform::kPictureNotDecoded);
    EXPECT_TRUE(pixels.rows.empty());
    EXPECT_EQ(refusedLines, path + " " + c.said + "\n");
  }
  // The hung one was ended, not left behind.
  pid_t sleeper = WaitForSleeper(folder + "sleep.png");
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(IsGone(sleeper));
  // A decoder that is not there is said too.
  refusedLines.clear();
  platform::SetPictureDecoderProgram((folder + "no-decoder").c_str());
  platform::MediaPixels media;
  EXPECT_EQ(platform::DecodeMediaPictureApart((folder + "fine.png").c_str(), 64, nullptr, &media),
            platform::kPictureNotDecoded);
  EXPECT_NE(refusedLines.find("does not start"), std::string::npos) << refusedLines;
}

// One decoder at a time: a second caller waits for its turn, and its stop
// ends that wait; the first caller's stop ends its decoder mid-decode, with
// no line and no process left.
TEST_F(PictureDecoderTest, AStopEndsTheDecoderOrTheWaitForOneAtOnce) {
  platform::SetPictureDecoderProgram(kStandIn.c_str());
  const std::string first = Write("first.png", "sleep"), second = Write("second.png", "sleep");
  std::atomic<bool> stopFirst{false}, stopSecond{false};
  std::atomic<int> firstOutcome{-1}, secondOutcome{-1};
  std::thread firstCaller([&] {
    platform::MediaPixels pixels;
    firstOutcome = platform::DecodeMediaPictureApart(first.c_str(), 1024, &stopFirst, &pixels);
  });
  pid_t sleeper = WaitForSleeper(first);
  ASSERT_GT(sleeper, 0);
  std::thread secondCaller([&] {
    platform::MediaPixels pixels;
    secondOutcome = platform::DecodeMediaPictureApart(second.c_str(), 1024, &stopSecond, &pixels);
  });
  usleep(300 * 1000);
  EXPECT_FALSE(testing_support::ReadBytes(second + ".pid").size()) << "a second decoder ran beside the first";
  stopSecond = true;
  platform::InterruptPictureDecodes();
  secondCaller.join();
  EXPECT_EQ(secondOutcome, platform::kPictureAbandoned);
  EXPECT_FALSE(IsGone(sleeper)) << "the first caller's decoder was not its to end";

  stopFirst = true;
  platform::InterruptPictureDecodes();
  firstCaller.join();
  EXPECT_EQ(firstOutcome, platform::kPictureAbandoned);
  EXPECT_TRUE(IsGone(sleeper));
  EXPECT_EQ(refusedLines, "");
}

}  // namespace
