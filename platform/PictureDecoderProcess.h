// The user's pictures decoded in a process of their own.
//
// The image library's readers write past their buffers on some damaged
// files and allocate whatever a header claims on others; no check inside
// the program stops either, and since a picture's path stays in the
// settings, a picture that ends the program ends every launch after it. So
// a picture from the user's files is decoded by a small program of ours
// (lumivex-picture-decoder, beside the program's own executable), started
// with an argument vector and nothing inherited but the pipe it answers
// on. It limits its own address space (1 GB) and processor time, reduces
// the picture there to the size its caller needs, and writes back a header
// and the pixels, which are checked here against what was asked for. A
// decoder that crashes, runs out of memory or runs over its time refuses the
// picture with a line (platform/PictureFile.h's ReportRefusedPicture).
//
// One decoder process runs at a time in the whole program, so one picture's
// cost is bounded whatever the file says; a second caller waits for its
// turn. A caller's stop flag, raised and followed by
// InterruptPictureDecodes, ends its decoder at once, or its wait for one.
//
// Any thread but the main one: a decode blocks its caller.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/PanelPicture.h"

namespace platform {

// What the decoder writes on its answer pipe (file descriptor 3): this
// header, then byteCount bytes: the pixels (kAnswerPixels), or the text of
// its refusal (kAnswerRefused; empty for a file that is not there).
constexpr uint32_t kDecoderAnswerMagic = 0x4456564cu;  // "LVVD"
constexpr uint32_t kDecoderAnswerVersion = 1;
constexpr int kDecoderAnswerFd = 3;
enum DecoderAnswerKind : uint32_t { kAnswerPixels = 1, kAnswerRefused = 2 };
struct DecoderAnswerHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t kind;
  uint32_t width;
  uint32_t height;
  uint32_t bytesPerPixel;
  uint64_t byteCount;
};
constexpr size_t kLongestRefusalText = 512;

// The decoder's exit codes besides 0 (answered).
constexpr int kDecoderExitMisused = 64;     // arguments it does not take
constexpr int kDecoderExitNeedsMemory = 70;  // an allocation beyond its limit failed

constexpr unsigned long long kDecoderMemoryBytes = 1ull << 30;
constexpr int kDecoderSeconds = 20;

// The decoder's own limits, set first thing in its main: address space,
// processor time, and no core files. An AddressSanitizer build's shadow
// alone reserves terabytes of address space, so there the decoder bounds
// the sanitizer's allocator instead (decoder/main.cpp).
void LimitPictureDecoder();

enum PictureDecodeOutcome {
  kPictureDecoded,
  kPictureNotDecoded,  // refused, with its line said (or a missing file)
  kPictureAbandoned,   // the caller's stop was raised
};

// A picture for a media texture: at most maxSide a side, bottom row first,
// 1, 3 or 4 bytes a pixel (red first), as LoadImageFile gives it.
struct MediaPixels {
  std::vector<uint8_t> bytes;
  int width = 0, height = 0, bytesPerPixel = 0;
};
PictureDecodeOutcome DecodeMediaPictureApart(const char* path, int maxSide, const std::atomic<bool>* stop,
                                             MediaPixels* pixels);
// A picture for a panel, as DecodePanelPicture gives it.
PictureDecodeOutcome DecodePanelPictureApart(const char* path, int boxWidth, int boxHeight, ImageFit fit,
                                             const std::atomic<bool>* stop, PanelPixels* pixels);

// Ends the decoder, or the wait for one, of every caller whose stop flag is
// raised. Any thread, the main one included; returns at once.
void InterruptPictureDecodes();

// Tests: the program run as the decoder (null: the one beside this
// executable) and its wall-time limit in seconds (0: kDecoderSeconds).
void SetPictureDecoderProgram(const char* path);
void SetPictureDecoderSeconds(int seconds);

}  // namespace platform
