// A panel's input queue (see PanelInput.h). Entries are whole states rather
// than changes, so an entry merged into another, or a queue dropped, never
// leaves a button held that was let go.
#include "platform/PanelInput.h"

#include <imgui.h>

#include <cfloat>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// The bits follow the order of the widgets' MouseDown array, since FeedPanelInput hands bit i to
// MouseDown[i]: right is bit 1 and middle bit 2, the reverse of SDL's numbering. Any other button
// gives 0, so pressing or releasing it leaves the held buttons as they were.
int GetButtonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

uint8_t GetModifiers(Uint16 mod) {
  return (uint8_t)(((mod & KMOD_CTRL) ? kPanelCtrl : 0) | ((mod & KMOD_SHIFT) ? kPanelShift : 0) |
                   ((mod & KMOD_ALT) ? kPanelAlt : 0) | ((mod & KMOD_GUI) ? kPanelSuper : 0));
}

bool IsSameKeyState(const PanelPointer& a, const PanelPointer& b) {
  return std::memcmp(a.keys, b.keys, sizeof a.keys) == 0;
}

bool HasText(const PanelPointer& p) { return p.text[0] != 0; }

// Appends all of the text or none of it, so a UTF-8 character is never cut. With 32 bytes, 20 held
// and 11 more fit along with the ending 0, while 20 and 12 do not.
void AppendText(char* to, const char* text) {
  size_t length = std::strlen(to), more = std::strlen(text);
  if (length + more < (size_t)kPanelTextSize) std::memcpy(to + length, text, more + 1);
}

bool IsSamePlace(const PanelPointer& a, const PanelPointer& b) {
  return a.x == b.x && a.y == b.y && a.inside == b.inside;
}

bool IsSameKeys(const PanelPointer& a, const PanelPointer& b) {
  return a.buttons == b.buttons && a.modifiers == b.modifiers && IsSameKeyState(a, b);
}

// The state the next event starts from: the last one queued, or the shown one.
const PanelPointer& GetLatest(const PanelInput* input) {
  return input->count > 0 ? input->queue[input->count - 1] : input->shown;
}

void Enqueue(PanelInput* input, const PanelPointer& next) {
  const PanelPointer& latest = GetLatest(input);
  // An event that leaves everything as it was takes no entry, such as the repeated key downs of a
  // held key. Wheel steps and text are not held states, so they count even when the rest is equal.
  if (next.wheel == 0 && !HasText(next) && IsSamePlace(next, latest) && IsSameKeys(next, latest)) return;
  if (input->count > 0) {
    PanelPointer& last = input->queue[input->count - 1];
    // The state the last entry started from. Comparing the two shows what that entry itself
    // changed, which decides whether it was purely a move or a wheel step.
    const PanelPointer& before = input->count > 1 ? input->queue[input->count - 2] : input->shown;
    bool noText = !HasText(last) && !HasText(next);
    bool bothMove = noText && last.wheel == 0 && IsSameKeys(last, before) && next.wheel == 0 && IsSameKeys(next, last);
    bool bothWheel = noText && last.wheel != 0 && IsSamePlace(last, before) && IsSameKeys(last, before) &&
                     next.wheel != 0 && IsSamePlace(next, last) && IsSameKeys(next, last);
    if (bothMove || bothWheel || input->count == kPanelInputQueueSize) {
      // The wheel and text are gathered before next overwrites the entry, because they add up
      // while the rest is replaced: two steps of 1 become one entry of 2.
      float wheel = last.wheel + next.wheel;
      char text[kPanelTextSize];
      std::memcpy(text, last.text, sizeof text);
      AppendText(text, next.text);
      last = next;
      last.wheel = wheel;
      std::memcpy(last.text, text, sizeof text);
      return;
    }
  }
  input->queue[input->count++] = next;
}

}  // namespace

void ResetPanelInput(PanelInput* input) { std::memset(input, 0, sizeof *input); }

