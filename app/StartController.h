// The controller's start-up: every setting and every piece of controller
// state to its start value, the settings loaded over them, then the audio
// feed, the start theme, the frame rate, the MIDI port and the media source,
// and the first scene. Runs once, inside the view's set-up, with the engine
// created and its context current.
#pragma once

// The version shown in the welcome message; the update check compares
// against the build number.
constexpr const char* kProductName = "Lumivex PRO";
constexpr int kBuildNumber = 221;

// Steps that give the start values, before the settings are loaded: settings,
// MIDI mapping, pictures and skin, the registry (a random current theme,
// every theme enabled, the identity order), the overlay and window modes.
void SetStartupValues();
// The first theme of the user's order that is enabled; when none is, the
// first of the order is enabled again and chosen.
int ChooseStartTheme();
void StartController();
