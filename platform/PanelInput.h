// Private to the platform layer: a panel's pointer, wheel and keys, queued
// in the order their events arrived and handed to the panel's widgets a
// frame at a time.
//
// Dear ImGui 1.86, as Debian 12 ships it, takes the mouse and the keys as a
// state per frame (its own event queue came a release later), so a press,
// its release and the keys held at each must fall in frames of their own in
// their order: a press and release between two frames (a click, or Escape
// tapped to close a menu), or a Ctrl released before the frame after a
// Ctrl+click, would otherwise be lost or change what the click meant. A
// frame takes the queued changes in order and stops before one that would
// merge with a change it already took: a second change of a button; a move,
// a change of the modifier keys or a wheel step after a button change; a
// release after a move (a held slider sees where the pointer ended); a move
// after a wheel step; a key change after a key or button change or typed
// text; a button change after a key change or typed text; typed text after
// a key change, but for the text that key down types, which shares its
// frame.
//
// Only the panel's own window's events are queued, so a press in another
// window never counts on the panel.
#pragma once

#include <SDL.h>

struct ImGuiIO;

namespace platform {

enum PanelModifier { kPanelCtrl = 1, kPanelShift = 2, kPanelAlt = 4, kPanelSuper = 8 };

// One bit per SDL scancode, as many as the widgets' key table holds.
constexpr int kPanelKeyCount = 512;
// Text one event types: SDL's text event holds at most this, ended by a 0.
constexpr int kPanelTextSize = 32;

// The pointer and the keys as one event left them, with the wheel steps of
// that event.
struct PanelPointer {
  float x, y;         // window coordinates
  bool inside;        // the pointer is over the window
  uint8_t buttons;    // bit i: button i (left, right, middle) held
  uint8_t modifiers;  // PanelModifier bits
  uint8_t keys[kPanelKeyCount / 8];  // bit i: scancode i held
  float wheel;
  char text[kPanelTextSize];  // typed by this event (UTF-8), not held
};

// Enough for every event of a few slow frames: consecutive moves and
// consecutive wheel steps share one entry. When it is full, an event is
// merged into the last entry, which keeps the state right and loses only
// what lay between (and typed text beyond what an entry holds).
constexpr int kPanelInputQueueSize = 64;

struct PanelInput {
  PanelPointer shown;  // what the widgets were last given
  PanelPointer queue[kPanelInputQueueSize];
  int count;
};

// No pointer over the window, nothing held, nothing queued.
void ResetPanelInput(PanelInput* input);
// Queues what a mouse, wheel, key, text or enter/leave event of the panel's
// window changes; other events change nothing.
void QueuePanelInput(PanelInput* input, const SDL_Event& event);
// Gives the widgets the next frame's pointer, buttons, wheel, keys and typed
// text, taking the queued changes that fit one frame.
void FeedPanelInput(PanelInput* input, ImGuiIO* io);

}  // namespace platform