void QueuePanelInput(PanelInput* input, const SDL_Event& event) {
  // A copy, so the queued or shown state stays intact while the event is applied. Wheel and text
  // belong to a single event and are cleared; position, buttons and keys carry over.
  PanelPointer next = GetLatest(input);
  next.wheel = 0;
  next.text[0] = 0;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      next.x = (float)event.motion.x;
      next.y = (float)event.motion.y;
      next.inside = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The press brings its own position, so a click lands in the right place even with no motion
      // event before it.
      next.x = (float)event.button.x;
      next.y = (float)event.button.y;
      next.inside = true;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        next.buttons |= GetButtonBit(event.button.button);
      } else {
        next.buttons &= ~GetButtonBit(event.button.button);
      }
      break;
    case SDL_MOUSEWHEEL:
      next.wheel = (float)event.wheel.y;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // SDL stamps a key event with the modifiers as that key left them.
      next.modifiers = GetModifiers(event.key.keysym.mod);
      int key = event.key.keysym.scancode;
      // A scancode outside the table still queues its modifiers. Inside it, scancode 21 is bit 5
      // of byte 2.
      if (key >= 0 && key < kPanelKeyCount) {
        uint8_t bit = (uint8_t)(1u << (key & 7));
        if (event.type == SDL_KEYDOWN) {
          next.keys[key >> 3] |= bit;
        } else {
          next.keys[key >> 3] &= (uint8_t)~bit;
        }
      }
      break;
    }
    case SDL_TEXTINPUT:
      std::snprintf(next.text, sizeof next.text, "%s", event.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_ENTER) next.inside = true;
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) next.inside = false;
      // Keys let go in another window (the one a Ctrl+R typed here gave the
      // keyboard to) are never released here: none is held any more.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        next.modifiers = 0;
        std::memset(next.keys, 0, sizeof next.keys);
      }
      break;
    default:
      return;
  }
  Enqueue(input, next);
}

void FeedPanelInput(PanelInput* input, ImGuiIO* io) {
  PanelPointer& shown = input->shown;
  int changedButtons = 0;
  bool moved = false, wheeled = false, keyChanged = false, typed = false, justChangedKey = false;
  float wheel = 0;
  int taken = 0;
  // Each entry is compared with shown, which advances with every entry taken, so the differences
  // are that entry's own. The first entry meets no earlier change and is always taken, so a queue
  // that isn't empty shrinks on every call.
  for (; taken < input->count; taken++) {
    const PanelPointer& next = input->queue[taken];
    bool moves = !IsSamePlace(next, shown);
    // With left held (1), a next state of 3 gives a change of 2 and no release; a next state of 0
    // gives a change of 1, which is a release.
    int changes = next.buttons ^ shown.buttons;
    bool releases = (changes & shown.buttons) != 0;
    bool keys = next.modifiers != shown.modifiers;
    bool keyChanges = !IsSameKeyState(next, shown);
    bool types = HasText(next);
    // For a quick click the press sets bit 1 here, and the release, changing bit 1 again, waits
    // for the next call.
    if (changes & changedButtons) break;
    if (changedButtons && (moves || keys || keyChanges || types || next.wheel != 0)) break;
    if (releases && moved) break;
    if (moves && wheeled) break;
    if (keyChanges && (keyChanged || typed)) break;
    if ((keyChanged || typed) && changes) break;
    // The text a key down types comes in the event right after it.
    if (keyChanged && types && !justChangedKey) break;
    changedButtons |= changes;
    moved = moved || moves;
    wheeled = wheeled || next.wheel != 0;
    keyChanged = keyChanged || keyChanges;
    // Set afresh rather than accumulated: a move between a key down and a text entry clears it,
    // and the text then waits a frame.
    justChangedKey = keyChanges;
    typed = typed || types;
    wheel += next.wheel;
    if (types) io->AddInputCharactersUTF8(next.text);
    shown = next;
  }
  // The steps and text have been handed over through the sum and the character queue; what remains
  // in shown is only what is held.
  shown.wheel = 0;
  shown.text[0] = 0;
  input->count -= taken;
  // The entries left slide to the front, and the ranges may overlap, hence memmove.
  std::memmove(input->queue, input->queue + taken, sizeof(PanelPointer) * input->count);

  for (int i = 0; i < 3; i++) io->MouseDown[i] = (shown.buttons >> i) & 1;
  // A drag that leaves the window keeps its widget.
  if (shown.inside || shown.buttons) {
    io->MousePos = ImVec2(shown.x, shown.y);
  } else {
    // Dear ImGui takes this position as no mouse at all, so nothing stays hovered.
    io->MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  }
  io->MouseWheel = wheel;
  io->KeyCtrl = shown.modifiers & kPanelCtrl;
  io->KeyShift = shown.modifiers & kPanelShift;
  io->KeyAlt = shown.modifiers & kPanelAlt;
  io->KeySuper = shown.modifiers & kPanelSuper;
  // Every key is written each frame, even with nothing queued, so a released key is cleared and a
  // held one stays down.
  for (int key = 0; key < kPanelKeyCount; key++) io->KeysDown[key] = (shown.keys[key >> 3] >> (key & 7)) & 1;
}

}  // namespace platform
