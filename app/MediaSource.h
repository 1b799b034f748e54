// The media source: where the texture that some themes paint on their models
// comes from (0 Default, a texture the theme names; 1 Live, camera video;
// 2 Pictures, the user's own pictures), and the user's picture list.
//
// The picture list is filled by the pictures panel and the settings; the
// change tick (mediaRefresh) tells the themes when to take a new texture.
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

// -1 queries; any other value becomes the source, and the next Update sees a
// change tick. Returns the source.
int SetMediaSource(int source);
// Puts the current media texture on models first .. last - 1, channel 0..5,
// or the theme's default texture for the Default source.
void RefreshMediaTexture(int firstModel, int lastModel, int channel, const char* defaultTexture);
// Copies the path of the picture last shown into out (at least 255 bytes);
// returns its index, or -1 (out empty) when none.
int GetCurrentPicturePath(char* out);
