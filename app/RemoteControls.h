// The remote panel's controls as plain records, named as the panel's outlets.
//
// The delegate's actions read the value a user chose from the control that
// sent them and write back what the other controls must show (a selected
// segment, an enabled flag, a slider's value, a button's state), so they work
// the same whatever widgets draw them: a panel binds its widgets to these
// records, writes the user's choice into the sending control, calls the
// action, and draws the records again.
//
// Main thread only.
#pragma once

#include "app/MidiMenu.h"

struct SegmentedControl {
  int selected;  // -1 none
  bool enabled;
};

constexpr int kPopupMaxItems = 16;
constexpr int kPopupTitleSize = 16;

struct PopupButton {
  char titles[kPopupMaxItems][kPopupTitleSize];
  int count;
  int selected;  // -1 none
  bool enabled;
};

struct Button {
  int state;  // 0 off, 1 on
  bool enabled;
  bool hidden;  // not drawn in the panel's present size
};

struct Slider {
  int value;
  bool enabled;
};

// What the sliders offer, and so every value they can set.
constexpr int kAudioSensitivityLowest = 1;
constexpr int kAudioSensitivityHighest = 1024;
constexpr int kEyeSliderHighest = 100;  // the eye settings in tenths: 0 .. 10.0
constexpr int kMidiSensitivityHighest = 200;

// The scene timer's choices in seconds, shortest first.
constexpr int kSceneTimerChoiceCount = 11;
extern const int kSceneTimerSeconds[kSceneTimerChoiceCount];

struct RemoteControls {
  SegmentedControl FPSSelector;    // 0 Low, 1 Screen, 2 Overload
  SegmentedControl MediaSource;    // 0 Default, 1 Live, 2 Pictures
  SegmentedControl MediaSpeed;     // 0 Low, 1 Medium, 2 High
  SegmentedControl SceneMode;      // 0 Random, 1 Manual, 2 Timer
  SegmentedControl Transition;     // 0 None, 1 Flash, 2 Dark
  SegmentedControl InputSelector;  // audio input
  SegmentedControl Charset;        // overlay font; the sender of SetCharset
  PopupButton SceneModeTimer;      // item titles are seconds
  Button OpenPictureButton;
  Button PausedButton;
  Button GoFullscreen;
  Button SBSStereoCheck;
  Button SyphonMenu;  // the frame-sharing menu item's check mark
  Slider SBSEyeAngle;       // tenths of a degree
  Slider SBSEyeSeparation;  // tenths
  Slider AudioSensitivity;
  Slider MIDISensitivity;
  MidiControls midi;
  // The buttons of the full and mini sizes, then the two of the smallest.
  Button Remote_Skin1;
  Button Remote_Menu1;
  Button Remote_Next1;
  Button Remote_Prev1;
  Button Remote_Themes1;
  Button Remote_Next2;
  Button Remote_Prev2;
  bool midiHidden;  // the MIDI controls show in the full size only
};

// The controls every action of the program works on.
extern RemoteControls remoteControls;

// Every control enabled and unselected, and the timer's item titles.
void InitRemoteControls(RemoteControls* controls);
// Selects the timer item whose title is seconds written with "%d"; none
// when no title matches.
void SelectSceneTimerItem(RemoteControls* controls, int seconds);
