/*
 * Captures sound from one device and keeps, for each channel, the latest buffer of samples and its
 * real FFT. createAUHAL runs the set-up in a fixed order: open the device, read its format, derive
 * the client format, register the callback, then size the buffers from the device's frame count.
 * After that InputCallback hands interleaved samples to renderWithSamples, which splits them by
 * channel and transforms each one. readSpectrum, readABL and readInterleaved copy the results out
 * under the same lock, so a reader gets one whole buffer and not a mix of two.
 */
#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Auralith/Auralith/AuralithStatus.h"
#include "Auralith/Auralith/AuralithWrapperLifecycle.h"
#include "platform/AudioDevice.h"
#include "platform/RealFft.h"

// A macro rather than a function, so that __LINE__ is the line of the failing step. The method
// argument has to be a string literal, because it is joined to its neighbours at compile time.
#define LOG_ERROR(status, method) \
  PrintAuralithError((status), __LINE__, "-[AuralithAUHALFromInputWrapper " method "]", __FILE__)

// One set-up step: the first failure is logged with the step's own line and
// ends the set-up with its status.
#define RUN_STEP(call, method)    \
  do {                            \
    int stepStatus = (call);      \
    if (stepStatus != 0) {        \
      LOG_ERROR(stepStatus, method); \
      return stepStatus;          \
    }                             \
  } while (0)

namespace {

// The status is dropped here: when renderWithSamples refuses a buffer, the audio thread simply
// carries on with the next one.
void InputCallback(void* ref, float* samples, int frames) {
  ((AuralithAUHALFromInputWrapper*)ref)->renderWithSamples(samples, (uint32_t)frames);
}

}  // namespace

int RenderCallback(void*, float*, uint32_t) { return 0; }

AuralithStreamFormat MakeInterleavedFloatFormat(double sampleRate, uint32_t channels) {
  AuralithStreamFormat f = {};
  f.mSampleRate = sampleRate;
  f.mFormatID = kAuralithFormatLinearPCM;
  f.mFormatFlags = kAuralithFormatFlagIsFloat | kAuralithFormatFlagIsPacked;
  // One packet is one frame and a frame holds one 4-byte float per channel, so both sizes are
  // equal: 8 bytes for stereo.
  f.mBytesPerPacket = 4 * channels;
  f.mFramesPerPacket = 1;
  f.mBytesPerFrame = 4 * channels;
  f.mChannelsPerFrame = channels;
  f.mBitsPerChannel = 32;
  return f;
}

void PrintAudioInLine(const char* name) {
  // A name that cannot be read still gives a readable line, never "(null)".
  std::printf("Audio In: %s\n", name ? name : "unknown input device");
  std::fflush(stdout);
}

AuralithAUHALFromInputWrapper* AuralithAUHALFromInputWrapper::init() {
  AuralithAUHALFromInputWrapper* w = new (std::nothrow) AuralithAUHALFromInputWrapper();
  if (!w) return nullptr;
  w->_devID = 0;
  w->_abl = nullptr;
  w->_fpb = 0;
  return SetUpAuralithWrapper(w, __LINE__, "-[AuralithAUHALFromInputWrapper init]", __FILE__);
}

AuralithAUHALFromInputWrapper* AuralithAUHALFromInputWrapper::initWithDevice(platform::AudioDevice* device) {
  AuralithAUHALFromInputWrapper* w = new (std::nothrow) AuralithAUHALFromInputWrapper();
  if (!w) {
    // The caller has already given the device away, so it must be closed even when there is no
    // wrapper to own it.
    platform::CloseAudioDevice(device);
    return nullptr;
  }
  // With _au already set, setDeviceWithDeviceID skips the opening and only records the number and
  // prints the name.
  w->_au = device;
  return SetUpAuralithWrapper(w, __LINE__, "-[AuralithAUHALFromInputWrapper initWithDevice:]", __FILE__);
}

