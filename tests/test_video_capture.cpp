// Camera capture with a frame source of the tests' own: the devices listed
// and the one chosen, the grab-interval gate on an injected clock, frames
// dropped while one waits, the conversion and flip of padded BGRA and RGB
// rows, frame sizes that change within and between sessions, stopping, the
// alert without a camera, and the upload into the video texture's own slot.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "input/VideoCapture.h"
#include "input/VideoFrameConversion.h"
#include "platform/Alert.h"
#include "support/EngineTestContext.h"
#include "support/FakeFrameSource.h"

namespace {

using testing_support::FakeFrameSource;
using testing_support::SolidFrame;
using testing_support::TestFrame;

std::atomic<int64_t> clockNow{0};
int64_t ReadTestClock() { return clockNow.load(); }

// The first pixel of the waiting frame, and its size.
struct Taken {
  bool present = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
Taken TakeAndRelease() {
  Taken t;
  const uint8_t* p = TakeVideoFrame(&t.width, &t.height);
  if (p) {
    t.present = true;
    t.rgba.assign(p, p + (size_t)t.width * t.height * 4);
    ReleaseVideoFrame();
  }
  return t;
}

class VideoCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clockNow = 100000;
    SetVideoClock(ReadTestClock);
  }
  void TearDown() override {
    StopVideoCapture(nullptr);
    SetVideoFrameSource(nullptr);
    SetVideoClock(nullptr);
  }
  // Sources outlive the capture: TearDown stops it before they go.
  FakeFrameSource& NewSource(std::vector<std::string> names) {
    sources.push_back(std::make_unique<FakeFrameSource>(std::move(names)));
    return *sources.back();
  }
  std::vector<std::unique_ptr<FakeFrameSource>> sources;
  void Start(FakeFrameSource& source, float interval = 1) {
    SetVideoFrameSource(source.Source());
    ASSERT_TRUE(StartVideoCapture(7, interval));
  }
};

TEST_F(VideoCaptureTest, EveryDeviceIsListedAndTheLastOneIsUsed) {
  FakeFrameSource& source = NewSource({"Front camera", "USB camera"});
  testing::internal::CaptureStdout();
  Start(source);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Video In 0: Front camera\nVideo In 1: USB camera\n"), std::string::npos) << out;
  StopVideoCapture(nullptr);
  EXPECT_EQ(source.openedPath, "/fake/1");
  EXPECT_EQ(source.opens, 1);
  EXPECT_EQ(source.closes, 1);
}

TEST_F(VideoCaptureTest, TheGrabIntervalAndAWaitingFrameDropFrames) {
  FakeFrameSource& source = NewSource({"cam"});
  Start(source, 1000);
  const TestFrame red = SolidFrame(4, 2, 255, 0, 0), green = SolidFrame(4, 2, 0, 255, 0);
  const TestFrame blue = SolidFrame(4, 2, 0, 0, 255), white = SolidFrame(4, 2, 255, 255, 255);

  ASSERT_TRUE(source.Feed(red));
  // Not taken yet: the next frame is dropped whatever the clock says.
  clockNow += 5000;
  ASSERT_TRUE(source.Feed(green));
  Taken t = TakeAndRelease();
  ASSERT_TRUE(t.present);
  EXPECT_EQ(t.rgba[0], 255);
  EXPECT_EQ(t.rgba[1], 0);

  // Uploaded, but within the second since the red frame was converted.
  clockNow += -5000 + 999;
  ASSERT_TRUE(source.Feed(blue));
  EXPECT_FALSE(TakeAndRelease().present);
  clockNow += 1;
  ASSERT_TRUE(source.Feed(white));
  t = TakeAndRelease();
  ASSERT_TRUE(t.present);
  EXPECT_EQ(t.rgba[2], 255);
  EXPECT_EQ(t.rgba[1], 255);
}

TEST_F(VideoCaptureTest, TheIntervalIsTruncatedToWholeMilliseconds) {
  EXPECT_FALSE(SetVideoGrabInterval(200)) << "no capture is running";
  FakeFrameSource& source = NewSource({"cam"});
  Start(source, 1);
  ASSERT_TRUE(SetVideoGrabInterval(35.9f));
  const TestFrame frame = SolidFrame(2, 2, 1, 2, 3);
  ASSERT_TRUE(source.Feed(frame));
  ASSERT_TRUE(TakeAndRelease().present);
  clockNow += 34;
  ASSERT_TRUE(source.Feed(frame));
  EXPECT_FALSE(TakeAndRelease().present) << "34 ms is within 35";
  clockNow += 1;
  ASSERT_TRUE(source.Feed(frame));
  EXPECT_TRUE(TakeAndRelease().present) << "35.9 ms means 35";
  StopVideoCapture(nullptr);
  EXPECT_FALSE(SetVideoGrabInterval(200));
}

