/*
 * Plays sound on one output device, taken from a connected input wrapper or from a render
 * callback. setDeviceTo opens the device, records its format and registers DeviceCallback; until
 * then the format getters report that no output is open. For each buffer the device wants,
 * renderToDevice tries the source, then the callback, then plain silence. connect and
 * setupCallback may run while the device plays, since they share _lock with renderToDevice.
 */
#include "Auralith/Auralith/AuralithAUHALToOutputWrapper.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithStatus.h"
#include "Auralith/Auralith/AuralithWrapperLifecycle.h"
#include "platform/AudioDevice.h"

#define LOG_ERROR(status, method) \
  PrintAuralithError((status), __LINE__, "-[AuralithAUHALToOutputWrapper " method "]", __FILE__)

namespace {

// The input wrapper's buffer size, so one device buffer plays one whole
// captured buffer.
const int kWantedFrames = 512;

void DeviceCallback(void* ref, float* samples, int frames) {
  ((AuralithAUHALToOutputWrapper*)ref)->renderToDevice(samples, (uint32_t)frames);
}

// Both sides of the stream are known once a device is open.
int CopyFormatOfOpenDevice(const platform::AudioDevice* device, const AuralithStreamFormat& from,
                           AuralithStreamFormat* to, int line, const char* method) {
  if (!device) {
    // The line and method come from the getter that was called, so the log names that getter and
    // not this helper.
    PrintAuralithError(kAuralithNoOpenOutput, line, method, __FILE__);
    return kAuralithNoOpenOutput;
  }
  *to = from;
  return 0;
}

}  // namespace

int OutputRenderCallback(void* ref, float* samples, uint32_t frames) {
  // The ref must be an output wrapper, as its channel count gives the buffer size. _lock is not
  // taken here: renderToDevice already holds it, and a std::mutex cannot be locked twice by one
  // thread.
  const AuralithAUHALToOutputWrapper* w = (const AuralithAUHALToOutputWrapper*)ref;
  std::memset(samples, 0, sizeof(float) * frames * w->_in_format.mChannelsPerFrame);
  return 0;
}

AuralithAUHALToOutputWrapper* AuralithAUHALToOutputWrapper::init() {
  return SetUpAuralithWrapper(new (std::nothrow) AuralithAUHALToOutputWrapper(), __LINE__,
                              "-[AuralithAUHALToOutputWrapper init]", __FILE__);
}

AuralithAUHALToOutputWrapper::~AuralithAUHALToOutputWrapper() {
  platform::CloseAudioDevice(_au);
  _au = nullptr;
  delete _auSrc;
}

// The device itself is opened by the device choice, which the client makes.
int AuralithAUHALToOutputWrapper::createAUHAL() {
  int status = enableIO();
  if (status != 0) LOG_ERROR(status, "createAUHAL");
  return status;
}

// A playback device plays only; there is no input side to switch off.
int AuralithAUHALToOutputWrapper::enableIO() { return 0; }

int AuralithAUHALToOutputWrapper::setDeviceTo(uint32_t) {
  // A device that is already open is kept with its formats, whatever number is passed, and the
  // call counts as a success.
  if (_au) return 0;
  platform::AudioDeviceFailure failure;
  _au = platform::OpenDefaultAudioDevice(platform::kAudioPlayback, kWantedFrames, &failure);
  if (!_au) {
    int status = failure == platform::kAudioDeviceNoDriver ? kAuralithNoAudioDriver : kAuralithNoOutputDevice;
    LOG_ERROR(status, "setDeviceTo:");
    std::fprintf(stderr, "Audio output: %s\n", platform::LastAudioDeviceError());
    return status;
  }
  // SDL converts to whatever the hardware takes, so both sides of the stream
  // are the format it opened with.
  platform::AudioDeviceFormat f = platform::GetAudioDeviceFormat(_au);
  _in_format = MakeInterleavedFloatFormat(f.sampleRate, (uint32_t)f.channels);
  _out_format = _in_format;
  // Registered after the formats are stored, because renderToDevice takes its channel count from
  // _in_format.
  platform::SetAudioDeviceCallback(_au, DeviceCallback, this);
  return 0;
}

int AuralithAUHALToOutputWrapper::setupCallback() {
  std::lock_guard<std::mutex> guard(_lock);
  _renderCallback = OutputRenderCallback;
  return 0;
}

int AuralithAUHALToOutputWrapper::getInputFormat(AuralithStreamFormat* format) {
  return CopyFormatOfOpenDevice(_au, _in_format, format, __LINE__, "-[AuralithAUHALToOutputWrapper getInputFormat:]");
}

int AuralithAUHALToOutputWrapper::getOutputFormat(AuralithStreamFormat* format) {
  return CopyFormatOfOpenDevice(_au, _out_format, format, __LINE__, "-[AuralithAUHALToOutputWrapper getOutputFormat:]");
}

int AuralithAUHALToOutputWrapper::connect(AuralithAUHALFromInputWrapper* input) {
  // An input with no open device is refused and the earlier connection stays in place. Null passes
  // this test, since it means disconnect.
  if (input && !input->audioUnit()) {
    LOG_ERROR(kAuralithNoDevice, "connect:");
    return kAuralithNoDevice;
  }
  // renderToDevice holds this lock for a whole buffer, so once connect has returned, the audio
  // thread no longer reads the previous source.
  std::lock_guard<std::mutex> guard(_lock);
  _source = input;
  return 0;
}

void AuralithAUHALToOutputWrapper::renderToDevice(float* samples, uint32_t frames) {
  std::lock_guard<std::mutex> guard(_lock);
  const uint32_t channels = _in_format.mChannelsPerFrame;
  // The input's lock is taken inside this one; code that needs both must keep that order. If the
  // source has no buffers yet, it returns -1 and the callback gets its turn.
  if (_source && _source->readInterleaved(samples, frames, channels) == 0) return;
  // Runs with _lock held, so a callback must not call connect or setupCallback on this wrapper: it
  // would wait for itself.
  if (_renderCallback && _renderCallback(this, samples, frames) == 0) return;
  std::memset(samples, 0, sizeof(float) * frames * channels);
}

bool AuralithAUHALToOutputWrapper::isRunning() { return IsAuralithDeviceRunning(_au); }

int AuralithAUHALToOutputWrapper::start() {
  return StartAuralithDevice(_au, kAuralithNoOpenOutput, __LINE__, "-[AuralithAUHALToOutputWrapper start]", __FILE__);
}

int AuralithAUHALToOutputWrapper::stop() { return StopAuralithDevice(_au); }