AuralithAUHALFromInputWrapper::~AuralithAUHALFromInputWrapper() {
  platform::CloseAudioDevice(_au);
  _au = nullptr;
  FreeAudioBufferList(_abl);
  platform::DestroyRealFftPlan(_fftSetup);
  // A set-up that stopped halfway is handled as well: calloc zeroed the pairs, so halves that were
  // never allocated are null, which free ignores.
  if (_fftDst.data) {
    for (uint32_t c = 0; c < _fftDst.count; c++) {
      std::free(_fftDst.data[c].realp);
      std::free(_fftDst.data[c].imagp);
    }
    std::free(_fftDst.data);
  }
}

// The device is opened, paused, by the device choice; everything after it
// reads what the device gave.
int AuralithAUHALFromInputWrapper::createAUHAL() {
  // The order matters. The formats can be read only from an open device, setupOutputFormat works
  // from both formats read before it, and the last two steps need the channel counts and _fpb.
  RUN_STEP(enableIO(), "createAUHAL");
  RUN_STEP(setDeviceWithDeviceID(_devID), "createAUHAL");
  RUN_STEP(obtainInputFormat(&_in_format), "createAUHAL");
  RUN_STEP(obtainOutputFormat(&_out_format), "createAUHAL");
  RUN_STEP(setupOutputFormat(), "createAUHAL");
  RUN_STEP(setupInputCallback(), "createAUHAL");
  // Read before the two buffer steps because both take their sizes from it; the device's actual
  // frame count is used here, not the one requested.
  _fpb = (uint32_t)platform::GetAudioDeviceFormat(_au).frames;
  RUN_STEP(setupRenderBuffer(), "createAUHAL");
  RUN_STEP(setupSpectrumBuffers(), "createAUHAL");
  return 0;
}

// A capture device captures only; there is no output side to switch off.
int AuralithAUHALFromInputWrapper::enableIO() { return 0; }

int AuralithAUHALFromInputWrapper::setDeviceWithDeviceID(uint32_t device) {
  // Only the default input can be opened: the user picks it in the sound
  // settings, and any other number means the same device. A device handed
  // to initWithDevice is that one, already open.
  if (!_au) {
    platform::AudioDeviceFailure failure;
    _au = platform::OpenDefaultAudioDevice(platform::kAudioCapture, kAuralithInputFrames, &failure);
    if (!_au) {
      // The failure kind is looked at only after a failed opening. Anything other than a missing
      // driver is reported as a missing input device.
      int status = failure == platform::kAudioDeviceNoDriver ? kAuralithNoAudioDriver : kAuralithNoInputDevice;
      LOG_ERROR(status, "setDeviceWithDeviceID:");
      std::fprintf(stderr, "Audio input: %s\n", platform::LastAudioDeviceError());
      return status;
    }
  }
  _devID = device;
  char name[256];
  // An unreadable name does not fail the set-up: deviceNameWithError then returns null and the
  // line is printed with its fixed text.
  PrintAudioInLine(deviceNameWithError(name, sizeof(name), nullptr));
  return 0;
}

// Success leaves *status untouched, so a caller should test the returned pointer, not the status.
const char* AuralithAUHALFromInputWrapper::deviceNameWithError(char* name, int size, int* status) {
  if (!_au) {
    if (status) *status = kAuralithNoDevice;
    return nullptr;
  }
  if (!platform::ReadAudioDeviceName(_au, name, size)) {
    if (status) *status = kAuralithDeviceNameUnreadable;
    return nullptr;
  }
  return name;
}

int AuralithAUHALFromInputWrapper::obtainInputFormat(AuralithStreamFormat* format) {
  if (!_au) return kAuralithNoDevice;
  platform::AudioDeviceFormat f = platform::GetAudioDeviceFormat(_au);
  *format = MakeInterleavedFloatFormat(f.sampleRate, (uint32_t)f.channels);
  return 0;
}

