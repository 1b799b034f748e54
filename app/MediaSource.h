// The media source: where the texture that some themes paint on their models
// comes from (0 Default, a texture the theme names; 1 Live, camera video;
// 2 Pictures, the user's own pictures, one at a time in random order).
//
// Themes never load the media texture themselves: in their change-tick
// branch (mediaRefresh) they call RefreshMediaTexture with the range of
// models to paint, the texture channel and the name of their default
// texture, and the media source puts the current media texture on those
// models. The picture list is filled by the pictures panel and the
// settings; the pictures are decoded by the picture task (PictureLoader.h).
// Main thread only.
#pragma once
#include <cstdint>

enum {
  kMaxUserPictures = 99,
  kUserPicturePathSize = 255,  // 254 bytes and a terminator
};

extern int32_t mediaTexture;     // texture slot of the current media texture; 0 none
extern int32_t liveVideoObject;  // dynamic-texture index of the live video; -1 none
extern int32_t pictureCount;     // 0..99
extern int32_t pictureIndex;     // the picture last requested; -1 none
extern char userPictures[kMaxUserPictures][kUserPicturePathSize];

// -1 queries; 0..2 becomes the source (the Pictures source starts the
// picture task, any other ends it), and the next Update sees a change tick.
// Returns the source.
int SetMediaSource(int source);
// Puts the current media texture on every model of firstModel ..
// lastModel - 1 (slots without a model are skipped) in texture channel
// 0..5: for Default the texture named defaultTexture; for Live the camera's
// texture (the camera is started on the first call); for Pictures the
// picture decoded since the last call, or a request for the next one. Does
// nothing while the engine is not ready; a range outside 0..998 only sets
// mediaTexture to 0.
void RefreshMediaTexture(int firstModel, int lastModel, int channel, const char* defaultTexture);
// Copies a picture path into out (at least 255 bytes) and returns its index:
// the picture last requested, or picture 0 while none was requested or
// with one picture; -1 and an empty string without pictures.
int GetCurrentPicturePath(char* out);
// Program end, before the engine shuts down: joins the picture task and
// stops the camera.
void ShutdownMediaSource();
