/*
 * Scales captured float audio into the integer arrays that the themes read. Update makes two
 * separate reads, spectrum then samples, and a failed one leaves its array as it was. The buffer
 * pointers are globals kept from tick to tick, until the input watch frees and clears them.
 */
#include "input/AudioFeed.h"

#include <cstring>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "input/SaturatingInt.h"

int32_t waveform[kAudioEntries];
int32_t spectrum[kAudioEntries];
int audioSource = 0;
int audioSensitivity = 512;
int midiSensitivity = 50;

AudioFeed* audioFeed = nullptr;
float* spectrumBuffer = nullptr;
AuralithBufferList* sampleBuffer = nullptr;

AudioFeed::AudioFeed(uint32_t frameLimit) : maxFrames(frameLimit), manager(AuralithEnvironmentManager::init()) {}

AudioFeed::AudioFeed(uint32_t frameLimit, AuralithEnvironmentManager* existing)
    : maxFrames(frameLimit), manager(existing) {}

bool AudioFeed::Update() {
  if (!manager) return false;
  AuralithAUHALFromInputWrapper* w = manager->inputAudioUnit();
  // Without a wrapper there is nothing to copy: the arrays keep their values.
  if (!w) return true;
  const uint32_t channels = w->outputFormat().mChannelsPerFrame;
  uint32_t frames = 0;
  w->numberOfFrames(&frames);
  // The limit must not exceed kChannelEntries, or the left half would run into the right.
  const uint32_t n = frames < maxFrames ? frames : maxFrames;
  const float s = (float)audioSensitivity;

  if (w->readSpectrum(&spectrumBuffer) == 0 && spectrumBuffer && n > 0) {
    // The right block starts after the whole left one, so its offset comes from the uncapped frame
    // count: with 1024 frames and a limit of 512, e is 512 but only 256 values are used.
    const uint32_t e = frames / 2;
    const float* left = spectrumBuffer;
    const float* right = channels > 1 ? spectrumBuffer + e : left;
    uint32_t values = (n + 1) / 2;
    if (values > e) values = e;
    for (uint32_t i = 0; i < values; i++) {
      // Truncation comes before the factor: 0.01 at sensitivity 512 gives 5.12, then 5, then 95.
      // The 64-bit product cannot overflow before it is saturated.
      int32_t l = SaturateToInt32(19 * (int64_t)TruncateToInt32(left[i] * s));
      int32_t r = SaturateToInt32(20 * (int64_t)TruncateToInt32(right[i] * s));
      spectrum[2 * i] = spectrum[2 * i + 1] = l;
      spectrum[kChannelEntries + 2 * i] = spectrum[kChannelEntries + 2 * i + 1] = r;
    }
  }

  if (w->readABL(&sampleBuffer) == 0 && sampleBuffer && n > 0) {
    const float* left = (const float*)sampleBuffer->mBuffers[0].mData;
    const float* right = channels >= 2 ? (const float*)sampleBuffer->mBuffers[1].mData : left;
    for (uint32_t i = 0; i < n; i++) {
      waveform[i] = SaturatingAdd(TruncateToInt32(left[i] * s), kWaveformRest);
      waveform[kChannelEntries + i] = SaturatingAdd(TruncateToInt32(right[i] * s), kWaveformRest);
    }
  }
  return true;
}

int SetAudioSource(int source) {
  if (source == -1) return audioSource;
  audioSource = source;
  std::memset(waveform, 0, sizeof(waveform));
  std::memset(spectrum, 0, sizeof(spectrum));
  // Later calls keep the existing feed, so a new source value does not restart capture.
  if (!audioFeed) audioFeed = new AudioFeed(kChannelEntries);
  return audioSource;
}

int SetAudioSensitivity(int sensitivity) {
  if (sensitivity != -1) audioSensitivity = sensitivity;
  return audioSensitivity;
}

int SetMidiSensitivity(int sensitivity) {
  if (sensitivity != -1) midiSensitivity = sensitivity;
  return midiSensitivity;
}