// Before the client format is chosen the wrapper delivers what the device does.
int AuralithAUHALFromInputWrapper::obtainOutputFormat(AuralithStreamFormat* format) {
  return obtainInputFormat(format);
}

int AuralithAUHALFromInputWrapper::setupOutputFormat() {
  // With a single channel, interleaved and separate buffers have the same layout, so the device
  // format serves as it is.
  if (_in_format.mChannelsPerFrame == 1) {
    _out_format = _in_format;
    return 0;
  }
  AuralithStreamFormat client = {};
  client.mSampleRate = _in_format.mSampleRate;
  client.mFormatID = kAuralithFormatLinearPCM;
  client.mFormatFlags = kAuralithFormatFlagIsFloat | kAuralithFormatFlagIsPacked | kAuralithFormatFlagIsNonInterleaved;
  // In a non-interleaved format the byte sizes describe one channel's buffer, so they stay at 4
  // however many channels there are.
  client.mBytesPerPacket = 4;
  client.mFramesPerPacket = 1;
  client.mBytesPerFrame = 4;
  // Mono has returned above, so the minimum of 2 matters only for a device that reports 0
  // channels. The render list then has 0 buffers and renderWithSamples returns -1.
  client.mChannelsPerFrame = _in_format.mChannelsPerFrame > 2 ? _in_format.mChannelsPerFrame : 2;
  client.mBitsPerChannel = 32;
  client.mReserved = _out_format.mReserved;
  _out_format = client;
  return 0;
}

int AuralithAUHALFromInputWrapper::setupInputCallback() {
  if (!_au) return kAuralithNoDevice;
  // The wrapper's address goes to the device as the callback's ref, so the wrapper has to stay at
  // this address while the device is open.
  platform::SetAudioDeviceCallback(_au, InputCallback, this);
  return 0;
}

int AuralithAUHALFromInputWrapper::setupRenderCallback() {
  if (!_au) return kAuralithNoDevice;
  std::lock_guard<std::recursive_mutex> guard(_lock);
  _renderCallback = RenderCallback;
  return 0;
}

int AuralithAUHALFromInputWrapper::setupRenderBuffer() {
  uint32_t n = _in_format.mChannelsPerFrame;
  _abl = AllocateAudioBufferList(n);
  if (!_abl) return -1;
  // Set before the sample buffers exist, so that FreeAudioBufferList visits all n slots if an
  // allocation below fails. Slots not reached yet hold null.
  _abl->mNumberBuffers = n;
  for (uint32_t i = 0; i < n; i++) {
    AuralithBuffer& b = _abl->mBuffers[i];
    b.mNumberChannels = 1;
    b.mDataByteSize = _fpb * 4;
    // At least one float is requested, since calloc may return null for a size of zero and that
    // would look like exhausted memory.
    b.mData = std::calloc(_fpb > 0 ? _fpb : 1, 4);
    if (!b.mData) return -1;
  }
  return 0;
}

int AuralithAUHALFromInputWrapper::setupSpectrumBuffers() {
  _eltsNum = _fpb / 2;
  // Ends as the floor of the base-2 logarithm. For 512 frames, 2 << 8 is 512 and still counts, 2
  // << 9 is 1024 and stops the loop, leaving 9.
  _log2n = 0;
  while ((2ull << _log2n) <= _fpb) _log2n++;
  // Fewer than two frames make no spectrum at all: nothing to plan or copy.
  if (_eltsNum == 0) return -1;
  _fftSetup = platform::CreateRealFftPlan((int)_log2n);

  // Set before the pairs are allocated, because the destructor walks this many of them.
  // renderWithSamples later requires the count to equal the number of render buffers.
  _fftDst.count = _out_format.mChannelsPerFrame;
  _fftDst.data = (AuralithSplitComplex*)std::calloc(_fftDst.count > 0 ? _fftDst.count : 1, sizeof(AuralithSplitComplex));
  if (!_fftDst.data) {
    std::printf("No RAM for the DSPSplitComplex objects buffer.\n");
    return -1;
  }
  // 512 frames give 256 floats, hence 1024 bytes, in each half.
  _dataSize = _eltsNum * 4;
  for (uint32_t i = 0; i < _fftDst.count; i++) {
    _fftDst.data[i].imagp = (float*)std::calloc(_eltsNum, 4);
    if (!_fftDst.data[i].imagp) {
      std::printf("No RAM for the buffer of imaginary numbers of channel %d\n", (int)i);
      return -1;
    }
    _fftDst.data[i].realp = (float*)std::calloc(_eltsNum, 4);
    if (!_fftDst.data[i].realp) {
      std::printf("No RAM for the buffer of real numbers of channel %d\n", (int)i);
      return -1;
    }
  }
  return 0;
}

