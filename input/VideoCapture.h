// The video module: camera capture for a live-video dynamic texture.
//
// One capture at a time. A worker thread (the capture object, ImageSnap)
// reads frames from the frame source; at most one frame per grab interval
// is converted to RGBA, bottom row first, into the module's frame buffer
// and handed to the main thread with a ready flag: set with release order
// once the frame is complete, read with acquire order. While the flag is
// set the main thread owns the buffer; it uploads it into the video
// texture's slot and clears the flag with release order. Frames that come
// while a frame waits, or within the interval, are dropped before any
// pixel is touched.
//
// Everything here but the frame callback runs on the main thread.
#pragma once
#include <cstdint>

#include "platform/FrameSource.h"

struct DynamicTexture;
struct VideoCaptureHooks;

// Starts the camera into texture slot `slot` (the slot the models were
// given); true when the capture session started, also when no camera was
// found (then the models keep the slot's picture). A capture already
// running is stopped first.
bool StartVideoCapture(int slot, float grabIntervalMs);
// Stops the capture that texture shows (null: whatever capture runs),
// joining the worker before the frame buffer is freed; clears the
// texture's video flag. A second stop does nothing.
void StopVideoCapture(DynamicTexture* texture);
// Sets the grab interval of the running capture, truncated to whole
// milliseconds; true when a capture is running, false (and nothing
// happens) otherwise.
bool SetVideoGrabInterval(float ms);
// Main thread: the newest frame, when one waits, into the video slot.
void UpdateVideoTexture(DynamicTexture* texture);
// The slot that shows the video; 0 before a frame found no slot.
int GetVideoTextureSlot();

// The hooks the engine's dynamic textures reach the camera through.
const VideoCaptureHooks* CameraVideoHooks();

// The frame hand-off itself. TakeVideoFrame returns the waiting frame (RGBA,
// width x 4 bytes a row, bottom row first) or null; the caller owns it
// until ReleaseVideoFrame.
const uint8_t* TakeVideoFrame(int* width, int* height);
void ReleaseVideoFrame();

// Called by the capture worker with every frame the source reads.
void CaptureVideoFrame(const platform::VideoFrame& frame);

// Where devices and frames come from (the machine's cameras unless a test
// sets its own; null restores them) and the clock of the grab interval
// (GetTimeMs unless set). Set while no capture runs.
void SetVideoFrameSource(const platform::FrameSource* source);
const platform::FrameSource* GetVideoFrameSource();
void SetVideoClock(int64_t (*clock)());
