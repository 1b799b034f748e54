// The claim is taken under a server grab, so two launches at the same moment
// cannot both find the selection free. A copy killed a moment ago may still
// own the selection for the few milliseconds until the server has read its
// connection's end; the wait for its answer watches the owner, and a launch
// that sees the selection go looks again and claims it.
#include "platform/RunningCopy.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Alert.h"

namespace platform {
namespace {

// Often enough that the window comes up as the user looks for it; the tick
// is idle, so it never keeps the loop turning.
constexpr double kRequestLookSeconds = 0.1;
// How long a launch waits for the running copy's answer. Its loop turns at
// least ten times a second, and the tick answers on the next turn, so a
// copy that runs answers well within it even on a loaded machine; a user
// waits no longer for the word that it does not.
constexpr int kAnswerWaitMs = 2000;
constexpr int kAnswerLookMs = 20;
// Looks at the selection before this launch gives up claiming it.
constexpr int kLooks = 20;

struct Claim {
  Display* display = nullptr;  // a connection of our own, open while claimed
  ::Window owner = 0;
  Atom selection = 0;
  Atom toFront = 0;
  Atom answeredCount = 0;
  long answered = 0;  // requests answered so far, in the owner's property
  int tick = -1;
  bool wanted = false;  // a later launch asked, and no handler was there
  MainThreadFn relaunch = nullptr;
  void* relaunchUser = nullptr;
};

void (*claimLookHook)() = nullptr;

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

void OnRequestTick(void*) {
  if (!claim.display) return;
  bool asked = false;
  while (XPending(claim.display)) {
    XEvent e;
    XNextEvent(claim.display, &e);
    if (e.type == ClientMessage && e.xclient.message_type == claim.toFront) asked = true;
  }
  if (asked) {
    // The answer first: it says this copy reads its requests, whether or
    // not its window is there yet.
    claim.answered++;
    XChangeProperty(claim.display, claim.owner, claim.answeredCount, XA_CARDINAL, 32, PropModeReplace,
                    (unsigned char*)&claim.answered, 1);
    XFlush(claim.display);
    claim.wanted = true;
  }
  if (claim.wanted && claim.relaunch) {
    claim.wanted = false;
    std::fprintf(stderr, "Lumivex: launched again; coming to the front\n");
    claim.relaunch(claim.relaunchUser);
  }
}

// What one look at the selection found.
enum Look { kClaimed, kOwned, kFailed };

Look LookOnce(Display* display, Atom selection, ::Window* owner) {
  XGrabServer(display);
  *owner = XGetSelectionOwner(display, selection);
  if (*owner != None) {
    XUngrabServer(display);
    return kOwned;
  }
  if (claimLookHook) claimLookHook();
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

// How the selection's owner took the request to come to the front.
enum Asked { kAnswered, kOwnerGone, kNoAnswer };

struct Owner {
  long pid = 0;  // 0: not named
  std::string host;
};

Asked AskOwner(Display* display, Atom selection, ::Window owner, Atom toFront, Atom answeredCount, Owner* named) {
  // The owner's window may be gone already, and then refuses what follows:
  // counted, not printed.
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(CountRefusedRequest);
  refusedRequests = 0;
  if (!ReadCardinal(display, owner, XInternAtom(display, "_LUMIVEX_PID", False), &named->pid)) named->pid = 0;
  named->host = ReadString(display, owner, XInternAtom(display, "_LUMIVEX_HOST", False));
  // The owner counts the requests it answered. One answered for another
  // launch meanwhile says as much: that copy reads its requests, this one's
  // too.
  long before = 0;
  ReadCardinal(display, owner, answeredCount, &before);
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = owner;
  e.xclient.message_type = toFront;
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)getpid();
  XSendEvent(display, owner, False, NoEventMask, &e);
  XSync(display, False);
  Asked asked = kNoAnswer;
  for (int waited = 0; waited < kAnswerWaitMs && refusedRequests == 0; waited += kAnswerLookMs) {
    usleep(kAnswerLookMs * 1000);
    if (XGetSelectionOwner(display, selection) != owner) break;
    long now = before;
    ReadCardinal(display, owner, answeredCount, &now);
    if (now != before) {
      asked = kAnswered;
      break;
    }
  }
  if (asked == kNoAnswer && (refusedRequests > 0 || XGetSelectionOwner(display, selection) != owner))
    asked = kOwnerGone;
  XSetErrorHandler(previous);
  return asked;
}

void SayRunningCopyAsked(const char* appName, const Owner& owner) {
  if (owner.pid > 0)
    std::fprintf(stderr, "%s is already running (process %ld) on this display: it was asked to come to the front, "
                 "and this launch ends\n", appName, owner.pid);
  else
    std::fprintf(stderr, "%s is already running on this display: it was asked to come to the front, and this "
                 "launch ends\n", appName);
}

void SayRunningCopySilent(const char* appName, const Owner& owner) {
  char text[512];
  if (owner.pid > 0) {
    std::string where = owner.host.empty() || owner.host == ReadHostName() ? "" : " on host " + owner.host;
    std::snprintf(text, sizeof text, "%s is already running on this display (process %ld%s),\nbut it does not answer, "
                  "so this launch ends.\nTo end that copy: kill %ld, then kill -KILL %ld if it is still there.",
                  appName, owner.pid, where.c_str(), owner.pid, owner.pid);
  } else {
    std::snprintf(text, sizeof text, "%s is already running on this display,\nbut it does not answer, so this launch "
                  "ends.\nClose that copy, or end its process, and launch again.", appName);
  }
  const char* buttons[] = {"OK"};
  ShowAlert(appName, text, buttons, 1);
}

}  // namespace

RunningCopyLook HandOverToRunningCopy(const char* appName) {
  if (claim.display) return kNoRunningCopy;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return kNoRunningCopy;
  std::string name = std::string("_") + appName + "_RUNNING_U" + std::to_string((long)getuid());
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
  Atom selection = XInternAtom(display, name.c_str(), False);
  Atom toFront = XInternAtom(display, "_LUMIVEX_TO_FRONT", False);
  Atom answeredCount = XInternAtom(display, "_LUMIVEX_ANSWERED", False);
  // A copy ending as this launch looks lets the selection go, and launches
  // racing for it may take it in turn: each such change is looked at again.
  for (int look = 0; look < kLooks; look++) {
    ::Window owner = 0;
    Look found = LookOnce(display, selection, &owner);
    if (found == kFailed) {
      usleep(kAnswerLookMs * 1000);
      continue;
    }
    if (found == kClaimed) {
      claim.display = display;
      claim.selection = selection;
      claim.toFront = toFront;
      claim.answeredCount = answeredCount;
      claim.tick = AddRepeatingTick(kRequestLookSeconds, OnRequestTick, nullptr);
      SetTickIdle(claim.tick, true);
      return kNoRunningCopy;
    }
    Owner named;
    Asked asked = AskOwner(display, selection, owner, toFront, answeredCount, &named);
    if (asked == kOwnerGone) continue;
    XCloseDisplay(display);
    if (asked == kAnswered) {
      SayRunningCopyAsked(appName, named);
      return kRunningCopyAsked;
    }
    SayRunningCopySilent(appName, named);
    return kRunningCopySilent;
  }
  // The selection changed hands at every look: run without a claim rather
  // than not at all.
  XCloseDisplay(display);
  return kNoRunningCopy;
}

void SetRelaunchHandler(MainThreadFn fn, void* user) {
  claim.relaunch = fn;
  claim.relaunchUser = user;
  if (fn && claim.wanted) OnRequestTick(nullptr);
}

void ReleaseRunningCopyClaim() {
  if (!claim.display) return;
  if (claim.tick >= 0) RemoveRepeatingTick(claim.tick);
  XDestroyWindow(claim.display, claim.owner);
  XSync(claim.display, False);
  XCloseDisplay(claim.display);
  claim = Claim();
}

void SetClaimLookHook(void (*hook)()) { claimLookHook = hook; }

}  // namespace platform
