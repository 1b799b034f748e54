// The machine's camera code (V4L2 streaming I/O, libv4lconvert) against a
// stand-in USB camera at the system-call boundary: a library preloaded into
// this test that answers like a streaming-only camera sending YUYV, with
// POLLERR before the stream is on and no read(). The frames must reach the
// video texture in their colours and the right way up. The same stand-in
// also plays devices that break the V4L2 rules, by streaming and by read():
// rows claimed longer than the buffers hold (dropped, said once, never read
// past), and a poll that says ready while no frame comes (waited on, not
// spun on).
//
// The test runs itself again with the library preloaded (a preload must be
// in place from the start of a process), and its second run does the work.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "input/VideoCapture.h"
#include "support/EngineTestContext.h"

namespace {

const char kPreloaded[] = "LUMIVEX_STAND_IN_CAMERA_PATH";
const char kKind[] = "LUMIVEX_STAND_IN_CAMERA_KIND";

// What the preloaded stand-in tells about itself.
int FramesGiven() {
  auto given = (int (*)())dlsym(RTLD_DEFAULT, "StandInCameraFramesGiven");
  return given ? given() : -1;
}
bool AskerClock(clockid_t* clock) {
  auto asker = (bool (*)(clockid_t*))dlsym(RTLD_DEFAULT, "StandInCameraAskerClock");
  return asker && asker(clock);
}
// -1 once the clock's thread has ended.
int64_t ReadClockNs(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return -1;
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

class CameraStreaming : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    if (std::getenv(kPreloaded)) EngineTest::SetUp();
  }
  void TearDown() override {
    if (!std::getenv(kPreloaded)) return;
    StopVideoCapture(nullptr);
    EngineTest::TearDown();
  }
  std::vector<int> Texel(int slot, int x, int y) { return testing_support::ReadTexel(e, slot, x, y); }
};

// This program again, with the stand-in preloaded (after the sanitizer's
// runtime, which must come first) as the device `kind`, running only
// `test`; its exit status.
int RunPreloaded(const std::string& test, const char* kind) {
  std::string library = std::string(LUMIVEX_BIN_DIR) + "/libstand_in_camera.so";
  std::string preload = library;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    size_t at = line.find('/');
    if (at == std::string::npos) continue;
    std::string path = line.substr(at);
    if (path.find("/libasan.so") != std::string::npos || path.find("/libtsan.so") != std::string::npos) {
      preload = path + ":" + library;
      break;
    }
  }
  pid_t child = fork();
  if (child == 0) {
    setenv("LD_PRELOAD", preload.c_str(), 1);
    // The node above any real camera's, so it is the one capture takes.
    setenv(kPreloaded, "/dev/video63", 1);
    setenv(kKind, kind, 1);
    setenv("LUMIVEX_HEADLESS_ALERTS", "1", 1);
    std::string filter = "--gtest_filter=" + test;
    execl("/proc/self/exe", "test_camera_streaming", filter.c_str(), (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the test's own run: runs the current test again once for each device
// kind, with the stand-in preloaded, and answers false. In such a run: true,
// and the test does its work.
bool IsStandInRun(std::initializer_list<const char*> kinds = {""}) {
  if (std::getenv(kPreloaded)) return true;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(RunPreloaded(name, kind), 0) << "the exit status of the run with the stand-in";
  }
  return false;
}

TEST_F(CameraStreaming, AStreamingOnlyYuyvCameraReachesTheVideoTexture) {
  if (!IsStandInRun()) return;
  DynamicTexture video{};
  video.Init(e);
  video.engine = e;
  const uint8_t grey[4 * 4 * 3] = {};
  int slot = e->CreateBufferTexture(grey, 4, 4, GL_CLAMP, 3);
  ASSERT_GT(slot, 0);
  ASSERT_TRUE(StartVideoCapture(slot, 1));
  video.videoOn = 1;
  for (int i = 0; i < 1000 && e->textures[slot].width != 160; ++i) {
    UpdateVideoTexture(&video);
    usleep(10000);
  }
  ASSERT_EQ(GetVideoTextureSlot(), slot);
  ASSERT_EQ(e->textures[slot].width, 160) << "no frame reached the video texture";
  ASSERT_EQ(e->textures[slot].height, 120);
  // The camera's top half is red, its bottom half blue; the texture's first
  // row is the picture's bottom one. Within libv4lconvert's rounding.
  struct Expected {
    int x, y;
    std::vector<int> rgb;
  } texels[] = {{0, 0, {14, 13, 255}}, {159, 59, {14, 13, 255}}, {80, 60, {249, 12, 4}}, {159, 119, {249, 12, 4}}};
  for (const Expected& t : texels) {
    std::vector<int> got = Texel(slot, t.x, t.y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], t.rgb[c], 6) << "texel " << t.x << "," << t.y << " channel " << c;
  }
  StopVideoCapture(&video);
  EXPECT_EQ(video.videoOn, 0);
}


// 640x480 YUYV claimed with 66,816 bytes a row, in buffers (or reads) of
// 614,400: reading the claimed rows would run 31 MB past each frame.
TEST_F(CameraStreaming, FramesShorterThanTheirClaimedRowsAreDroppedAndSaidOnce) {
  if (!IsStandInRun({"padded-rows", "padded-rows-read"})) return;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(StartVideoCapture(1, 1));
  bool converted = false;
  for (int i = 0; i < 1000 && FramesGiven() < 20 && !converted; ++i) {
    usleep(10000);
    converted = TakeVideoFrame(nullptr, nullptr) != nullptr;
  }
  const int given = FramesGiven();
  StopVideoCapture(nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_GE(given, 20) << "the device handed out frames";
  EXPECT_FALSE(converted) << "a frame whose rows are not all there was converted";
  const std::string line =
      "Lumivex: the camera Stand-in USB Camera sent a frame of 614400 bytes where its format (640x480, 66816 bytes a "
      "row) needs 32071680; such frames are dropped\n";
  size_t said = 0;
  for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++said;
  EXPECT_EQ(said, 1u) << out;
}

// The capture thread's own processor clock, over a second of a device that
// polls ready and gives nothing: waiting costs a little, spinning a core.
TEST_F(CameraStreaming, ADeviceReadyWithoutFramesIsWaitedOnAndStops) {
  if (!IsStandInRun({"no-frames", "no-frames-read"})) return;
  ASSERT_TRUE(StartVideoCapture(1, 1));
  clockid_t worker;
  bool asked = false;
  for (int i = 0; i < 1000 && !(asked = AskerClock(&worker)); ++i) usleep(10000);
  ASSERT_TRUE(asked) << "the capture thread never asked for a frame";
  const int64_t before = ReadClockNs(worker);
  usleep(1000000);
  const int64_t after = ReadClockNs(worker);
  ASSERT_TRUE(before >= 0 && after >= 0) << "the capture thread ended";
  const int64_t used = after - before;
  std::printf("the capture thread used %.1f ms of processor time in 1 s (%s)\n", used / 1e6, std::getenv(kKind));
  EXPECT_LT(used, 100000000) << "more than a tenth of a core: the thread spins";
  EXPECT_EQ(FramesGiven(), 0);
  StopVideoCapture(nullptr);
  EXPECT_FALSE(SetVideoGrabInterval(10)) << "stopped";
}

}  // namespace
