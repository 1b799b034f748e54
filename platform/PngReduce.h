// Large PNG pictures decoded straight to a small size. The image library
// decodes a PNG whole, at full size, whatever it is shown at: a 32768 x 8192
// picture takes 800 MB before it is scaled to a panel's box. Read here one
// row at a time instead, each row's pixels are added into the box's pixel
// they fall in, and each box pixel is the mean of its own: the picture
// costs one of its rows and one row of sums beside the result.
//
// Any thread. Depends on libpng.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Decodes the PNG in bytes to width x height pixels of four bytes (red,
// green, blue, alpha; blue first when blueFirst), top row first, into rows.
// Only a reduction: the sides must be at most the picture's own. True when
// done; false when the file is interlaced, damaged or cut short, or the
// sides are larger than the picture's (rows is then left undefined).
bool DecodePngReduced(const uint8_t* bytes, size_t size, int width, int height, bool blueFirst, uint8_t* rows);

}  // namespace platform
