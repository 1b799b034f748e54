// Pictures for the panels, decoded and scaled to the box they are shown in,
// apart from their upload, so that a user's picture (the remote's skin, the
// picture being shown) can be decoded in the picture decoder's process
// (platform/PictureDecoderProcess.h) and only the small result uploaded on
// the main thread. The decode goes through the
// picture-file boundary (platform/PictureFile.h); a JPEG is decoded reduced
// to what the box shows, a large PNG is reduced row by row as it is decoded
// (platform/PngReduce.h), and any other picture is scaled down before it is
// widened to four bytes a pixel, so a large picture costs its decode and
// little more.
//
// Any thread. Depends on platform/PictureFile and platform/PngReduce.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// How a picture is brought to its box: stretched over all of it, or scaled
// to fit inside it with its proportions kept.
enum ImageFit { kImageFill, kImageFit };

// A decoded picture at its shown size: rows top first, four bytes a pixel in
// the image library's order (blue first on this machine).
struct PanelPixels {
  std::vector<uint8_t> rows;
  int width = 0;
  int height = 0;
};

// Decodes the picture at path and scales it to the box. False (pixels
// emptied) when the picture cannot be read, is refused, or its shown size is
// beyond any texture's.
bool DecodePanelPicture(const char* path, int boxWidth, int boxHeight, ImageFit fit, PanelPixels* pixels);

}  // namespace platform
