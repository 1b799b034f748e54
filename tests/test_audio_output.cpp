// The output wrapper on SDL's disk audio driver: the driver writes what the
// playback device plays into SDL_DISKAUDIOFILE, and feeds the capture device
// from SDL_DISKAUDIOFILEIN, both at one 512-frame buffer per 512/48000 s. The
// input file is a run of buffers that each carry their own number in every
// sample, so a played buffer tells which captured buffer it was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithAUHALToOutputWrapper.h"
#include "Auralith/Auralith/AuralithStatus.h"
#include "engine/Clock.h"
#include "platform/AppLoop.h"
#include "platform/AudioDevice.h"
#include "platform/Sound.h"
#include "support/AudioSignals.h"
#include "support/ImageFixtures.h"
#include "support/PumpLoop.h"
#include "support/WaitFor.h"
#include "support/TestEnvironment.h"

namespace {

const uint32_t kFrames = 512;
const uint32_t kChannels = 2;
const uint32_t kBlock = kFrames * kChannels;  // floats in one device buffer
// About 16 s of input: still arriving whenever the test first looks.
const uint32_t kInputBuffers = 1500;
const float kStep = 1.0f / (1 << 21);

// Every value is an exact float: a whole number of steps below 2^24.
float MarkedSample(uint32_t buffer, uint32_t channel, uint32_t frame) {
  float v = (float)(buffer * kFrames + frame + 1) * kStep;
  return channel == 0 ? v : -v;
}

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (long)st.st_size : 0;
}

std::vector<float> ReadRawFloats(const std::string& path) {
  std::vector<uint8_t> bytes = testing_support::ReadBytes(path);
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

bool HasSound(const AuralithBufferList* list) {
  for (uint32_t b = 0; b < list->mNumberBuffers; b++) {
    const float* s = (const float*)list->mBuffers[b].mData;
    for (uint32_t i = 0; i < list->mBuffers[b].mDataByteSize / 4; i++)
      if (s[i] != 0) return true;
  }
  return false;
}

void UseDiskDriver(const std::string& in, const std::string& out) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  unsetenv("SDL_DISKAUDIODELAY");
}

// Captures the marked input and plays the output while the input is
// arriving, connected to the input or not; returns what the output played.
std::vector<float> PlayWhileCapturing(bool connected) {
  std::vector<float> file;
  file.reserve((size_t)kInputBuffers * kBlock);
  for (uint32_t b = 0; b < kInputBuffers; b++)
    for (uint32_t i = 0; i < kFrames; i++)
      for (uint32_t c = 0; c < kChannels; c++) file.push_back(MarkedSample(b, c, i));
  std::string in = TemporaryPath("output-in.raw");
  std::string out = TemporaryPath("output-out.raw");
  EXPECT_TRUE(WriteRawFloats(in, file));
  unlink(out.c_str());
  UseDiskDriver(in, out);

  testing::internal::CaptureStdout();
  AuralithAUHALFromInputWrapper* input = AuralithAUHALFromInputWrapper::init();
  testing::internal::GetCapturedStdout();
  AuralithAUHALToOutputWrapper* output = AuralithAUHALToOutputWrapper::init();
  std::vector<float> played;
  if (!input || !output) {
    ADD_FAILURE() << "no input or output wrapper";
    delete output;
    delete input;
    return played;
  }
  EXPECT_EQ(input->start(), 0);
  EXPECT_EQ(output->setDeviceTo(0), 0);
  AuralithStreamFormat format = {};
  EXPECT_EQ(output->getInputFormat(&format), 0);
  EXPECT_EQ(format.mChannelsPerFrame, kChannels);
  EXPECT_EQ(output->getOutputFormat(&format), 0);
  EXPECT_EQ(format.mSampleRate, 48000);
  EXPECT_EQ(output->setupCallback(), 0);
  if (connected) {
    EXPECT_EQ(output->connect(input), 0);
  }
  EXPECT_FALSE(output->isRunning());
  EXPECT_EQ(output->start(), 0);
  EXPECT_TRUE(output->isRunning());
  EXPECT_EQ(output->start(), 0);

  AuralithBufferList* copy = nullptr;
  int64_t deadline = GetTimeMs() + 20000;
  while (GetTimeMs() < deadline && !(input->readABL(&copy) == 0 && copy && HasSound(copy))) SleepMs(1);
  EXPECT_TRUE(copy && HasSound(copy)) << "no buffer arrived from the disk driver";
  FreeAudioBufferList(copy);
  // Ten buffers played while the input arrives; two more for what the
  // driver's file still holds back.
  long wanted = FileSize(out) + 12 * (long)(kBlock * sizeof(float));
  deadline = GetTimeMs() + 20000;
  while (FileSize(out) < wanted && GetTimeMs() < deadline) SleepMs(1);
  EXPECT_GE(FileSize(out), wanted) << "the output played too little";

  EXPECT_EQ(output->stop(), 0);
  EXPECT_FALSE(output->isRunning());
  EXPECT_EQ(output->stop(), 0);
  delete output;
  delete input;
  played = ReadRawFloats(out);
  unlink(in.c_str());
  unlink(out.c_str());
  return played;
}

