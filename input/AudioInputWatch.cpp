#include "input/AudioInputWatch.h"

#include <cstdlib>
#include <cstring>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "Auralith/Auralith/AuralithStatus.h"
#include "input/AudioFeed.h"
#include "platform/AudioDevice.h"

namespace {

// Looks further apart than this were interrupted (the program paused, a box
// held the main thread, the process was stopped): a count that did not grow
// meanwhile says nothing about the stream.
constexpr int64_t kLookGapMs = 1000;

const char* const kLostReason = "the sound server or the input device went away";
const char* const kStalledReason = "the input has stopped delivering sound";

// What the user reads of an input that is gone: why, and that it is looked for.
std::string SayRetrying(const std::string& why) {
  return why + "; looking again every " + std::to_string(kInputRetryMs / 1000) + " s";
}

std::string ReadInputName(AuralithAUHALFromInputWrapper* w) {
  char name[256];
  const char* named = w->deviceNameWithError(name, sizeof(name), nullptr);
  return named ? named : "the default input";
}

// Whether the running input has delivered nothing for kStalledInputMs. After
// an interrupted stretch the input keeps the state it had, and is judged from
// now on.
bool IsInputStalled(AuralithAUHALFromInputWrapper* w, AudioInputWatch& watch, int64_t now, bool interrupted) {
  uint64_t buffers = platform::CountAudioDeviceBuffers(w->audioUnit());
  if (buffers != watch.buffers || !w->isRunning()) {
    watch.buffers = buffers;
    watch.deliveredMs = now;
    return false;
  }
  if (interrupted) {
    watch.deliveredMs = now;
    return watch.stalled;
  }
  return now - watch.deliveredMs >= kStalledInputMs;
}

// The copies of the feed were sized for the input that went; the next one
// may have another channel count.
void LetInputGo(AudioFeed* feed) {
  AuralithAUHALFromInputWrapper* w = feed->manager->_auIn;
  feed->manager->_auIn = nullptr;
  if (w) w->stop();
  // Closes the device: its audio thread has ended once this returns.
  delete w;
  FreeAudioBufferList(sampleBuffer);
  sampleBuffer = nullptr;
  std::free(spectrumBuffer);
  spectrumBuffer = nullptr;
  std::memset(waveform, 0, sizeof(waveform));
  std::memset(spectrum, 0, sizeof(spectrum));
}

// The input the ended try opened, set up and started on this thread; null
// with the reason when there is none. The device is opened through the
// platform, not the capture classes: they print an error line for every
// failed set-up, and a try every few seconds would fill the output with them.
AuralithAUHALFromInputWrapper* TakeTry(platform::AudioDeviceOpening* opening, std::string* why) {
  platform::AudioDeviceFailure failure;
  std::string error;
  platform::AudioDevice* device = platform::FinishOpeningAudioDevice(opening, &failure, &error);
  if (!device) {
    int status = failure == platform::kAudioDeviceNoDriver ? kAuralithNoAudioDriver : kAuralithNoInputDevice;
    *why = std::string(GetAuralithStatusText(status)) + " (" + error + ")";
    return nullptr;
  }
  AuralithAUHALFromInputWrapper* w = AuralithAUHALFromInputWrapper::initWithDevice(device);
  if (!w || w->start() != 0) {
    delete w;
    *why = "the input could not be set up";
    return nullptr;
  }
  return w;
}

}  // namespace

AudioInputChange WatchAudioInput(AudioFeed* feed, int64_t now, std::string* detail) {
  if (!feed || !feed->manager) return kAudioInputSteady;
  AudioInputWatch& watch = feed->inputWatch;
  bool interrupted = watch.lookedMs < 0 || now - watch.lookedMs > kLookGapMs;
  watch.lookedMs = now;
  if (AuralithAUHALFromInputWrapper* w = feed->manager->inputAudioUnit()) {
    if (w->audioUnit() && !platform::IsAudioDeviceLost(w->audioUnit())) {
      bool stalled = IsInputStalled(w, watch, now, interrupted);
      if (stalled == watch.stalled) return kAudioInputSteady;
      watch.stalled = stalled;
      *detail = stalled ? kStalledReason : ReadInputName(w);
      return stalled ? kAudioInputLost : kAudioInputBack;
    }
    LetInputGo(feed);
    bool told = watch.stalled;
    watch.stalled = false;
    watch.missing = true;
    watch.nextTryMs = now + kInputRetryMs;
    if (told) return kAudioInputSteady;
    *detail = SayRetrying(kLostReason);
    return kAudioInputLost;
  }
  // No input: the start could not open one (reported once the first try
  // has ended, with the reason it gives), or it went.
  if (watch.trying) {
    if (!platform::HasAudioDeviceOpeningEnded(watch.trying)) return kAudioInputSteady;
    std::string why;
    AuralithAUHALFromInputWrapper* w = TakeTry(watch.trying, &why);
    watch.trying = nullptr;
    if (!w) {
      if (watch.missing) return kAudioInputSteady;
      watch.missing = true;
      *detail = SayRetrying(why);
      return kAudioInputLost;
    }
    feed->manager->_auIn = w;
    watch.buffers = platform::CountAudioDeviceBuffers(w->audioUnit());
    watch.deliveredMs = now;
    bool wasMissing = watch.missing;
    watch.missing = false;
    if (!wasMissing) return kAudioInputSteady;
    *detail = ReadInputName(w);
    return kAudioInputBack;
  }
  if (watch.missing && now < watch.nextTryMs) return kAudioInputSteady;
  watch.nextTryMs = now + kInputRetryMs;
  watch.trying = platform::StartOpeningDefaultAudioDevice(platform::kAudioCapture, kAuralithInputFrames);
  // No thread to try on: the next try is due at the next interval all the same.
  return kAudioInputSteady;
}

void StopWatchingAudioInput(AudioFeed* feed) {
  if (!feed || !feed->inputWatch.trying) return;
  std::string why;
  delete TakeTry(feed->inputWatch.trying, &why);
  feed->inputWatch.trying = nullptr;
}
