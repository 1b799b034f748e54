// Generated test signals for the audio capture and feed tests, and a capture
// object set up for a given device format without a sound device, fed by
// calling its audio-thread entry directly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AuralithAUHALFromInputWrapper;
struct AuralithEnvironmentManager;

enum SignalKind { kSignalDC, kSignalAlternation, kSignalCosine, kSignalSine, kSignalNoise, kSignalRamp };

// Sample i of a signal over buffers of `length` frames; the cosine and sine
// sit at `bin` of a transform of `length` points, noise is seeded by `bin`.
float SignalSample(SignalKind kind, int i, int length, int bin, float amplitude);

// A wrapper for `channels` interleaved float channels and `frames` frames per
// buffer, with one buffer already delivered (channel c's sample i = sample(c, i)).
AuralithAUHALFromInputWrapper* MakeFedWrapper(uint32_t channels, uint32_t frames,
                                              float (*sample)(uint32_t c, uint32_t i));
// Interleaves per-channel signals into one device buffer.
std::vector<float> InterleaveBuffer(uint32_t channels, uint32_t frames, float (*sample)(uint32_t c, uint32_t i));

// A manager around a given wrapper (owned by the manager from then on).
AuralithEnvironmentManager* MakeManagerWith(AuralithAUHALFromInputWrapper* wrapper);

// Creates the real capture manager (on the SDL driver the environment
// names); what the set-up printed goes to *printed.
AuralithEnvironmentManager* OpenCaptureManager(std::string* printed);

// Frees the feed's copy buffers, so the next wrapper shape starts afresh.
void ReleaseFeedCopies();

// Writes floats as raw native-endian bytes; false when the file cannot be written.
bool WriteRawFloats(const std::string& path, const std::vector<float>& samples);
std::string TemporaryPath(const char* name);
// A WAV file of 16-bit stereo PCM: left a tone of `leftAmp` at `leftHz`,
// right at `rightHz`; false when the file cannot be written.
bool WriteToneWav(const std::string& path, int rate, double seconds, double leftHz, double leftAmp,
                  double rightHz, double rightAmp);
