#include "input/VideoCapture.h"

// No camera capture is started by this build yet, so there is never a running
// capture to change.
bool SetVideoGrabInterval(float) { return false; }