TEST(VideoFrameConversion, PaddedRowsAreSwizzledPackedAndFlipped) {
  // 3 x 2 pixels, each with its own colour, rows padded by 5 bytes.
  for (int layout : {platform::kVideoBGRA, platform::kVideoRGB24}) {
    SCOPED_TRACE(layout);
    const int bpp = layout == platform::kVideoBGRA ? 4 : 3;
    TestFrame f = SolidFrame(3, 2, 0, 0, 0, 5, layout);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        uint8_t* p = &f.bytes[(size_t)y * f.bytesPerRow + (size_t)x * bpp];
        uint8_t r = (uint8_t)(10 * x + 100 * y + 1), g = (uint8_t)(r + 2), b = (uint8_t)(r + 4);
        if (bpp == 4) {
          p[0] = b, p[1] = g, p[2] = r, p[3] = (uint8_t)(200 + x);
        } else {
          p[0] = r, p[1] = g, p[2] = b;
        }
      }
    }
    platform::VideoFrame frame{f.bytes.data(), 3, 2, f.bytesPerRow, layout};
    std::vector<uint8_t> out(3 * 2 * 4 + 4, 0x55);
    ASSERT_TRUE(ConvertVideoFrame(frame, out.data()));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        // The top source row is the last row out.
        const uint8_t* d = &out[(size_t)((1 - y) * 3 + x) * 4];
        uint8_t r = (uint8_t)(10 * x + 100 * y + 1);
        EXPECT_EQ(d[0], r);
        EXPECT_EQ(d[1], r + 2);
        EXPECT_EQ(d[2], r + 4);
        EXPECT_EQ(d[3], bpp == 4 ? 200 + x : 255);
      }
    }
    EXPECT_EQ(out[24], 0x55) << "nothing written past width x height x 4";
  }
  std::vector<uint8_t> out(64);
  TestFrame narrow = SolidFrame(4, 2, 1, 1, 1);
  platform::VideoFrame shortRows{narrow.bytes.data(), 4, 2, 12, platform::kVideoBGRA};
  EXPECT_FALSE(ConvertVideoFrame(shortRows, out.data()));
}

TEST_F(VideoCaptureTest, TheBufferFollowsTheFrameSizeWithinAndAcrossSessions) {
  FakeFrameSource& source = NewSource({"cam"});
  Start(source);
  struct Step {
    int width, height, padding;
    bool restartFirst;
  };
  const Step steps[] = {{4, 2, 0, false}, {64, 48, 12, false}, {8, 4, 4, false}, {128, 96, 0, true}, {16, 8, 0, false}};
  uint8_t shade = 10;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.width);
    if (s.restartFirst) {
      StopVideoCapture(nullptr);
      EXPECT_FALSE(TakeAndRelease().present) << "the stop freed the buffer";
      Start(source);
    }
    clockNow += 10;
    ASSERT_TRUE(source.Feed(SolidFrame(s.width, s.height, shade, 20, 30, s.padding)));
    Taken t = TakeAndRelease();
    ASSERT_TRUE(t.present);
    EXPECT_EQ(t.width, s.width);
    EXPECT_EQ(t.height, s.height);
    // The last pixel, which a buffer sized by an earlier frame would lack.
    const uint8_t* last = &t.rgba[t.rgba.size() - 4];
    EXPECT_EQ(last[0], shade);
    EXPECT_EQ(last[2], 30);
    shade = (uint8_t)(shade + 10);
  }
}

TEST_F(VideoCaptureTest, StoppingJoinsTheWorkerAndASecondStopDoesNothing) {
  FakeFrameSource& source = NewSource({"cam"});
  Start(source);
  ASSERT_TRUE(source.Feed(SolidFrame(4, 4, 9, 9, 9)));
  StopVideoCapture(nullptr);
  const int reads = source.reads;
  EXPECT_EQ(source.closes, 1);
  EXPECT_FALSE(TakeAndRelease().present);
  StopVideoCapture(nullptr);
  EXPECT_EQ(source.closes, 1);
  EXPECT_EQ(source.reads, reads) << "no read after the stop";
  EXPECT_FALSE(SetVideoGrabInterval(10));
}

struct AlertLog {
  std::vector<std::string> lines;
  static void Record(const char* title, const char* text, void* user) {
    ((AlertLog*)user)->lines.push_back(std::string(title) + "|" + text);
  }
};