TEST(OutputWrapper, ConnectedItPlaysWholeCapturedBuffersInOrder) {
  std::vector<float> played = PlayWhileCapturing(true);
  ASSERT_GE(played.size(), 12u * kBlock);
  ASSERT_EQ(played.size() % kBlock, 0u);
  int heard = 0;
  long last = -1;
  for (size_t at = 0; at < played.size(); at += kBlock) {
    const float* block = &played[at];
    bool silent = true;
    for (uint32_t i = 0; i < kBlock && silent; i++) silent = block[i] == 0;
    if (silent) continue;
    // The first sample names the captured buffer; all the others must match it.
    long b = std::lround(block[0] / kStep) - 1;
    ASSERT_TRUE(b >= 0 && b % kFrames == 0 && b / kFrames < kInputBuffers) << "block at " << at;
    b /= kFrames;
    for (uint32_t i = 0; i < kFrames; i++)
      for (uint32_t c = 0; c < kChannels; c++)
        ASSERT_EQ(block[i * kChannels + c], MarkedSample((uint32_t)b, c, i)) << "buffer " << b << ", frame " << i;
    EXPECT_GE(b, last) << "played out of order";
    last = b;
    heard++;
  }
  EXPECT_GE(heard, 1);
}

TEST(OutputWrapper, UnconnectedItPlaysSilenceWhileTheInputIsCaptured) {
  std::vector<float> played = PlayWhileCapturing(false);
  ASSERT_GE(played.size(), 12u * kBlock);
  for (size_t i = 0; i < played.size(); i++) ASSERT_EQ(played[i], 0.0f) << i;
}

TEST(OutputWrapper, WithoutAUsableDeviceTheErrorLineIsPrintedAndNothingRuns) {
  struct Case {
    const char* driver;
    const char* line;
  } cases[] = {
      {"disk", "Auralith error: No audio output device could be opened (-20005), at line "},
      {"no-such-driver", "Auralith error: No audio back end could be started (-20001), at line "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    UseDiskDriver(testing_support::PathThatCannotExist("lumivex-in.raw"),
                  testing_support::PathThatCannotExist("lumivex-out.raw"));
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    AuralithAUHALToOutputWrapper* w = AuralithAUHALToOutputWrapper::init();
    ASSERT_NE(w, nullptr);
    testing::internal::CaptureStdout();
    int status = w->setDeviceTo(0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(status, 0);
    EXPECT_EQ(printed.find(c.line), 0u) << printed;
    EXPECT_NE(printed.find(", -[AuralithAUHALToOutputWrapper setDeviceTo:], "), std::string::npos);
    EXPECT_NE(printed.find("AuralithAUHALToOutputWrapper.cpp\n"), std::string::npos);

    testing::internal::CaptureStdout();
    EXPECT_EQ(w->start(), kAuralithNoOpenOutput);
    AuralithStreamFormat format = {};
    EXPECT_EQ(w->getOutputFormat(&format), kAuralithNoOpenOutput);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("Auralith error: No output device is open (-20006), at line "), 0u) << printed;
    EXPECT_NE(printed.find(", -[AuralithAUHALToOutputWrapper start], "), std::string::npos);
    EXPECT_FALSE(w->isRunning());
    EXPECT_EQ(w->stop(), 0);
    delete w;
  }
}

// A short sound's device: the mixer's stream would otherwise stay on the
// sound server, its thread mixing silence, from the first shutter to the
// program's end.
TEST(ShortSound, ItsOutputIsOpenWhileItPlaysAndClosesOnceItHasPlayedOut) {
  std::string out = TemporaryPath("sound-out.raw");
  UseDiskDriver(testing_support::PathThatCannotExist("lumivex-in.raw"), out);
  ASSERT_TRUE(platform::InitApplication("Lumivex"));
  auto openDevices = [] {
    int n = 0;
    for (int id = 1; id <= 16; id++) n += SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    return n;
  };
  std::string wav = TemporaryPath("sound.wav");
  ASSERT_TRUE(WriteToneWav(wav, 44100, 0.3, 440, 0.5, 660, 0.5));
  unlink(out.c_str());
  platform::Sound* sound = platform::LoadSound(wav.c_str());
  ASSERT_NE(sound, nullptr);
  for (int shot = 1; shot <= 2; shot++) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(platform::PlaySound(sound));
    EXPECT_TRUE(platform::IsSoundOutputOpen());
    EXPECT_EQ(openDevices(), 1);
    EXPECT_TRUE(testing_support::PumpUntil([] { return !platform::IsSoundOutputOpen(); }, 30))
        << "the output stayed open after the sound";
    EXPECT_EQ(openDevices(), 0);
    // The whole sound was played before the device went: what it wrote ends
    // in the silence after the sound (16-bit stereo at 44.1 kHz or more).
    std::vector<uint8_t> played = testing_support::ReadBytes(out);
    size_t lastSound = 0;
    for (size_t i = 0; i < played.size(); i++)
      if (played[i]) lastSound = i + 1;
    EXPECT_GT(lastSound, 0u) << "nothing was played";
    EXPECT_GE(played.size() - lastSound, (size_t)(0.25 * 44100 * 4)) << "the sound's end was cut off";
    // The next shot opens a device, and a file, anew.
    unlink(out.c_str());
  }
  platform::FreeSound(sound);
  platform::ShutdownApplication();
  unlink(out.c_str());
  unlink(wav.c_str());
}

