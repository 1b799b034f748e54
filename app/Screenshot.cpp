#include "app/Screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/LumivexView.h"
#include "app/OnScreenMenu.h"
#include "engine/Engine.h"
#include "engine/FilePaths.h"
#include "engine/Log.h"
#include "platform/Alert.h"
#include "platform/AppLoop.h"
#include "platform/Sound.h"
#include "platform/UserFolders.h"
#include "platform/ThreadStart.h"

platform::Sound* screenshotSound = nullptr;
uint8_t screenshotRequested = 0;
ScreenshotWriter writeScreenshot = WriteScreenshotFile;

namespace {

// A shot from its hand-over to its report. A slot that is not free holds
// its number (the path), so no second shot takes it meanwhile.
enum SaveState { kSlotFree, kSlotQueued, kSlotWriting, kSlotWritten };

struct ScreenshotSave {
  SaveState state;
  uint64_t order;  // shots are written and reported in the order taken
  char path[kPathFieldSize];
  ScreenshotFrame frame;
  int written;
  int error;  // errno of the failed write; 0 when the encoding failed
};

// Every field of the saves is the lock's, but a queued save's frame, which
// the main thread wrote before it queued it and nobody changes until its
// report. The worker alone changes a save's path while it writes it (when
// its number was taken meanwhile), under the lock.
struct SaveQueue {
  std::mutex lock;
  std::condition_variable wake;
  std::condition_variable written;  // a save has been written, for the close
  bool stopping = false;
  // A worker left behind by the close (its write hung) ends at its next look
  // at the queue: the one started after it has another generation.
  uint64_t generation = 0;
  uint64_t taken = 0;
  ScreenshotSave saves[kMaxScreenshotsSaving] = {};
};

SaveQueue queue;

// A program that ends without the close path (a test, an early exit) still
// joins the worker here: a thread destroyed while it runs would end the
// process. Declared after the queue it uses, so it goes first.
void StopWorker();
struct WorkerThread {
  std::thread thread;
  ~WorkerThread() { StopWorker(); }
} worker;

// Whoever follows the program's lines (a script that took the shot) reads
// them while it runs.
void ReportScreenshot(const char* format, const char* detail) {
  LogMessage(format, detail);
  std::fflush(stdout);
}

constexpr const char* kNotSavedTitle = "Screenshot not saved";

void RefuseScreenshot(const std::string& why, bool shown = true) {
  ReportScreenshot("Screenshot not saved: %s", why.c_str());
  if (shown) ShowMessage(kNotSavedTitle, why.c_str());
}

void PlayShutter(Engine* e) {
  if (!screenshotSound) {
    char path[kPathFieldSize];
    if (e->BuildResourcePath(path, "screenshot.mp3", nullptr)) screenshotSound = platform::LoadSound(path);
  }
  // A missing sound leaves the shot silent.
  if (screenshotSound) platform::PlaySound(screenshotSound);
}

// The oldest save in the state; null when none is. Under the lock.
ScreenshotSave* FindOldest(SaveState state) {
  ScreenshotSave* oldest = nullptr;
  for (ScreenshotSave& s : queue.saves) {
    if (s.state == state && (!oldest || s.order < oldest->order)) oldest = &s;
  }
  return oldest;
}

void OnScreenshotWritten(void*);

// Names taken under a save's hands, one after another, before it gives up:
// another program writing the same numbers at the same moment.
constexpr int kMaxNameRaces = 16;

// How long the close waits for the shots still being written: several times
// what encoding and writing a full-screen frame takes, and short enough that
// a close hurried by a signal still ends within seconds.
constexpr auto kCloseScreenshotWait = std::chrono::seconds(4);

// The worker's: the first free number in the save's folder, recorded as the
// save's (so no other shot takes it). false when there is none.
bool ChooseNextFreePath(ScreenshotSave* save, char* path) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) return false;
  std::string folder(path, (size_t)(slash - path) + 1);
  char next[kPathFieldSize];
  if (!ChooseScreenshotPath(folder, next, nullptr)) return false;
  std::memcpy(path, next, sizeof next);
  std::lock_guard<std::mutex> hold(queue.lock);
  std::memcpy(save->path, next, sizeof next);
  return true;
}

