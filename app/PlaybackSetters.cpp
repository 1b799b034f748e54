#include "app/PlaybackSetters.h"

#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/MediaSource.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "input/VideoCapture.h"

namespace {

// The scheduler raises the change tick again on the next frame.
void RequestRefresh() {
  mediaRefresh = 1;
  lastMediaRefresh = 0;
}

}  // namespace

int32_t SetSceneChangeMode(int32_t choice) {
  if (choice == -1) return changeSceneMode + 1;
  switch (choice) {
    case 0:
      changeSceneMode = -1;
      changeSceneDelay = std::rand() % (kRandomSceneDelayLongest - kRandomSceneDelayShortest + 1) +
                         kRandomSceneDelayShortest;
      break;
    case 1:
      changeSceneMode = 0;
      changeSceneDelay = 5000;
      break;
    case 2:
      changeSceneMode = 1;
      changeSceneDelay = 5000;
      break;
  }
  return changeSceneMode;
}

int32_t SetTransitionMode(int32_t t) {
  if (t != -1) {
    transition = t;
    // Out to the next theme and back, so the new transition is seen at once.
    NextTheme(+1);
    NextTheme(-1);
  }
  return transition;
}

int32_t SetFrameRate(int32_t choice) {
  if (choice == -1) {
    if (wantedFPS < 31) return 0;  // 15 on the desktop reads as Low too
    if (wantedFPS == 60) return 1;
    if (wantedFPS == 1000) return 2;
    return wantedFPS;
  }
  switch (choice) {
    case 0: wantedFPS = desktopMode ? 15 : 30; break;
    case 1: wantedFPS = 60; break;
    case 2: wantedFPS = 1000; break;
  }
  if (engine) {
    engine->SetVerticalSync(wantedFPS == 60);
    engine->SetWantedFps(wantedFPS);
  }
  return wantedFPS;
}

int32_t SetMediaRate(int32_t choice) {
  if (choice == -1) {
    if (mediaRate == 2000) return 2;
    if (mediaRate == 6000) return 1;
    if (mediaRate == 12000) return 0;
    RequestRefresh();
    return mediaRate;
  }
  switch (choice) {
    case 0: mediaRate = 12000; grabRate = 1000.0f; break;
    case 1: mediaRate = 6000; grabRate = 200.0f; break;
    case 2: mediaRate = 2000; grabRate = 35.0f; break;
  }
  if (liveVideoObject != -1) SetVideoGrabInterval(grabRate);
  RequestRefresh();
  return mediaRate;
}

int32_t SetSceneTimer(int32_t seconds) {
  if (seconds == -1) return changeSceneDelay / 1000;
  changeSceneDelay = seconds * 1000;
  return changeSceneDelay;
}

int32_t SetCharset(int32_t c) {
  if (c == -1) return charset;
  if (!engine) {
    charset = c;
    return charset;
  }
  // The overlay fonts are drawn scaled down: mip-mapped they stay smooth,
  // whatever filter the themes use.
  int32_t filter = engine->textureFilter;
  engine->SetTextureFilter(kFilterTrilinear);
  charset = c;
  static const char* const fonts[3] = {"fonta", "fontb", "fontc"};
  if (c >= 0 && c <= 2) engine->LoadFont(fonts[c]);
  engine->SetTextureFilter(filter);
  return charset;
}
