#include "app/RemotePanel.h"

#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/OnScreenMenu.h"
#include "app/Settings.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"

int32_t currTheme = -1;
int32_t currPicture = -1;

void PrepareRemote() {
  if (!remotePanel) return;
  currTheme = -1;
  currPicture = -1;
  UpdateRemotePicture();
  SetMenuLock(true);
  platform::ShowWindow(remotePanel);
  platform::RaiseWindow(remotePanel);
}

void UpdateRemotePicture() {}

void UpdateRemotePreview() {
  if (escapePressed) {
    if (fullscreen) {
      SwitchFullscreen();
    } else if (desktopMode) {
      SwitchDesktop();
    }
    escapePressed = 0;
  }
  if (miniRemote > 0 || !remotePanel || !platform::IsWindowVisible(remotePanel)) return;
  UpdateRemotePicture();
}
