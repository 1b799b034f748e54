/*
 * Stands in for a camera through a table of callbacks. The capture worker calls Read on its thread
 * while the test calls Feed or Stream on another; one mutex guards the frames and counters they
 * share, and one condition variable wakes both sides. A fed frame passes from next to current, and
 * the worker's following Read is what tells Feed that it is done.
 */
#include "support/FakeFrameSource.h"

#include <chrono>
#include <cstdio>

namespace testing_support {

TestFrame SolidFrame(int width, int height, uint8_t r, uint8_t g, uint8_t b, int padding, int layout) {
  TestFrame f;
  f.width = width;
  f.height = height;
  f.layout = layout;
  int bpp = layout == platform::kVideoBGRA ? 4 : 3;
  f.bytesPerRow = width * bpp + padding;
  // Everything starts as 0xEE and the pixels are written over it, so only the padding keeps that
  // value. A BGRA row of 10 pixels with padding 8 takes 48 bytes.
  f.bytes.assign((size_t)f.bytesPerRow * height, 0xEE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &f.bytes[(size_t)y * f.bytesPerRow + (size_t)x * bpp];
      if (layout == platform::kVideoBGRA) {
        p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
      } else {
        p[0] = r, p[1] = g, p[2] = b;
      }
    }
  }
  return f;
}

FakeFrameSource::FakeFrameSource(std::vector<std::string> deviceNames) : names(std::move(deviceNames)) {
  // The last entry is the user pointer that List and Open cast back to this object, so the object
  // must outlive the table's use.
  table = {List, Open, Read, Close, this};
}

FakeFrameSource::~FakeFrameSource() = default;

int FakeFrameSource::List(void* user, platform::VideoDeviceInfo* out, int max) {
  FakeFrameSource* self = (FakeFrameSource*)user;
  int n = 0;
  for (const std::string& name : self->names) {
    if (n == max) break;
    std::snprintf(out[n].name, sizeof out[n].name, "%s", name.c_str());
    // The path is numbered by position, so devices with equal names still differ.
    std::snprintf(out[n].path, sizeof out[n].path, "/fake/%d", n);
    ++n;
  }
  return n;
}

void* FakeFrameSource::Open(void* user, const platform::VideoDeviceInfo* device, int, int) {
  FakeFrameSource* self = (FakeFrameSource*)user;
  std::lock_guard<std::mutex> lock(self->mutex);
  self->openedPath = device->path;
  ++self->opens;
  return self;
}

int FakeFrameSource::Read(void* device, int timeoutMs, platform::VideoFrame* frame) {
  FakeFrameSource* self = (FakeFrameSource*)device;
  std::unique_lock<std::mutex> lock(self->mutex);
  ++self->reads;
  // Coming back for another frame means the last one was dealt with.
  self->dealtWith = self->delivered;
  self->changed.notify_all();
  if (self->streaming && !self->stream.empty()) {
    self->current = self->stream[self->streamAt++ % self->stream.size()];
  } else {
    // The wait releases the mutex, which lets Feed store a frame meanwhile; a timeout returns 0
    // and leaves the frame untouched.
    if (!self->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return self->pending; })) return 0;
    self->current = self->next;
    self->pending = false;
    ++self->delivered;
  }
  // The worker gets a pointer into current, not a copy. It holds until the next Read that takes a
  // frame, and a Feed meanwhile changes only next.
  frame->pixels = self->current.bytes.data();
  frame->width = self->current.width;
  frame->height = self->current.height;
  frame->bytesPerRow = self->current.bytesPerRow;
  frame->layout = self->current.layout;
  return 1;
}

void FakeFrameSource::Close(void* device) {
  FakeFrameSource* self = (FakeFrameSource*)device;
  std::lock_guard<std::mutex> lock(self->mutex);
  ++self->closes;
}

bool FakeFrameSource::Feed(const TestFrame& frame) {
  std::unique_lock<std::mutex> lock(mutex);
  next = frame;
  pending = true;
  // With delivered at 0 the target is 1: the Read that takes the frame raises delivered to 1, and
  // the Read after it copies that to dealtWith and ends this wait.
  int target = delivered + 1;
  changed.notify_all();
  return changed.wait_for(lock, std::chrono::seconds(30), [&] { return dealtWith >= target; });
}

void FakeFrameSource::Stream(std::vector<TestFrame> frames) {
  std::lock_guard<std::mutex> lock(mutex);
  stream = std::move(frames);
  streamAt = 0;
  streaming = true;
}

}  // namespace testing_support
