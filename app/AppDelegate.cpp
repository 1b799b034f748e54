#include "app/AppDelegate.h"

#include "app/RemotePanel.h"
#include "app/Settings.h"
#include "app/SyphonOutput.h"
#include "platform/AppLoop.h"
#include "platform/Window.h"

uint8_t desktopMode = 0;
platform::Window* mainWindow = nullptr;

namespace {

void OnPreviewTick(void*) { UpdateRemotePreview(); }

}  // namespace

void ApplicationDidFinishLaunching() {
  if (!mainWindow) return;
  platform::HideWindow(mainWindow);
  // A hand-edited frame with no area would leave no window to see.
  if (mainOriginX != -1 && mainSizeX > 0 && mainSizeY > 0)
    platform::SetWindowFrame(mainWindow, mainOriginX, mainOriginY, mainSizeX, mainSizeY);
  fullscreen = 0;
  platform::ShowWindow(mainWindow);
  platform::RaiseWindow(mainWindow);
  // The remote panel's preview, which also takes Escape out of the modes.
  platform::AddRepeatingTick(1.0, OnPreviewTick, nullptr);
}

void WindowWillClose(bool closingMainWindow) {
  if (!fullscreen && !desktopMode) {
    int x = 0, y = 0, width = 0, height = 0;
    if (mainWindow) platform::GetWindowFrame(mainWindow, &x, &y, &width, &height);
    mainOriginX = x;
    mainOriginY = y;
    mainSizeX = width;
    mainSizeY = height;
  }
  SaveSettings();
  if (closingMainWindow) StopSyphonOutput();
}