void RunWorker(uint64_t generation) {
  std::unique_lock<std::mutex> hold(queue.lock);
  for (;;) {
    if (queue.generation != generation) return;
    ScreenshotSave* save = FindOldest(kSlotQueued);
    if (!save) {
      if (queue.stopping) return;
      queue.wake.wait(hold);
      continue;
    }
    save->state = kSlotWriting;
    char path[kPathFieldSize];
    std::memcpy(path, save->path, sizeof path);
    hold.unlock();
    int error = 0;
    int written = writeScreenshot(save->frame, path, &error);
    // The name was free when the shot was taken, but a file may have come
    // there since: the shot takes the next free number, never that file's.
    for (int tries = 0; !written && error == EEXIST && tries < kMaxNameRaces; tries++) {
      if (!ChooseNextFreePath(save, path)) break;
      written = writeScreenshot(save->frame, path, &error);
    }
    hold.lock();
    save->written = written;
    save->error = error;
    save->state = kSlotWritten;
    queue.written.notify_all();
    platform::PostToMainThread(OnScreenshotWritten, nullptr);
  }
}

void StopWorker() {
  if (!worker.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.stopping = true;
  }
  queue.wake.notify_all();
  worker.thread.join();
  std::lock_guard<std::mutex> hold(queue.lock);
  queue.stopping = false;
}

// Reports every written save, oldest first, and frees its slot and number.
// shown: the program goes on, so the sound and the flash, or the message,
// follow; otherwise only the lines.
void ReportWrittenScreenshots(bool shown) {
  for (;;) {
    char path[kPathFieldSize];
    int written = 0, error = 0;
    {
      std::lock_guard<std::mutex> hold(queue.lock);
      ScreenshotSave* save = FindOldest(kSlotWritten);
      if (!save) return;
      std::memcpy(path, save->path, sizeof path);
      written = save->written;
      error = save->error;
      FreeScreenshotFrame(&save->frame);
      *save = ScreenshotSave{};
    }
    if (!written) {
      std::string why = error ? std::string("cannot write ") + path + ": " + std::strerror(error)
                              : std::string("the picture could not be encoded");
      RefuseScreenshot(why, shown);
      continue;
    }
    ReportScreenshot("Screenshot saved: %s", path);
    if (!shown || !engine) continue;
    PlayShutter(engine);
    // A paused program draws no flash; one held back until the next frame
    // would flash at the resume, telling of nothing done then.
    if (!paused) engine->Fade(1, 1, 1, 1, -0.08f);
  }
}

void OnScreenshotWritten(void*) { ReportWrittenScreenshots(true); }

// Anything under the name takes its number: a file the user cannot read, a
// pipe (which is never opened: that would wait for a writer), a link that
// points nowhere.
bool IsNameTaken(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

bool IsNumberSaving(const char* path) {
  std::lock_guard<std::mutex> hold(queue.lock);
  for (const ScreenshotSave& s : queue.saves) {
    if (s.state != kSlotFree && std::strcmp(s.path, path) == 0) return true;
  }
  return false;
}

// The path of the next shot, its folder made: 1, or 0 with the refusal
// reported.
int PrepareScreenshotPath(char* path) {
  std::string folder = GetScreenshotFolder();
  std::string why;
  if (!ChooseScreenshotPath(folder, path, &why)) {
    RefuseScreenshot(why);
    return 0;
  }
  if (!platform::MakeFolders(folder, 0777, &why)) {
    RefuseScreenshot(why);
    return 0;
  }
  return 1;
}

// The worker, started on the first shot. A thread that cannot be made (no
// memory for its stack, the process limit reached) throws in its
// constructor; here that refuses the shot instead of ending the program.
bool StartWorker() {
  if (worker.thread.joinable()) return true;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    generation = ++queue.generation;
  }
  return platform::StartThread(&worker.thread, RunWorker, generation);
}

// Hands the frame over to the worker (which frees it); refused when every
// slot is busy or there is no worker.
void QueueScreenshot(ScreenshotFrame* frame, const char* path) {
  if (!StartWorker()) {
    FreeScreenshotFrame(frame);
    RefuseScreenshot("no thread could be started to save it");
    return;
  }
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    ScreenshotSave* slot = FindOldest(kSlotFree);
    if (slot) {
      slot->state = kSlotQueued;
      slot->order = ++queue.taken;
      std::snprintf(slot->path, sizeof slot->path, "%s", path);
      slot->frame = *frame;
      *frame = ScreenshotFrame{};
    }
  }
  if (frame->pixels) {
    FreeScreenshotFrame(frame);
    RefuseScreenshot("the shots before it are still being saved");
    return;
  }
  queue.wake.notify_one();
}

