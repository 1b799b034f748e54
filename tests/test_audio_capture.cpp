// The capture object without a sound device: its per-channel packed FFT
// against a direct DFT, its client formats, the render checks and the
// copy-out rules. The real device path is in test_audio_disk.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "support/AudioSignals.h"

namespace {

struct Dft {
  std::vector<double> re, im;
};

// X[k] = sum over n of x[n]·e^(-2πi·kn/N), in double precision.
Dft DirectDft(const std::vector<float>& x, int n) {
  Dft d;
  d.re.assign(n / 2 + 1, 0);
  d.im.assign(n / 2 + 1, 0);
  for (int k = 0; k <= n / 2; k++) {
    for (int t = 0; t < n; t++) {
      double a = -6.283185307179586 * (double)((int64_t)k * t % n) / n;
      d.re[k] += x[t] * std::cos(a);
      d.im[k] += x[t] * std::sin(a);
    }
  }
  return d;
}

struct FftSignal {
  const char* name;
  SignalKind kind;
  int bin;
  float amplitude;
};

const FftSignal kSignals[] = {
    {"DC", kSignalDC, 0, 0.25f},          {"alternation", kSignalAlternation, 0, 0.5f},
    {"cosine at bin 5", kSignalCosine, 5, 0.7f}, {"sine at bin 7", kSignalSine, 7, 0.6f},
    {"noise", kSignalNoise, 3, 1.0f},
};

// Buffer sizes: the usual 512, its neighbours, and sizes that are not powers
// of two, where only the first 2^floor(log2(frames)) samples are transformed.
const uint32_t kFrames[] = {512, 256, 1024, 768, 600, 3};

TEST(PackedFft, MatchesADirectDftForEverySizeAndSignal) {
  for (uint32_t frames : kFrames) {
    int log2n = 0;
    while ((2u << log2n) <= frames) log2n++;
    const int n = 1 << log2n;
    const uint32_t e = frames / 2;
    // Single precision against double: errors grow with the transform's
    // largest possible value, 2N for samples within [-1, 1].
    const double tolerance = 2e-6 * 2 * n;
    for (const FftSignal& s : kSignals) {
      SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(frames) + " frames");
      // Left carries the signal, right the same signal reversed in sign and
      // scaled, so a mixed-up channel shows.
      std::vector<float> left(frames), right(frames);
      for (uint32_t i = 0; i < frames; i++) {
        left[i] = SignalSample(s.kind, (int)i, n, s.bin, s.amplitude);
        right[i] = -0.5f * left[i];
      }
      AuralithAUHALFromInputWrapper w;
      ASSERT_EQ(w.setupWithDeviceFormat(MakeInterleavedFloatFormat(48000, 2), frames), 0);
      EXPECT_EQ(w._eltsNum, e);
      EXPECT_EQ(w._log2n, (uint64_t)log2n);
      std::vector<float> interleaved;
      for (uint32_t i = 0; i < frames; i++) {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
      }
      ASSERT_EQ(w.renderWithSamples(interleaved.data(), frames), 0);
      float* blocks = nullptr;
      ASSERT_EQ(w.readSpectrum(&blocks), 0);
      ASSERT_NE(blocks, nullptr);
      const std::vector<float>* inputs[2] = {&left, &right};
      for (int c = 0; c < 2; c++) {
        Dft d = DirectDft(*inputs[c], n);
        const AuralithSplitComplex& pair = w._fftDst.data[c];
        // The packed halves: sum term and Nyquist term first, then 2·X[k].
        EXPECT_NEAR(pair.realp[0], 2 * d.re[0], tolerance) << "channel " << c;
        EXPECT_NEAR(pair.imagp[0], 2 * d.re[n / 2], tolerance) << "channel " << c;
        for (int k = 1; k < n / 2; k++) {
          ASSERT_NEAR(pair.realp[k], 2 * d.re[k], tolerance) << "channel " << c << " bin " << k;
          ASSERT_NEAR(pair.imagp[k], 2 * d.im[k], tolerance) << "channel " << c << " bin " << k;
        }
        // The copied block: real half 0 .. E-2, then the Nyquist term.
        const float* block = blocks + c * e;
        for (uint32_t k = 0; k + 1 < e; k++) {
          double want = k < (uint32_t)n / 2 ? 2 * d.re[k] : 0.0;  // past the transform: never written
          ASSERT_NEAR(block[k], want, tolerance) << "channel " << c << " value " << k;
        }
        EXPECT_NEAR(block[e - 1], 2 * d.re[n / 2], tolerance) << "channel " << c;
      }
      std::free(blocks);
    }
  }
}

