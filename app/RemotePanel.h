// The remote panel: the small control window beside the animation. Its
// one-second preview tick also leaves the full-screen and desktop modes after
// Escape. The panel's window and controls are not part of this build yet.
// Main thread only.
#pragma once

// The one-second tick: Escape handling, then the panel's preview.
void UpdateRemotePreview();
