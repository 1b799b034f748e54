// The remote panel: the small control window beside the animation. Its
// one-second preview tick also leaves the full-screen and desktop modes after
// Escape, whatever the panel's size or visibility. The panel's window and
// widgets are not part of this build yet (remotePanel stays null), so the
// steps that need them are skipped.
// Main thread only.
#pragma once
#include <cstdint>

extern int32_t currTheme;    // the theme the panel shows; -1 forces an update
extern int32_t currPicture;  // the user picture the panel shows; -1 forces one

// Brings the controls up to date, locks the on-screen menu and shows the panel.
void PrepareRemote();
// Shows the current user picture on the panel.
void UpdateRemotePicture();
// The one-second tick: Escape handling, then the panel's preview.
void UpdateRemotePreview();
