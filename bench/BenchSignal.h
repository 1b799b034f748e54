// The signal the benchmarks feed the themes in place of captured sound, so
// that every run of a theme draws the same frames whatever the machine's
// sound: it moves with the frame number, not with the time.
#pragma once
#include <cmath>
#include <cstdint>

#include "input/AudioFeed.h"

namespace bench {

// The same signal on every run: two tones and a little noise in the
// waveform, a falling spectrum that pulses, both moving with the tick.
inline void FeedSignal(int tick) {
  uint32_t noise = 12345u + (uint32_t)tick * 7919u;
  for (int i = 0; i < 1024; ++i) {
    int j = i % 512;
    double t = tick * 0.02 + j / 512.0;
    noise = noise * 1664525u + 1013904223u;
    // Signed before the offset: in unsigned arithmetic a draw below 10 wraps
    // to about 4e9, and the waveform entry to INT_MIN + 128.
    double n = (int)((noise >> 16) % 21) - 10;
    double v = 70 * std::sin(2 * M_PI * 3 * t) + 30 * std::sin(2 * M_PI * 37 * t) + n;
    waveform[i] = 128 + (int)v;
  }
  double pulse = 0.6 + 0.4 * std::sin(tick * 0.15);
  for (int k = 0; k < 256; ++k) {
    int value = (int)(19 * 8 * pulse * std::exp(-k / 40.0) * (1 + 0.3 * std::sin(k * 0.7 + tick * 0.1)));
    spectrum[2 * k] = spectrum[2 * k + 1] = value;
    spectrum[512 + 2 * k] = spectrum[512 + 2 * k + 1] = value * 20 / 19;
  }
}

}  // namespace bench