TEST(ClientFormat, FollowsTheDeviceChannelCount) {
  struct Case {
    uint32_t deviceChannels;
    uint32_t clientChannels;
    uint32_t clientFlags;
    uint32_t clientBytesPerFrame;
  } cases[] = {
      {1, 1, 9, 4},   // mono: a copy of the device format
      {2, 2, 41, 4},  // float, packed, one buffer per channel
      {6, 6, 41, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceChannels);
    AuralithAUHALFromInputWrapper w;
    ASSERT_EQ(w.setupWithDeviceFormat(MakeInterleavedFloatFormat(44100, c.deviceChannels), 512), 0);
    AuralithStreamFormat out = w.outputFormat();
    EXPECT_EQ(out.mChannelsPerFrame, c.clientChannels);
    EXPECT_EQ(out.mFormatFlags, c.clientFlags);
    EXPECT_EQ(out.mBytesPerFrame, c.clientBytesPerFrame);
    EXPECT_EQ(out.mSampleRate, 44100);
    EXPECT_EQ(out.mFormatID, (uint32_t)kAuralithFormatLinearPCM);
    EXPECT_EQ(w._abl->mNumberBuffers, c.deviceChannels);
    EXPECT_EQ(w._fftDst.count, c.clientChannels);
    for (uint32_t i = 0; i < w._abl->mNumberBuffers; i++) {
      EXPECT_EQ(w._abl->mBuffers[i].mNumberChannels, 1u);
      EXPECT_EQ(w._abl->mBuffers[i].mDataByteSize, 512u * 4);
    }
  }
}

TEST(Render, AWrongFrameCountChangesNothingAndCopiesKeepTheLastGoodBuffer) {
  AuralithAUHALFromInputWrapper* w =
      MakeFedWrapper(2, 512, [](uint32_t c, uint32_t i) { return c == 0 ? 0.25f : (float)i / 512; });
  ASSERT_NE(w, nullptr);
  std::vector<float> other(2 * 511, 0.9f);
  EXPECT_EQ(w->renderWithSamples(other.data(), 511), -1);
  std::vector<float> longer(2 * 1024, 0.9f);
  EXPECT_EQ(w->renderWithSamples(longer.data(), 1024), -1);

  float* blocks = nullptr;
  AuralithBufferList* copy = nullptr;
  ASSERT_EQ(w->readSpectrum(&blocks), 0);
  ASSERT_EQ(w->readABL(&copy), 0);
  EXPECT_NEAR(blocks[0], 2 * 512 * 0.25f, 1e-3);
  ASSERT_EQ(copy->mNumberBuffers, 2u);
  EXPECT_EQ(((float*)copy->mBuffers[0].mData)[7], 0.25f);
  EXPECT_EQ(((float*)copy->mBuffers[1].mData)[7], 7.0f / 512);
  EXPECT_EQ(copy->mBuffers[1].mDataByteSize, 512u * 4);

  // A second copy into the same list and block reuses their memory.
  void* left = copy->mBuffers[0].mData;
  float* sameBlocks = blocks;
  ASSERT_EQ(w->readABL(&copy), 0);
  ASSERT_EQ(w->readSpectrum(&blocks), 0);
  EXPECT_EQ(copy->mBuffers[0].mData, left);
  EXPECT_EQ(blocks, sameBlocks);

  uint32_t frames = 0;
  EXPECT_EQ(w->numberOfFrames(&frames), 0);
  EXPECT_EQ(frames, 512u);
  std::free(blocks);
  FreeAudioBufferList(copy);
  delete w;
}

TEST(CopyOut, WithoutBuffersNothingIsCopiedOrAllocated) {
  AuralithAUHALFromInputWrapper w;  // never set up
  float* blocks = nullptr;
  AuralithBufferList* copy = nullptr;
  EXPECT_EQ(w.readSpectrum(&blocks), 0);
  EXPECT_EQ(blocks, nullptr);
  EXPECT_EQ(w.readABL(&copy), 0);
  EXPECT_EQ(copy, nullptr);
  float samples[2] = {};
  EXPECT_EQ(w.renderWithSamples(samples, 0), -1);
  EXPECT_FALSE(w.isRunning());
  EXPECT_EQ(w.stop(), 0);
}

TEST(CopyOut, AListWithTooFewBuffersIsRefused) {
  AuralithAUHALFromInputWrapper* w = MakeFedWrapper(2, 512, [](uint32_t, uint32_t) { return 0.5f; });
  ASSERT_NE(w, nullptr);
  AuralithBufferList* small = AllocateAudioBufferList(1);
  small->mNumberBuffers = 1;
  EXPECT_EQ(w->readABL(&small), -1);
  FreeAudioBufferList(small);
  delete w;
}

TEST(SetUp, FewerThanTwoFramesMakeNoSpectrum) {
  for (uint32_t frames : {0u, 1u}) {
    AuralithAUHALFromInputWrapper w;
    EXPECT_EQ(w.setupWithDeviceFormat(MakeInterleavedFloatFormat(48000, 2), frames), -1) << frames;
  }
}

TEST(DeviceName, AnUnreadableNameStillPrintsAFixedText) {
  struct Case {
    const char* name;
    const char* line;
  } cases[] = {{"Monitor of Built-in Audio", "Audio In: Monitor of Built-in Audio\n"},
               {nullptr, "Audio In: unknown input device\n"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    PrintAudioInLine(c.name);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
  }
  AuralithAUHALFromInputWrapper w;  // no device: no name, and the reason says so
  char name[64] = "x";
  int status = 0;
  EXPECT_EQ(w.deviceNameWithError(name, sizeof(name), &status), nullptr);
  EXPECT_NE(status, 0);
  EXPECT_EQ(w.deviceNameWithError(name, sizeof(name), nullptr), nullptr);
}

}  // namespace