// Reads the frame with the reader, and queues it under the next free number.
template <typename Read>
void TakeScreenshot(Read read) {
  char path[kPathFieldSize];
  if (!PrepareScreenshotPath(path)) return;
  ScreenshotFrame frame = {};
  if (!read(&frame)) return RefuseScreenshot("the frame shown cannot be read back");
  QueueScreenshot(&frame, path);
}

}  // namespace

std::string GetScreenshotFolder() { return platform::GetUserFolder("DESKTOP", "Desktop") + "/"; }

int ChooseScreenshotPath(const std::string& folder, char* path, std::string* why) {
  if (folder.size() >= (size_t)kPathFieldSize) {
    if (why) *why = "the desktop folder's path is too long";
    return 0;
  }
  for (int n = 1; n <= kMaxScreenshotNumber; n++) {
    int length = std::snprintf(path, kPathFieldSize, "%sLumivex%d.png", folder.c_str(), n);
    if (length < 0 || length >= kPathFieldSize) {
      if (why) *why = "the file's path is too long";
      return 0;
    }
    if (!IsNameTaken(path) && !IsNumberSaving(path)) return 1;
  }
  if (why) *why = "every file number is taken";
  return 0;
}

void GrabScene() {
  if (!engine || !engine->ready) return;
  if (!paused) {
    screenshotRequested = 1;
    return;
  }
  // No frame comes while paused: the one shown is the shot, now.
  TakeScreenshot([](ScreenshotFrame* frame) { return engine->ReadShownFrame(frame); });
}

void TakeRequestedScreenshot(Engine* e) {
  if (!screenshotRequested || !e) return;
  screenshotRequested = 0;
  TakeScreenshot([e](ScreenshotFrame* frame) { return e->ReadScreenshotFrame(frame); });
}

int CountScreenshotsSaving() {
  std::lock_guard<std::mutex> hold(queue.lock);
  int count = 0;
  for (const ScreenshotSave& s : queue.saves) count += s.state != kSlotFree;
  return count;
}

bool FinishScreenshots(std::string* lost) {
  // Asked for and not yet taken: no frame came since the key, and the close
  // may run with the display gone, so none is read now.
  std::vector<std::string> why;
  if (screenshotRequested) {
    screenshotRequested = 0;
    why.push_back("the program ended before the frame was drawn");
  }
  bool finished = false;
  std::vector<std::string> unwritten;
  {
    std::unique_lock<std::mutex> hold(queue.lock);
    finished = queue.written.wait_for(hold, kCloseScreenshotWait,
                                      [] { return !FindOldest(kSlotQueued) && !FindOldest(kSlotWriting); });
    // A write that has not ended by now (a hung network folder) is left to
    // the process's end, and those not begun are dropped: either way the
    // user is told the file is not there.
    for (ScreenshotSave& save : queue.saves) {
      if (save.state != kSlotQueued && save.state != kSlotWriting) continue;
      unwritten.push_back(save.path);
      if (save.state == kSlotQueued) {
        FreeScreenshotFrame(&save.frame);
        save = ScreenshotSave{};
      }
    }
    if (!finished) queue.generation++;
  }
  if (finished) {
    StopWorker();
  } else {
    queue.wake.notify_all();
    // Joined, it would hold the ending for as long as the write hangs.
    if (worker.thread.joinable()) worker.thread.detach();
  }
  ReportWrittenScreenshots(false);
  for (const std::string& path : unwritten) why.push_back("the program ended before " + path + " was written");
  if (lost) lost->clear();
  for (const std::string& reason : why) {
    RefuseScreenshot(reason, false);
    if (lost) *lost += (lost->empty() ? "" : "; ") + reason;
  }
  return why.empty();
}

void TellLostScreenshotsInAlert(const std::string& lost) {
  const char* const buttons[] = {"Close"};
  platform::ShowAlert(kNotSavedTitle, lost.c_str(), buttons, 1);
}

void FreeScreenshotSound() {
  platform::FreeSound(screenshotSound);
  screenshotSound = nullptr;
}
