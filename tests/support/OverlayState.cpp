/*
 * Puts the overlay's globals back to fixed values, because they outlive a single test and would
 * carry its changes into the next.
 */
#include "support/OverlayState.h"

#include <cstring>

#include "app/Notices.h"
#include "app/OnScreenMenu.h"

namespace testing_support {

void ResetOverlayState() {
  static const int32_t initialChoice[kMenuRowCount] = {0, 0, 1, 1, 0, 0};
  for (int i = 0; i < kMenuRowCount; i++) onScreenMenu[i].current = initialChoice[i];
  menuVisible = 0;
  menuLocked = 0;
  menuRow = 0;
  overlaySlide = 0;
  overlayNextStep = 0;
  std::memset(messageTitle, 0, sizeof messageTitle);
  std::memset(messageText, 0, sizeof messageText);
  messageAlpha = 0;
  messageScroll = 0;
  ClearPendingNotices();

  changeSceneMode = 0;
  changeSceneDelay = 5000;
  transition = 1;
  wantedFPS = 60;
  mediaRate = 12000;
  grabRate = 1000.0f;
  charset = 0;
  useAlternateTexture = 0;
  desktopMode = 0;
  liveVideoObject = -1;
  mediaRefresh = 0;
  lastMediaRefresh = 5;
}

void OverlayTest::SetUp() {
  // The size must be set before the base SetUp, which opens the window with it.
  width = 800;
  height = 600;
  EngineTest::SetUp();
  ResetOverlayState();
  // The engine is null when the base SetUp failed.
  if (e) e->nowMs = 1000;
}

}  // namespace testing_support
