// The named reductions of the shared audio arrays that the theme Updates
// build their mappings from.
#include <cstdlib>

#include "themes/ThemeFramework.h"

float CentredSample(int32_t v) { return (float)(v - kWaveformRest); }

float SampleDeviation(int32_t v) { return (float)std::abs(v - kWaveformRest); }

// Not clamped: a sample at rest gives 0.1, and one far enough below rest gives a negative level.
float SampleLevel(int32_t v) { return CentredSample(v) * 0.03125f * 0.9f + 0.1f; }

float BandSum(const int32_t waveform[kAudioEntries], int g, int n, BandOrder order) {
  // Only a group size that divides the array evenly is summed; anything else yields 0.
  if (n <= 0 || kAudioEntries % n != 0 || g < 0 || g >= kAudioEntries / n) return 0;
  int first = g * n;
  // With 16-sample groups, group 0 starts at entry 512 and group 32 wraps back to entry 0.
  if (order == kRightFirst) first = (first + kChannelEntries) % kAudioEntries;
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += CentredSample(waveform[first + i]);
  return sum;
}

float BandLevel(float bandSum) { return bandSum * 0.03125f * 0.03125f; }

// Squaring drops the sign, so dips count like swells.
float BandPower(float bandSum) {
  float level = BandLevel(bandSum);
  return level * level;
}

// Raw values, not centred; eight 32-entry bands cover a channel's first 256 entries.
float SpectrumBandSum(const int32_t spectrum[kAudioEntries], int channel, int i) {
  if (channel < 0 || channel > 1 || i < 0 || i >= 8) return 0;
  const int32_t* band = spectrum + channel * kChannelEntries + 32 * i;
  float sum = 0;
  for (int k = 0; k < 32; ++k) sum += (float)band[k];
  return sum;
}
