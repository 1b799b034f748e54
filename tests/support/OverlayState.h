// The overlay's and the playback settings' start-up values, so each test of
// the on-screen menu starts from the state the program starts with.
#pragma once
#include <cstdint>

// Owned by the settings, the window modes, the registry and the media source.
extern int32_t changeSceneMode, changeSceneDelay, transition, wantedFPS, mediaRate, charset;
extern int32_t useAlternateTexture;
extern float grabRate;
extern uint8_t desktopMode;
extern int32_t liveVideoObject;
extern uint8_t mediaRefresh;
extern int64_t lastMediaRefresh;
extern int currentTheme;

namespace testing_support {

void ResetOverlayState();

}  // namespace testing_support
