// A frame source of the tests' own in place of the machine's cameras: a
// list of named devices and frames the test hands to the capture worker one
// at a time, waiting until the worker has dealt with each.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FrameSource.h"

namespace testing_support {

// A w x h frame in the given layout whose every pixel is (r, g, b) plus
// padding bytes (0xEE) at the end of each row.
struct TestFrame {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  int layout = platform::kVideoBGRA;
  std::vector<uint8_t> bytes;
};
TestFrame SolidFrame(int width, int height, uint8_t r, uint8_t g, uint8_t b, int padding = 0,
                     int layout = platform::kVideoBGRA);

class FakeFrameSource {
 public:
  explicit FakeFrameSource(std::vector<std::string> deviceNames);
  ~FakeFrameSource();
  const platform::FrameSource* Source() const { return &table; }

  // Gives the worker one frame and waits (up to a generous deadline) until
  // it has converted or dropped it; false when it never took it.
  bool Feed(const TestFrame& frame);
  // With streaming on, every read returns the next frame of the list at
  // once, round and round (for the thread tests).
  void Stream(std::vector<TestFrame> frames);

  std::string openedPath;
  int opens = 0;
  int closes = 0;
  int reads = 0;

 private:
  static int List(void* user, platform::VideoDeviceInfo* out, int max);
  static void* Open(void* user, const platform::VideoDeviceInfo* device, int width, int height);
  static int Read(void* device, int timeoutMs, platform::VideoFrame* frame);
  static void Close(void* device);

  std::vector<std::string> names;
  platform::FrameSource table;
  std::mutex mutex;
  std::condition_variable changed;
  bool pending = false;
  TestFrame next;
  TestFrame current;
  int delivered = 0;
  int dealtWith = 0;
  bool streaming = false;
  std::vector<TestFrame> stream;
  size_t streamAt = 0;
};

}  // namespace testing_support
