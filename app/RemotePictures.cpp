#include "app/RemotePictures.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "platform/AppLoop.h"
#include "platform/PanelPicture.h"
#include "platform/PictureDecoderProcess.h"
#include "platform/ThreadStart.h"

namespace {

struct Request {
  // Set on the main thread; read by the thread under the lock.
  std::string path;
  int boxWidth = 0, boxHeight = 0;
  platform::ImageFit fit = platform::kImageFit;
  RemotePictureOrigin origin = kUserPicture;
  platform::Panel* panel = nullptr;        // main thread only
  platform::PanelImage* image = nullptr;   // main thread only
  unsigned serial = 0;     // raised by each request and cancel
  bool waiting = false;    // not yet taken by the thread
  bool decoding = false;   // taken, its result not yet shown
  // The thread's result for serial done, to be shown on the main thread.
  bool done = false;
  bool decoded = false;
  unsigned doneSerial = 0;
  platform::PanelPixels pixels;
};

std::mutex mutex;
std::condition_variable wake;
Request requests[kRemotePictureSlots];
bool stopping = false;
// The slot being decoded (-1 none) and its stop, raised when that request
// is replaced or dropped: its decoder process is ended, not waited for.
int decodingSlot = -1;
std::atomic<bool> decodeStopped{false};

// Called with the lock held; the caller then interrupts the decodes.
bool StopDecodingSlot(int slot) {
  if (decodingSlot != slot) return false;
  decodeStopped.store(true);
  return true;
}

void ShowFinishedPictures(void*);

void DecodeRequests() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    int slot = -1;
    wake.wait(lock, [&] {
      for (int i = 0; i < kRemotePictureSlots && slot < 0; i++)
        if (requests[i].waiting) slot = i;
      return stopping || slot >= 0;
    });
    if (stopping) return;
    Request& r = requests[slot];
    r.waiting = false;
    std::string path = r.path;
    int boxWidth = r.boxWidth, boxHeight = r.boxHeight;
    platform::ImageFit fit = r.fit;
    RemotePictureOrigin origin = r.origin;
    unsigned serial = r.serial;
    decodingSlot = slot;
    decodeStopped.store(false);
    lock.unlock();
    platform::PanelPixels pixels;
    bool decoded = origin == kBundlePicture
                       ? platform::DecodePanelPicture(path.c_str(), boxWidth, boxHeight, fit, &pixels)
                       : platform::DecodePanelPictureApart(path.c_str(), boxWidth, boxHeight, fit, &decodeStopped,
                                                           &pixels) == platform::kPictureDecoded;
    lock.lock();
    decodingSlot = -1;
    // A request replaced meanwhile is waiting again; its result is dropped.
    if (r.serial == serial) {
      r.done = true;
      r.decoded = decoded;
      r.doneSerial = serial;
      r.pixels = std::move(pixels);
      platform::PostToMainThread(ShowFinishedPictures, nullptr);
    }
  }
}

// Declared after what the thread uses, so it is joined first at exit: a
// thread destroyed while it runs would end the process.
struct DecodingThread {
  std::thread thread;
  ~DecodingThread() { StopRemotePictures(); }
} decoding;

void ShowFinishedPictures(void*) {
  for (Request& r : requests) {
    platform::PanelPixels pixels;
    bool decoded = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!r.done) continue;
      r.done = false;
      if (r.doneSerial != r.serial) continue;
      r.decoding = false;
      decoded = r.decoded;
      pixels = std::move(r.pixels);
    }
    if (decoded && r.panel && r.image) platform::ShowPanelPixels(r.panel, pixels, r.fit, r.image);
  }
}

}  // namespace

void RequestRemotePicture(int slot, platform::Panel* panel, const char* path, int boxWidth, int boxHeight,
                          platform::ImageFit fit, platform::PanelImage* image, RemotePictureOrigin origin) {
  if (slot < 0 || slot >= kRemotePictureSlots || !panel || !path || !image) return;
  bool replaced = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    replaced = StopDecodingSlot(slot);
    Request& r = requests[slot];
    r.path = path;
    r.boxWidth = boxWidth;
    r.boxHeight = boxHeight;
    r.fit = fit;
    r.origin = origin;
    r.panel = panel;
    r.image = image;
    r.serial++;
    r.waiting = true;
    r.decoding = true;
    r.done = false;
    stopping = false;
  }
  if (replaced) platform::InterruptPictureDecodes();
  if (!decoding.thread.joinable() && !platform::StartThread(&decoding.thread, DecodeRequests)) {
    // Without a decoder the picture is refused, so the panel does not wait
    // on it for ever.
    LogMessage("Remote panel: no thread could be started to decode %s", path);
    std::lock_guard<std::mutex> lock(mutex);
    requests[slot].waiting = requests[slot].decoding = false;
    return;
  }
  wake.notify_all();
}

void CancelRemotePicture(int slot) {
  if (slot < 0 || slot >= kRemotePictureSlots) return;
  bool stopped = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopped = StopDecodingSlot(slot);
    Request& r = requests[slot];
    r.serial++;
    r.waiting = r.decoding = r.done = false;
    r.pixels = platform::PanelPixels();
  }
  if (stopped) platform::InterruptPictureDecodes();
}

bool IsRemotePicturePending(int slot) {
  if (slot < 0 || slot >= kRemotePictureSlots) return false;
  std::lock_guard<std::mutex> lock(mutex);
  return requests[slot].decoding;
}

void StopRemotePictures() {
  for (int slot = 0; slot < kRemotePictureSlots; slot++) CancelRemotePicture(slot);
  if (!decoding.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  decoding.thread.join();
  std::lock_guard<std::mutex> lock(mutex);
  stopping = false;
}
