// The overlay's and the playback settings' start-up values, so each test of
// the on-screen menu starts from the state the program starts with.
#pragma once
#include "app/AppDelegate.h"
#include "app/MediaSource.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"

namespace testing_support {

void ResetOverlayState();

}  // namespace testing_support