int AuralithAUHALFromInputWrapper::setupWithDeviceFormat(const AuralithStreamFormat& deviceFormat,
                                                         uint32_t framesPerBuffer) {
  _in_format = deviceFormat;
  // setupOutputFormat replaces this for more than one channel, but carries mReserved over from it.
  _out_format = deviceFormat;
  int status = setupOutputFormat();
  if (status != 0) return status;
  _fpb = framesPerBuffer;
  status = setupRenderBuffer();
  if (status != 0) return status;
  return setupSpectrumBuffers();
}

int AuralithAUHALFromInputWrapper::renderWithSamples(const float* samples, uint32_t framesNumber) {
  std::lock_guard<std::recursive_mutex> guard(_lock);
  // The plan and the buffers are sized for _fpb frames. A delivery of 256 frames against 512 is
  // refused before anything is written, so readers keep seeing the previous buffer. A wrapper
  // without buffers or plan also ends here.
  if (framesNumber != _fpb || !_abl || !_fftDst.data || !_fftSetup) return -1;
  const uint32_t channels = _abl->mNumberBuffers;
  for (uint32_t c = 0; c < channels; c++) {
    float* out = (float*)_abl->mBuffers[c].mData;
    // Channel c starts at sample c and steps by the channel count: in stereo, channel 1 reads
    // samples 1, 3, 5 and so on.
    const float* in = samples + c;
    for (uint32_t f = 0; f < framesNumber; f++, in += channels) out[f] = *in;
  }
  // Checked after the split, so when the counts differ readABL and readInterleaved still get the
  // new samples while the spectrum keeps its old values.
  if (channels < 1 || channels != _out_format.mChannelsPerFrame) return -1;
  // No window, no scaling beyond the layout's own, no magnitude: consumers
  // read the signed packed values.
  for (uint32_t c = 0; c < channels; c++) {
    platform::RunPackedRealFft(_fftSetup, (const float*)_abl->mBuffers[c].mData, _fftDst.data[c].realp,
                               _fftDst.data[c].imagp);
  }
  return 0;
}

int AuralithAUHALFromInputWrapper::numberOfFrames(uint32_t* frames) {
  std::lock_guard<std::recursive_mutex> guard(_lock);
  *frames = _fpb;
  return 0;
}

int AuralithAUHALFromInputWrapper::readSpectrum(float** buffer) {
  std::lock_guard<std::recursive_mutex> guard(_lock);
  // Success without data: *buffer is left as it was, so it may still be null when 0 is returned.
  if (!_fftDst.data) return 0;
  const uint32_t e = _eltsNum;
  uint32_t channels = _in_format.mChannelsPerFrame;
  // A buffer passed in must hold _eltsNum floats for each device channel; its size is not known
  // here. One allocated here belongs to the caller, who releases it with free.
  if (!*buffer) {
    *buffer = (float*)std::calloc((size_t)e * (channels > 0 ? channels : 1), sizeof(float));
    if (!*buffer) return -1;
  }
  if (channels > _fftDst.count) channels = _fftDst.count;
  for (uint32_t c = 0; c < channels; c++) {
    // Channel blocks follow one another. With 512 frames e is 256, so channel 1 starts at float
    // 256, and each block holds 255 real parts and then the Nyquist term.
    float* block = *buffer + (size_t)c * e;
    // The real half's last entry gives way to the Nyquist term.
    std::memcpy(block, _fftDst.data[c].realp, sizeof(float) * (e - 1));
    block[e - 1] = _fftDst.data[c].imagp[0];
  }
  return 0;
}

