// The overlay's and the playback settings' start-up values, so each test of
// the on-screen menu starts from the state the program starts with.
#pragma once
#include "app/AppDelegate.h"
#include "app/MediaSource.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "support/EngineTestContext.h"

namespace testing_support {

void ResetOverlayState();

// An engine on an 800 x 600 window, the overlay at its start-up state and the
// engine clock at 1000 ms.
class OverlayTest : public EngineTest {
 protected:
  void SetUp() override;
};

}  // namespace testing_support
