// A camera frame into the texture's layout: RGBA, rows packed to width x 4
// bytes whatever the source's row stride, bottom row first as GL reads it.
#pragma once
#include <cstdint>

#include "platform/FrameSource.h"

// out holds width x height x 4 bytes; false (out untouched) for a frame of
// no size, an unknown layout or rows shorter than its width.
bool ConvertVideoFrame(const platform::VideoFrame& frame, uint8_t* out);