int AuralithAUHALFromInputWrapper::readABL(AuralithBufferList** list) {
  std::lock_guard<std::recursive_mutex> guard(_lock);
  if (!_abl) return 0;
  uint32_t frames = 0;
  // Takes _lock a second time on the same thread, which is why the mutex is recursive.
  int status = numberOfFrames(&frames);
  if (status != 0) {
    LOG_ERROR(status, "readABL:");
    return status;
  }
  const uint32_t n = _abl->mNumberBuffers;
  if (!*list) {
    *list = AllocateAudioBufferList(n);
    if (!*list) return -1;
    (*list)->mNumberBuffers = n;
  }
  // A list made for another buffer count has no room for this one's buffers.
  if ((*list)->mNumberBuffers < n) return -1;
  for (uint32_t i = 0; i < n; i++) {
    const AuralithBuffer& src = _abl->mBuffers[i];
    AuralithBuffer& dst = (*list)->mBuffers[i];
    // mDataByteSize is taken as the size of the caller's memory, so it must be true. When it
    // matches, the memory is reused, and repeated reads into one list allocate nothing.
    if (!dst.mData || dst.mDataByteSize != src.mDataByteSize) {
      void* data = std::realloc(dst.mData, src.mDataByteSize > 0 ? src.mDataByteSize : 1);
      // On failure realloc leaves the old block valid and the list still points to it, so the
      // caller can free the list as usual.
      if (!data) return -1;
      dst.mData = data;
      dst.mNumberChannels = src.mNumberChannels;
      dst.mDataByteSize = src.mDataByteSize;
    }
    std::memcpy(dst.mData, src.mData, src.mDataByteSize);
  }
  return 0;
}

int AuralithAUHALFromInputWrapper::readInterleaved(float* samples, uint32_t frames, uint32_t channels) {
  // Clearing first makes silence of whatever the copy does not reach, and of the whole buffer when
  // -1 is returned.
  std::memset(samples, 0, sizeof(float) * frames * channels);
  std::lock_guard<std::recursive_mutex> guard(_lock);
  if (!_abl || _abl->mNumberBuffers == 0) return -1;
  const uint32_t n = _abl->mNumberBuffers;
  // A request for 1024 frames on a 512-frame buffer copies 512 and leaves the rest silent; a
  // request for 256 gets the first 256.
  const uint32_t copied = frames < _fpb ? frames : _fpb;
  for (uint32_t c = 0; c < channels; c++) {
    // With 2 captured channels and 6 wanted, the loop ends at c = 2 and channels 2 to 5 stay
    // silent. A single captured channel never ends it early.
    if (c >= n && n != 1) break;
    const float* in = (const float*)_abl->mBuffers[n == 1 ? 0 : c].mData;
    float* out = samples + c;
    for (uint32_t f = 0; f < copied; f++, out += channels) *out = in[f];
  }
  return 0;
}

bool AuralithAUHALFromInputWrapper::isRunning() { return IsAuralithDeviceRunning(_au); }

int AuralithAUHALFromInputWrapper::start() {
  return StartAuralithDevice(_au, kAuralithNoDevice, __LINE__, "-[AuralithAUHALFromInputWrapper start]", __FILE__);
}

int AuralithAUHALFromInputWrapper::stop() { return StopAuralithDevice(_au); }
