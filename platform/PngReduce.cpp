#include "platform/PngReduce.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

struct Source {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

void ReadFromSource(png_structp png, png_bytep out, png_size_t length) {
  Source* source = static_cast<Source*>(png_get_io_ptr(png));
  if (length > source->size - source->at) png_error(png, "the file ends early");
  std::memcpy(out, source->bytes + source->at, length);
  source->at += length;
}

// The decoder's errors end the decode (back at the setjmp below); its
// warnings are of no use to the user here.
void StopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool DecodePngReduced(const uint8_t* bytes, size_t size, int width, int height, bool blueFirst, uint8_t* rows) {
  if (!bytes || width < 1 || height < 1 || !rows) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  Source source = {bytes, size, 0};
  // What must be freed after a jump back here: plain pointers only, since a
  // jump runs no destructors.
  uint8_t* volatile row = nullptr;
  uint64_t* volatile sums = nullptr;
  uint32_t* volatile columns = nullptr;
  bool done = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &source, ReadFromSource);
    png_read_info(png, info);
    png_uint_32 pictureWidth = 0, pictureHeight = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &pictureWidth, &pictureHeight, &depth, &colour, &interlace, nullptr, nullptr);
    if (interlace == PNG_INTERLACE_NONE && (png_uint_32)width <= pictureWidth && (png_uint_32)height <= pictureHeight) {
      // Every layout becomes 8-bit RGBA.
      png_set_expand(png);
      png_set_strip_16(png);
      if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
      png_set_filler(png, 0xff, PNG_FILLER_AFTER);
      if (blueFirst) png_set_bgr(png);
      png_read_update_info(png, info);
      if (png_get_rowbytes(png, info) == (size_t)pictureWidth * 4) {
        row = static_cast<uint8_t*>(std::malloc((size_t)pictureWidth * 4));
        sums = static_cast<uint64_t*>(std::calloc((size_t)width * 5, sizeof(uint64_t)));
        columns = static_cast<uint32_t*>(std::malloc((size_t)pictureWidth * sizeof(uint32_t)));
      }
      if (row && sums && columns) {
        for (png_uint_32 x = 0; x < pictureWidth; x++) columns[x] = (uint32_t)((uint64_t)x * width / pictureWidth);
        // The picture's rows reach the box's rows in order (every one of
        // them, the box being no taller): one box row is summed at a time.
        int boxRow = 0;
        for (png_uint_32 y = 0; y <= pictureHeight; y++) {
          int next = y < pictureHeight ? (int)((uint64_t)y * height / pictureHeight) : height;
          if (next != boxRow) {
            uint8_t* out = rows + (size_t)boxRow * width * 4;
            for (int x = 0; x < width; x++) {
              uint64_t* cell = sums + (size_t)x * 5;
              uint64_t count = cell[4] ? cell[4] : 1;
              for (int c = 0; c < 4; c++) out[x * 4 + c] = (uint8_t)((cell[c] + count / 2) / count);
            }
            std::memset(sums, 0, (size_t)width * 5 * sizeof(uint64_t));
            boxRow = next;
          }
          if (y == pictureHeight) break;
          png_read_row(png, row, nullptr);
          for (png_uint_32 x = 0; x < pictureWidth; x++) {
            uint64_t* cell = sums + (size_t)columns[x] * 5;
            const uint8_t* pixel = row + (size_t)x * 4;
            cell[0] += pixel[0];
            cell[1] += pixel[1];
            cell[2] += pixel[2];
            cell[3] += pixel[3];
            cell[4]++;
          }
        }
        done = true;
      }
    }
  }
  std::free(row);
  std::free(sums);
  std::free(columns);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return done;
}

}  // namespace platform
