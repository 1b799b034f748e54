// A panel's pointer and keys as synthesised SDL events, queued behind
// what the display sent, so a test decides which of them fall between the
// same two panel frames. The SDL modifier state moves with each Ctrl event
// pushed, as it does when SDL reads a key from the display.
#pragma once
#include "platform/Panel.h"
#include "platform/Window.h"

namespace testing_support {

enum PanelInputKind {
  kPress,      // the pointer to (x, y), then the left button down
  kRelease,    // the pointer to (x, y), then the left button up
  kPointerTo,  // the pointer to (x, y)
  kCtrlDown,
  kCtrlUp,
  kKeyDown,  // the key (an SDL scancode) down, with no modifier held
  kKeyUp,
  kType,  // the key down, the text it types (the key's own letter), the key up
  kFocusLost,  // the keyboard goes to another window
  kLaterFrames,  // delivered together: what follows waits a few frames
};

struct PanelInputStep {
  PanelInputKind kind;
  float x = 0, y = 0;
  // The window the step's events belong to; null: the panel's.
  platform::Window* window = nullptr;
  int key = 0;  // kKeyDown, kKeyUp: its SDL scancode
};

// Delivers the steps to the panel's window and runs the panels' frames
// until every one of them has been taken. Together: the steps between two
// kLaterFrames all reach the panel between the same two frames; apart: each
// step has frames of its own.
void DeliverPanelInput(platform::Panel* panel, const PanelInputStep* steps, int count, bool together);

}  // namespace testing_support
