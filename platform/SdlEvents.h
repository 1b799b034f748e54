// Private to the platform layer: the run loop hands SDL's window events to the
// window table.
#pragma once
#include <SDL.h>

namespace platform {

// Routes a window or key event to the window it belongs to; returns true when
// the event was one of a window's.
bool DispatchWindowEvent(const SDL_Event& event);

}  // namespace platform
