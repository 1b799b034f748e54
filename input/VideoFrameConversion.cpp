// One pass over the frame: each source row is swizzled into the destination
// row that mirrors it vertically, which is the conversion and the row flip
// at once.
#include "input/VideoFrameConversion.h"

#include <cstddef>

bool ConvertVideoFrame(const platform::VideoFrame& frame, uint8_t* out) {
  const int bytesPerPixel = frame.layout == platform::kVideoBGRA ? 4 : frame.layout == platform::kVideoRGB24 ? 3 : 0;
  if (!frame.pixels || !out || bytesPerPixel == 0 || frame.width <= 0 || frame.height <= 0) return false;
  if (frame.bytesPerRow < frame.width * bytesPerPixel) return false;
  const size_t outRow = (size_t)frame.width * 4;
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* s = frame.pixels + (size_t)y * frame.bytesPerRow;
    uint8_t* d = out + (size_t)(frame.height - 1 - y) * outRow;
    if (bytesPerPixel == 4) {
      for (int x = 0; x < frame.width; ++x, s += 4, d += 4) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = s[3];
      }
    } else {
      for (int x = 0; x < frame.width; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
      }
    }
  }
  return true;
}
