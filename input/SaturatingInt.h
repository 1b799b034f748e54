// Integer arithmetic for the shared audio arrays that stops at the 32-bit
// limits instead of overflowing: entries that are not rewritten on a tick keep
// growing with the MIDI mix, and a wild sample (a clipping device, a NaN)
// must not turn a conversion into undefined behaviour.
#pragma once
#include <cmath>
#include <cstdint>

inline int32_t SaturateToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

// (int)v, truncated toward zero; NaN gives 0.
inline int32_t TruncateToInt32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return (int32_t)v;
}

inline int32_t SaturatingAdd(int32_t a, int64_t b) { return SaturateToInt32((int64_t)a + b); }
