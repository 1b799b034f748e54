#include "app/PictureLoader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "platform/PictureDecoderProcess.h"
#include "platform/ThreadStart.h"

namespace {

// The largest side of a decoded picture; bigger ones are scaled down.
constexpr int kPictureMaxSide = 1024;
constexpr auto kPollInterval = std::chrono::milliseconds(100);

std::mutex taskMutex;
std::condition_variable taskWake;
bool taskStopping = false;  // guarded by taskMutex

// Raised by the stop before it waits for the task: it ends the decoder
// process, so the task is never in a decode the main thread waits for.
std::atomic<bool> decodeStopped{false};

// The user's pictures are decoded in the decoder's own process.
uint8_t* DecodeApart(const char* path, int* width, int* height, int* bytesPerPixel, int maxSize) {
  platform::MediaPixels decoded;
  if (platform::DecodeMediaPictureApart(path, maxSize, &decodeStopped, &decoded) != platform::kPictureDecoded)
    return nullptr;
  uint8_t* pixels = (uint8_t*)std::malloc(decoded.bytes.size());
  if (!pixels) return nullptr;
  std::memcpy(pixels, decoded.bytes.data(), decoded.bytes.size());
  *width = decoded.width;
  *height = decoded.height;
  *bytesPerPixel = decoded.bytesPerPixel;
  return pixels;
}

std::atomic<int> pictureRequest{0};
char picturePath[kPicturePathSize];
std::atomic<uint8_t*> picturePixels{nullptr};
int pictureWidth = 0;
int pictureHeight = 0;
int pictureBytesPerPixel = 0;
PictureDecoder decodePicture = DecodeApart;

// The task's thread. A program that ends without stopping the task (a test,
// an early exit) still joins it here: a thread destroyed while it runs would
// end the process. Declared after everything the task uses, so it goes
// first.
struct TaskThread {
  std::thread thread;
  ~TaskThread() { StopPictureTask(); }
} task;
std::thread& pictureTask = task.thread;

void PictureLoaderTask() {
  for (;;) {
    if (pictureRequest.load(std::memory_order_acquire) && !picturePixels.load(std::memory_order_acquire)) {
      int width = 0, height = 0, bytesPerPixel = 0;
      // A file that cannot be decoded gives null: the request is served all
      // the same, and the next change tick asks for another picture.
      uint8_t* pixels = decodePicture(picturePath, &width, &height, &bytesPerPixel, kPictureMaxSide);
      pictureWidth = width;
      pictureHeight = height;
      pictureBytesPerPixel = bytesPerPixel;
      picturePixels.store(pixels, std::memory_order_release);
      pictureRequest.store(0, std::memory_order_release);
    }
    // The stop wakes the wait at once; the poll is the wait's timeout.
    std::unique_lock<std::mutex> lock(taskMutex);
    if (taskWake.wait_for(lock, kPollInterval, [] { return taskStopping; })) return;
  }
}

void DiscardWaitingPicture() {
  std::free(picturePixels.exchange(nullptr, std::memory_order_acq_rel));
  pictureWidth = pictureHeight = pictureBytesPerPixel = 0;
}

}  // namespace

bool StartPictureTask() {
  if (pictureTask.joinable()) return true;
  pictureRequest.store(0, std::memory_order_release);
  DiscardWaitingPicture();
  {
    std::lock_guard<std::mutex> lock(taskMutex);
    taskStopping = false;
  }
  decodeStopped.store(false);
  if (!platform::StartThread(&pictureTask, PictureLoaderTask)) {
    LogMessage("Pictures: no thread could be started to load them");
    return false;
  }
  return true;
}

void StopPictureTask() {
  if (!pictureTask.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(taskMutex);
    taskStopping = true;
  }
  decodeStopped.store(true);
  platform::InterruptPictureDecodes();
  taskWake.notify_all();
  pictureTask.join();
  {
    std::lock_guard<std::mutex> lock(taskMutex);
    taskStopping = false;
  }
  pictureRequest.store(0, std::memory_order_release);
  DiscardWaitingPicture();
}

bool IsPictureTaskRunning() { return pictureTask.joinable(); }

bool IsPictureTaskStopping() {
  std::lock_guard<std::mutex> lock(taskMutex);
  return taskStopping;
}

bool RequestPicture(const char* path) {
  if (!pictureTask.joinable() || !path || IsPictureRequestPending()) return false;
  size_t length = std::strlen(path);
  if (length >= sizeof picturePath) return false;
  std::memcpy(picturePath, path, length + 1);
  pictureRequest.store(1, std::memory_order_release);
  return true;
}

bool IsPictureRequestPending() { return pictureRequest.load(std::memory_order_acquire) != 0; }

uint8_t* TakeDecodedPicture(int* width, int* height, int* bytesPerPixel) {
  if (IsPictureRequestPending()) return nullptr;
  if (!picturePixels.load(std::memory_order_acquire)) return nullptr;
  if (width) *width = pictureWidth;
  if (height) *height = pictureHeight;
  if (bytesPerPixel) *bytesPerPixel = pictureBytesPerPixel;
  return picturePixels.exchange(nullptr, std::memory_order_acq_rel);
}

void SetPictureDecoder(PictureDecoder decoder) { decodePicture = decoder ? decoder : DecodeApart; }
