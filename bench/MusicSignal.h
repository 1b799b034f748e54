// A stand-in for music at a chosen level, for looking at the themes as they
// are with real sound: a bass line and a chord, a kick on every beat with a
// snare and hi-hat between, and a bed of noise, at 120 beats a minute, in
// stereo at 48 kHz. The same sample index always gives the same sample, so
// every run hears the same piece.
//
// The level is the RMS over whole bars in dB of full scale, where a full-scale
// square wave is 0 dB (a full-scale sine is then -3 dB). Streaming services
// bring music to about -14 dB; loud masters sit near -8 dB, where the peaks
// of this mix would pass full scale, so they are limited to it as a master's
// limiter would.
#pragma once
#include <cmath>
#include <cstdint>

namespace bench {

constexpr int kMusicRate = 48000;

struct MusicSignal {
  double gain = 1;  // brings the unscaled mix to the asked level

  // The unscaled mix on channel 0 (left) or 1 (right) at sample n.
  static double Mix(int64_t n, int channel) {
    const double t = (double)n / kMusicRate;
    const double beat = 0.5;  // seconds
    const int64_t beatIndex = (int64_t)(t / beat);
    const double inBeat = t - beatIndex * beat;
    // A bass note and a chord that change every bar of four beats.
    static const int kBass[4] = {0, -4, 3, -2};  // semitones from A1
    const int bar = (int)((beatIndex / 4) % 4);
    const double root = 55.0 * std::pow(2.0, kBass[bar] / 12.0);
    double tones = 0.5 * std::sin(2 * M_PI * root * t) + 0.25 * std::sin(2 * M_PI * root * 4 * t) +
                   0.18 * std::sin(2 * M_PI * root * 5 * t) + 0.15 * std::sin(2 * M_PI * root * 6 * t) +
                   0.06 * std::sin(2 * M_PI * root * 16 * t + channel);
    // The kick: a falling sine with a quick decay on every beat.
    const double kickPhase = 2 * M_PI * (50 * inBeat + 70 * 0.03 * (1 - std::exp(-inBeat / 0.03)));
    const double kick = 1.1 * std::exp(-inBeat / 0.12) * std::sin(kickPhase);
    // The snare on beats 2 and 4 and the hi-hat on every off-beat, from noise.
    const double noise = Noise(n, channel);
    const bool snareBeat = beatIndex % 2 == 1;
    const double snare = snareBeat ? 0.6 * std::exp(-inBeat / 0.07) * (noise + 0.5 * std::sin(2 * M_PI * 190 * t)) : 0;
    const double offBeat = inBeat - beat / 2;
    const double hat = offBeat >= 0 ? 0.35 * std::exp(-offBeat / 0.02) * Noise(n * 7 + 3, channel) : 0;
    return tones + kick + snare + hat + 0.08 * noise;
  }

  // The limited sample at the set level.
  double Sample(int64_t n, int channel) const {
    double v = gain * Mix(n, channel);
    return v > 1 ? 1 : v < -1 ? -1 : v;
  }

  // The unscaled mix's mean power and largest magnitude over the first
  // eight bars, the samples every level is set from. Worked out once a
  // process: a run at several levels would otherwise spend more time on
  // them than on a theme's frames.
  struct Calibration {
    double power = 0, peak = 0;
  };
  static constexpr int64_t kCalibrationSamples = 16 * kMusicRate;
  static const Calibration& Calibrate() {
    static const Calibration calibration = [] {
      Calibration c;
      double sum = 0;
      for (int64_t n = 0; n < kCalibrationSamples; ++n) {
        for (int channel = 0; channel < 2; ++channel) {
          const double v = Mix(n, channel);
          sum += v * v;
          c.peak = std::fmax(c.peak, std::fabs(v));
        }
      }
      c.power = sum / (2.0 * kCalibrationSamples);
      return c;
    }();
    return calibration;
  }

  // Sets the gain for an RMS of dbfs over the first eight bars.
  void SetLevel(double dbfs) { gain = std::pow(10.0, dbfs / 20) / std::sqrt(Calibrate().power); }

  // The RMS of the limited signal over the first eight bars, in dB: the set
  // level unless the limiter cuts the peaks.
  double MeasuredLevel() const {
    if (gain * Calibrate().peak <= 1) return 10 * std::log10(gain * gain * Calibrate().power);
    double sum = 0;
    for (int64_t n = 0; n < kCalibrationSamples; ++n) {
      for (int channel = 0; channel < 2; ++channel) {
        const double v = Sample(n, channel);
        sum += v * v;
      }
    }
    return 10 * std::log10(sum / (2.0 * kCalibrationSamples));
  }

  // White noise in -1..1 from the sample index and channel.
  static double Noise(int64_t n, int channel) {
    uint64_t x = (uint64_t)n * 0x9E3779B97F4A7C15ull + (uint64_t)channel * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return (double)(x >> 11) / (double)(1ull << 53) * 2 - 1;
  }
};

}  // namespace bench
