/*
 * Turns one argument list into one decode and one answer. RunPictureDecoder resets the file-wide
 * refusal state, hooks two callbacks that fill it while the decode runs, then sends pixels through
 * WriteAnswer or lets AnswerRefusal turn the gathered state into a text or an exit code. Because
 * that state is shared, two runs must not overlap.
 */
#include "engine/PictureDecoding.h"

#include <FreeImage.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Texture.h"
#include "platform/PanelPicture.h"
#include "platform/PictureDecoderProcess.h"
#include "platform/PictureFile.h"
#include "platform/PictureFormat.h"

namespace {

// The first refusal of this decode: the one the picture's line names.
std::string refusal;
// Whether a reader said an allocation failed: the address-space limit makes
// a claimed size fail there, where it would take gigabytes in the program.
bool allocationFailed = false;

// An empty reason leaves the slot open, so the next one with text is kept.
void KeepRefusal(const char*, const char* why) {
  if (refusal.empty()) refusal = why;
}

// The match ignores case and works on fragments, so "Memory" and "allocation" both count. The flag
// stays set until the next run; other messages are dropped.
void HearLibraryMessage(FREE_IMAGE_FORMAT, const char* message) {
  if (message && (strcasestr(message, "memory") || strcasestr(message, "alloc"))) allocationFailed = true;
}

// A descriptor may take only part of the data: if 4 of 10 bytes go out, the next round offers the
// remaining 6.
bool WriteAll(int fd, const void* data, size_t size) {
  const uint8_t* bytes = (const uint8_t*)data;
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, otherwise the loop could spin without progress.
    if (n <= 0) return false;
    bytes += n;
    size -= (size_t)n;
  }
  return true;
}

bool WriteAnswer(int fd, uint32_t kind, int width, int height, int bytesPerPixel, const void* bytes, size_t size) {
  platform::DecoderAnswerHeader header = {platform::kDecoderAnswerMagic, platform::kDecoderAnswerVersion, kind,
                                          (uint32_t)width, (uint32_t)height, (uint32_t)bytesPerPixel, size};
  return WriteAll(fd, &header, sizeof header) && WriteAll(fd, bytes, size);
}

// A side from the arguments: 1 .. the largest a picture may have.
bool ReadSide(const char* text, int* side) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // Rejects text without digits and trailing characters such as "12px". strtol clamps an
  // overflowing number, so the range test judges that as well.
  if (end == text || *end || value < 1 || value > (long)platform::kLargestPictureSide) return false;
  *side = (int)value;
  return true;
}

// A memory shortage wins over any refusal text and writes nothing: the exit code alone reports it.
// A written refusal counts as an answer, hence 0.
int AnswerRefusal(int fd) {
  if (refusal.size() > platform::kLongestRefusalText) refusal.resize(platform::kLongestRefusalText);
  // A conversion whose allocation failed gives up without a message; the
  // C library's allocator still says why.
  if (allocationFailed || (refusal.empty() && errno == ENOMEM)) return platform::kDecoderExitNeedsMemory;
  WriteAnswer(fd, platform::kAnswerRefused, 0, 0, 0, refusal.data(), refusal.size());
  return 0;
}

}  // namespace

// The code starts as misused, so any argument check that fails falls through to it. argc includes
// the program name.
int RunPictureDecoder(int argc, const char* const* argv, int answerFd) {
  refusal.clear();
  allocationFailed = false;
  platform::SetRefusedPictureSink(KeepRefusal);
  FreeImage_SetOutputMessage(HearLibraryMessage);
  int code = platform::kDecoderExitMisused;
  if (argc == 4 && std::strcmp(argv[1], "media") == 0) {
    int maxSide = 0;
    if (ReadSide(argv[2], &maxSide)) {
      int width = 0, height = 0, bytesPerPixel = 0;
      // Successful calls do not clear errno, so a leftover ENOMEM would make AnswerRefusal report
      // a plain failure as a memory shortage.
      errno = 0;
      uint8_t* pixels = LoadImageFile(argv[3], &width, &height, &bytesPerPixel, maxSide);
      if (pixels) {
        WriteAnswer(answerFd, platform::kAnswerPixels, width, height, bytesPerPixel, pixels,
                    (size_t)width * height * bytesPerPixel);
        code = 0;
      } else {
        code = AnswerRefusal(answerFd);
      }
      std::free(pixels);
    }
  } else if (argc == 6 && std::strcmp(argv[1], "panel") == 0) {
    int width = 0, height = 0;
    bool fill = std::strcmp(argv[4], "fill") == 0;
    if (ReadSide(argv[2], &width) && ReadSide(argv[3], &height) && (fill || std::strcmp(argv[4], "fit") == 0)) {
      platform::PanelPixels pixels;
      errno = 0;
      if (platform::DecodePanelPicture(argv[5], width, height, fill ? platform::kImageFill : platform::kImageFit,
                                       &pixels)) {
        WriteAnswer(answerFd, platform::kAnswerPixels, pixels.width, pixels.height, 4, pixels.rows.data(),
                    pixels.rows.size());
        code = 0;
      } else {
        code = AnswerRefusal(answerFd);
      }
    }
  }
  FreeImage_SetOutputMessage(nullptr);
  platform::SetRefusedPictureSink(nullptr);
  return code;
}
