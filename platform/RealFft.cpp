/*
 * Keeps an FFTW real-to-complex plan with the two buffers it is bound to, so each run copies the
 * samples in, executes, and repacks the spectrum for the caller.
 */
#include "platform/RealFft.h"

#include <fftw3.h>

#include <cstring>
#include <new>

namespace platform {

struct RealFftPlan {
  int n;
  float* in;
  fftwf_complex* out;
  fftwf_plan plan;
};

RealFftPlan* CreateRealFftPlan(int log2n) {
  if (log2n < 1 || log2n > 16) return nullptr;
  RealFftPlan* p = new (std::nothrow) RealFftPlan();
  if (!p) return nullptr;
  p->n = 1 << log2n;
  p->in = fftwf_alloc_real(p->n);
  // Bins 0 through n/2: 1024 samples give 513.
  p->out = fftwf_alloc_complex(p->n / 2 + 1);
  // Estimated rather than measured: planning stays quick and the same
  // algorithm runs on every machine, so results do not vary between runs.
  if (p->in && p->out) p->plan = fftwf_plan_dft_r2c_1d(p->n, p->in, p->out, FFTW_ESTIMATE);
  // Value-initialisation left plan null if a buffer failed, so this one check catches every
  // failure, and the destroy accepts the half-built struct.
  if (!p->plan) {
    DestroyRealFftPlan(p);
    return nullptr;
  }
  return p;
}

void DestroyRealFftPlan(RealFftPlan* plan) {
  if (!plan) return;
  if (plan->plan) fftwf_destroy_plan(plan->plan);
  fftwf_free(plan->in);
  fftwf_free(plan->out);
  delete plan;
}

void RunPackedRealFft(RealFftPlan* plan, const float* samples, float* real, float* imag) {
  const int half = plan->n / 2;
  std::memcpy(plan->in, samples, sizeof(float) * plan->n);
  fftwf_execute(plan->plan);
  const fftwf_complex* x = plan->out;
  // Bins 0 and n/2 of real input have no imaginary part, so both fit in slot 0.
  real[0] = 2.0f * x[0][0];
  imag[0] = 2.0f * x[half][0];
  for (int k = 1; k < half; k++) {
    real[k] = 2.0f * x[k][0];
    imag[k] = 2.0f * x[k][1];
  }
}

}  // namespace platform
