// Image fixtures made inside the tests with FreeImage, in a scratch folder
// that is removed again.
#pragma once
#include <FreeImage.h>

#include <cstdint>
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

}  // namespace testing_support
