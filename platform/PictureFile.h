// Picture files from any path, and the one boundary between them and the
// image library.
//
// A user's picture path may name anything (a named pipe, a device, a file of
// any size, a file whose name says JPEG and whose bytes are a DDS texture),
// and the library chooses its reader by the bytes. Its readers are C++, and
// some throw on what a damaged file holds; an exception that left the
// library would end the program, and since the path stays in the settings,
// every launch after it. So a picture is read here whole into memory
// through the non-blocking, regular-file-only read (platform/FileRead.h),
// its format and the sides its header claims are found from those bytes
// before any pixel is decoded, and it is decoded from memory. Every call
// into the library that touches a picture runs inside RunImageLibrary, the
// one place where what the library throws is caught and turned into a
// refused picture.
//
// What no boundary inside a process can stop (a reader that writes past its
// buffers) is kept out of the program by decoding the user's pictures in a
// process of their own (platform/PictureDecoderProcess.h), which runs all of
// this.
//
// A refused picture costs one line on standard output (the same line for
// the same path is said once a run), and the caller treats it as a picture
// that cannot be shown. Any thread.
#pragma once
#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Far beyond any camera photo or scan, and still a read a desktop affords.
constexpr size_t kLargestPictureFileBytes = 512u << 20;

// Runs work(context); true when it returned, false (with a line naming the
// path) when the image library threw from inside it.
bool RunImageLibrary(const char* path, void (*work)(void* context), void* context);
template <typename Work>
bool RunImageLibrary(const char* path, Work work) {
  return RunImageLibrary(path, [](void* context) { (*static_cast<Work*>(context))(); }, &work);
}

// A line about a picture that is not loaded: "Lumivex: the picture <path>
// <why>; not loaded", printed once a run for the same path and reason.
void ReportRefusedPicture(const char* path, const char* why);
// Where the lines go instead, for the picture decoder's own process, which
// hands its refusal back to the program that asked (null: standard output).
typedef void (*RefusedPictureSink)(const char* path, const char* why);
void SetRefusedPictureSink(RefusedPictureSink sink);

struct PictureFile {
  std::vector<uint8_t> bytes;
  FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
  unsigned width = 0, height = 0;  // as the header claims them
};

// Reads the file and its header. False, with a line, when the path names no
// regular file of at most kLargestPictureFileBytes, when the bytes are no
// picture the library reads, or when the header claims a size beyond the
// picture bound, gives no size at all, or more than the file could hold.
// A missing file is refused without a line: a list may name one that was
// removed since. Call it inside RunImageLibrary.
bool OpenPictureFile(const char* path, PictureFile* file);

// Decodes the opened file. A JPEG is decoded at the smallest reduction the
// decoder offers (a half, a quarter, an eighth) that still covers
// targetWidth x targetHeight on both sides (*reduced then set); any other
// format at its full size. Null, with a line, when the decode fails or gives
// a bitmap beyond the picture bound. Call it inside RunImageLibrary.
FIBITMAP* DecodePictureFile(const char* path, const PictureFile& file, int targetWidth, int targetHeight,
                            bool* reduced);

}  // namespace platform
