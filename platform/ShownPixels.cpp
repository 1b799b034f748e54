#include "platform/ShownPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/DisplayLoss.h"
#include "platform/SdlEvents.h"
#include "platform/Window.h"

namespace platform {
namespace {

bool requestFailed = false;

int NoteRequestError(Display*, XErrorEvent*) {
  requestFailed = true;
  return 0;
}

// A channel of a pixel, by its mask, scaled to 8 bits: the display's visual
// decides how many bits each channel has and where they sit.
struct Channel {
  unsigned long mask;
  int shift;
  unsigned long top;  // the channel's largest value
};

Channel DescribeChannel(unsigned long mask) {
  Channel c = {mask, 0, 0};
  if (mask == 0) return c;
  while (!((mask >> c.shift) & 1)) c.shift++;
  c.top = mask >> c.shift;
  return c;
}

uint8_t ReadChannel(unsigned long pixel, const Channel& c) {
  if (c.top == 0) return 0;
  return (uint8_t)(((pixel & c.mask) >> c.shift) * 255 / c.top);
}

}  // namespace

bool ReadShownPixels(Window* window, uint8_t* bgr, int width, int height, int pitch) {
  Display* display = nullptr;
  unsigned long xwindow = 0;
  if (!bgr || width <= 0 || height <= 0 || pitch < 3 * width) return false;
  if (IsDisplayLost() || !GetX11Handles(window, &display, &xwindow)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xwindow, &attributes) || attributes.map_state != IsViewable ||
      attributes.width < width || attributes.height < height)
    return false;
  // The display answers a request it cannot serve with an error, which
  // Xlib's default handler would end the program for.
  XSync(display, False);
  requestFailed = false;
  XErrorHandler before = XSetErrorHandler(NoteRequestError);
  XImage* image = XGetImage(display, xwindow, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(before);
  if (!image) return false;
  bool read = !requestFailed && image->width >= width && image->height >= height;
  if (read) {
    Channel red = DescribeChannel(image->red_mask), green = DescribeChannel(image->green_mask),
            blue = DescribeChannel(image->blue_mask);
    for (int y = 0; y < height; y++) {
      uint8_t* row = bgr + (size_t)y * pitch;
      for (int x = 0; x < width; x++) {
        unsigned long pixel = XGetPixel(image, x, y);
        row[3 * x] = ReadChannel(pixel, blue);
        row[3 * x + 1] = ReadChannel(pixel, green);
        row[3 * x + 2] = ReadChannel(pixel, red);
      }
    }
  }
  XDestroyImage(image);
  return read;
}

}  // namespace platform
