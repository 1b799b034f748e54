// Reads back what a program did to its window, for the end-to-end scripts.
//
//   window_state watch <window id> <seconds>
//       prints "ready" once it listens, then one line per event of the
//       window, in the order the server sent them, until the time is up:
//       "map", "unmap", "property <name> <atom> <atom> ..." (the property's
//       atoms as they are right then; "property <name> deleted").
//   window_state below <window id> <other window id>
//       exits 0 when the first window's top-level frame is below the
//       other's in the stacking order, 1 when it is not.
//   window_state above <window id>
//       asks the window manager to keep the window always on top (the
//       _NET_WM_STATE message a user's "Always on top" sends).
//
// Window ids are decimal or 0x hex, as xdotool prints them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void PrintAtoms(Display* display, Window window, Atom property) {
  char* name = XGetAtomName(display, property);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                                  &data);
  std::printf("property %s", name);
  if (status != Success || type == None) {
    std::printf(" deleted");
  } else if (format == 32) {
    for (unsigned long i = 0; i < count; i++) {
      char* atom = XGetAtomName(display, ((Atom*)data)[i]);
      std::printf(" %s", atom ? atom : "?");
      if (atom) XFree(atom);
    }
  }
  std::printf("\n");
  std::fflush(stdout);
  if (data) XFree(data);
  if (name) XFree(name);
}

int Watch(Display* display, Window window, double seconds) {
  XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify) std::printf("map\n");
      if (event.type == UnmapNotify) std::printf("unmap\n");
      if (event.type == DestroyNotify) {
        std::printf("destroyed\n");
        return 0;
      }
      if (event.type == PropertyNotify && (event.xproperty.atom == state || event.xproperty.atom == type))
        PrintAtoms(display, window, event.xproperty.atom);
      std::fflush(stdout);
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double elapsed = (double)(now.tv_sec - start.tv_sec) + (double)(now.tv_nsec - start.tv_nsec) / 1e9;
    if (elapsed >= seconds) return 0;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval wait = {0, 100000};
    select(fd + 1, &readable, nullptr, nullptr, &wait);
  }
}

// The child of the root that holds the window: its frame under a window
// manager, the window itself without one.
Window TopLevel(Display* display, Window window) {
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  for (;;) {
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
}

int IsStackedBelow(Display* display, Window window, Window other) {
  Window a = TopLevel(display, window), b = TopLevel(display, other);
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 2;
  int ia = -1, ib = -1;
  // Bottom first.
  for (unsigned int i = 0; i < count; i++) {
    if (children[i] == a) ia = (int)i;
    if (children[i] == b) ib = (int)i;
  }
  if (children) XFree(children);
  std::printf("stacking %d %d\n", ia, ib);
  return ia >= 0 && ib >= 0 && ia < ib ? 0 : 1;
}

int KeepAbove(Display* display, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] = (long)XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
  event.xclient.data.l[3] = 2;  // as a user asks
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool watch = argc == 4 && std::strcmp(argv[1], "watch") == 0;
  bool below = argc == 4 && std::strcmp(argv[1], "below") == 0;
  bool above = argc == 3 && std::strcmp(argv[1], "above") == 0;
  if (!watch && !below && !above) {
    std::fprintf(stderr,
                 "usage: window_state watch <window id> <seconds> | below <window id> <other id> | above <window id>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_state: no display\n");
    return 2;
  }
  Window window = (Window)std::strtoul(argv[2], nullptr, 0);
  int status = above   ? KeepAbove(display, window)
               : watch ? Watch(display, window, std::atof(argv[3]))
                       : IsStackedBelow(display, window, (Window)std::strtoul(argv[3], nullptr, 0));
  XCloseDisplay(display);
  return status;
}
