// The update check and the support page.
//
// On the user's request a small text file on the program's web server tells
// the latest build number; an alert says whether it is newer than this
// build. The request runs on a worker thread, so the animation keeps running
// while the server is slow or silent; the answer is shown on the main
// thread. One check runs at a time; a request while one runs is ignored.
//
// The server's base address is kUpdateServer unless LUMIVEX_UPDATE_SERVER
// names another http or https address (for a mirror, or a test's server).
//
// Depends on platform/HttpGet, platform/AppLoop, platform/Launch and
// platform/Alert.
#pragma once
#include <cstdint>
#include <string>

constexpr const char* kUpdateServer = "https://www.lumivex.net";
constexpr const char* kVersionFilePath = "/rss_lumivex/lumivex.txt";
constexpr const char* kSupportPath = "/support";

// The server's base address, without a trailing '/'.
std::string GetUpdateServer();
// The answer's meaning: 1 its leading number is above this build's, 0 it is
// not or it holds no number (read as version 0, as atoi would), -1 there is
// no answer. A number past the integer range is above any build's.
int32_t ReadLatestVersion(const char* text);
// Reads the version file, waiting for it: 1 update available, 0 up to date,
// -1 connection error. Any thread; the menu action runs it on its worker.
int32_t CheckLatestVersion();
// The menu action (Ctrl+U): starts the check; its alert follows.
void CheckForUpdate();
// The menu action: the support page in the browser.
void OpenSupport();
// True while a check runs or its answer waits to be shown.
bool IsUpdateCheckRunning();
// Cancels a running check and waits for its thread; its answer is dropped.
// The close path's.
void StopUpdateCheck();
