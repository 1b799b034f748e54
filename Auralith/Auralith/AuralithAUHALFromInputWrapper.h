// The input wrapper: one capture device (the default input) and, per channel,
// the last buffer of samples and one forward real FFT of it.
//
// The audio thread calls InputCallback once per device buffer; under the
// wrapper's lock it splits the interleaved samples into one float buffer per
// channel (the render buffers) and transforms each channel into its result
// pair. The main thread copies the results out once per tick under the same
// lock (numberOfFrames, readSpectrum, readABL). Everything the audio thread
// touches is allocated at set-up, so a callback allocates nothing, and results
// survive between callbacks: a copy-out always sees the last good callback.
//
// Each result pair holds, for N = 2^_log2n samples, the packed layout of
// platform/RealFft.h: realp[0] = 2·X[0], imagp[0] = 2·X[N/2], and
// 2·Re X[k], 2·Im X[k] for k = 1 .. N/2 - 1.
#pragma once
#include <cstdint>
#include <mutex>

#include "Auralith/Auralith/AuralithAudioTypes.h"

namespace platform {
struct AudioDevice;
struct RealFftPlan;
}  // namespace platform

// The frame count asked of the device: the FFT is planned for it once, so the
// device is not allowed to pick another.
constexpr int kAuralithInputFrames = 512;

struct AuralithAUHALFromInputWrapper {
  platform::AudioDevice* _au = nullptr;  // the open capture device
  uint32_t _devID = 0;                  // 0 until set-up; 0 asks for the default input
  AuralithStreamFormat _in_format = {};   // device side: interleaved floats
  AuralithStreamFormat _out_format = {};  // client side: one float buffer per channel
  AuralithBufferList* _abl = nullptr;     // render buffers, one per device channel
  uint32_t _fpb = 0;                      // frames per buffer, fixed at set-up
  platform::RealFftPlan* _fftSetup = nullptr;  // owns the transform's scratch input
  uint32_t _eltsNum = 0;                  // _fpb / 2
  uint64_t _log2n = 0;                    // floor(log2(_fpb))
  AuralithFFTData _fftDst = {};
  uint32_t _dataSize = 0;                 // bytes of one result half
  // Installed by setupRenderCallback only; a capture device has no output
  // side that would ever call it.
  AuralithRenderCallback _renderCallback = nullptr;
  std::recursive_mutex _lock;

  // Opens and sets up the default input, paused. Null (after the error line)
  // when the set-up failed.
  static AuralithAUHALFromInputWrapper* init();
  // The same on a capture device already opened for the default input (with
  // kAuralithInputFrames), which the wrapper owns from then on, whether the
  // set-up succeeds or not.
  static AuralithAUHALFromInputWrapper* initWithDevice(platform::AudioDevice* device);
  // Closes the device first, so the audio thread has ended before any buffer
  // it writes is freed.
  ~AuralithAUHALFromInputWrapper();

  int createAUHAL();
  int enableIO();
  int setDeviceWithDeviceID(uint32_t device);
  // The device name into name (size bytes with the terminator), or null with
  // the status stored through status (which may be null).
  const char* deviceNameWithError(char* name, int size, int* status);
  int obtainInputFormat(AuralithStreamFormat* format);
  int obtainOutputFormat(AuralithStreamFormat* format);
  int setupOutputFormat();
  int setupInputCallback();
  // Installs RenderCallback; the set-up never calls it.
  int setupRenderCallback();
  int setupRenderBuffer();
  int setupSpectrumBuffers();
  // Sets the wrapper up for a device format and buffer size without a device,
  // as createAUHAL does once the device has given them; the buffers and the
  // transform are then the same as for a real device.
  int setupWithDeviceFormat(const AuralithStreamFormat& deviceFormat, uint32_t framesPerBuffer);

  // One device buffer: framesNumber frames of interleaved samples, one float
  // per device channel each. Audio thread.
  int renderWithSamples(const float* samples, uint32_t framesNumber);

  int numberOfFrames(uint32_t* frames);
  int readSpectrum(float** buffer);
  int readABL(AuralithBufferList** list);
  // The last buffer, interleaved into `channels` channels of `frames` frames,
  // for an output's audio thread: allocates nothing. A mono buffer fills
  // every channel; channels or frames the buffer lacks are silence.
  int readInterleaved(float* samples, uint32_t frames, uint32_t channels);

  int start();
  int stop();
  bool isRunning();

  platform::AudioDevice* audioUnit() const { return _au; }
  AuralithStreamFormat inputFormat() const { return _in_format; }
  AuralithStreamFormat outputFormat() const { return _out_format; }
};

// Returns 0 and does nothing: the render callback setupRenderCallback installs.
int RenderCallback(void* ref, float* samples, uint32_t frames);

// A device format of interleaved 32-bit floats, as the capture device delivers.
AuralithStreamFormat MakeInterleavedFloatFormat(double sampleRate, uint32_t channels);

// "Audio In: <name>", with a fixed text when the name could not be read.
void PrintAudioInLine(const char* name);
