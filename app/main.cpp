// The program's entry: the application loop, the main window with its view
// (which starts the engine and the controller), the delegate's launch steps,
// then the loop until the program is asked to end.
//
// Every way the program ends runs the same close path, the quit handler:
// the window's close button, SIGINT, SIGTERM, SIGHUP and the display going
// away. It saves the settings, then tears down in the view's order.
#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "platform/AppLoop.h"
#include "platform/Window.h"

namespace {

LumivexView* view = nullptr;

void OnQuit(void*) {
  WindowWillClose(true);
  DestroyLumivexView(view);
  view = nullptr;
  mainWindow = nullptr;
}

}  // namespace

int main(int, char**) {
  if (!platform::InitApplication("Lumivex")) return 1;
  view = CreateLumivexView(800, 600);
  if (!view) {
    platform::ShutdownApplication();
    return 1;
  }
  mainWindow = view->window;
  platform::SetQuitHandler(OnQuit, nullptr);
  ApplicationDidFinishLaunching();
  int status = platform::RunApplication();
  platform::ShutdownApplication();
  return status;
}
