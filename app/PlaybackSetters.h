// The controller's playback setters, shared by the on-screen menu, the remote
// panel and the delegate's actions. Each takes a choice index, or -1 to query,
// and returns the setting (the query returns the choice index where the
// setting is not one itself). A choice a setter does not know keeps the
// setting.
//
//   SetSceneChangeMode  0 Random, 1 Manual, 2 Timer
//   SetTransitionMode   0 None, 1 Flash, 2 Dark (any value is stored)
//   SetFrameRate        0 Low (30, 15 on the desktop), 1 Screen (60), 2 Overload (1000)
//   SetMediaRate        0 Low (12 s), 1 Medium (6 s), 2 High (2 s)
//   SetSceneTimer       seconds between automatic theme changes
//   SetCharset          overlay font 0 "fonta", 1 "fontb", 2 "fontc"
//
// Main thread only. Depends on the settings, the engine, the theme registry,
// the media source and the camera capture.
#pragma once
#include <cstdint>

// The delays the Random choice draws from, in ms.
constexpr int32_t kRandomSceneDelayShortest = 1000;
constexpr int32_t kRandomSceneDelayLongest = 10000;

int32_t SetSceneChangeMode(int32_t choice);
int32_t SetTransitionMode(int32_t transitionChoice);
int32_t SetFrameRate(int32_t choice);
int32_t SetMediaRate(int32_t choice);
int32_t SetSceneTimer(int32_t seconds);
int32_t SetCharset(int32_t choice);
