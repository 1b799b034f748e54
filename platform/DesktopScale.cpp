// Xft.dpi is looked up through Xlib's own resource matching, the road Xft
// takes, so "Xft*dpi", comments and continued lines read as they do for
// every other program. The numbers are parsed by hand: the C library's
// parsers follow the locale, and under a German one "1.5" would stop at the
// point.
#include "platform/DesktopScale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <string>

#include "platform/DisplayLoss.h"
#include "platform/SdlEvents.h"

namespace platform {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, with a fraction when fractionAllowed, and nothing else but
// spaces around them; false for anything else.
bool ParseNumber(const char* text, bool fractionAllowed, double* value) {
  if (!text) return false;
  while (IsSpace(*text)) text++;
  double number = 0;
  int digits = 0;
  for (; IsDigit(*text); text++, digits++) number = number * 10 + (*text - '0');
  if (fractionAllowed && *text == '.') {
    double place = 0.1;
    for (text++; IsDigit(*text); text++, digits++, place /= 10) number += (*text - '0') * place;
  }
  while (IsSpace(*text)) text++;
  if (digits == 0 || *text != '\0') return false;
  *value = number;
  return true;
}

float HoldScale(double scale) {
  if (scale < kLeastDesktopScale) return kLeastDesktopScale;
  return scale > kGreatestDesktopScale ? kGreatestDesktopScale : (float)scale;
}

// The Xft.dpi entry of the database's text; false when there is none.
bool FindDpi(const char* resources, std::string* dpi) {
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return false;
  char* type = nullptr;
  XrmValue value = {0, nullptr};
  bool found = XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr;
  if (found) dpi->assign(value.addr, value.size > 0 && value.addr[value.size - 1] == '\0' ? value.size - 1 : value.size);
  XrmDestroyDatabase(database);
  return found;
}

// The RESOURCE_MANAGER text of the first screen's root as the server holds
// it now: Xlib's own copy is the one read when the connection opened.
std::string ReadResources(Display* display) {
  std::string text;
  Atom property = XInternAtom(display, "RESOURCE_MANAGER", True);
  if (property == None) return text;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The database is a few kilobytes at most; a megabyte bounds a damaged one.
  if (XGetWindowProperty(display, RootWindow(display, 0), property, 0, 1 << 18, False, XA_STRING, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 8)
    text.assign((const char*)data, count);
  if (data) XFree(data);
  return text;
}

}  // namespace

float ReadDesktopScale(const char* gdkScale, const char* resources) {
  double value = 0;
  if (ParseNumber(gdkScale, false, &value)) return HoldScale(value);
  std::string dpi;
  if (resources && FindDpi(resources, &dpi) && ParseNumber(dpi.c_str(), true, &value))
    return HoldScale(value / kPointsPerInch);
  return kLeastDesktopScale;
}

float GetDesktopScale(Window* window) {
  Display* display = nullptr;
  unsigned long xwindow = 0;
  std::string resources;
  if (GetX11Handles(window, &display, &xwindow) && !IsDisplayLost()) resources = ReadResources(display);
  return ReadDesktopScale(std::getenv("GDK_SCALE"), resources.empty() ? nullptr : resources.c_str());
}

}  // namespace platform
