/*
 * Answers questions about an X window by running command-line tools and judging them by their
 * text, bytes or exit status. The two readers go through ReadCommand: ReadXFrame searches the text
 * for labels, while CaptureXWindow decodes a binary dump into packed RGB through ReadBigEndian and
 * ReadChannel. The input helpers only start a command and report whether it exited with zero. No
 * state is kept between calls.
 */
#include "support/XServerTools.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestEnvironment.h"

namespace testing_support {

namespace {

// The exit status is dropped, so a failed command shows only as empty or short output, which
// callers must check.
std::string ReadCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A missing label gives 0, the same as a real zero, so ReadXFrame first checks that one label is
// present.
int ReadField(const std::string& text, const char* label) {
  size_t at = text.find(label);
  return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + std::string(label).size());
}

uint32_t ReadBigEndian(const std::string& bytes, size_t offset) {
  const unsigned char* p = (const unsigned char*)bytes.data() + offset;
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// A channel of a pixel scaled to 0..255 by its mask.
uint8_t ReadChannel(uint32_t pixel, uint32_t mask) {
  // An empty mask has no set bit, so the shift loop below would never end.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) shift++;
  uint32_t value = (pixel & mask) >> shift, top = mask >> shift;
  // With a 5-bit mask top is 31, so a value of 16 becomes 16 * 255 / 31 = 131.
  return (uint8_t)(value * 255 / top);
}

}  // namespace

bool HasXServerTools(std::string* missing) {
  const char* const tools[] = {"xwininfo", "xwd", "xdotool"};
  return FindPrograms(tools, 3, missing);
}

bool ReadXFrame(unsigned long window, XFrame* frame) {
  std::string info = ReadCommand("xwininfo -id " + std::to_string(window) + " 2>/dev/null");
  if (info.find("Absolute upper-left X:") == std::string::npos) return false;
  frame->x = ReadField(info, "Absolute upper-left X:");
  frame->y = ReadField(info, "Absolute upper-left Y:");
  frame->width = ReadField(info, "\n  Width:");
  frame->height = ReadField(info, "\n  Height:");
  frame->viewable = info.find("Map State: IsViewable") != std::string::npos;
  return true;
}

bool CaptureXWindow(unsigned long window, XImage8* image) {
  std::string dump = ReadCommand("xwd -silent -id " + std::to_string(window) + " 2>/dev/null");
  // The header fields read below end at byte 80, so past this check they all lie inside the dump.
  if (dump.size() < 100) return false;
  uint32_t headerSize = ReadBigEndian(dump, 0);
  uint32_t format = ReadBigEndian(dump, 8), width = ReadBigEndian(dump, 16), height = ReadBigEndian(dump, 20);
  uint32_t byteOrder = ReadBigEndian(dump, 28), bitsPerPixel = ReadBigEndian(dump, 44);
  uint32_t bytesPerLine = ReadBigEndian(dump, 48);
  uint32_t masks[3] = {ReadBigEndian(dump, 56), ReadBigEndian(dump, 60), ReadBigEndian(dump, 64)};
  uint32_t colours = ReadBigEndian(dump, 76);
  // Pixels start after the header and the colour table of 12 bytes an entry: 256 colours add 3072
  // bytes.
  size_t data = headerSize + (size_t)colours * 12;
  // ZPixmap at 32 bits a pixel: what a 24-bit TrueColor server gives.
  if (format != 2 || bitsPerPixel != 32 || dump.size() < data + (size_t)bytesPerLine * height) return false;
  image->width = (int)width;
  image->height = (int)height;
  image->rgb.assign((size_t)width * height * 3, 0);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      // Source rows advance by bytesPerLine, which may include padding; the output rows are
      // packed.
      const unsigned char* p = (const unsigned char*)dump.data() + data + (size_t)y * bytesPerLine + x * 4;
      // Header fields are big-endian, but pixels follow the image's own byte order, where 0 means
      // least significant byte first.
      uint32_t pixel = byteOrder == 0 ? (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                                            (uint32_t)p[3] << 24
                                      : (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
      uint8_t* out = &image->rgb[((size_t)y * width + x) * 3];
      for (int c = 0; c < 3; c++) out[c] = ReadChannel(pixel, masks[c]);
    }
  return true;
}

bool ClickAt(unsigned long window, int x, int y) {
  std::string target = window ? "--window " + std::to_string(window) + " " : "";
  std::string command = "xdotool mousemove " + target + std::to_string(x) + " " + std::to_string(y) +
                        " click 1 >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool FocusXWindow(unsigned long window) {
  return std::system(("xdotool windowfocus " + std::to_string(window) + " >/dev/null 2>&1").c_str()) == 0;
}

bool TypeKeys(unsigned long window, const char* keys) {
  // --sync waits for the focus change before any key is sent; names separated by spaces are typed
  // in turn.
  std::string command = "xdotool windowfocus --sync " + std::to_string(window) + " key --clearmodifiers " +
                        std::string(keys) + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace testing_support
