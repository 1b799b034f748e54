#include "app/RemotePanel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/MediaSource.h"
#include "app/MidiMenu.h"
#include "app/OnScreenMenu.h"
#include "app/PanelPlacement.h"
#include "app/PictureFilter.h"
#include "app/PlaybackSetters.h"
#include "app/RemoteControls.h"
#include "app/RemotePanelDrawing.h"
#include "app/RemotePictures.h"
#include "app/Settings.h"
#include "engine/Engine.h"
#include "engine/FilePaths.h"
#include "engine/Log.h"
#include "input/AudioFeed.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"
#include "platform/Alert.h"
#include "platform/Launch.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"

// Each size is inside the bounds the size cycle was designed around: the
// full panel wider than 700 and taller than 300, the mini one at most that.
const RemoteSize remoteSizes[kRemoteSizeCount] = {{780, 600}, {680, 225}, {280, 225}};

RemoteOutlets remoteOutlets;
int32_t currTheme = -1;
int32_t currPicture = -1;

namespace {


void OnPanelCloseRequested(void*) { WindowShouldClose(remotePanel); }

// Keys work from the panel as from the animation, which a full-screen
// switch leaves without the keyboard.
void OnPanelKeyDown(void*, int keyCode, int modifiers, bool repeat) {
  HandlePanelKeyDown(remoteOutlets.panel, keyCode, modifiers, repeat);
}

int ClampSize(int size) { return size >= 0 && size < kRemoteSizeCount ? size : 0; }

// The frame of a size in pixels.
RemoteSize GetRemotePixelSize(int size) {
  const RemoteSize& points = remoteSizes[ClampSize(size)];
  platform::Panel* panel = remoteOutlets.panel;
  return {platform::GetPanelPixels(panel, points.width), platform::GetPanelPixels(panel, points.height)};
}

// A missing file leaves the image empty; one that cannot be shown keeps
// what was there. The skin may be any picture of the user's: it is decoded
// off the main thread (slot kRemoteSkinSlot), in the decoder's process
// unless it is one of the bundle's; the previews are the bundle's own small
// files, loaded at once (slot -1).
void LoadOutletImage(int slot, const char* path, int width, int height, platform::ImageFit fit,
                     platform::PanelImage* image, RemotePictureOrigin origin = kUserPicture) {
  if (!remoteOutlets.panel) return;
  if (!FileExists(path)) {
    // A skin still being decoded must not come back over the empty one.
    CancelRemotePicture(slot);
    platform::ClearPanelImage(remoteOutlets.panel, image);
    return;
  }
  if (slot >= 0) RequestRemotePicture(slot, remoteOutlets.panel, path, width, height, fit, image, origin);
  else platform::LoadPanelImage(remoteOutlets.panel, path, width, height, fit, image);
}

const char* GetResourceFolder() { return engine ? engine->resourceFolder : ""; }

void OnSkinChooserEnded(void*, int exitStatus, const std::string& output) {
  // Any other status is a cancel, or a chooser that failed: nothing changes.
  if (exitStatus != 0) return;
  std::string path = output.substr(0, output.find('\n'));
  if (!path.empty()) StoreChosenSkin(path.c_str());
}

}  // namespace

bool CreateRemotePanel() {
  if (remoteOutlets.panel) return true;
  platform::PanelSpec spec;
  spec.window.title = "Lumivex Remote";
  spec.window.width = remoteSizes[0].width;
  spec.window.height = remoteSizes[0].height;
  spec.draw = DrawRemotePanel;
  spec.afterFrame = RunRemotePanelActions;
  platform::Panel* panel = platform::CreatePanel(spec);
  if (!panel) return false;
  remoteOutlets.panel = panel;
  remotePanel = platform::GetPanelWindow(panel);
  platform::WindowCallbacks callbacks;
  callbacks.closeRequested = OnPanelCloseRequested;
  callbacks.keyDown = OnPanelKeyDown;
  platform::SetWindowCallbacks(remotePanel, callbacks);
  return true;
}

