// The remote panel, "Lumivex Remote": the control window beside the
// animation. It mirrors every playback setting (the records of
// app/RemoteControls), shows the current theme's preview and name and, while
// the user's pictures are the media source, the current picture, on a skin
// picture the user cycles through or chooses.
//
// It comes in three sizes, by miniRemote: 0 full, 1 mini (no MIDI
// controls), 2 smallest (only the preview and a few buttons). Each size has
// its own frame, and changing size keeps the panel's top-left corner where
// it is; a stored size outside 0..2 is the full size, so a damaged value can
// never grow the panel.
//
// Skins: 0..10 are the built-in "lumivex_surface%d.png" of the resource
// folder, 11 the user's own picture (userSkin). A skin file that is missing
// leaves the panel without a skin; one that cannot be decoded keeps the skin
// shown before. The same holds for the preview; the picture button keeps its
// picture on any failure.
//
// Keys typed into the panel are the animation's (unless one of its text
// fields has the keyboard), but while the panel is shown it locks the
// on-screen menu, so Space does nothing. Its close button only hides it. The one-second preview tick also
// leaves the full-screen and desktop modes after Escape, whatever the panel's
// size or visibility. Without a panel window (none could be made) the
// controls' records are still kept up to date, and nothing is locked.
//
// Main thread only. Depends on platform/Panel, the delegate, its actions, the
// playback setters, the MIDI menu, the media source and the theme registry.
#pragma once
#include <cstdint>

#include "app/ThemeRegistry.h"
#include "platform/Panel.h"

struct MidiControls;

struct RemoteSize {
  int width, height;
};
constexpr int kRemoteSizeCount = 3;
// In points; the window is that many pixels times the panel's scale.
extern const RemoteSize remoteSizes[kRemoteSizeCount];  // full, mini, smallest
constexpr int kUserSkin = 11;  // the skin that is the user's picture; 0..10 are built in

// What the panel shows besides the controls' records.
struct RemoteOutlets {
  platform::Panel* panel;  // null until CreateRemotePanel
  platform::PanelImage SkinImage;
  platform::PanelImage PreviewArea;
  platform::PanelImage PictureImage;  // the image of the picture button
  char PreviewName[kThemeNameSize];
};
extern RemoteOutlets remoteOutlets;

extern int32_t currTheme;    // the theme the panel shows; -1 forces an update
extern int32_t currPicture;  // the user picture the panel shows; -1 forces one

// The boxes the pictures are shown in, in points; they are decoded at the
// boxes' pixel sizes.
constexpr int kPreviewWidth = 320, kPreviewHeight = 240;
constexpr int kPictureWidth = 160, kPictureHeight = 120;

// Makes the panel's window, hidden, at the full size; sets remotePanel.
// False when no window could be made.
bool CreateRemotePanel();
// The panel's ImGui and GL contexts, then its window; remotePanel is null after.
void DestroyRemotePanel();

// Brings every control up to date, locks the on-screen menu and shows the panel.
void PrepareRemote();
// The kind menus and controller fields as the saved mapping has them, enabled
// only with a MIDI port chosen; a kind of 176 also makes its saved
// controller number the live one.
void PrepareRemoteMidiControls(MidiControls* controls);
// Shows the controls of the size miniRemote and gives the panel that size.
void ResizeRemote();
// The controls of the size miniRemote shown and the others hidden, without
// resizing.
void ShowRemoteControlsForSize();
// The picture file of the skin: userSkin for 11, else the built-in one.
void GetSkinPath(char* out, int size);
// Loads the skin picture behind the controls.
void UpdateSkin();
// Shows the current user picture on the panel (full size only).
void UpdateRemotePicture();
// The one-second tick: Escape handling, then the panel's preview.
void UpdateRemotePreview();
// The size button: full, mini, smallest, full again.
void MiniPlayer();
// The skin button: the next built-in skin, then the user's while it exists.
void SkinSelector();
// Lets the user choose a skin picture in the desktop's file chooser. Without
// a chooser program an alert says so. False when none was opened.
bool OpenSkin();
// The chooser's answer: a path of at most 255 bytes becomes the user's skin
// and is shown; a longer one is refused with a line, since a cut path would
// name another file.
void StoreChosenSkin(const char* path);
