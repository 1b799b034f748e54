/*
 * Brings the controller from nothing to its first scene. StartController first writes start values
 * over the shared globals, then loads the stored settings on top, so anything reset after the load
 * would be lost. The start theme is chosen only once the loaded order and enabled flags are in
 * place, and SelectTheme comes last because it builds on all of the rest.
 */
#include "app/StartController.h"

#include <cstdio>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "app/MediaSource.h"
#include "app/OnScreenMenu.h"
#include "app/Settings.h"
#include "app/SoakMode.h"
#include "app/SyphonOutput.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiInput.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"
#include "themes/ThemeFramework.h"

void SetStartupValues() {
  themeDrift[0] = themeDrift[1] = themeDrift[2] = 0;
  ResetSettings();
  paused = 0;
  syphonEnabled = 0;
  currentTheme = rand() % kThemeCount;
  // -2 is neither a theme index nor the -1 that stands for no theme elsewhere.
  loadedTheme = -2;
  nextTheme = -1;
  mediaTexture = 0;
  liveVideoObject = -1;
  lastMediaRefresh = 0;
  mediaRefresh = 1;
  lastSceneChange = engine ? engine->nowMs : 0;
  pictureCount = 0;
  pictureIndex = -1;
  menuVisible = 0;
  menuRow = 0;
  messageAlpha = 0;
  messageScroll = 0;
  overlaySlide = 0;
  menuLocked = 0;
  fullscreen = 0;
  desktopMode = 0;
  ResetMidiMapping(currentTheme);
  userSkin[0] = '\0';
  for (int i = 0; i < kMaxUserPictures; i++) userPictures[i][0] = '\0';
  for (int t = 0; t < kThemeCount; t++) themeTable[t].enabled = 1;
  ResetThemeOrder();
}

int ChooseStartTheme() {
  for (int p = 0; p < kThemeCount; p++) {
    int t = themeOrder[p];
    // The index is checked before it reaches themeTable. With an order of 5, 2, 9 and theme 5
    // disabled, the result is 2.
    if (IsThemeIndex(t) && themeTable[t].enabled) return t;
  }
  int t = IsThemeIndex(themeOrder[0]) ? themeOrder[0] : 0;
  themeTable[t].enabled = 1;
  return t;
}

void StartController() {
  SetStartupValues();
  LoadSettings();
  // Must follow LoadSettings, whose delay it replaces, and precede StartSoakMidi, which divides
  // that delay by four for its step time.
  ApplySoakDwell();
  SetAudioSource(audioSource);
  // Replaces the random theme from SetStartupValues.
  currentTheme = ChooseStartTheme();
  if (engine && wantedFPS <= 1000) engine->SetVerticalSync(true);
  char welcome[64];
  std::snprintf(welcome, sizeof welcome, "Welcome to %s v%d", kProductName, kBuildNumber);
  ShowMessage(welcome, "      In Fullscreen press SPACE for menu");
  if (midiPortNumber >= 0) {
    OpenMidiInput(midiPortNumber, currentTheme);
  } else {
    StartSoakMidi(currentTheme);
  }
  if (engine) engine->SetWantedFps(wantedFPS);
  loadedTheme = -2;
  SetMediaSource(useAlternateTexture);
  SelectTheme(currentTheme);
}
