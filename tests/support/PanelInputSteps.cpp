/*
 * Turns a list of input steps into SDL events on the queue, then runs the application loop and the
 * panels' frames so that they get taken. DeliverPanelInput finds the SDL window id of each step
 * and lets the Push helpers build the events, counting them as it goes. That count tells RunFrames
 * how many panel frames to draw. Steps delivered together pile up until a kLaterFrames step or the
 * end of the list; delivered apart, the queue is pumped after each step.
 */
#include "support/PanelInputSteps.h"

#include <SDL.h>

#include "platform/AppLoop.h"
#include "platform/SdlEvents.h"

namespace testing_support {
namespace {

// SDL's mouse events carry whole pixels, so the casts here and in PushLeftButton drop the
// fraction: x = 10.9 arrives as 10.
void PushMotion(uint32_t windowId, float x, float y) {
  SDL_Event event = {};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = windowId;
  event.motion.x = (int)x;
  event.motion.y = (int)y;
  SDL_PushEvent(&event);
}

void PushLeftButton(uint32_t windowId, bool down, float x, float y) {
  SDL_Event event = {};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = windowId;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = (int)x;
  event.button.y = (int)y;
  SDL_PushEvent(&event);
}

void PushCtrl(uint32_t windowId, bool down) {
  // This replaces the whole modifier state, so releasing Ctrl also clears any other modifier that
  // was set.
  SDL_SetModState(down ? KMOD_LCTRL : KMOD_NONE);
  SDL_Event event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = windowId;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = SDL_SCANCODE_LCTRL;
  event.key.keysym.sym = SDLK_LCTRL;
  event.key.keysym.mod = down ? KMOD_LCTRL : KMOD_NONE;
  SDL_PushEvent(&event);
}

void PushKey(uint32_t windowId, int scancode, bool down) {
  SDL_Event event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = windowId;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = (SDL_Scancode)scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode((SDL_Scancode)scancode);
  event.key.keysym.mod = KMOD_NONE;
  SDL_PushEvent(&event);
}

void PushText(uint32_t windowId, char letter) {
  SDL_Event event = {};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = windowId;
  // The zeroed event already holds the terminator after this one character.
  event.text.text[0] = letter;
  SDL_PushEvent(&event);
}

void PushFocusLost(uint32_t windowId) {
  SDL_Event event = {};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = windowId;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
}

// Hands the pushed events to their windows, then runs enough panel frames
// for each of them to have had a frame of its own.
void RunFrames(int events) {
  // One pump takes the whole batch, and the frames follow: a single press is two events, hence
  // four frames.
  platform::PumpApplication();
  for (int i = 0; i < events + 2; i++) platform::DrawPanels();
}

}  // namespace

void DeliverPanelInput(platform::Panel* panel, const PanelInputStep* steps, int count, bool together) {
  uint32_t panelId = SDL_GetWindowID(platform::GetSdlWindow(platform::GetPanelWindow(panel)));
  int pending = 0;
  for (int i = 0; i < count; i++) {
    const PanelInputStep& step = steps[i];
    uint32_t id = step.window ? SDL_GetWindowID(platform::GetSdlWindow(step.window)) : panelId;
    switch (step.kind) {
      case kPress:
      case kRelease:
        // The motion goes first so that the pointer is already at the step's position when the
        // button changes.
        PushMotion(id, step.x, step.y);
        PushLeftButton(id, step.kind == kPress, step.x, step.y);
        pending += 2;
        break;
      case kPointerTo:
        PushMotion(id, step.x, step.y);
        pending++;
        break;
      case kCtrlDown:
      case kCtrlUp:
        PushCtrl(id, step.kind == kCtrlDown);
        pending++;
        break;
      case kKeyDown:
      case kKeyUp:
        PushKey(id, step.key, step.kind == kKeyDown);
        pending++;
        break;
      case kType:
        PushKey(id, step.key, true);
        PushText(id, (char)SDL_GetKeyFromScancode((SDL_Scancode)step.key));
        PushKey(id, step.key, false);
        pending += 3;
        break;
      case kFocusLost:
        PushFocusLost(id);
        pending++;
        break;
      case kLaterFrames:
        break;
    }
    // A kLaterFrames step pushes nothing itself, yet with nothing pending it still gives the panel
    // two frames.
    if (!together || step.kind == kLaterFrames) {
      RunFrames(pending);
      pending = 0;
    }
  }
  // Delivers what was queued after the last kLaterFrames; when nothing is pending it only adds two
  // idle frames.
  RunFrames(pending);
}

}  // namespace testing_support
