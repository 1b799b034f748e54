#include "support/ImageFixtures.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testing_support {
namespace {

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::string BigEndian32(uint32_t v) {
  return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

std::string PngChunk(const std::string& type, const std::string& data) {
  return BigEndian32((uint32_t)data.size()) + type + data + BigEndian32(Crc32(type + data));
}

}  // namespace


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

// Runs body in a child whose address space may grow by at most extraBytes
// beyond what it holds at the fork, so an allocation larger than that fails
// there (the sanitizer build stops on it). The child's standard output goes
// to outputPath, and its standard error with it. The body's result is the child's exit status; -1 when it
// did not exit.
int RunWithAddressLimit(size_t extraBytes, const std::string& outputPath, const std::function<int()>& body) {
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(outputPath.c_str(), "w", stdout)) _exit(90);
    if (dup2(fileno(stdout), fileno(stderr)) < 0) _exit(90);
    long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%ld", &pages) != 1) _exit(91);
    fclose(statm);
    rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = (rlim_t)pages * sysconf(_SC_PAGESIZE) + extraBytes;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(92);
    // What the code under test lets escape must end the child here: caught
    // by the test framework instead, the child would go on running the rest
    // of the suite as a second copy of it.
    int result = 93;
    try {
      result = body();
    } catch (...) {
      std::printf("the body threw\n");
    }
    fflush(stdout);
    _exit(result);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG of some 60 bytes whose header claims an 8-bit RGB picture of the
// given size; its one data chunk holds an empty stream.
std::string ClaimingPng(uint32_t width, uint32_t height) {
  std::string header = BigEndian32(width) + BigEndian32(height) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + PngChunk("IEND", "");
}

std::string CraftedDds(uint32_t width, uint32_t height) {
  std::string dds(184, '\0');
  auto put = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) dds[at + i] = (char)(value >> (8 * i));
  };
  dds.replace(0, 4, "DDS ");
  put(4, 124);
  put(8, 0x1007);  // caps, height, width, pixel format
  put(12, height);
  put(16, width);
  put(76, 32);    // the pixel format's size
  put(80, 0x4);   // compressed
  dds.replace(84, 4, "DXT1");
  put(108, 0x1000);  // a texture
  return dds;
}

std::string CraftedGif(uint16_t width, uint16_t height) {
  auto le16 = [](uint16_t v) { return std::string{(char)(v & 0xff), (char)(v >> 8)}; };
  std::string gif = "GIF89a" + le16(width) + le16(height) + std::string("\x00\x00\x00", 3);
  gif += "," + le16(0) + le16(0) + le16(width) + le16(height) + std::string(1, '\0');
  gif += std::string("\x02\x08\x84\x8f\xa9\xcb\xed\x0f\xa3\x9c\x00;", 12);
  return gif;
}

}  // namespace testing_support
