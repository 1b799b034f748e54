// The output wrapper: the output counterpart of the input wrapper, on one
// playback device (the default output). No operation of the program creates
// it; it stands ready for a client that wants to hear what is captured.
//
// The device's audio thread asks the wrapper for one buffer at a time. The
// wrapper plays, in this order of precedence, the last buffer of the input
// wrapper it is connected to (a connected output pulls from its source), the
// sound of the render callback setupCallback installed (OutputRenderCallback:
// silence), or silence. The connection and the callback are read under the
// wrapper's lock; the input's buffer under the input's own lock, so no
// buffer is ever half new.
#pragma once
#include <cstdint>
#include <mutex>

#include "Auralith/Auralith/AuralithAudioTypes.h"

namespace platform {
struct AudioDevice;
}

struct AuralithAUHALFromInputWrapper;

struct AuralithAUHALToOutputWrapper {
  platform::AudioDevice* _au = nullptr;   // the open playback device; null until setDeviceTo
  AuralithStreamFormat _in_format = {};   // what the wrapper hands the device: interleaved floats
  AuralithStreamFormat _out_format = {};  // the device's side of the same stream
  // Released with the wrapper; nothing sets it (a connection does not own its source).
  AuralithAUHALFromInputWrapper* _auSrc = nullptr;
  AuralithAUHALFromInputWrapper* _source = nullptr;  // connected input, not owned
  AuralithRenderCallback _renderCallback = nullptr;
  std::mutex _lock;

  // The wrapper with no device yet. Null (after the error line) when the
  // set-up failed.
  static AuralithAUHALToOutputWrapper* init();
  // Closes the device first, so the audio thread has ended before anything
  // it reads goes.
  ~AuralithAUHALToOutputWrapper();

  int createAUHAL();
  int enableIO();
  // Opens the playback device, paused; 0 is the default output, and only the
  // default output can be opened. The formats are read from it.
  int setDeviceTo(uint32_t device);
  // Installs OutputRenderCallback as the wrapper's sound.
  int setupCallback();
  // The stream formats on the wrapper's side and on the device's side.
  int getInputFormat(AuralithStreamFormat* format);
  int getOutputFormat(AuralithStreamFormat* format);
  // From then on the device plays the input wrapper's last buffer; null
  // breaks the connection. The input wrapper must outlive the connection.
  int connect(AuralithAUHALFromInputWrapper* input);

  int start();
  int stop();
  bool isRunning();

  // Fills one device buffer of frames × channels interleaved floats. Audio thread.
  void renderToDevice(float* samples, uint32_t frames);

  platform::AudioDevice* audioUnit() const { return _au; }
  AuralithStreamFormat inputFormat() const { return _in_format; }
  AuralithStreamFormat outputFormat() const { return _out_format; }
  AuralithAUHALFromInputWrapper* inputWrapper() const { return _auSrc; }
};

// Fills the buffer with silence and returns 0: the sound of an output that
// is not connected.
int OutputRenderCallback(void* ref, float* samples, uint32_t frames);
