// Forward FFT of real samples, in the packed layout the audio capture stores.
//
// For N = 2^log2n samples x[n] and X[k] = sum over n of x[n]·e^(-2πi·kn/N), a
// transform writes N/2 floats into each of two halves:
//   real[0] = 2·X[0] (the sum term), imag[0] = 2·X[N/2] (the Nyquist term),
//   real[k] = 2·Re X[k] and imag[k] = 2·Im X[k] for k = 1 .. N/2 - 1.
// The factor two and the Nyquist term in the first imaginary slot are part of
// the layout: the audio feed's scaling assumes both, so the library that
// computes the transform must not change them.
//
// A plan is made once (planning is slow and not thread-safe) and may then run
// on any one thread at a time: it owns its scratch, so a transform allocates
// nothing.
#pragma once

namespace platform {

struct RealFftPlan;

// Null when log2n is outside 1..16 or memory is exhausted.
RealFftPlan* CreateRealFftPlan(int log2n);
void DestroyRealFftPlan(RealFftPlan* plan);

// Transforms samples[0 .. N-1]; real and imag each receive N/2 floats.
void RunPackedRealFft(RealFftPlan* plan, const float* samples, float* real, float* imag);

}  // namespace platform
