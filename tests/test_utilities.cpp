// The shared helpers: clock, paths, log line, byte swaps, texture sizes and
// the in-place row operations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/FilePaths.h"
#include "engine/Log.h"
#include "engine/PixelBytes.h"
#include "engine/TextureSizes.h"
#include "platform/FileRead.h"
#include "support/TestEnvironment.h"

namespace {

TEST(Clock, IsMonotonicInWholeMillisecondsAndSleepsAtLeastAsAsked) {
  int64_t a = GetTimeMs();
  SleepMs(20);
  int64_t b = GetTimeMs();
  EXPECT_GE(b - a, 20);
  EXPECT_LT(b - a, 1000);
  // Zero and negative sleeps return at once.
  SleepMs(0);
  SleepMs(-5);
  int64_t c = GetTimeMs();
  EXPECT_LT(c - b, 1000);
  // Reads never go back, and the clock moves past c.
  int64_t last = c;
  for (int i = 0; i < 100000000 && last <= c; i++) {
    int64_t now = GetTimeMs();
    ASSERT_GE(now, last);
    last = now;
  }
  EXPECT_GT(last, c);
}

int64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// On a machine that has ever been suspended the boot-time and wall clocks
// are ahead of this one by at least the time slept, so either would fall
// outside the bracket.
TEST(Clock, ReadsTheClockThatStandsStillDuringSuspend) {
  int64_t before = MonotonicMs();
  int64_t now = GetTimeMs();
  int64_t after = MonotonicMs();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(Paths, GetDirectoryCutsAfterTheLastSlashPastIndexZero) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/Applications/Show.app", "/Applications/"}, {"a/", "a/"}, {"/abc", "/abc"},
      {"x", "x"}, {"", ""}, {"a/b/c", "a/b/"}, {"//", "//"}, {"ab", "ab"},
  };
  for (const Case& c : cases) {
    char out[64];
    GetDirectory(out, c.in);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  char same[32] = "/home/user/bundle";
  GetDirectory(same, same);
  EXPECT_STREQ(same, "/home/user/");
}

TEST(Paths, FileExistsOpensForReading) {
  EXPECT_TRUE(FileExists("/proc/self/exe"));
  EXPECT_FALSE(FileExists(testing_support::PathThatCannotExist("lumivex/file").c_str()));
  EXPECT_FALSE(FileExists(nullptr));
}

// A named pipe under a picture's name: the look answers at once instead of
// waiting for a writer (a child, ended if it waits).
TEST(Paths, FileExistsNeverWaitsOnAPipe) {
  char folder[] = "/tmp/lumivex-pipe-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string pipe = std::string(folder) + "/holiday.jpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    alarm(10);
    _exit(FileExists(pipe.c_str()) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  unlink(pipe.c_str());
  rmdir(folder);
}

// A user's file is read only when it is a regular one within the bound; a
// pipe, a device that never ends, a folder and a file over the bound are
// refused by what they are, without waiting or reading on.
TEST(FileRead, OnlyRegularFilesWithinTheBoundAreRead) {
  char folder[] = "/tmp/lumivex-read-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string base = folder, file = base + "/six", pipe = base + "/pipe";
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("sixsix", f);
  std::fclose(f);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    size_t bound;
    platform::FileReadOutcome outcome;
    size_t size;
  } cases[] = {
      {file, 6, platform::kFileRead, 6},          {file, 5, platform::kFileTooLarge, 0},
      {pipe, 100, platform::kFileNotRegular, 0},  {"/dev/zero", 100, platform::kFileNotRegular, 0},
      {base, 100, platform::kFileNotRegular, 0},  {base + "/none", 100, platform::kFileMissing, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<uint8_t> bytes(3, 1);
    EXPECT_EQ(platform::ReadRegularFile(c.path.c_str(), c.bound, &bytes), c.outcome);
    EXPECT_EQ(bytes.size(), c.size);
  }
  unlink(file.c_str());
  unlink(pipe.c_str());
  rmdir(folder);
}

TEST(Log, CutsLongLinesAt2046CharactersAndNeverReformats) {
  std::string long_text(3000, 'x');
  ::testing::internal::CaptureStdout();
  LogMessage("%s", long_text.c_str());
  LogMessage("100%% %s", "%s%n");
  std::fflush(stdout);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, std::string(2046, 'x') + "\n100% %s%n\n");
}

TEST(ByteOrder, SwapsInPlace) {
  uint8_t four[4] = {1, 2, 3, 4};
  SwapBytes32(four);
  EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  uint8_t two[2] = {7, 9};
  SwapBytes16(two);
  EXPECT_EQ(two[0], 9);
  EXPECT_EQ(two[1], 7);
}

TEST(TextureSizes, FloorTakesTheLargestTableSizeNotAbove) {
  struct Case {
    int n, size;
  } cases[] = {{1000, 512}, {4096, 4096}, {5000, 4096}, {10, 64}, {64, 64}, {63, 64},
               {4095, 2048}, {128, 128}, {129, 128}, {0, 64}, {-3, 64}};
  for (const Case& c : cases) EXPECT_EQ(FloorTextureSize(c.n), c.size) << c.n;
}

TEST(TextureSizes, FitTakesTheSmallestTableSizeWithinTheMaximum) {
  struct Case {
    int n, max, out;
    bool fits;
  } cases[] = {
      {300, 2048, 512, true},  {3000, 2048, 2048, false}, {64, 4096, 64, true},
      {4097, 4096, 4097, false}, {1, 4096, 64, true},      {4096, 4096, 4096, true},
      {1024, 1024, 1024, true}, {1025, 1024, 1024, false}, {0, 8192, 64, true},
  };
  for (const Case& c : cases) {
    int n = c.n;
    EXPECT_EQ(FitTextureSizeTo(&n, c.max), c.fits) << c.n << " at " << c.max;
    EXPECT_EQ(n, c.out) << c.n << " at " << c.max;
  }
}

std::vector<uint8_t> Pixels(std::initializer_list<int> bytes) {
  std::vector<uint8_t> v;
  for (int b : bytes) v.push_back((uint8_t)b);
  return v;
}

TEST(PixelRows, SwapRedBlueSwapsBytesZeroAndTwoOfEveryPixel) {
  auto rgba = Pixels({1, 2, 3, 4, 5, 6, 7, 8});
  SwapRedBlue(rgba.data(), 8, 4);
  EXPECT_EQ(rgba, Pixels({3, 2, 1, 4, 7, 6, 5, 8}));
  auto rgb = Pixels({1, 2, 3, 4, 5, 6});
  SwapRedBlue(rgb.data(), 6, 3);
  EXPECT_EQ(rgb, Pixels({3, 2, 1, 6, 5, 4}));
  auto grey = Pixels({1, 2, 3});
  SwapRedBlue(grey.data(), 3, 1);
  EXPECT_EQ(grey, Pixels({1, 2, 3}));
  // A count that ends inside a pixel stops before reading past the buffer.
  auto partial = Pixels({1, 2, 3, 4, 5});
  SwapRedBlue(partial.data(), 5, 3);
  EXPECT_EQ(partial, Pixels({3, 2, 1, 4, 5}));
}

TEST(PixelRows, FlipRowsSwapsRowsTopToBottom) {
  auto three = Pixels({1, 1, 2, 2, 3, 3});
  FlipRows(three.data(), 2, 3, 1);
  EXPECT_EQ(three, Pixels({3, 3, 2, 2, 1, 1}));
  auto four = Pixels({1, 2, 3, 4, 5, 6, 7, 8});
  FlipRows(four.data(), 1, 4, 2);
  EXPECT_EQ(four, Pixels({7, 8, 5, 6, 3, 4, 1, 2}));
  auto one = Pixels({1, 2, 3});
  FlipRows(one.data(), 3, 1, 1);
  EXPECT_EQ(one, Pixels({1, 2, 3}));
}

TEST(PixelRows, MirrorRowsReversesPixelsKeepingTheirBytes) {
  auto rgba = Pixels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  MirrorRows(rgba.data(), 3, 1, 4);
  EXPECT_EQ(rgba, Pixels({9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
  auto rgb = Pixels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  MirrorRows(rgb.data(), 2, 2, 3);
  EXPECT_EQ(rgb, Pixels({4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9}));
  auto grey = Pixels({1, 2, 3, 4});
  MirrorRows(grey.data(), 4, 1, 1);
  EXPECT_EQ(grey, Pixels({4, 3, 2, 1}));
  auto two = Pixels({1, 2, 3, 4});
  MirrorRows(two.data(), 2, 1, 2);
  EXPECT_EQ(two, Pixels({1, 2, 3, 4}));
}

}  // namespace
