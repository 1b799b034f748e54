/*
 * Carries a choice made in a menu or on the remote panel to the setter, engine field or window
 * switch that acts on it. The media and frame-sharing actions set first and then read the state
 * back, so the controls show what took effect. Actions that write engine fields skip the write
 * while there is no engine.
 */
#include "app/DelegateActions.h"

#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/MediaSource.h"
#include "app/Notices.h"
#include "app/OnScreenMenu.h"
#include "app/PicturesChooser.h"
#include "app/PlaybackSetters.h"
#include "app/Screenshot.h"
#include "app/SyphonOutput.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "platform/Alert.h"
#include "platform/Launch.h"
#include "platform/Window.h"

// The int argument picks the stepping overload of NextTheme, not the action of the same name
// below.
void PrevTheme(RemoteControls*) { NextTheme(-1); }
void NextTheme(RemoteControls*) { NextTheme(+1); }
void FullScreen(RemoteControls*) { SwitchFullscreen(); }
void ToggleFullscreen(RemoteControls*) { SwitchFullscreen(); }
void Desktop(RemoteControls*) { SwitchDesktop(); }
void SetCharset(RemoteControls* c) { SetCharset(c->Charset.selected); }
void SetFPS(RemoteControls* c) { SetFrameRate(c->FPSSelector.selected); }
void SetInput(RemoteControls* c) { SetAudioSource(c->InputSelector.selected); }

void SetMedia(RemoteControls* c) {
  SetMediaSource(c->MediaSource.selected);
  // Passing -1 asks for the current source. Source 0 disables both controls, 1 enables the speed
  // alone, 2 enables both.
  int source = SetMediaSource(-1);
  c->MediaSpeed.enabled = source != 0;
  c->OpenPictureButton.enabled = source == 2;
}

void SetMediaSpeed(RemoteControls* c) { SetMediaRate(c->MediaSpeed.selected); }

void SetSceneMode(RemoteControls* c) {
  int segment = c->SceneMode.selected;
  SetSceneChangeMode(segment);
  c->SceneModeTimer.enabled = segment == 2;
  if (segment == 2) SelectSceneTimerItem(c, SetSceneTimer(-1));
}

void SceneTimer(RemoteControls* c) {
  const PopupButton& timer = c->SceneModeTimer;
  // The selection indexes titles below, so one outside 0 to count - 1 leaves the delay as it was.
  if (timer.selected < 0 || timer.selected >= timer.count) return;
  // atoi stops at the first character that is not a digit, so a title like "30 seconds" would give
  // 30.
  SetSceneTimer(std::atoi(timer.titles[timer.selected]));
}

void SetTransition(RemoteControls* c) { SetTransitionMode(c->Transition.selected); }
void AudioSensLevel(RemoteControls* c) { SetAudioSensitivity(c->AudioSensitivity.value); }
void MIDISensLevel(RemoteControls* c) { SetMidiSensitivity(c->MIDISensitivity.value); }

void SBSEnabled(RemoteControls* c) {
  bool on = c->SBSStereoCheck.state != 0;
  c->SBSEyeAngle.enabled = on;
  c->SBSEyeSeparation.enabled = on;
  if (engine) engine->useSBS = !engine->useSBS;
}

void SBSEyeAngle(RemoteControls* c) {
  // A slider at 25 stores 2.5.
  if (engine) engine->eyeAngle = (float)c->SBSEyeAngle.value / 10.0f;
}

void SBSEyeSeparation(RemoteControls* c) {
  if (engine) engine->eyeDistance = (float)c->SBSEyeSeparation.value / 10.0f;
}

void SyphonEnabler(RemoteControls* c) {
  SetSyphonOutput(syphonEnabled ? 0 : 1);
  // Read after the call, so the mark follows the state the setter left, not the one asked for.
  c->SyphonMenu.state = syphonEnabled;
}

void SceneGrab(RemoteControls*) { GrabScene(); }

void PausePlay(RemoteControls* c) {
  paused = !paused;
  c->PausedButton.state = paused;
}

void OnScreenMenu(RemoteControls*) {
  HideRemotePanel();
  // HideRemotePanel returns before its own unlock when there is no panel, so the menu is unlocked
  // here as well.
  SetMenuLock(false);
  ToggleOnScreenMenu();
}

void OpenSoundPrefs(RemoteControls*) {
  // The recording page is where a program's input is chosen.
  const char* const mixer[] = {"pavucontrol", "--tab=2", nullptr};
  const char* const settings[] = {"gnome-control-center", "sound", nullptr};
  // The second program is tried only when the first fails to launch, and the notice needs both to
  // fail.
  if (platform::LaunchProgram(mixer, nullptr, nullptr) < 0 && platform::LaunchProgram(settings, nullptr, nullptr) < 0)
    PostNotice("No sound settings program found", "neither pavucontrol nor gnome-control-center is installed");
  const char* const buttons[] = {"Close"};
  platform::ShowAlert("Lumivex Audio Source", "Please restart the app if the input source was changed", buttons, 1);
}

void OpenPictures(RemoteControls*) { ChooseUserPictures(); }
