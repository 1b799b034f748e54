#include "app/UpdateCheck.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/StartController.h"
#include "engine/Log.h"
#include "platform/Alert.h"
#include "platform/AppLoop.h"
#include "platform/HttpGet.h"
#include "platform/Launch.h"
#include "platform/ThreadStart.h"

namespace {

// The one running check. Only the main thread starts, joins and resets it;
// the worker reads the address given to it and the cancel flag.
struct UpdateWorker {
  std::thread thread;
  std::atomic<bool> cancel{false};
  bool running = false;
};

UpdateWorker worker;

// The address for the user to open, when no browser could be made to.
void ShowAddress(const std::string& url) {
  const char* const buttons[] = {"Close"};
  platform::ShowAlert("Lumivex", url.c_str(), buttons, 1);
}

// The page in the browser; when there is no opener, or it fails, the address.
void OpenPage(const std::string& url) {
  if (!platform::OpenUrl(url.c_str(), ShowAddress)) ShowAddress(url);
}

void ShowUpdateResult(int32_t result) {
  if (result == 1) {
    const char* const buttons[] = {"Close", "Download Page"};
    int pressed = platform::ShowAlert("Update Available", "An updated version of Lumivex is available!", buttons, 2);
    if (pressed == 1) OpenPage(GetUpdateServer() + "/");
  } else if (result == 0) {
    const char* const buttons[] = {"Close"};
    platform::ShowAlert("You're up to date!", "This version is currently the newest version available", buttons, 1);
  } else {
    const char* const buttons[] = {"Close"};
    platform::ShowAlert("Connection Error", "Unable to contact update server", buttons, 1);
  }
}

void OnUpdateChecked(void* user) {
  // Already joined by the close path: the answer is not wanted any more.
  if (!worker.running) return;
  worker.thread.join();
  worker.running = false;
  if (worker.cancel.load()) return;
  ShowUpdateResult((int32_t)(intptr_t)user);
}

void RunUpdateCheck() {
  int32_t result = CheckLatestVersion();
  platform::PostToMainThread(OnUpdateChecked, (void*)(intptr_t)result);
}

}  // namespace

std::string GetUpdateServer() {
  const char* env = std::getenv("LUMIVEX_UPDATE_SERVER");
  std::string server = kUpdateServer;
  // Anything but a web address is ignored: the address also goes to the
  // browser, and a file or another scheme must not be opened from there.
  if (env && (std::strncmp(env, "http://", 7) == 0 || std::strncmp(env, "https://", 8) == 0)) server = env;
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server;
}

int32_t ReadLatestVersion(const char* text) {
  if (!text) return -1;
  // strtol reads as atoi does, 0 without a number, and clamps where atoi
  // would be undefined: LONG_MAX for any number too long is still above us.
  long latest = std::strtol(text, nullptr, 10);
  return latest > kBuildNumber ? 1 : 0;
}

int32_t CheckLatestVersion() {
  std::string url = GetUpdateServer() + kVersionFilePath;
  std::string body, why;
  platform::HttpLimits limits;
  if (!platform::HttpGet(url.c_str(), limits, &worker.cancel, &body, &why)) {
    LogMessage("Update check: %s: %s", url.c_str(), why.c_str());
    return -1;
  }
  // A page without a number reads as version 0; the line tells whoever
  // looks why the answer was "up to date".
  char* end = nullptr;
  std::strtol(body.c_str(), &end, 10);
  if (end == body.c_str()) LogMessage("Update check: %s holds no version number; read as 0", url.c_str());
  return ReadLatestVersion(body.c_str());
}

void CheckForUpdate() {
  if (worker.running) return;
  worker.cancel.store(false);
  if (!platform::StartThread(&worker.thread, RunUpdateCheck)) {
    LogMessage("Update check: no thread could be started to ask the server");
    ShowUpdateResult(-1);
    return;
  }
  worker.running = true;
}

void OpenSupport() { OpenPage(GetUpdateServer() + kSupportPath); }

bool IsUpdateCheckRunning() { return worker.running; }

void StopUpdateCheck() {
  if (!worker.running) return;
  worker.cancel.store(true);
  worker.thread.join();
  worker.running = false;
}
