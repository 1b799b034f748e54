#include "app/Screenshot.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/OnScreenMenu.h"
#include "engine/Engine.h"
#include "engine/FilePaths.h"
#include "engine/Log.h"
#include "platform/Sound.h"
#include "platform/UserFolders.h"

platform::Sound* screenshotSound = nullptr;
uint8_t screenshotRequested = 0;

namespace {

// Whoever follows the program's lines (a script that took the shot) reads
// them while it runs.
void ReportScreenshot(const char* format, const char* detail) {
  LogMessage(format, detail);
  std::fflush(stdout);
}

void RefuseScreenshot(const std::string& why) {
  ReportScreenshot("Screenshot not saved: %s", why.c_str());
  ShowMessage("Screenshot not saved", why.c_str());
}

void PlayShutter(Engine* e) {
  if (!screenshotSound) {
    char path[kPathFieldSize];
    if (e->BuildResourcePath(path, "screenshot.mp3", nullptr)) screenshotSound = platform::LoadSound(path);
  }
  // A missing sound leaves the shot silent.
  if (screenshotSound) platform::PlaySound(screenshotSound);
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
    if (!FileExists(path)) return 1;
  }
  if (why) *why = "every file number is taken";
  return 0;
}

void GrabScene() {
  if (!engine || !engine->ready) return;
  screenshotRequested = 1;
}

void TakeRequestedScreenshot(Engine* e) {
  if (!screenshotRequested || !e) return;
  screenshotRequested = 0;
  std::string folder = GetScreenshotFolder();
  char path[kPathFieldSize];
  std::string why;
  if (!ChooseScreenshotPath(folder, path, &why)) return RefuseScreenshot(why);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return RefuseScreenshot("the desktop folder cannot be created (" + error.message() + ")");
  if (e->SaveScreenshot(path) != 1) return RefuseScreenshot(std::string("cannot write ") + path);
  ReportScreenshot("Screenshot saved: %s", path);
  PlayShutter(e);
  e->Fade(1, 1, 1, 1, -0.08f);
}

void FreeScreenshotSound() {
  platform::FreeSound(screenshotSound);
  screenshotSound = nullptr;
}
