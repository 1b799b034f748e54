// Stand-ins for what other parts of the program have not landed yet; each
// goes when its real definition lands.

// The camera capture.
bool SetVideoGrabInterval(float) { return false; }
