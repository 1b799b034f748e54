// Which decoder of the image library reads a picture file, and how large a
// picture its header claims, both checked before the library is let at it.
// Used by every place that decodes pictures.
#pragma once
#include <FreeImage.h>

namespace platform {

// The file's format by its content (else by its name), FIF_UNKNOWN when the
// library cannot read it or when its header would make the library misread
// it (see the .cpp).
FREE_IMAGE_FORMAT FindReadablePictureFormat(const char* path);

// A file's header may claim any size, and the image library allocates what
// it claims before it reads a pixel: a PNG of a few kilobytes can ask for
// gigabytes. Pictures beyond these sides and pixels are not decoded: far
// beyond any camera or scanner picture, and still a decode a desktop
// machine can afford.
constexpr unsigned kLargestPictureSide = 32768;
constexpr unsigned long long kLargestPicturePixels = 256ull << 20;
bool IsPictureSizeDecodable(unsigned width, unsigned height);
// The size the file's header claims, read without a pixel: 1 when read; 0
// when the library reads this format's header only with its pixels (the
// size is then known once decoded); -1 when the header cannot be read.
int ReadPictureHeaderSize(FREE_IMAGE_FORMAT format, const char* path, unsigned* width, unsigned* height);

}  // namespace platform
