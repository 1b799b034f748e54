// Screenshots: the frame shown, saved as a numbered PNG in the user's
// desktop folder, with a shutter sound and a white flash.
//
// A screenshot is asked for and taken on the next drawn frame, from the
// engine's present hook: the finished back buffer, just before it is shown,
// is the one picture that is exactly what the user sees (after presenting,
// the buffer's content is gone). A request made while paused waits for the
// next frame drawn. The flash starts after the save, so the file holds the
// frame without it.
//
// The desktop folder is XDG_DESKTOP_DIR of the user's user-dirs.dirs, else
// ~/Desktop; it is created when missing. Files are Lumivex1.png,
// Lumivex2.png, ..., the first free number; a path too long for its field or
// no free number up to kMaxScreenshotNumber refuses the shot.
//
// Main thread only. Depends on the engine, platform/UserFolders and
// platform/Sound.
#pragma once
#include <cstdint>
#include <string>

struct Engine;

namespace platform {
struct Sound;
}

constexpr int kMaxScreenshotNumber = 99999;

extern platform::Sound* screenshotSound;  // null until the first shot
extern uint8_t screenshotRequested;       // taken on the next drawn frame

// Asks for a screenshot of the next drawn frame; nothing without an engine
// or while it is not ready.
void GrabScene();
// The present hook's part: saves the requested frame, then the sound and
// the flash. A shot that is not written has neither; a line and an
// on-screen message say why.
void TakeRequestedScreenshot(Engine* engine);
// The file for the next shot in the folder (which ends with '/'): 1 with
// path filled (kPathFieldSize bytes), 0 with why when the folder does not
// fit its field, a path does not, or every number is taken.
int ChooseScreenshotPath(const std::string& folder, char* path, std::string* why);
// The desktop folder with a trailing '/'.
std::string GetScreenshotFolder();
// Frees the sound; the close path's.
void FreeScreenshotSound();
