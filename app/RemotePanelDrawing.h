// The remote panel's widgets: every control of app/RemoteControls bound to
// its record and its action, the MIDI controls to their MidiControls record,
// and the menu bar's table as the panel's menus, laid out for the size
// miniRemote. A widget writes the user's choice into its record at once; the
// action it sends runs after the frame (RunRemotePanelActions), so an action
// that resizes or hides the panel never does so in the middle of drawing it.
//
// Each frame records where every drawn control lies, by its outlet's name
// (and the item of a segmented control or an open pop-up menu), so a test
// can click it with a real pointer. A control not drawn in a frame (hidden
// at this size, a menu not open) has no rectangle.
//
// Main thread only. Depends on imgui.h, the delegate's actions and the
// remote panel's state.
#pragma once

namespace platform {
struct Panel;
}

// The panel host's draw and after-frame functions.
void DrawRemotePanel(platform::Panel* panel, void* user);
void RunRemotePanelActions(platform::Panel* panel, void* user);

// Window coordinates of a control drawn in the last frame.
struct ControlRect {
  float x, y, width, height;
};
// item: the segment or menu item, -1 for a control that has none. False when
// the control was not drawn.
bool FindRemoteControlRect(const char* name, int item, ControlRect* rect);