// The worker of a capture open, asleep in the kernel's open of the pipe its
// driver reads (openat, or open).
bool IsOpenWaitingForThePipe() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::vector<uint8_t> name = testing_support::ReadBytes(entry.path().string() + "/comm");
    if (std::string(name.begin(), name.end()) != "LumivexAudioOpe\n") continue;
    std::vector<uint8_t> call = testing_support::ReadBytes(entry.path().string() + "/syscall");
    std::string text(call.begin(), call.end());
    return text.rfind("257 ", 0) == 0 || text.rfind("2 ", 0) == 0;
  }
  return false;
}

// Lets a driver's open of the pipe end: a writer comes and goes at once.
void LetThePipeOpen(const std::string& pipe) {
  int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
}

// The sound input looked for again while the shutter is used: the capture's
// open hangs on its worker (the disk driver's input a pipe with no writer,
// as a sound server that does not answer), and meanwhile the shutter is
// played on the device it has open, played out (its device closed on the
// loop's tick), played again where a device would have to open, and loaded
// anew. Each returns while the open still hangs; the open is let go only
// once they all returned, or when the test gives up on them.
TEST(ShortSound, NothingOfItWaitsForACaptureOpenThatHangs) {
  std::string pipe = TemporaryPath("hanging-in.fifo"), out = TemporaryPath("hanging-out.raw");
  unlink(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  UseDiskDriver(pipe, out);
  ASSERT_TRUE(platform::InitApplication("Lumivex"));
  std::string wav = TemporaryPath("hanging-sound.wav");
  ASSERT_TRUE(WriteToneWav(wav, 44100, 0.3, 440, 0.5, 660, 0.5));
  platform::Sound* sound = platform::LoadSound(wav.c_str());
  ASSERT_NE(sound, nullptr);

  platform::AudioDeviceOpening* opening = platform::StartOpeningDefaultAudioDevice(platform::kAudioCapture, kFrames);
  ASSERT_NE(opening, nullptr);
  EXPECT_TRUE(testing_support::PumpUntil(IsOpenWaitingForThePipe, 30)) << "the capture's open never reached the pipe";
  bool waited = testing_support::WaitedForTheHold(
      [&] {
        EXPECT_TRUE(platform::PlaySound(sound)) << "on the device it has open";
        EXPECT_TRUE(testing_support::PumpUntil([] { return !platform::IsSoundOutputOpen(); }, 30))
            << "the output stayed open after the sound";
        EXPECT_FALSE(platform::PlaySound(sound)) << "a device opened beside the capture's";
        platform::FreeSound(sound);
        sound = platform::LoadSound(wav.c_str());
        EXPECT_EQ(sound, nullptr) << "a device opened beside the capture's";
      },
      [&] { LetThePipeOpen(pipe); });
  EXPECT_FALSE(waited) << "the shutter waited for the capture's open";
  platform::FreeSound(sound);

  platform::CloseAudioDevice(platform::FinishOpeningAudioDevice(opening, nullptr, nullptr));
  // With the open ended, the shutter has its device again.
  sound = platform::LoadSound(wav.c_str());
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(platform::PlaySound(sound));
  platform::FreeSound(sound);
  platform::ShutdownApplication();
  for (const std::string& path : {pipe, out, wav}) unlink(path.c_str());
}

// On a machine without a sound card the shutter's device cannot open, and
// says so as quietly as the input's does: alsa-lib's own lines (nine for
// the first shot) would reach the terminal at every shot.
TEST(ShortSound, WithNoCardAlsaLibSaysNothing) {
  // A card no machine has stands for a machine without one: the default
  // device's configuration looks it up, and fails, as it fails for card 0.
  setenv("ALSA_CARD", "LumivexNoSuchCard", 1);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  ASSERT_TRUE(platform::InitApplication("Lumivex"));
  std::string wav = TemporaryPath("no-card-sound.wav");
  ASSERT_TRUE(WriteToneWav(wav, 44100, 0.3, 440, 0.5, 660, 0.5));
  testing::internal::CaptureStderr();
  platform::Sound* sound = platform::LoadSound(wav.c_str());
  platform::PlaySound(sound);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
  platform::FreeSound(sound);
  platform::ShutdownApplication();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("ALSA_CARD");
  unlink(wav.c_str());
}

}  // namespace
