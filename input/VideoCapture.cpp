// The video module's state is shared by the capture worker and the main
// thread; the ready flag says who owns the frame buffer and its size (see
// VideoCapture.h). The buffer is sized by each frame, so a capture session
// or a frame of another size never writes past it, and it is freed only
// after the worker has been joined.
#include "input/VideoCapture.h"

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "input/ImageSnap.h"
#include "input/VideoFrameConversion.h"

namespace {

// Frames above this side are refused: the texture table keeps 16-bit sizes.
constexpr int kMaxFrameSide = 8192;

ImageSnap* videoCapture = nullptr;
uint8_t* videoFrame = nullptr;
size_t videoFrameCapacity = 0;
int16_t videoFrameWidth = 0;
int16_t videoFrameHeight = 0;
std::atomic<uint8_t> videoFrameReady{0};
int16_t videoTextureSlot = 0;
std::atomic<int64_t> videoGrabInterval{1};
int64_t videoLastGrab = 0;

const platform::FrameSource* frameSource = nullptr;
int64_t (*videoClock)() = GetTimeMs;

void FreeVideoFrame() {
  std::free(videoFrame);
  videoFrame = nullptr;
  videoFrameCapacity = 0;
  videoFrameWidth = videoFrameHeight = 0;
  videoFrameReady.store(0, std::memory_order_release);
}

void StopRunningCapture() {
  if (videoCapture) {
    videoCapture->StopSession();
    delete videoCapture;
    videoCapture = nullptr;
  }
  FreeVideoFrame();
}

int64_t WholeMilliseconds(float ms) {
  if (!(ms > 0)) return 0;
  if (ms > 1e9f) return 1000000000;
  return (int64_t)ms;
}

bool StartHook(int slot, float ms) { return StartVideoCapture(slot, ms); }
void StopHook(DynamicTexture* texture) { StopVideoCapture(texture); }
void UpdateHook(DynamicTexture* texture) { UpdateVideoTexture(texture); }

const VideoCaptureHooks kCameraHooks = {StartHook, StopHook, UpdateHook};

}  // namespace

bool StartVideoCapture(int slot, float grabIntervalMs) {
  StopRunningCapture();
  videoTextureSlot = (int16_t)slot;
  videoFrameReady.store(0, std::memory_order_release);
  videoLastGrab = 0;
  // The interval is in force before the first frame can come.
  videoGrabInterval.store(WholeMilliseconds(grabIntervalMs), std::memory_order_relaxed);
  videoCapture = new ImageSnap();
  videoCapture->Init(GetVideoFrameSource());
  if (!videoCapture->StartSession()) {
    StopRunningCapture();
    return false;
  }
  return true;
}

void StopVideoCapture(DynamicTexture* texture) {
  // Only the texture that shows the video stops it: removing any other
  // dynamic texture leaves the camera running.
  if (!texture || texture->videoOn) StopRunningCapture();
  if (texture) texture->videoOn = 0;
}

bool SetVideoGrabInterval(float ms) {
  if (!videoCapture) return false;
  videoGrabInterval.store(WholeMilliseconds(ms), std::memory_order_relaxed);
  return true;
}

void CaptureVideoFrame(const platform::VideoFrame& frame) {
  const int64_t now = videoClock();
  // The cheap tests first: a dropped frame touches no pixel.
  if (videoLastGrab + videoGrabInterval.load(std::memory_order_relaxed) > now) return;
  if (videoFrameReady.load(std::memory_order_acquire)) return;
  if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxFrameSide || frame.height > kMaxFrameSide) return;
  const size_t bytes = (size_t)frame.width * frame.height * 4;
  if (bytes > videoFrameCapacity) {
    uint8_t* grown = (uint8_t*)std::realloc(videoFrame, bytes);
    if (!grown) return;
    videoFrame = grown;
    videoFrameCapacity = bytes;
  }
  platform::VideoFrame kept = frame;
  if (kept.convert && kept.convert(kept.device, &kept) != 1) return;
  if (!ConvertVideoFrame(kept, videoFrame)) return;
  videoFrameWidth = (int16_t)kept.width;
  videoFrameHeight = (int16_t)kept.height;
  videoLastGrab = now;
  videoFrameReady.store(1, std::memory_order_release);
}

const uint8_t* TakeVideoFrame(int* width, int* height) {
  if (!videoFrameReady.load(std::memory_order_acquire) || !videoFrame) return nullptr;
  if (width) *width = videoFrameWidth;
  if (height) *height = videoFrameHeight;
  return videoFrame;
}

void ReleaseVideoFrame() { videoFrameReady.store(0, std::memory_order_release); }

void UpdateVideoTexture(DynamicTexture* texture) {
  if (!texture || !texture->videoOn || !texture->engine) return;
  int width = 0, height = 0;
  const uint8_t* pixels = TakeVideoFrame(&width, &height);
  if (!pixels) return;
  Engine* e = texture->engine;
  // The frame goes into the slot the models were given, in place; slot 0
  // is the font's and is never taken, so without a slot of its own the
  // video gets a free one.
  int slot = e->UpdateBufferTexture(videoTextureSlot, pixels, width, height, GL_CLAMP_TO_EDGE, 4);
  if (slot == 0) slot = e->CreateBufferTexture(pixels, width, height, GL_CLAMP_TO_EDGE, 4);
  if (slot != 0) videoTextureSlot = (int16_t)slot;
  ReleaseVideoFrame();
}

int GetVideoTextureSlot() { return videoTextureSlot; }

const VideoCaptureHooks* CameraVideoHooks() { return &kCameraHooks; }

void SetVideoFrameSource(const platform::FrameSource* source) { frameSource = source; }

const platform::FrameSource* GetVideoFrameSource() {
  return frameSource ? frameSource : platform::CameraFrameSource();
}

void SetVideoClock(int64_t (*clock)()) { videoClock = clock ? clock : GetTimeMs; }
