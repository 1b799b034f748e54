/*
 * Builds the audio input that tests feed to the capture code: computed signals, interleaved
 * buffers, and raw float or WAV files. SignalSample gives one sample at a time, while
 * InterleaveBuffer calls a function per channel and frame; MakeFedWrapper passes such a buffer
 * through a newly set up wrapper, which MakeManagerWith can place in a manager. ReleaseFeedCopies
 * works on the global feed buffers, so it affects whatever else uses them.
 */
#include "support/AudioSignals.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "input/AudioFeed.h"

float SignalSample(SignalKind kind, int i, int length, int bin, float amplitude) {
  const double tau = 6.283185307179586;
  switch (kind) {
    case kSignalDC: return amplitude;
    case kSignalAlternation: return (i & 1) ? -amplitude : amplitude;
    case kSignalCosine: return amplitude * (float)std::cos(tau * bin * i / length);
    case kSignalSine: return amplitude * (float)std::sin(tau * bin * i / length);
    // Here bin is part of the seed, not a frequency.
    case kSignalNoise: {
      // Hashing (seed, i) keeps every sample reproducible on its own.
      std::mt19937 rng((uint32_t)(bin * 7919 + i));
      return amplitude * std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
    }
    // Runs from -amplitude up to just short of +amplitude: length 4 gives -1, -0.5, 0 and 0.5
    // times amplitude.
    case kSignalRamp: return amplitude * (float)(2 * i - length) / (float)length;
  }
  return 0;
}

std::vector<float> InterleaveBuffer(uint32_t channels, uint32_t frames, float (*sample)(uint32_t c, uint32_t i)) {
  std::vector<float> v((size_t)channels * frames);
  for (uint32_t i = 0; i < frames; i++)
    for (uint32_t c = 0; c < channels; c++) v[(size_t)i * channels + c] = sample(c, i);
  return v;
}

// The caller owns the result, which is null when the setup returns non-zero.
AuralithAUHALFromInputWrapper* MakeFedWrapper(uint32_t channels, uint32_t frames,
                                              float (*sample)(uint32_t c, uint32_t i)) {
  AuralithAUHALFromInputWrapper* w = new AuralithAUHALFromInputWrapper();
  if (w->setupWithDeviceFormat(MakeInterleavedFloatFormat(48000, channels), frames) != 0) {
    delete w;
    return nullptr;
  }
  std::vector<float> buffer = InterleaveBuffer(channels, frames, sample);
  w->renderWithSamples(buffer.data(), frames);
  return w;
}

AuralithEnvironmentManager* MakeManagerWith(AuralithAUHALFromInputWrapper* wrapper) {
  AuralithEnvironmentManager* m = new AuralithEnvironmentManager();
  m->_auIn = wrapper;
  return m;
}

bool WriteRawFloats(const std::string& path, const std::vector<float>& samples) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(samples.data(), sizeof(float), samples.size(), f) == samples.size();
  // fclose comes first so that the file is closed even after a short write; its result also
  // counts, since buffered data may fail only then.
  return std::fclose(f) == 0 && ok;
}

std::string TemporaryPath(const char* name) {
  const char* dir = getenv("TMPDIR");
  // The process id keeps test programs running side by side apart; within one process the same
  // name gives the same path.
  return std::string(dir && *dir ? dir : "/tmp") + "/lumivex-" + std::to_string(getpid()) + "-" + name;
}

AuralithEnvironmentManager* OpenCaptureManager(std::string* printed) {
  // Capturing starts before init so that its printed output ends up in *printed; gtest allows one
  // stdout capture at a time.
  testing::internal::CaptureStdout();
  AuralithEnvironmentManager* m = AuralithEnvironmentManager::init();
  *printed = testing::internal::GetCapturedStdout();
  return m;
}

void ReleaseFeedCopies() {
  std::free(spectrumBuffer);
  // Cleared so that a second call does not free the same memory again.
  spectrumBuffer = nullptr;
  FreeAudioBufferList(sampleBuffer);
  sampleBuffer = nullptr;
}

// 16-bit stereo PCM: left a tone of `leftAmp` at `leftHz`, right at `rightHz`.
bool WriteToneWav(const std::string& path, int rate, double seconds, double leftHz, double leftAmp,
                  double rightHz, double rightAmp) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  uint32_t frames = (uint32_t)(rate * seconds);
  // Two channels of 2 bytes make 4 bytes a frame: 0.5 seconds at 8000 Hz is 4000 frames, 16000
  // bytes.
  uint32_t dataBytes = frames * 4;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes of the 44-byte header, hence 36.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32((uint32_t)rate);
  u32((uint32_t)rate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (uint32_t i = 0; i < frames; i++) {
    double t = (double)i / rate;
    // Amplitudes must stay within -1 to 1, where the peak of 32767 still fits 16 bits.
    int16_t l = (int16_t)std::lround(32767 * leftAmp * std::sin(6.283185307179586 * leftHz * t));
    int16_t r = (int16_t)std::lround(32767 * rightAmp * std::sin(6.283185307179586 * rightHz * t));
    u16((uint16_t)l);
    u16((uint16_t)r);
  }
  return std::fclose(f) == 0;
}
