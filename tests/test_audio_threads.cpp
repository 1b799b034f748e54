// The one hand-off of the audio capture: SDL's audio thread renders and
// transforms each buffer under the capture object's lock while the main
// thread copies the frame count, the spectrum and the samples out once per
// tick. Run under ThreadSanitizer, this shows the two sides share nothing
// outside that lock, and that closing the device ends the audio thread before
// its buffers are freed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "engine/Clock.h"
#include "input/AudioFeed.h"
#include "support/AudioSignals.h"

namespace {

TEST(AudioThreads, PerTickCopiesRunAgainstTheCaptureThreadUntilTheInputEnds) {
  // Each buffer has its own level, so successive callbacks really rewrite the
  // shared results; then the file ends and silence follows.
  const int buffers = 300;
  std::vector<float> file;
  for (int b = 0; b < buffers; b++) {
    float level = (float)(1 + b % 50) / 64.0f;
    for (int i = 0; i < 512; i++) {
      file.push_back(level);
      file.push_back((i & 1) ? -level : level);
    }
  }
  std::string path = TemporaryPath("threads.raw");
  ASSERT_TRUE(WriteRawFloats(path, file));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);

  std::string printed;
  AudioFeed feed(512, OpenCaptureManager(&printed));
  ASSERT_NE(feed.manager, nullptr);
  AuralithAUHALFromInputWrapper* w = feed.manager->inputAudioUnit();
  ASSERT_NE(w, nullptr);

  std::set<int32_t> levels;
  bool silentAgain = false;
  int64_t deadline = GetTimeMs() + 60000;
  while (!silentAgain && GetTimeMs() < deadline) {
    ASSERT_TRUE(feed.Update());
    uint32_t frames = 0;
    w->numberOfFrames(&frames);
    ASSERT_EQ(frames, 512u);
    if (spectrum[0] != 0) levels.insert(spectrum[0]);
    silentAgain = !levels.empty() && spectrum[0] == 0 && waveform[0] == 128;
  }
  EXPECT_FALSE(levels.empty());
  EXPECT_TRUE(silentAgain) << "the input never ended";
  // Every level seen is one of the file's: a copy never mixes two callbacks
  // into one block value.
  for (int32_t v : levels) {
    bool known = false;
    for (int k = 1; k <= 50 && !known; k++) known = v == 19 * (int32_t)(2 * 512 * k / 64.0f * 512);
    EXPECT_TRUE(known) << v;
  }

  delete feed.manager;  // closes the device while it still runs
  ReleaseFeedCopies();
  unlink(path.c_str());
}

}  // namespace
