// The claim is taken under a server grab, so two launches at the same moment
// cannot both find the selection free. A copy killed a moment ago may still
// own it for the few milliseconds until the server has read its connection's
// end: its owner window names its process and host, and a launch that finds
// that process gone waits for the server to let the selection go.
#include "platform/RunningCopy.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/AppLoop.h"
#include "platform/SdlEvents.h"
#include "platform/Window.h"

namespace platform {
namespace {

// Often enough that the window comes up as the user looks for it; the tick
// is idle, so it never keeps the loop turning.
constexpr double kRequestLookSeconds = 0.1;
// How long a launch waits for the server to notice a copy that has ended.
constexpr int kEndedOwnerWaitMs = 3000;

struct Claim {
  Display* display = nullptr;  // a connection of our own, open while claimed
  ::Window owner = 0;
  Atom selection = 0;
  Atom toFront = 0;
  int tick = -1;
  bool wanted = false;  // a later launch asked, and the window was not there
  Window* window = nullptr;
};

Claim claim;

int refusedRequests = 0;

int CountRefusedRequest(Display*, XErrorEvent*) {
  refusedRequests++;
  return 0;
}

std::string ReadHostName() {
  char host[256] = {0};
  if (gethostname(host, sizeof host - 1) != 0) return "";
  return host;
}

bool ReadCardinal(Display* display, ::Window window, Atom property, long* value) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool read = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                 &after, &data) == Success &&
              type == XA_CARDINAL && format == 32 && count == 1;
  if (read) *value = *(long*)data;
  if (data) XFree(data);
  return read;
}

std::string ReadString(Display* display, ::Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, property, 0, 64, False, XA_STRING, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_STRING && format == 8)
    text.assign((const char*)data, count);
  if (data) XFree(data);
  return text;
}

// A process of this host that is gone, or a zombie nobody reaped yet.
bool HasProcessEnded(long pid) {
  if (pid <= 0) return false;
  if (kill((pid_t)pid, 0) != 0) return errno == ESRCH;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  FILE* f = std::fopen(path, "re");
  if (!f) return false;
  char line[512] = {0};
  bool zombie = false;
  if (std::fgets(line, sizeof line, f)) {
    // The state follows the command's closing parenthesis.
    const char* end = std::strrchr(line, ')');
    zombie = end && end[1] == ' ' && end[2] == 'Z';
  }
  std::fclose(f);
  return zombie;
}

::Window MakeOwnerWindow(Display* display) {
  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  attributes.override_redirect = True;
  ::Window w = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                             CopyFromParent, CWOverrideRedirect, &attributes);
  long pid = (long)getpid();
  XChangeProperty(display, w, XInternAtom(display, "_LUMIVEX_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  (unsigned char*)&pid, 1);
  std::string host = ReadHostName();
  XChangeProperty(display, w, XInternAtom(display, "_LUMIVEX_HOST", False), XA_STRING, 8, PropModeReplace,
                  (const unsigned char*)host.data(), (int)host.size());
  return w;
}

void BringToFront(Window* window) {
  ShowWindow(window);
  RaiseWindow(window);
  Display* display = nullptr;
  unsigned long xwindow = 0;
  if (!GetX11Handles(window, &display, &xwindow)) return;
  // Source 2, as pagers send it: the window manager takes it as the user's
  // own wish, where an application's request may be refused as focus
  // stealing.
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = xwindow;
  e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
}

void OnRequestTick(void*) {
  if (!claim.display) return;
  while (XPending(claim.display)) {
    XEvent e;
    XNextEvent(claim.display, &e);
    if (e.type == ClientMessage && e.xclient.message_type == claim.toFront) claim.wanted = true;
  }
  if (claim.wanted && claim.window) {
    claim.wanted = false;
    std::fprintf(stderr, "Lumivex: launched again; coming to the front\n");
    BringToFront(claim.window);
  }
}

// What one look at the selection found.
enum Look { kClaimed, kAsked, kOwnerEnded, kFailed };

Look LookOnce(Display* display, Atom selection, Atom toFront, long* otherPid) {
  XGrabServer(display);
  ::Window owner = XGetSelectionOwner(display, selection);
  if (owner == None) {
    ::Window w = MakeOwnerWindow(display);
    XSetSelectionOwner(display, selection, w, CurrentTime);
    bool owned = XGetSelectionOwner(display, selection) == w;
    XUngrabServer(display);
    XSync(display, False);
    if (!owned) {
      XDestroyWindow(display, w);
      return kFailed;
    }
    claim.owner = w;
    return kClaimed;
  }
  XUngrabServer(display);
  // A window of ours that is gone already refuses what follows: counted,
  // not printed.
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(CountRefusedRequest);
  refusedRequests = 0;
  long pid = 0;
  bool named = ReadCardinal(display, owner, XInternAtom(display, "_LUMIVEX_PID", False), &pid);
  std::string host = ReadString(display, owner, XInternAtom(display, "_LUMIVEX_HOST", False));
  Look look = kAsked;
  if (named && host == ReadHostName() && HasProcessEnded(pid)) {
    look = kOwnerEnded;
  } else {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = owner;
    e.xclient.message_type = toFront;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)getpid();
    XSendEvent(display, owner, False, NoEventMask, &e);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  if (refusedRequests > 0) look = kOwnerEnded;
  *otherPid = named ? pid : 0;
  return look;
}

}  // namespace

bool HandOverToRunningCopy(const char* appName) {
  if (claim.display) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  std::string name = std::string("_") + appName + "_RUNNING_U" + std::to_string((long)getuid());
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
  Atom selection = XInternAtom(display, name.c_str(), False);
  Atom toFront = XInternAtom(display, "_LUMIVEX_TO_FRONT", False);
  long otherPid = 0;
  Look look = kFailed;
  for (int waited = 0; waited <= kEndedOwnerWaitMs; waited += 50) {
    look = LookOnce(display, selection, toFront, &otherPid);
    if (look == kClaimed || look == kAsked) break;
    usleep(50 * 1000);
  }
  if (look == kAsked) {
    XCloseDisplay(display);
    if (otherPid > 0)
      std::fprintf(stderr, "%s is already running (process %ld) on this display: it was asked to come to the front, "
                   "and this launch ends\n", appName, otherPid);
    else
      std::fprintf(stderr, "%s is already running on this display: it was asked to come to the front, and this "
                   "launch ends\n", appName);
    return true;
  }
  if (look != kClaimed) {
    // A copy that ended and whose claim the server keeps: run without one
    // rather than not at all.
    XCloseDisplay(display);
    return false;
  }
  claim.display = display;
  claim.selection = selection;
  claim.toFront = toFront;
  claim.tick = AddRepeatingTick(kRequestLookSeconds, OnRequestTick, nullptr);
  SetTickIdle(claim.tick, true);
  return false;
}

void SetWindowForRelaunch(Window* window) {
  claim.window = window;
  if (window && claim.wanted) OnRequestTick(nullptr);
}

void ReleaseRunningCopyClaim() {
  if (!claim.display) return;
  if (claim.tick >= 0) RemoveRepeatingTick(claim.tick);
  XDestroyWindow(claim.display, claim.owner);
  XSync(claim.display, False);
  XCloseDisplay(claim.display);
  claim = Claim();
}

}  // namespace platform
