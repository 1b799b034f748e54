// The actions of the menus and of the remote panel's controls.
//
// An action reads the value the user chose from the control that sent it,
// hands it to a controller setter or to a switch of the delegate, and writes
// back into the other controls what they must now show. Actions that need no
// control still take the controls, so every action has the one shape a
// panel's widget or a menu item calls.
//
// Main thread only. Depends on the playback setters, the audio feed, the
// media source, the on-screen menu, the engine and the delegate.
#pragma once

#include "app/RemoteControls.h"

void PrevTheme(RemoteControls* controls);
void NextTheme(RemoteControls* controls);
void FullScreen(RemoteControls* controls);
void ToggleFullscreen(RemoteControls* controls);
void Desktop(RemoteControls* controls);
void SetCharset(RemoteControls* controls);
void SetFPS(RemoteControls* controls);
void SetInput(RemoteControls* controls);
// MediaSpeed follows for any source but Default, the picture button for
// Pictures only.
void SetMedia(RemoteControls* controls);
void SetMediaSpeed(RemoteControls* controls);
// The timer's pop-up is enabled for Timer only, and then shows the delay.
void SetSceneMode(RemoteControls* controls);
// The selected item's title, in seconds.
void SceneTimer(RemoteControls* controls);
void SetTransition(RemoteControls* controls);
void AudioSensLevel(RemoteControls* controls);
void MIDISensLevel(RemoteControls* controls);
void SBSEnabled(RemoteControls* controls);
// The sliders hold tenths.
void SBSEyeAngle(RemoteControls* controls);
void SBSEyeSeparation(RemoteControls* controls);
void SyphonEnabler(RemoteControls* controls);
void SceneGrab(RemoteControls* controls);
void PausePlay(RemoteControls* controls);
// Hides the remote panel and unlocks the on-screen menu, then toggles it.
void OnScreenMenu(RemoteControls* controls);
// Opens the system's sound settings on their recording page, then tells the
// user that a new input takes a restart; without a sound settings program,
// a notice says so.
void OpenSoundPrefs(RemoteControls* controls);
// The pictures chooser; see app/PicturesChooser.h.
void OpenPictures(RemoteControls* controls);
