// Which decoder of the image library reads a picture, and how large a
// picture its header claims, both found from the file's bytes before the
// library is let at its pixels. Used by the picture-file boundary
// (platform/PictureFile.h); call these inside it, since the library's
// readers run here too.
#pragma once
#include <FreeImage.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// The format by the bytes' content (else by the path's extension),
// FIF_UNKNOWN when the library cannot read it or when its header would make
// the library misread it (see the .cpp).
FREE_IMAGE_FORMAT FindPictureFormat(const uint8_t* bytes, size_t size, const char* path);

// A file's header may claim any size, and the image library allocates what
// it claims before it reads a pixel: a PNG of a few kilobytes can ask for
// gigabytes. Pictures beyond these sides and pixels are not decoded: far
// beyond any camera or scanner picture, and still a decode a desktop
// machine can afford.
constexpr unsigned kLargestPictureSide = 32768;
constexpr unsigned long long kLargestPicturePixels = 256ull << 20;
bool IsPictureSizeDecodable(unsigned width, unsigned height);

enum PictureSides {
  kSidesRead,      // *width and *height are what the decode will allocate
  kSidesNone,      // the format's header gives no size before decoding
  kSidesDamaged,   // the header is cut short or its numbers are impossible
  kSidesUnfilled,  // the file is far too short to hold the pixels it claims
  kSidesUnsafe,    // the library's reader of the format is not safe on a damaged file
};
// The size the header claims, read without decoding a pixel: by our own
// reading of the header for the formats whose readers in the library take
// no header alone (GIF, DDS, SGI, WBMP, JPEG 2000, IFF, Koala) or cannot be
// trusted with a damaged one (TGA, whose format it only guesses), by the
// library's header-only read for the rest; none for MNG, XBM and PICT, which
// are then refused, as are OpenEXR, whose reader can read on forever, and
// JPEG XR, whose reader ends the program on a damaged file.
PictureSides ReadPictureSides(FREE_IMAGE_FORMAT format, const uint8_t* bytes, size_t size, unsigned* width,
                              unsigned* height);

}  // namespace platform