void DestroyRemotePanel() {
  platform::Panel* panel = remoteOutlets.panel;
  if (!panel) return;
  StopRemotePictures();
  for (platform::PanelImage* image : {&remoteOutlets.SkinImage, &remoteOutlets.PreviewArea, &remoteOutlets.PictureImage})
    platform::ClearPanelImage(panel, image);
  platform::DestroyPanel(panel);
  remoteOutlets.panel = nullptr;
  remotePanel = nullptr;
}

void PrepareRemoteMidiControls(MidiControls* controls) {
  bool portChosen = midiPortNumber >= 0;
  for (int k = 0; k < 3; k++) {
    MidiPopupMenu& menu = controls->controlCodeMenu[k];
    menu.count = 0;
    for (int i = 0; i < kMidiControlKindCount; i++)
      std::snprintf(menu.titles[menu.count++], kMidiMenuTitleSize, "%s", midiControlKindTitles[i]);
    menu.enabled = portChosen;
    menu.selected = GetMidiControlKindItem(midiControlCode[k]);
    controls->keyValueField[k].enabled = false;
    if (midiControlCode[k] == kMidiKindControlChange) {
      controls->keyValueField[k].enabled = portChosen;
      controls->keyValueField[k].value = midiKeyValue[k];
      midiControlNumber[k].store(midiKeyValue[k], std::memory_order_relaxed);
    }
  }
  controls->sensitivityEnabled = portChosen;
}

void PrepareRemote() {
  RemoteControls* c = &remoteControls;
  PlacePanelWindow(remotePanel, &remotePosX, &remotePosY);
  UpdateSkin();
  c->FPSSelector.selected = SetFrameRate(-1);
  c->InputSelector.selected = SetAudioSource(-1);
  int media = SetMediaSource(-1);
  c->MediaSource.selected = media;
  c->MediaSpeed.selected = SetMediaRate(-1);
  int sceneMode = SetSceneChangeMode(-1);
  c->SceneMode.selected = sceneMode;
  SelectSceneTimerItem(c, SetSceneTimer(-1));
  c->Transition.selected = SetTransitionMode(-1);
  c->SceneModeTimer.enabled = sceneMode == 2;
  c->MediaSpeed.enabled = media != 0;
  c->OpenPictureButton.enabled = media == 2;
  c->AudioSensitivity.value = SetAudioSensitivity(-1);
  bool stereo = engine && engine->useSBS;
  c->SBSStereoCheck.state = stereo ? 1 : 0;
  c->SBSEyeAngle.enabled = stereo;
  c->SBSEyeSeparation.enabled = stereo;
  c->SBSEyeAngle.value = engine ? (int)(engine->eyeAngle * 10.0f) : 0;
  c->SBSEyeSeparation.value = engine ? (int)(engine->eyeDistance * 10.0f) : 0;
  currTheme = -1;
  currPicture = -1;
  InitMIDIMenu(&c->midi);
  c->MIDISensitivity.value = SetMidiSensitivity(-1);
  PrepareRemoteMidiControls(&c->midi);
  UpdateRemotePicture();
  // A panel that does not exist cannot be closed again to unlock the menu.
  if (!remotePanel) return;
  SetMenuLock(true);
  platform::ShowWindow(remotePanel);
  platform::SetWindowFloating(remotePanel, false);
  platform::RaiseWindow(remotePanel);
}

void ShowRemoteControlsForSize() {
  miniRemote = ClampSize(miniRemote);
  RemoteControls* c = &remoteControls;
  bool smallest = miniRemote == 2;
  for (Button* b : {&c->Remote_Skin1, &c->Remote_Menu1, &c->Remote_Next1, &c->Remote_Prev1, &c->GoFullscreen,
                    &c->Remote_Themes1}) {
    b->hidden = smallest;
    b->enabled = !smallest;
  }
  for (Button* b : {&c->Remote_Next2, &c->Remote_Prev2}) {
    b->hidden = !smallest;
    b->enabled = smallest;
  }
  c->midiHidden = miniRemote != 0;
}

