// The two media hand-offs between threads: camera frames from the capture
// worker to the main thread, and decoded pictures from the picture task.
// Built and run under ThreadSanitizer too, where any unsynchronised access
// fails the run; each taken frame or picture must also be whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/PictureLoader.h"
#include "input/VideoCapture.h"
#include "support/FakeFrameSource.h"
#include "support/WaitFor.h"

namespace {

using testing_support::FakeFrameSource;
using testing_support::SolidFrame;

using testing_support::WaitFor;

TEST(MediaThreads, CameraFramesArriveWholeWhileTheMainThreadTakesThem) {
  FakeFrameSource source({"cam"});
  // Stops the capture before the source goes, even when a check fails.
  struct StopAtExit {
    ~StopAtExit() {
      StopVideoCapture(nullptr);
      SetVideoFrameSource(nullptr);
    }
  } stopAtExit;
  // Frames of two sizes, each of one shade, so a torn frame shows.
  std::vector<testing_support::TestFrame> frames;
  for (int i = 0; i < 6; ++i) frames.push_back(SolidFrame(i % 2 ? 32 : 16, i % 2 ? 8 : 24, (uint8_t)(40 * i), 1, 2, 4));
  source.Stream(frames);
  SetVideoFrameSource(source.Source());
  ASSERT_TRUE(StartVideoCapture(5, 0));
  int taken = 0;
  for (int round = 0; round < 400; ++round) {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (pixels = TakeVideoFrame(&width, &height)) != nullptr; }));
    ASSERT_TRUE((width == 16 && height == 24) || (width == 32 && height == 8));
    const uint8_t shade = pixels[0];
    for (int i = 0; i < width * height; ++i) ASSERT_EQ(pixels[i * 4], shade) << i;
    ReleaseVideoFrame();
    ++taken;
    // The main thread also changes the interval while frames come.
    if (round % 50 == 0) {
      ASSERT_TRUE(SetVideoGrabInterval(0));
    }
  }
  StopVideoCapture(nullptr);
  SetVideoFrameSource(nullptr);
  EXPECT_EQ(taken, 400);
}

// A decoder of the test's own: a 4 x 4 RGB picture whose bytes all hold
// the number in the file name.
uint8_t* DecodeNumber(const char* path, int* width, int* height, int* bytesPerPixel, int) {
  int n = std::atoi(path);
  if (n < 0) return nullptr;  // an undecodable file
  uint8_t* pixels = (uint8_t*)std::malloc(4 * 4 * 3);
  std::memset(pixels, n, 4 * 4 * 3);
  *width = 4;
  *height = 4;
  *bytesPerPixel = 3;
  return pixels;
}

TEST(MediaThreads, PicturesAreRequestedAndTakenWholeAcrossTheTask) {
  SetPictureDecoder(DecodeNumber);
  ASSERT_TRUE(StartPictureTask());
  int shown = 0, failed = 0;
  for (int i = 0; i < 40; ++i) {
    std::string path = std::to_string(i % 5 == 4 ? -1 : i);
    ASSERT_TRUE(RequestPicture(path.c_str()));
    EXPECT_FALSE(RequestPicture("99")) << "never a second request while one is pending";
    ASSERT_TRUE(WaitFor([] { return !IsPictureRequestPending(); }));
    int w = 0, h = 0, bpp = 0;
    uint8_t* pixels = TakeDecodedPicture(&w, &h, &bpp);
    if (i % 5 == 4) {
      EXPECT_EQ(pixels, nullptr);
      ++failed;
      continue;
    }
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w * h * bpp, 48);
    for (int k = 0; k < 48; ++k) ASSERT_EQ(pixels[k], (uint8_t)i);
    std::free(pixels);
    ++shown;
  }
  // A picture left waiting is freed by the stop.
  ASSERT_TRUE(RequestPicture("3"));
  ASSERT_TRUE(WaitFor([] { return !IsPictureRequestPending(); }));
  StopPictureTask();
  StopPictureTask();
  EXPECT_FALSE(IsPictureTaskRunning());
  EXPECT_EQ(TakeDecodedPicture(nullptr, nullptr, nullptr), nullptr);
  SetPictureDecoder(nullptr);
  EXPECT_EQ(shown, 32);
  EXPECT_EQ(failed, 8);
}

}  // namespace
