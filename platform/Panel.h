// Panels: control windows beside the animation, drawn with Dear ImGui.
//
// A panel is a platform window with a GL context and an ImGui context of its
// own (no settings file: the program keeps panel positions itself). Its
// owner draws it through imgui.h alone, in a draw function that the panel
// host calls between the new frame and the render, with the panel's ImGui
// context current. A 1/30 s tick runs every visible panel's widgets while
// the loop turns that often anyway (the animation drawing) or for a short
// while after any event or posted callback reached the program; otherwise,
// with nothing that could change them, it runs them once a second and the
// loop waits in between. The panel is drawn and presented (without waiting
// for the display) only when its picture would differ from the one it
// shows, or when the window lost it (shown, uncovered, resized). The
// context that was current before (the animation's) is current again
// afterwards, so the frame tick never draws into a panel.
//
// Input goes to a panel by the window the event belongs to: a click in the
// animation's window never reaches a panel's widgets, even where the panel
// lies under it. The mouse is tracked from the panel's own events rather than
// from the pointer's global state for that reason, and its events, with the
// Ctrl, Shift and Alt keys as each found them, reach the widgets in the order
// they arrived, however many fall between two frames: each press and release
// has a frame of its own.
//
// A panel is designed in points and drawn in pixels: at the desktop's scale
// (platform/DesktopScale.h), read when the panel is made, its window, its
// font and its widgets' spacing are that many times their size in points,
// and its owner lays its widgets out in pixels, its points times
// GetPanelScale. The font is rasterised at its pixel size, not magnified,
// so the text stays sharp. The pointer's positions and the window's origin
// are pixels as the X server has them, never scaled.
//
// Images are decoded (platform/PanelPicture.h), scaled to the box they are
// shown in and uploaded in the panel's context. A picture that cannot be decoded or
// uploaded leaves the image as it was.
//
// Main thread only. Depends on platform/Window and platform/AppLoop.
#pragma once

#include "platform/PanelPicture.h"
#include "platform/Window.h"

namespace platform {

struct Panel;

constexpr double kPanelTickSeconds = 1.0 / 30.0;

typedef void (*PanelDrawFn)(Panel* panel, void* user);

struct PanelSpec {
  // Title, origin (pixels) and size (points, made pixels at the desktop's
  // scale); a panel is made hidden and its size is its owner's to set, never
  // the user's (the flags are ignored).
  WindowSpec window;
  PanelDrawFn draw = nullptr;
  // Called after each frame of the widgets, presented or not, with the
  // context that was current before the redraw current again: what the widgets chose runs here, so an
  // action never changes the panel in the middle of its own frame.
  PanelDrawFn afterFrame = nullptr;
  void* user = nullptr;
};

// Creates a hidden panel (window, GL and ImGui contexts, the DejaVu Sans
// font, all at the desktop's scale) and starts the redraw tick with the
// first panel. The context current before stays current. Null, with a line
// on standard error, when the window cannot be made.
Panel* CreatePanel(const PanelSpec& spec);
// The panel's ImGui and GL contexts go first, then its window; the tick
// stops with the last panel.
void DestroyPanel(Panel* panel);
// The window behind the panel, for showing, hiding, moving and callbacks.
Window* GetPanelWindow(Panel* panel);

// Pixels per point of the panel, 1 for none; at least 1.
float GetPanelScale(Panel* panel);
// A length in points as the panel's whole pixels.
int GetPanelPixels(Panel* panel, float points);

// Whether one of the panel's text fields has the keyboard, as of the
// panel's last frame: keys typed into the panel are then the field's.
bool IsPanelTakingText(Panel* panel);

// Runs every visible panel's widgets once, presenting those whose picture
// changed; the redraw tick calls it.
void DrawPanels();
// Frames of a panel's widgets since it was made, and of those the ones it
// drew and presented.
long CountPanelFrames(Panel* panel);
long CountPanelPresents(Panel* panel);


struct PanelImage {
  unsigned texture = 0;  // GL name in the panel's context; 0 none
  int width = 0;         // the uploaded size
  int height = 0;
};

// Decodes the picture at path, scales it to the box and uploads it in the
// panel's context, replacing image's texture. 1 done; 0 when the picture
// cannot be read or decoded, or its scaled size exceeds what the context can
// hold: image is then left as it was.
int LoadPanelImage(Panel* panel, const char* path, int boxWidth, int boxHeight, ImageFit fit, PanelImage* image);
// The upload half of it, for pixels decoded elsewhere (DecodePanelPicture,
// on any thread): 1 done; 0 when the context cannot hold them, image then
// left as it was.
int ShowPanelPixels(Panel* panel, const PanelPixels& pixels, ImageFit fit, PanelImage* image);
// Deletes the image's texture; the image shows nothing afterwards.
void ClearPanelImage(Panel* panel, PanelImage* image);

}  // namespace platform