void ResizeRemote() {
  ShowRemoteControlsForSize();
  if (!remotePanel) return;
  // The top-left corner stays (X11 frames grow and shrink from there) as
  // far as the screen the panel is on holds it whole.
  int x = 0, y = 0;
  platform::GetWindowFrame(remotePanel, &x, &y, nullptr, nullptr);
  const RemoteSize size = GetRemotePixelSize(miniRemote);
  platform::WindowFrame frame = {x, y, size.width, size.height}, usable;
  int screen = platform::GetWindowScreen(remotePanel);
  if (platform::GetScreenUsableFrame(screen < 0 ? 0 : screen, &usable)) frame = KeepPanelOnScreen(usable, frame);
  platform::SetWindowFrame(remotePanel, frame.x, frame.y, frame.width, frame.height);
}

void MiniPlayer() {
  miniRemote = miniRemote <= 1 ? miniRemote + 1 : 0;
  ResizeRemote();
}

void GetSkinPath(char* out, int size) {
  if (skin == kUserSkin) {
    std::snprintf(out, (size_t)size, "%s", userSkin);
  } else {
    std::snprintf(out, (size_t)size, "%slumivex_surface%d.png", GetResourceFolder(), skin);
  }
}

void UpdateSkin() {
  char path[kPathFieldSize + 32];
  GetSkinPath(path, (int)sizeof path);
  const RemoteSize full = GetRemotePixelSize(0);
  LoadOutletImage(kRemoteSkinSlot, path, full.width, full.height, platform::kImageFill, &remoteOutlets.SkinImage,
                  skin == kUserSkin ? kUserPicture : kBundlePicture);
}

void SkinSelector() {
  skin += 1;
  if (skin > kUserSkin || (skin == kUserSkin && !FileExists(userSkin))) skin = 0;
  UpdateSkin();
}

void UpdateRemotePicture() {
  if (miniRemote > 0) return;
  char path[kUserPicturePathSize + 1] = "";
  int index = GetCurrentPicturePath(path);
  if (index >= 0 && index != currPicture && remoteOutlets.panel) {
    // A picture that cannot be shown keeps the one before. It may be of any
    // size: it is decoded off the main thread, reduced to the button's box.
    RequestRemotePicture(kRemoteButtonSlot, remoteOutlets.panel, path,
                         platform::GetPanelPixels(remoteOutlets.panel, kPictureWidth),
                         platform::GetPanelPixels(remoteOutlets.panel, kPictureHeight), platform::kImageFit,
                         &remoteOutlets.PictureImage);
  }
  currPicture = index;
}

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
  char name[kThemeNameSize + 1] = "";
  int index = GetCurrentThemeName(name);
  if (index >= 0 && index != currTheme) {
    char path[kPathFieldSize + 32];
    std::snprintf(path, sizeof path, "%spreview%d.jpg", GetResourceFolder(), index + 1);
    LoadOutletImage(-1, path, platform::GetPanelPixels(remoteOutlets.panel, kPreviewWidth),
                    platform::GetPanelPixels(remoteOutlets.panel, kPreviewHeight), platform::kImageFit,
                    &remoteOutlets.PreviewArea);
    std::snprintf(remoteOutlets.PreviewName, sizeof remoteOutlets.PreviewName, "%s", name);
    currTheme = index;
  }
  UpdateRemotePicture();
}

bool OpenSkin() {
  static const char* const extensions[] = {"jpg", "tif", "png", "jpeg"};
  std::string folder = "--filename=" + platform::GetUserFolder("PICTURES", "Pictures") + "/";
  std::string filter = MakePictureFilter(extensions, 4);
  const char* const argv[] = {"zenity", "--file-selection", "--title=Select a picture as a skin", folder.c_str(),
                              filter.c_str(), nullptr};
  if (platform::LaunchProgram(argv, OnSkinChooserEnded, nullptr) >= 0) return true;
  const char* const buttons[] = {"Ok"};
  platform::ShowAlert("Lumivex", "No file chooser could be started: choosing a skin needs the zenity program", buttons,
                      1);
  return false;
}

void StoreChosenSkin(const char* path) {
  if (!path || !*path) return;
  if (std::strlen(path) > kUserSkinSize - 1) {
    LogMessage("Lumivex: the skin path %s is longer than %d bytes and was not taken", path, kUserSkinSize - 1);
    return;
  }
  std::snprintf(userSkin, sizeof userSkin, "%s", path);
  skin = kUserSkin;
  UpdateSkin();
}
