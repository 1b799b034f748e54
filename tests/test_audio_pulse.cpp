// Capture from a real sound server, as a user capturing what is playing
// would: a private PulseAudio server with one null sink, whose monitor is the
// default input; paplay plays a generated tone into the sink, and the feed
// picks it up through SDL's PulseAudio back end. Without the server
// (scripts/packages.txt installs it) the test fails in CI and is skipped
// elsewhere.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "engine/Clock.h"
#include "input/AudioFeed.h"
#include "support/AudioSignals.h"
#include "support/TestEnvironment.h"

extern char** environ;

namespace {

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

std::string Read(const char* command) {
  std::string out;
  FILE* p = popen(command, "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class PulseCapture : public testing::Test {
 protected:
  void SetUp() override {
    const char* const tools[] = {"pulseaudio", "paplay", "pactl"};
    std::string missing;
    LUMIVEX_NEED_TOOL(testing_support::FindPrograms(tools, 3, &missing), missing + " is not installed");
    dir_ = std::filesystem::temp_directory_path() / ("lumivex-pulse-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "run");
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
    std::string socket = (dir_ / "run" / "native").string();
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    server_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                     "--log-target=stderr", "--log-level=error",
                     "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                     "-L", "module-null-sink sink_name=lumivex_test rate=44100 channels=2"});
    ASSERT_GT(server_, 0);
    int64_t deadline = GetTimeMs() + 15000;
    while (Read("pactl info 2>/dev/null").find("Default Source: lumivex_test.monitor") == std::string::npos) {
      ASSERT_LT(GetTimeMs(), deadline) << "the sound server did not start";
      SleepMs(50);
    }
  }

  void TearDown() override {
    Stop(player_);
    Stop(server_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  pid_t server_ = -1;
  pid_t player_ = -1;
};

TEST_F(PulseCapture, AToneIntoTheSinkReachesTheFeedThroughTheMonitor) {
  std::string printed;
  AudioFeed feed(512, OpenCaptureManager(&printed));
  ASSERT_NE(feed.manager, nullptr);
  AuralithAUHALFromInputWrapper* w = feed.manager->inputAudioUnit();
  ASSERT_NE(w, nullptr) << printed;
  EXPECT_EQ(printed, "Audio In: Monitor of Null Output\n");
  EXPECT_EQ(w->_fpb, 512u);
  ASSERT_EQ(w->inputFormat().mChannelsPerFrame, 2u);
  const double rate = w->inputFormat().mSampleRate;
  EXPECT_EQ(rate, 44100);
  // The sound settings list the stream under the program's name.
  EXPECT_NE(Read("pactl list source-outputs").find("application.name = \"Lumivex\""), std::string::npos);

  // Tones that sit exactly on bins 20 (left) and 40 (right) of a 512-point
  // transform, so each channel's energy lands in one bin.
  std::string wav = (dir_ / "tone.wav").string();
  ASSERT_TRUE(WriteToneWav(wav, (int)rate, 30, 20 * rate / 512, 0.5, 40 * rate / 512, 0.25));
  player_ = Spawn({"paplay", wav});
  ASSERT_GT(player_, 0);

  auto magnitude = [&](int c, int k) {
    std::lock_guard<std::recursive_mutex> guard(w->_lock);
    return std::hypot(w->_fftDst.data[c].realp[k], w->_fftDst.data[c].imagp[k]);
  };
  // 2·|X[k]| = amplitude × N for a tone on bin k.
  auto transformShowsTheTones = [&]() {
    return std::fabs(magnitude(0, 20) - 0.5 * 512) < 0.05 * 256 &&
           std::fabs(magnitude(1, 40) - 0.25 * 512) < 0.05 * 128;
  };
  int leftSwing = 0, rightSwing = 0;
  int64_t deadline = GetTimeMs() + 20000;
  while (GetTimeMs() < deadline) {
    ASSERT_TRUE(feed.Update());
    int lmin = INT32_MAX, lmax = INT32_MIN, rmin = INT32_MAX, rmax = INT32_MIN;
    for (int i = 0; i < 512; i++) {
      lmin = std::min(lmin, waveform[i]);
      lmax = std::max(lmax, waveform[i]);
      rmin = std::min(rmin, waveform[512 + i]);
      rmax = std::max(rmax, waveform[512 + i]);
    }
    leftSwing = (lmax - lmin) / 2;
    rightSwing = (rmax - rmin) / 2;
    // Wait for a whole buffer of tone, past the fade-in of the stream's start;
    // on a busy machine a buffer can hold a gap, so the transform must agree.
    if (std::abs(leftSwing - 256) < 12.8 && std::abs(rightSwing - 128) < 6.4 && lmin + lmax > 200 &&
        lmin + lmax < 312 && transformShowsTheTones()) {
      break;
    }
    SleepMs(10);
  }
  // Amplitude × audioSensitivity 512, around 128.
  EXPECT_NEAR(leftSwing, 0.5 * 512, 0.05 * 256);
  EXPECT_NEAR(rightSwing, 0.25 * 512, 0.05 * 128);
  {
    std::lock_guard<std::recursive_mutex> guard(w->_lock);
    EXPECT_NEAR(magnitude(0, 20), 0.5 * 512, 0.05 * 256);
    EXPECT_NEAR(magnitude(1, 40), 0.25 * 512, 0.05 * 128);
    EXPECT_LT(magnitude(0, 40), 2.0);
    EXPECT_LT(magnitude(1, 20), 2.0);
  }
  delete feed.manager;
}

}  // namespace
