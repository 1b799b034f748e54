// Private to the platform layer: a panel's pointer, wheel and modifier keys,
// queued in the order their events arrived and handed to the panel's widgets
// a frame at a time.
//
// Dear ImGui 1.86, as Debian 12 ships it, takes the mouse as a state per
// frame (its own event queue came a release later), so a press, its release
// and the keys held at each must fall in frames of their own in their order:
// a press and release between two frames, or a Ctrl released before the
// frame after a Ctrl+click, would otherwise be lost or change what the click
// meant. A frame takes the queued changes in order and stops before one that
// would merge with a change it already took: a second change of a button; a
// move, a change of the modifier keys or a wheel step after a button change;
// a release after a move (a held slider sees where the pointer ended); a move
// after a wheel step. What is left waits for the next frame.
//
// Only the panel's own window's events are queued, so a press in another
// window never counts on the panel.
#pragma once

#include <SDL.h>

struct ImGuiIO;

namespace platform {

enum PanelModifier { kPanelCtrl = 1, kPanelShift = 2, kPanelAlt = 4 };

// The pointer and the keys as one event left them, with the wheel steps of
// that event.
struct PanelPointer {
  float x, y;         // window coordinates
  bool inside;        // the pointer is over the window
  uint8_t buttons;    // bit i: button i (left, right, middle) held
  uint8_t modifiers;  // PanelModifier bits
  float wheel;
};

// Enough for every event of a few slow frames: consecutive moves and
// consecutive wheel steps share one entry. When it is full, an event is
// merged into the last entry, which keeps the state right and loses only
// what lay between.
constexpr int kPanelInputQueueSize = 64;

struct PanelInput {
  PanelPointer shown;  // what the widgets were last given
  PanelPointer queue[kPanelInputQueueSize];
  int count;
};

// No pointer over the window, nothing held, nothing queued.
void ResetPanelInput(PanelInput* input);
// Queues what a mouse, wheel, key or enter/leave event of the panel's
// window changes; other events change nothing.
void QueuePanelInput(PanelInput* input, const SDL_Event& event);
// Gives the widgets the next frame's pointer, buttons, wheel and Ctrl,
// Shift and Alt (the other keys stay the back end's), taking the queued
// changes that fit one frame.
void FeedPanelInput(PanelInput* input, ImGuiIO* io);

}  // namespace platform
