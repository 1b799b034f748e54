// What the picture decoder's process runs, from any bytes: each input is put
// in an anonymous in-memory file, read through /proc/self/fd, and decoded
// twice as the program asks for it (a media picture, a panel's box), each
// answer written into another in-memory file (AddressSanitizer checks every
// byte the write reads) and checked as the program checks it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/PictureDecoding.h"
#include "platform/PictureDecoderProcess.h"

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= (size_t)n;
  }
  return true;
}

// Runs the decoder on path and checks its answer against the bounds asked for.
void DecodeAndCheck(const std::vector<std::string>& arguments, unsigned maxWidth, unsigned maxHeight) {
  int answer = memfd_create("answer", 0);
  if (answer < 0) return;
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  int code = RunPictureDecoder((int)argv.size(), argv.data(), answer);
  if (code != 0 && code != platform::kDecoderExitNeedsMemory) abort();
  off_t size = lseek(answer, 0, SEEK_END);
  if (code == 0) {
    std::vector<uint8_t> bytes((size_t)size);
    if (size < (off_t)sizeof(platform::DecoderAnswerHeader) || pread(answer, bytes.data(), bytes.size(), 0) != size)
      abort();
    platform::DecoderAnswerHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.magic != platform::kDecoderAnswerMagic || header.byteCount != bytes.size() - sizeof header) abort();
    if (header.kind == platform::kAnswerPixels) {
      unsigned bpp = header.bytesPerPixel;
      if (bpp != 1 && bpp != 3 && bpp != 4) abort();
      if (header.width < 1 || header.height < 1 || header.width > maxWidth || header.height > maxHeight) abort();
      if (header.byteCount != (uint64_t)header.width * header.height * bpp) abort();
    } else if (header.kind != platform::kAnswerRefused || header.byteCount > platform::kLongestRefusalText) {
      abort();
    }
  } else if (size != 0) {
    abort();  // no answer beside the want of memory
  }
  close(answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("image", 0);
  if (fd < 0) return 0;
  if (WriteAll(fd, data, size)) {
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    // A small side keeps the rescale of huge declared sizes cheap.
    DecodeAndCheck({"decoder", "media", "256", path}, 256, 256);
    DecodeAndCheck({"decoder", "panel", "96", "40", size % 2 ? "fit" : "fill", path}, 96, 40);
  }
  close(fd);
  return 0;
}
