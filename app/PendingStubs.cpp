// Stand-ins for what other parts of the program have not landed yet; each
// goes when its real definition lands.
#include <cstdint>

// The theme registry.
int currentTheme = -1;
uint8_t mediaRefresh = 1;
int64_t lastMediaRefresh = 0;
void NextTheme(int) {}
int GetCurrentThemeName(char* out) {
  out[0] = ' ';
  out[1] = '\0';
  return currentTheme;
}

// The settings.
int32_t changeSceneMode = 0, changeSceneDelay = 5000, transition = 1, wantedFPS = 60;
int32_t mediaRate = 12000, charset = 0, useAlternateTexture = 0;
float grabRate = 1000.0f;

// The window modes.
uint8_t desktopMode = 0;

// The media source.
int32_t liveVideoObject = -1;
int SetMediaSource(int source) {
  if (source >= 0) useAlternateTexture = source;
  return useAlternateTexture;
}

// The camera capture.
bool SetVideoGrabInterval(float) { return false; }
