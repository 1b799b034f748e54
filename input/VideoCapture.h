// The video module: starts and stops camera capture for a dynamic texture and
// sets how often frames are grabbed.
#pragma once

// Sets the grab interval of the running capture; true when a capture is
// running, false (and nothing happens) otherwise.
bool SetVideoGrabInterval(float ms);
