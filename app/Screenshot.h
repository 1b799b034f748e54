// Screenshots: the frame shown, saved as a numbered PNG in the user's
// desktop folder, with a shutter sound and a white flash.
//
// While frames are drawn, a screenshot is asked for and taken on the next
// one, from the engine's present hook: the finished back buffer, just before
// it is shown, is the one picture that is exactly what the user sees (after
// presenting, the buffer's content is gone). While paused no frame comes, so
// the frame on the screen is read from the window at once.
//
// The main thread only reads the frame. Encoding it at best compression
// takes some hundreds of milliseconds, which in the frame it is taken from
// would stall the animation, so a worker thread encodes and writes it, and
// tells the main thread through a posted callback; the line, then the sound
// and the flash (or the message saying why not) follow the save. The frame
// was read before the flash started, so the file holds it without.
//
// The desktop folder is XDG_DESKTOP_DIR of the user's user-dirs.dirs, else
// ~/Desktop; it is created when missing. Files are Lumivex1.png,
// Lumivex2.png, ..., the first free number, a number being taken by
// anything under its name (a file the user cannot read, a pipe, a link to
// nothing) or by a shot still being saved (two quick presses get two
// numbers; a save that fails frees its number). The finished file is linked
// into place, never over a file: one that came under the name meanwhile
// sends the shot on to the next free number. A path too long for its field, no free
// number up to kMaxScreenshotNumber, or kMaxScreenshotsSaving shots still
// being saved refuses the shot.
//
// Main thread only, but for the worker. Depends on the engine,
// platform/Alert, platform/AppLoop, platform/UserFolders and platform/Sound.
#pragma once
#include <cstdint>
#include <string>

struct Engine;
struct ScreenshotFrame;

namespace platform {
struct Sound;
}

constexpr int kMaxScreenshotNumber = 99999;
// Each holds its frame until written: a handful is all a finger can ask for
// within the time one takes.
constexpr int kMaxScreenshotsSaving = 4;

extern platform::Sound* screenshotSound;  // null until the first shot
extern uint8_t screenshotRequested;       // taken on the next drawn frame

// What the worker writes a frame with: WriteScreenshotFile (engine/Texture.h);
// tests put their own in to hold a save back.
typedef int (*ScreenshotWriter)(const ScreenshotFrame& frame, const char* path, int* error);
extern ScreenshotWriter writeScreenshot;

// Asks for a screenshot of the next drawn frame, or takes the frame shown at
// once while paused; nothing without an engine or while it is not ready.
void GrabScene();
// The present hook's part: reads the requested frame and hands it to the
// worker.
void TakeRequestedScreenshot(Engine* engine);
// The file for the next shot in the folder (which ends with '/'): 1 with
// path filled (kPathFieldSize bytes), 0 with why when the folder does not
// fit its field, a path does not, or every number is taken.
int ChooseScreenshotPath(const std::string& folder, char* path, std::string* why);
// Shots handed to the worker and not yet reported.
int CountScreenshotsSaving();
// The close path's, inside its save: says a shot asked for and not yet
// taken is not saved, waits (a few seconds at most) until every shot
// handed over is written, prints their lines (no sound, flash or message:
// the program is going), and ends the worker. A shot not written by then is
// said not to be saved; false when there was one, with why in *lost (may be
// null), one reason for each shot.
bool FinishScreenshots(std::string* lost = nullptr);
// The shots FinishScreenshots lost (its *lost), in an alert titled
// "Screenshot not saved": the lines alone reach only a terminal, which a
// program started from a menu has none of.
void TellLostScreenshotsInAlert(const std::string& lost);
// The desktop folder with a trailing '/'.
std::string GetScreenshotFolder();
// Frees the sound; the close path's.
void FreeScreenshotSound();
