#include "support/ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testing_support {

std::string MakeScratchFolder() {
  char pattern[] = "/tmp/lumivex-test-XXXXXX";
  const char* folder = mkdtemp(pattern);
  return folder ? std::string(folder) + "/" : std::string();
}

void RemoveFolder(const std::string& folder) {
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

bool SaveAndUnload(FIBITMAP* bitmap, const std::string& path, FREE_IMAGE_FORMAT format, int flags) {
  if (!bitmap) return false;
  bool saved = FreeImage_Save(format, bitmap, path.c_str(), flags);
  FreeImage_Unload(bitmap);
  return saved;
}

bool SaveGradient(const std::string& path, int width, int height, FREE_IMAGE_FORMAT format) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  if (!bitmap) return false;
  // Written row by row: a call per pixel takes seconds for a photo's size.
  for (int y = 0; y < height; ++y) {
    // FreeImage counts rows from the bottom.
    BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = row + x * 3;
      pixel[FI_RGBA_RED] = (BYTE)(x * 255 / (width > 1 ? width - 1 : 1));
      pixel[FI_RGBA_GREEN] = (BYTE)(y * 255 / (height > 1 ? height - 1 : 1));
      pixel[FI_RGBA_BLUE] = 77;
    }
  }
  return SaveAndUnload(bitmap, path, format);
}

bool WriteBytes(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
  std::fclose(f);
  return bytes;
}

}  // namespace testing_support
