// The file chooser's filter for pictures. Its patterns are matched as they
// stand, case and all, and cameras and phones name their files in upper case
// ("IMG_0001.JPG"): each extension is written so that either case of every
// letter matches.
#pragma once
#include <string>

// "--file-filter=Pictures | *.[jJ][pP][gG] ..." for the given lower-case extensions.
std::string MakePictureFilter(const char* const* extensions, int count);