TEST_F(VideoCaptureTest, WithoutACameraTheAlertComesOnceAndCaptureGoesOn) {
  AlertLog alerts;
  platform::SetAlertsHeadless(true);
  platform::SetAlertObserver(AlertLog::Record, &alerts);
  // A camera seen first, so the machine has not been told yet.
  FakeFrameSource& camera = NewSource({"cam"});
  Start(camera);
  StopVideoCapture(nullptr);
  ASSERT_TRUE(alerts.lines.empty());

  // The machine's own devices: there are none here.
  SetVideoFrameSource(nullptr);
  platform::VideoDeviceInfo found[4];
  const platform::FrameSource* machine = platform::CameraFrameSource();
  if (machine->listDevices(machine->user, found, 4) > 0) GTEST_SKIP() << "this machine has a camera";
  EXPECT_TRUE(StartVideoCapture(3, 200)) << "the session starts without input";
  EXPECT_TRUE(SetVideoGrabInterval(35)) << "and counts as running";
  EXPECT_FALSE(TakeAndRelease().present);
  ASSERT_EQ(alerts.lines.size(), 1u);
  EXPECT_EQ(alerts.lines[0], "Lumivex|No video source detected");
  StopVideoCapture(nullptr);
  EXPECT_TRUE(StartVideoCapture(3, 200));
  EXPECT_EQ(alerts.lines.size(), 1u) << "said once";
  StopVideoCapture(nullptr);
  platform::SetAlertObserver(nullptr, nullptr);
}

class VideoTextureTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    StopVideoCapture(nullptr);
    SetVideoFrameSource(nullptr);
    SetVideoClock(nullptr);
    EngineTest::TearDown();
  }
  std::vector<int> Texel(int slot, int x, int y) { return testing_support::ReadTexel(e, slot, x, y); }
  DynamicTexture video{};
  FakeFrameSource source{{"cam"}};
};

TEST_F(VideoTextureTest, FramesReplaceTheVideoSlotInPlaceNeverSlotZero) {
  clockNow = 1;
  SetVideoClock(ReadTestClock);
  SetVideoFrameSource(source.Source());
  video.Init(e);
  video.engine = e;
  const uint8_t grey[4 * 4 * 3] = {};
  int below = e->CreateBufferTexture(grey, 4, 4, GL_CLAMP, 3);
  int placeholder = e->CreateBufferTexture(grey, 4, 4, GL_CLAMP, 3);
  ASSERT_GT(placeholder, below);
  // A lower slot is free when the frames come; they stay in the given one.
  e->DeleteTexture(below);
  ASSERT_TRUE(StartVideoCapture(placeholder, 1));
  video.videoOn = 1;

  // Top row red, bottom row blue: the texture's first row is the bottom.
  TestFrame frame = SolidFrame(8, 2, 255, 0, 0, 8);
  for (int x = 0; x < 8; ++x) {
    uint8_t* p = &frame.bytes[(size_t)frame.bytesPerRow + x * 4];
    p[0] = 255, p[1] = 0, p[2] = 0;
  }
  ASSERT_TRUE(source.Feed(frame));
  UpdateVideoTexture(&video);
  EXPECT_EQ(GetVideoTextureSlot(), placeholder);
  EXPECT_EQ(e->textures[placeholder].width, 8);
  EXPECT_EQ(e->textures[placeholder].channels, 4);
  EXPECT_FALSE(e->textures[below].inUse);
  EXPECT_EQ(Texel(placeholder, 3, 0), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(Texel(placeholder, 3, 1), (std::vector<int>{255, 0, 0}));
  const GLuint name = e->textures[placeholder].glName;

  clockNow += 5;
  ASSERT_TRUE(source.Feed(SolidFrame(8, 2, 0, 255, 0)));
  UpdateVideoTexture(&video);
  EXPECT_EQ(e->textures[placeholder].glName, name) << "same size: updated in place";
  EXPECT_EQ(Texel(placeholder, 0, 0), (std::vector<int>{0, 255, 0}));
  StopVideoCapture(&video);
  EXPECT_EQ(video.videoOn, 0);

  // Without a slot of its own (the placeholder failed) the font keeps slot 0.
  const GLuint font = e->textures[0].glName;
  ASSERT_TRUE(StartVideoCapture(0, 1));
  video.videoOn = 1;
  clockNow += 5;
  ASSERT_TRUE(source.Feed(SolidFrame(2, 2, 7, 7, 7)));
  UpdateVideoTexture(&video);
  EXPECT_EQ(e->textures[0].glName, font);
  EXPECT_GT(GetVideoTextureSlot(), 0);
  EXPECT_EQ(e->textures[GetVideoTextureSlot()].width, 2);
}

}  // namespace
