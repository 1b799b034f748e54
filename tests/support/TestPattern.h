// Known pictures drawn straight into the current viewport, for tests that
// read a frame back (a screenshot, a shared frame) and must find exactly
// what was drawn, the right way up.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Engine;

namespace testing_support {

// Red left of x = 50, green right of it, a blue bottom row, in a viewport of
// w x h pixels at the origin.
void DrawTestPattern(int w, int h);
// The PNG file holds exactly the w x h test pattern (GoogleTest failures).
void ExpectTestPattern(const std::string& pngPath, int w, int h);
// The colour of the file's pixel (x, y), y = 0 at the top; false when the
// file cannot be read or the pixel lies outside it.
bool ReadPngPixel(const std::string& pngPath, int x, int y, int* r, int* g, int* b, int* width = nullptr,
                  int* height = nullptr);
// The whole w x h viewport in one colour of 8-bit channels.
void DrawFlatColour(int w, int h, int r, int g, int b);
// The w x h viewport filled with noise of the seed: a picture no encoder
// packs much below its raw size.
void DrawNoise(int w, int h, unsigned seed);
// The PNG file's pixels as RGB rows, bottom row first (as GL reads them
// back with a pack alignment of 1); empty when it cannot be read.
std::vector<uint8_t> ReadPngRgb(const std::string& pngPath, int* width, int* height);
// The current read buffer's w x h pixels from the origin in that order.
std::vector<uint8_t> ReadFrameRgb(int w, int h);

// A 16x16 RGB sprite in a free slot: black but for an off-centre block
// graded across and up, so that a sprite drawn shifted, squeezed or the
// wrong way round differs from the right one. The slot's lit box is the one
// the loader measures for such a file, also written to litBox; 0 when no
// slot is free.
int MakeRimmedSprite(Engine* e, float litBox[4]);
// Gives the slot the lit box, or the whole texture when whole is true.
void SetLitBox(Engine* e, int slot, const float litBox[4], bool whole);
// Makes the rimmed sprite and has draw(sprite, size) draw it, for a size
// and its negative (a flipped sprite), once with its lit box and once with
// the whole texture, expecting the same picture with the sprite in it
// (GoogleTest failures). The sprite's slot, 0 when it could not be made.
int ExpectALitBoxDrawsLikeTheWholeSprite(
    Engine* e, const std::function<std::vector<uint8_t>(int sprite, float size)>& draw);
// The largest difference of one channel between two pictures of one size.
int LargestChannelDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace testing_support
