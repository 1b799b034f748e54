// The machine's camera code (V4L2 streaming I/O, libv4lconvert) against a
// stand-in USB camera at the system-call boundary: a library preloaded into
// this test that answers like a streaming-only camera sending YUYV, with
// POLLERR before the stream is on and no read(). The frames must reach the
// video texture in their colours and the right way up.
//
// The test runs itself again with the library preloaded (a preload must be
// in place from the start of a process), and its second run does the work.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "input/VideoCapture.h"
#include "support/EngineTestContext.h"

namespace {

const char kPreloaded[] = "LUMIVEX_STAND_IN_CAMERA_PATH";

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
// runtime, which must come first), running only `test`; its exit status.
int RunPreloaded(const std::string& test) {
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
    setenv("LUMIVEX_HEADLESS_ALERTS", "1", 1);
    std::string filter = "--gtest_filter=" + test;
    execl("/proc/self/exe", "test_camera_streaming", filter.c_str(), (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(CameraStreaming, AStreamingOnlyYuyvCameraReachesTheVideoTexture) {
  if (!std::getenv(kPreloaded)) {
    EXPECT_EQ(RunPreloaded("CameraStreaming.AStreamingOnlyYuyvCameraReachesTheVideoTexture"), 0);
    return;
  }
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

}  // namespace
