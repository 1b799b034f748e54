// The program's entry: the application loop, the main window with its view
// (which starts the engine and the controller), the delegate's launch steps,
// then the loop until the program is asked to end.
//
// Every way the program ends runs the same close path, the quit handler:
// the window's close button, SIGINT, SIGTERM and SIGHUP. It saves the
// settings, closes the panels (their ImGui and GL contexts first, while
// the view's context and the display are still there), then tears down in
// the view's order. The display going away
// takes only the first half: the settings are saved and the process ends,
// since windows and GL contexts of a dead connection cannot be torn down.
// A second termination signal ends the program right after the save. The
// exit status is 0 when the settings were saved, 1 when they were not.
//
// One copy runs per user and display: a second launch brings the running
// one to the front and ends (status 0) before it has read any settings; a
// running copy that does not answer is named in an alert, and the launch
// ends with status 1, starting no second copy.
// The running copy gives its claim up as soon as its settings are saved, so
// a launch while it tears down starts anew from them.
#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/RemotePanel.h"
#include "app/SoakMode.h"
#include "app/Settings.h"
#include "app/ThemesPanel.h"
#include "platform/AppLoop.h"
#include "platform/RunningCopy.h"
#include "platform/Window.h"

namespace {

LumivexView* view = nullptr;

// How far the close path's save got, for a display lost in the middle of it.
enum CloseSave { kNotSaved, kSaving, kSaved };
CloseSave closeSave = kNotSaved;

void SaveOnClose() {
  closeSave = kSaving;
  WindowWillClose(true);
  closeSave = kSaved;
}

void OnQuit(void*) {
  SaveOnClose();
  platform::ReleaseRunningCopyClaim();
  TellUnsavedSettingsInAlert();
  TellLostScreenshotsAfterClose();
  DestroyRemotePanel();
  DestroyThemesPanel();
  DestroyLumivexView(view);
  view = nullptr;
  mainWindow = nullptr;
}

void OnDisplayLost(void*) {
  if (closeSave == kSaved) return;
  // Lost inside the window's own close steps: the window cannot be asked
  // again, so the settings go out with the frame as last recorded.
  if (closeSave == kSaving) {
    SaveSettingsOnClose();
    return;
  }
  SaveOnClose();
}

}  // namespace

int main(int, char**) {
  StartSoakMode();
  if (!platform::InitApplication("Lumivex")) return 1;
  platform::RunningCopyLook look = platform::HandOverToRunningCopy("Lumivex");
  if (look != platform::kNoRunningCopy) {
    platform::ShutdownApplication();
    return look == platform::kRunningCopyAsked ? 0 : 1;
  }
  view = CreateLumivexView(800, 600);
  if (!view) {
    platform::ShutdownApplication();
    return 1;
  }
  mainWindow = view->window;
  platform::SetRelaunchHandler([](void*) { ComeToFront(); }, nullptr);
  // The program runs on without its panel when none can be made.
  CreateRemotePanel();
  CreateThemesPanel();
  platform::SetQuitHandler(OnQuit, nullptr);
  platform::SetDisplayLostHandler(OnDisplayLost, nullptr);
  ApplicationDidFinishLaunching();
  int status = platform::RunApplication();
  platform::ReleaseRunningCopyClaim();
  platform::ShutdownApplication();
  return status;
}
