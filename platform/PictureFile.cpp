#include "platform/PictureFile.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "platform/FileRead.h"
#include "platform/PictureFormat.h"

namespace platform {
namespace {

// The largest reduction of the JPEG decoder (1, 2, 4 or 8) whose result
// still covers the target on both sides.
int ChooseJpegReduction(int width, int height, int targetWidth, int targetHeight) {
  for (int reduction = 8; reduction > 1; reduction /= 2) {
    if (width / reduction >= targetWidth && height / reduction >= targetHeight) return reduction;
  }
  return 1;
}

FIBITMAP* LoadFromBytes(const PictureFile& file, int flags) {
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(file.bytes.data()), (DWORD)file.bytes.size());
  if (!memory) return nullptr;
  FIBITMAP* bitmap = FreeImage_LoadFromMemory(file.format, memory, flags);
  FreeImage_CloseMemory(memory);
  return bitmap;
}

bool CheckPictureBound(const char* path, unsigned width, unsigned height) {
  if (IsPictureSizeDecodable(width, height)) return true;
  char why[160];
  std::snprintf(why, sizeof why, ": %u x %u pixels is more than %u a side or %llu megapixels", width, height,
                kLargestPictureSide, kLargestPicturePixels >> 20);
  ReportRefusedPicture(path, why);
  return false;
}

}  // namespace

bool RunImageLibrary(const char* path, void (*work)(void* context), void* context) {
  // The one place an exception is caught: the library's readers throw (a
  // damaged DDS gives std::bad_array_new_length), our own code never does.
  // What the reader had allocated is lost; the program goes on.
  try {
    work(context);
    return true;
  } catch (const std::exception& thrown) {
    std::string why = std::string("made the image library fail (") + thrown.what() + ")";
    ReportRefusedPicture(path, why.c_str());
  } catch (...) {
    ReportRefusedPicture(path, "made the image library fail");
  }
  return false;
}

namespace {
RefusedPictureSink refusedPictureSink = nullptr;
}  // namespace

void SetRefusedPictureSink(RefusedPictureSink sink) { refusedPictureSink = sink; }

void ReportRefusedPicture(const char* path, const char* why) {
  if (refusedPictureSink) {
    refusedPictureSink(path, why);
    return;
  }
  // A refused picture stays in its list and is asked for again at every
  // change of picture: it is said once, not at each ask.
  static std::mutex mutex;
  static std::set<std::string> said;
  std::string line = std::string("Lumivex: the picture ") + (path ? path : "") + (why[0] == ':' ? "" : " ") + why +
                     "; not loaded";
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!said.insert(line).second) return;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool OpenPictureFile(const char* path, PictureFile* file) {
  file->format = FIF_UNKNOWN;
  file->width = file->height = 0;
  if (!path) return false;
  FileReadOutcome read = ReadRegularFile(path, kLargestPictureFileBytes, &file->bytes);
  if (read == kFileMissing) return false;
  if (read == kFileTooLarge) {
    char why[96];
    std::snprintf(why, sizeof why, "is larger than the %zu MB a picture file may hold", kLargestPictureFileBytes >> 20);
    ReportRefusedPicture(path, why);
    return false;
  }
  if (read != kFileRead) {
    ReportRefusedPicture(path, (std::string("cannot be read: ") + DescribeFileReadOutcome(read)).c_str());
    return false;
  }
  file->format = FindPictureFormat(file->bytes.data(), file->bytes.size(), path);
  if (file->format == FIF_UNKNOWN) {
    ReportRefusedPicture(path, "is no picture the image library reads");
    return false;
  }
  const char* format = FreeImage_GetFormatFromFIF(file->format);
  std::string why;
  PictureSides sides = ReadPictureSides(file->format, file->bytes.data(), file->bytes.size(), &file->width, &file->height);
  if ((sides == kSidesRead || sides == kSidesUnfilled) && !CheckPictureBound(path, file->width, file->height))
    return false;
  switch (sides) {
    case kSidesRead: return true;
    case kSidesNone: why = std::string("is a ") + format + " file, whose size is known only once decoded"; break;
    case kSidesDamaged: why = std::string("is a ") + format + " file whose header is damaged"; break;
    case kSidesUnsafe:
      why = std::string("is a ") + format + " file, a format whose reader is not safe on a damaged file";
      break;
    case kSidesUnfilled: {
      char text[160];
      std::snprintf(text, sizeof text, "is a %s file claiming %u x %u pixels, far more than its %zu bytes hold",
                    format, file->width, file->height, file->bytes.size());
      why = text;
      break;
    }
  }
  ReportRefusedPicture(path, why.c_str());
  return false;
}

FIBITMAP* DecodePictureFile(const char* path, const PictureFile& file, int targetWidth, int targetHeight,
                            bool* reduced) {
  *reduced = false;
  FIBITMAP* bitmap = nullptr;
  // The JPEG decoder takes, in the upper half of the load flags, the size
  // the decoded longer side must reach, and picks the largest reduction
  // that reaches it; the longer side reduced is therefore asked for.
  int width = (int)file.width, height = (int)file.height;
  if (file.format == FIF_JPEG && width > 0 && height > 0) {
    int reduction = ChooseJpegReduction(width, height, targetWidth, targetHeight);
    if (reduction > 1) {
      int longer = (width > height ? width : height) / reduction;
      bitmap = LoadFromBytes(file, JPEG_DEFAULT | longer << 16);
      if (bitmap && (int)FreeImage_GetWidth(bitmap) >= targetWidth && (int)FreeImage_GetHeight(bitmap) >= targetHeight) {
        *reduced = true;
      } else if (bitmap) {
        // A library that reduced further than asked: the full decode keeps
        // the picture's detail.
        FreeImage_Unload(bitmap);
        bitmap = nullptr;
      }
    }
  }
  if (!bitmap) bitmap = LoadFromBytes(file, 0);
  if (!bitmap) {
    ReportRefusedPicture(path, "does not decode");
    return nullptr;
  }
  // The header's sides were checked, but what a reader allocates is its own
  // reading of them.
  if (!FreeImage_HasPixels(bitmap) || !CheckPictureBound(path, FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap))) {
    FreeImage_Unload(bitmap);
    return nullptr;
  }
  return bitmap;
}

}  // namespace platform
