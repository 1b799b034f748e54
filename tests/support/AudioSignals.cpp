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
    case kSignalNoise: {
      // Hashing (seed, i) keeps every sample reproducible on its own.
      std::mt19937 rng((uint32_t)(bin * 7919 + i));
      return amplitude * std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
    }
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
  return std::fclose(f) == 0 && ok;
}

std::string TemporaryPath(const char* name) {
  const char* dir = getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/lumivex-" + std::to_string(getpid()) + "-" + name;
}

AuralithEnvironmentManager* OpenCaptureManager(std::string* printed) {
  testing::internal::CaptureStdout();
  AuralithEnvironmentManager* m = AuralithEnvironmentManager::init();
  *printed = testing::internal::GetCapturedStdout();
  return m;
}

void ReleaseFeedCopies() {
  std::free(spectrumBuffer);
  spectrumBuffer = nullptr;
  FreeAudioBufferList(sampleBuffer);
  sampleBuffer = nullptr;
}
