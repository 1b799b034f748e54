// Stands in for lumivex-picture-decoder (the tests name it with
// SetPictureDecoderProgram). The picture file it is given says what it
// does, by its first word:
//   crash     ends by SIGSEGV
//   sleep     writes its process id into <path>.pid, then sleeps for a minute
//   memory    asks for 3 GB under the decoder's own limits
//   oversized answers with a picture larger than was asked for
//   silent    ends without an answer
//   <other>   answers with a 2 x 2 picture of four bytes a pixel
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/SanitizerBounds.h"
#include "platform/PictureDecoderProcess.h"

namespace {

void Answer(uint32_t width, uint32_t height) {
  platform::DecoderAnswerHeader header = {platform::kDecoderAnswerMagic, platform::kDecoderAnswerVersion,
                                          platform::kAnswerPixels, width, height, 4, (uint64_t)width * height * 4};
  if (write(platform::kDecoderAnswerFd, &header, sizeof header) != (ssize_t)sizeof header) return;
  std::vector<uint8_t> pixels(header.byteCount, 0x80);
  if (write(platform::kDecoderAnswerFd, pixels.data(), pixels.size()) != (ssize_t)pixels.size()) return;
}

}  // namespace

int main(int argc, char** argv) {
  platform::LimitPictureDecoder();
  if (argc < 2) return platform::kDecoderExitMisused;
  const char* path = argv[argc - 1];
  char word[32] = "";
  if (FILE* file = std::fopen(path, "r")) {
    if (std::fscanf(file, "%31s", word) != 1) word[0] = '\0';
    std::fclose(file);
  }
  if (!std::strcmp(word, "crash")) raise(SIGSEGV);
  if (!std::strcmp(word, "sleep")) {
    if (FILE* file = std::fopen((std::string(path) + ".pid").c_str(), "w")) {
      std::fprintf(file, "%d\n", (int)getpid());
      std::fclose(file);
    }
    sleep(60);
  }
  if (!std::strcmp(word, "memory")) {
    size_t size = 3ull << 30;
    char* bytes = (char*)std::malloc(size);
    if (!bytes) _exit(platform::kDecoderExitNeedsMemory);
    std::memset(bytes, 1, size);
    std::free(bytes);
  }
  if (!std::strcmp(word, "oversized")) Answer(5000, 5000);
  else if (std::strcmp(word, "silent") != 0) Answer(2, 2);
  _exit(0);
}
