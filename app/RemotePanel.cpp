#include "app/RemotePanel.h"

#include "app/LumivexView.h"

// The full-screen and desktop modes are not built yet, so the program is
// always in the normal mode and Escape has nothing to leave.
void UpdateRemotePreview() { escapePressed = 0; }
