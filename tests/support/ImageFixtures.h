// Image fixtures made inside the tests with FreeImage, in a scratch folder
// that is removed again.
#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under /tmp, with a trailing '/'; RemoveFolder deletes it and
// everything in it.
std::string MakeScratchFolder();
void RemoveFolder(const std::string& folder);

// A 24-bit picture whose pixel (x, y) (y = 0 at the top) is
// (x * 255 / (w - 1), y * 255 / (h - 1), 77); saved in the given format.
bool SaveGradient(const std::string& path, int width, int height, FREE_IMAGE_FORMAT format);
// Any bitmap, unloaded afterwards.
bool SaveAndUnload(FIBITMAP* bitmap, const std::string& path, FREE_IMAGE_FORMAT format, int flags = 0);
// Writes bytes as a file; reads a whole file (empty when it cannot be read).
bool WriteBytes(const std::string& path, const void* data, size_t size);
std::vector<uint8_t> ReadBytes(const std::string& path);
// A PNG of some 60 bytes whose header claims an 8-bit RGB picture of the
// given size; its one data chunk holds an empty stream.
std::string ClaimingPng(uint32_t width, uint32_t height);
// A DDS file of 184 bytes: the 128-byte header claiming width x height
// (taken as they stand, so 0xfffffff8 is a side of -8 to the image
// library's reader) in DXT1 blocks, and 56 bytes of data.
std::string CraftedDds(uint32_t width, uint32_t height);
// A GIF file of 35 bytes whose logical screen and one image claim
// width x height; its data is 8 bytes, a few pixels' worth.
std::string CraftedGif(uint16_t width, uint16_t height);
// Runs body in a forked child whose address space may grow by at most
// extraBytes, its standard output and error written to outputPath; the
// body's result is the child's exit status, -1 when it did not exit.
int RunWithAddressLimit(size_t extraBytes, const std::string& outputPath, const std::function<int()>& body);

}  // namespace testing_support
