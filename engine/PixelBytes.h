// In-place byte and pixel operations: byte swaps for the model cache, and the
// channel swap, flip and mirror of pixel rows for uploads and screenshots.
#pragma once
#include <cstdint>

void SwapBytes32(void* p);
void SwapBytes16(void* p);

void SwapRedBlue(uint8_t pixels[], int byteCount, int bytesPerPixel);
void FlipRows(uint8_t pixels[], int width, int rows, int bytesPerPixel);
void MirrorRows(uint8_t pixels[], int width, int rows, int bytesPerPixel);
