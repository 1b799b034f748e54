// The soak mode: with LUMIVEX_SOAK set, the program watches itself while it
// runs theme after theme for as long as it is left to (Timer mode, for
// hours, is how users run it) and prints, on standard output:
//   Soak: sanitizers yes|no                         first, once
//   GL error: 0x%04x theme %d after init|frame      each error left behind
//   NaN: theme %d <kind> <slot>                     a theme's first non-finite
//                                                   position (model, particle-
//                                                   system, particle, flare,
//                                                   light; camera position or
//                                                   rotation)
//   Switch: %d <wall ms> <CPU ms> <frames>          each scene build: the new
//                                                   theme, its cost (main
//                                                   thread) and the frames the
//                                                   theme before it drew
//   Lap: %d rss <kB> peak <kB> textures <n> lists <n> buffers <n>
//                                                   after every 92 switches,
//                                                   the resident size without
//                                                   the images kept decoded
//                                                   and the freed heap pages
// so that a leak per switch, a GL error, a value drifting to infinity or a
// theme that only breaks after another one shows in a long run.
//
// So that every theme is soaked however slow its Init, the automatic change
// leaves a theme only once it has drawn 3 frames.
//
// LUMIVEX_SOAK_DWELL gives the theme time, shorter than a user can choose.
// LUMIVEX_SOAK_MIDI, set, stands in for a MIDI port: MIDI is on without one,
// and a thread in place of the MIDI thread holds three notes and steps the
// control values through their whole range.
//
// Every call does nothing while the soak is off. Main thread only.
#pragma once

// Reads the variables and prints the first line; the first thing main does.
void StartSoakMode();
// Right after the settings are loaded: LUMIVEX_SOAK_DWELL, set, is the theme
// time in ms in place of the stored one, which loads as 1 s at the least.
void ApplySoakDwell();
// SelectTheme, when it builds a scene: before the clear, and after the Init.
void BeginSoakSwitch();
void EndSoakSwitch(int theme);
// The frame tick, after its frame (drawn or not).
void CheckSoakTick();
// Each drawn frame, as it is presented.
void CountSoakFrame();
// Where the start-up opens the saved MIDI port, and before MIDI is closed.
void StartSoakMidi(int currentTheme);
void StopSoakMidi();
