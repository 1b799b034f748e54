#include "input/ImageSnap.h"

#include <cstdio>
#include <cstring>

#include "engine/Log.h"
#include "input/VideoCapture.h"
#include "platform/Alert.h"
#include "platform/ThreadStart.h"

namespace {

constexpr int kMaxVideoDevices = 16;
constexpr int kCaptureWidth = 640;
constexpr int kCaptureHeight = 480;
// How long the worker waits for a frame before it looks at the stop flag.
constexpr int kFrameWaitMs = 50;

// A machine without a camera is told so once, not at every theme switch;
// once a camera is found it is told again when it is gone.
bool noCameraReported = false;

void RunCaptureWorker(ImageSnap* snap) {
  while (!snap->stopRequested.load(std::memory_order_acquire)) {
    platform::VideoFrame frame;
    int got = snap->source->readFrame(snap->input, kFrameWaitMs, &frame);
    if (got < 0) break;  // the device is gone; the models keep the last frame
    if (got == 1) CaptureVideoFrame(frame);
  }
}

}  // namespace

void ImageSnap::Init(const platform::FrameSource* frameSource) {
  source = frameSource;
  hasDevice = false;
  input = nullptr;
  running = false;
  stopRequested.store(false, std::memory_order_relaxed);
  std::memset(&device, 0, sizeof device);
  platform::VideoDeviceInfo found[kMaxVideoDevices];
  int count = source ? source->listDevices(source->user, found, kMaxVideoDevices) : 0;
  for (int i = 0; i < count; ++i) {
    std::printf("Video In %d: %s\n", i, found[i].name);
    device = found[i];
    hasDevice = true;
  }
  std::fflush(stdout);
  if (!hasDevice) {
    if (!noCameraReported) {
      const char* buttons[] = {"Ok"};
      platform::ShowAlert("Lumivex", "No video source detected", buttons, 1);
      noCameraReported = true;
    }
  } else {
    noCameraReported = false;
  }
}

bool ImageSnap::StartSession() {
  if (running && input) return true;
  if (running) StopSession();
  running = true;
  if (!hasDevice || !source) return true;
  input = source->openDevice(source->user, &device, kCaptureWidth, kCaptureHeight);
  if (!input) return true;
  stopRequested.store(false, std::memory_order_release);
  if (!platform::StartThread(&worker, RunCaptureWorker, this)) {
    LogMessage("Camera: no thread could be started to capture its frames");
    source->closeDevice(input);
    input = nullptr;
    running = false;
    return false;
  }
  return true;
}

void ImageSnap::StopSession() {
  if (!running) return;
  stopRequested.store(true, std::memory_order_release);
  if (worker.joinable()) worker.join();
  if (input && source) source->closeDevice(input);
  input = nullptr;
  running = false;
}
