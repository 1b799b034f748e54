/*
 * Gives the panel's records their starting state and matches a delay in seconds to an item of the
 * scene timer's pop-up. Initialisation prints the item titles with "%d" and the selection prints
 * its argument the same way and compares text, so InitRemoteControls has to run first.
 */
#include "app/RemoteControls.h"

#include <cstdio>
#include <cstring>

RemoteControls remoteControls;

// The default delay of 5 s is the first.
const int kSceneTimerSeconds[kSceneTimerChoiceCount] = {5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 300};

void InitRemoteControls(RemoteControls* controls) {
  // The timer's count must be zero before the loop below, which uses it as its write index; the
  // clearing also leaves hidden and midiHidden false.
  std::memset(controls, 0, sizeof *controls);
  SegmentedControl* segments[] = {&controls->FPSSelector, &controls->MediaSource, &controls->MediaSpeed,
                                  &controls->SceneMode,   &controls->Transition,  &controls->InputSelector,
                                  &controls->Charset};
  for (SegmentedControl* s : segments) *s = {-1, true};
  Button* buttons[] = {&controls->OpenPictureButton, &controls->PausedButton,  &controls->GoFullscreen,
                       &controls->SBSStereoCheck,    &controls->SyphonMenu,    &controls->Remote_Skin1,
                       &controls->Remote_Menu1,      &controls->Remote_Next1,  &controls->Remote_Prev1,
                       &controls->Remote_Themes1,    &controls->Remote_Next2,  &controls->Remote_Prev2};
  for (Button* b : buttons) *b = {0, true, false};
  Slider* sliders[] = {&controls->SBSEyeAngle, &controls->SBSEyeSeparation, &controls->AudioSensitivity,
                       &controls->MIDISensitivity};
  for (Slider* s : sliders) *s = {0, true};
  PopupButton* timer = &controls->SceneModeTimer;
  for (int seconds : kSceneTimerSeconds)
    std::snprintf(timer->titles[timer->count++], kPopupTitleSize, "%d", seconds);
  timer->selected = -1;
  timer->enabled = true;
  controls->midi.inputMenu.selected = -1;
  for (MidiPopupMenu& menu : controls->midi.controlCodeMenu) menu.selected = -1;
}

void SelectSceneTimerItem(RemoteControls* controls, int seconds) {
  char title[kPopupTitleSize];
  std::snprintf(title, sizeof title, "%d", seconds);
  PopupButton* timer = &controls->SceneModeTimer;
  // Cleared first, so a delay that is not offered leaves nothing selected: 30 selects index 4, 7
  // stays at -1.
  timer->selected = -1;
  for (int i = 0; i < timer->count; i++)
    if (std::strcmp(timer->titles[i], title) == 0) timer->selected = i;
}
