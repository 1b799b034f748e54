// Screenshots of the current frame into the user's desktop folder. Not part
// of this build yet: the keys that take one do nothing.
#pragma once

void GrabScene();
