// The real capture path: SDL's disk audio driver reads a raw float file the
// test writes, through the same device open, audio thread, render, FFT and
// per-tick feed as a sound server would. The driver reads the device format
// the capture asks for (48 kHz, two interleaved float channels, 512 frames)
// and paces itself at one buffer per 512/48000 s; once the file ends it
// delivers silence.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "engine/Clock.h"
#include "input/AudioFeed.h"
#include "platform/Notifications.h"
#include "support/AudioSignals.h"
#include "support/TestEnvironment.h"

namespace {

// Sets the environment that SDL's audio start-up reads, so it has to run before a manager is
// opened. The values are process-wide and are not restored here, so a test can inherit the
// previous one's driver and file unless it calls this again. Clearing the delay variable keeps an
// inherited setting from changing the pacing.
void UseDiskInput(const char* driver, const std::string& file) {
  setenv("SDL_AUDIODRIVER", driver, 1);
  setenv("SDL_DISKAUDIOFILEIN", file.c_str(), 1);
  unsetenv("SDL_DISKAUDIODELAY");
}

// Zero lets a test notice the first data to arrive. A nonzero fill proves that a later zero was
// really written.
void FillArrays(int32_t v) {
  for (int i = 0; i < 1024; i++) waveform[i] = spectrum[i] = v;
}

TEST(DiskCapture, DcLeftAndNyquistRightReachTheirSpectrumEntries) {
  // Enough identical buffers (about 10 s) that the signal is still arriving
  // whenever this thread first looks.
  const int buffers = 900;
  // A constant has energy only in bin 0 and an alternation only in the Nyquist bin, so every other
  // spectrum entry can be compared with exact zero. Each buffer has an even length and starts at
  // +0.5, so the parity checks hold whichever buffer is caught.
  std::vector<float> one = InterleaveBuffer(2, 512, [](uint32_t c, uint32_t i) {
    return c == 0 ? 0.25f : ((i & 1) ? -0.5f : 0.5f);
  });
  std::vector<float> file;
  for (int b = 0; b < buffers; b++) file.insert(file.end(), one.begin(), one.end());
  std::string path = TemporaryPath("capture.raw");
  ASSERT_TRUE(WriteRawFloats(path, file));
  UseDiskInput("disk", path);

  std::string printed;
  AudioFeed feed(512, OpenCaptureManager(&printed));
  ASSERT_NE(feed.manager, nullptr);
  AuralithAUHALFromInputWrapper* w = feed.manager->inputAudioUnit();
  ASSERT_NE(w, nullptr) << printed;
  EXPECT_EQ(printed, "Audio In: System audio capture device\n");
  EXPECT_TRUE(w->isRunning());
  EXPECT_EQ(w->_fpb, 512u);
  EXPECT_EQ(w->inputFormat().mChannelsPerFrame, 2u);
  EXPECT_EQ(w->outputFormat().mFormatFlags, 41u);
  // The set-up never installs the render callback; installed, it does nothing.
  EXPECT_EQ(w->_renderCallback, nullptr);
  EXPECT_EQ(w->setupRenderCallback(), 0);
  EXPECT_EQ(w->_renderCallback, &RenderCallback);
  // Two frames of two channels; the values must survive the call.
  float untouched[4] = {1, 2, 3, 4};
  EXPECT_EQ(w->_renderCallback(w, untouched, 2), 0);
  EXPECT_EQ(untouched[0], 1);
  EXPECT_EQ(untouched[3], 4);

  // Must come before the wait, because a nonzero spectrum[0] is the sign that a buffer has
  // arrived. The left channel's constant guarantees that entry becomes nonzero.
  FillArrays(0);
  int64_t deadline = GetTimeMs() + 20000;
  while (spectrum[0] == 0 && GetTimeMs() < deadline) {
    EXPECT_TRUE(feed.Update());
    if (spectrum[0] == 0) SleepMs(1);
  }
  ASSERT_NE(spectrum[0], 0) << "no buffer arrived from the disk driver";
  for (int i = 0; i < 512; i++) {
    // The expected values fit 128 + 512·sample: 0.25 gives 256, 0.5 gives 384 and -0.5 gives -128.
    // Left fills entries 0 to 511, right the rest.
    ASSERT_EQ(waveform[i], 256) << i;
    ASSERT_EQ(waveform[512 + i], (i & 1) ? -128 : 384) << i;
  }
  // Each channel contributes a block of 256 values and each value covers two entries. Left's sum
  // term is value 0, so entries 0 and 1; right's Nyquist term is value 511, so entries 1022 and
  // 1023.
  for (int i = 0; i < 1024; i++) {
    int32_t want = 0;
    if (i == 0 || i == 1) want = 19 * 131072;        // 2·X[0] = 256, × 512
    if (i == 1022 || i == 1023) want = 20 * 262144;  // 2·X[N/2] = 512, × 512
    ASSERT_EQ(spectrum[i], want) << "spectrum[" << i << "]";
  }

  EXPECT_EQ(w->stop(), 0);
  EXPECT_FALSE(w->isRunning());
  EXPECT_EQ(w->start(), 0);
  EXPECT_TRUE(w->isRunning());
  // Closing ends the audio thread before the buffers go.
  delete feed.manager;
  ReleaseFeedCopies();
  unlink(path.c_str());
}

TEST(DiskCapture, WithoutAUsableDeviceTheErrorLineIsPrintedAndTheArraysStaySilent) {
  // Kept in a named string because the case table stores only its c_str() pointer.
  const std::string missing = testing_support::PathThatCannotExist("lumivex-in.raw");
  struct Case {
    const char* driver;
    const char* file;
    const char* line;
  } cases[] = {
      {"disk", missing.c_str(), "Auralith error: No audio input device could be opened (-20002), at line "},
      {"no-such-driver", "", "Auralith error: No audio back end could be started (-20001), at line "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    UseDiskInput(c.driver, c.file);
    std::string printed;
    AudioFeed feed(512, OpenCaptureManager(&printed));
    // Position 0 means the error opens the output. The expected text stops before the line number,
    // so edits to the wrapper's source don't break the test.
    EXPECT_EQ(printed.find(c.line), 0u) << printed;
    EXPECT_NE(printed.find(", -[AuralithAUHALFromInputWrapper setDeviceWithDeviceID:], "), std::string::npos);
    EXPECT_NE(printed.find(", -[AuralithAUHALFromInputWrapper init], "), std::string::npos);
    EXPECT_NE(printed.find("AuralithAUHALFromInputWrapper.cpp\n"), std::string::npos);
    EXPECT_EQ(printed.find("Audio In:"), std::string::npos);
    // A failed device still yields a manager, only without a wrapper, and Update must go on
    // returning true with the arrays left at zero.
    ASSERT_NE(feed.manager, nullptr);
    EXPECT_EQ(feed.manager->inputAudioUnit(), nullptr);
    FillArrays(0);
    for (int tick = 0; tick < 3; tick++) EXPECT_TRUE(feed.Update());
    for (int i = 0; i < 1024; i++) {
      ASSERT_EQ(waveform[i], 0);
      ASSERT_EQ(spectrum[i], 0);
    }
    delete feed.manager;
  }
}

// The count exposes a repeated announcement, and the object is the sender of the latest one.
struct Announcements {
  int count = 0;
  void* object = nullptr;
};

void CountAnnouncement(void* user, const char*, void* object) {
  Announcements* seen = (Announcements*)user;
  seen->count++;
  seen->object = object;
}

TEST(ReadyAnnouncement, ReachesAnObserverOnceForAManagerThatStandsAndNeverForOneThatFailed) {
  const std::string missing = testing_support::PathThatCannotExist("lumivex-in.raw");
  struct Case {
    const char* what;
    const char* inputFile;  // null: a wrapper made without a device, whose start fails
    bool stands;
  } cases[] = {
      {"a started wrapper", "", true},
      {"no input device: a manager with no wrapper", missing.c_str(), true},
      {"a wrapper that would not start", nullptr, false},
  };
  std::string silence = TemporaryPath("ready.raw");
  ASSERT_TRUE(WriteRawFloats(silence, std::vector<float>(2 * 512, 0.0f)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Announcements seen;
    int id = platform::AddNotificationObserver(AuralithEnvironmentManagerReadyNotification, CountAnnouncement, &seen);
    ASSERT_GE(id, 0);
    testing::internal::CaptureStdout();
    AuralithEnvironmentManager* m = nullptr;
    if (c.inputFile) {
      // An empty name selects the silent file, which does open; a null name never gets here, so
      // the dereference is valid.
      UseDiskInput("disk", *c.inputFile ? c.inputFile : silence);
      m = AuralithEnvironmentManager::init();
    } else {
      m = AuralithEnvironmentManager::initWithInputWrapper(MakeFedWrapper(2, 512, [](uint32_t, uint32_t) { return 0.0f; }));
    }
    std::string printed = testing::internal::GetCapturedStdout();
    // Removed before the assertions, since a failing ASSERT returns from the test at once and the
    // observer would keep a pointer to the dead local `seen`.
    platform::RemoveNotificationObserver(id);
    if (c.stands) {
      ASSERT_NE(m, nullptr) << printed;
      EXPECT_EQ(seen.count, 1);
      EXPECT_EQ(seen.object, m);
    } else {
      EXPECT_EQ(m, nullptr);
      EXPECT_EQ(seen.count, 0);
      EXPECT_NE(printed.find(", -[AuralithEnvironmentManager init], "), std::string::npos) << printed;
    }
    delete m;
  }
  unlink(silence.c_str());
}

// Relies on audioFeed still being null, so no earlier test in the same process may have selected a
// source through SetAudioSource.
TEST(AudioSource, EveryNonQueryClearsBothArraysAndTheFeedIsMadeOnce) {
  UseDiskInput("disk", testing_support::PathThatCannotExist("lumivex-in.raw"));
  FillArrays(5);
  audioSource = 2;
  // -1 only asks: it returns the current source, leaves the fives in place and makes no feed.
  EXPECT_EQ(SetAudioSource(-1), 2);
  EXPECT_EQ(waveform[0], 5);
  EXPECT_EQ(audioFeed, nullptr);

  testing::internal::CaptureStdout();
  EXPECT_EQ(SetAudioSource(0), 0);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(audioFeed, nullptr);
  AudioFeed* first = audioFeed;
  for (int i = 0; i < 1024; i++) {
    ASSERT_EQ(waveform[i], 0);
    ASSERT_EQ(spectrum[i], 0);
  }
  EXPECT_TRUE(audioFeed->Update());
  EXPECT_EQ(waveform[100], 0);

  // Refilled so that the zeros below can only come from the second switch, which must also keep
  // the first feed.
  FillArrays(9);
  EXPECT_EQ(SetAudioSource(3), 3);
  EXPECT_EQ(audioFeed, first);
  EXPECT_EQ(audioSource, 3);
  EXPECT_EQ(spectrum[1023], 0);
  EXPECT_EQ(waveform[512], 0);
}

}  // namespace
