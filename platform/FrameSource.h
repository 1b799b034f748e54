// Camera frames, in place of the original platform's capture session: a
// small table of functions through which the capture layer lists capture
// devices, opens one and reads its frames. The system's one implementation
// is V4L2 with libv4lconvert (CameraFrameSource); tests give the capture layer
// a table of their own and feed it frames without a device.
//
// A source's functions are called from one thread at a time: the device
// list and open on the main thread, the reads on the capture worker, the
// close on the main thread after the worker has ended.
#pragma once
#include <cstdint>

namespace platform {

enum VideoPixelLayout {
  kVideoBGRA = 0,   // 4 bytes a pixel: blue, green, red, alpha
  kVideoRGB24 = 1,  // 3 bytes a pixel: red, green, blue (what libv4lconvert converts to)
};

// One frame, top row first. Rows lie bytesPerRow apart, which may be more
// than the width's worth of pixels. A frame may come still in the device's
// own format: then convert (with its device) must answer 1 before pixels
// holds it in the layout, so a frame nobody keeps is never converted.
struct VideoFrame {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  int layout = 0;  // VideoPixelLayout
  int (*convert)(void* device, VideoFrame* frame) = nullptr;
  void* device = nullptr;
};

struct VideoDeviceInfo {
  char name[128];  // what the device calls itself
  char path[64];   // where it is opened
};

struct FrameSource {
  // Fills up to max entries with the capture devices, in order; returns how
  // many were found.
  int (*listDevices)(void* user, VideoDeviceInfo* out, int max);
  // Opens a device for capture at about width x height; null when it
  // cannot be opened or gives no frames we read.
  void* (*openDevice)(void* user, const VideoDeviceInfo* device, int width, int height);
  // Waits up to timeoutMs for the next frame. 1: *frame holds it, valid
  // until the next read or the close; 0: none came; -1: the device failed
  // and gives no more.
  int (*readFrame)(void* device, int timeoutMs, VideoFrame* frame);
  void (*closeDevice)(void* device);
  void* user;
};

// The machine's cameras through V4L2 and libv4lconvert.
const FrameSource* CameraFrameSource();

}  // namespace platform
