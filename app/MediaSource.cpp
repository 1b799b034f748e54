// The media source. The camera and picture loaders are not part of this
// build yet: every source keeps the themes on their default textures, and a
// change of source still gives the themes their change tick.
#include "app/MediaSource.h"

#include <cstring>

#include "app/Settings.h"
#include "app/ThemeRegistry.h"

int32_t mediaTexture = 0;
int32_t liveVideoObject = -1;
int32_t pictureCount = 0;
int32_t pictureIndex = -1;
char userPictures[kMaxUserPictures][kUserPicturePathSize];

int SetMediaSource(int source) {
  if (source == -1) return useAlternateTexture;
  useAlternateTexture = source;
  RequestMediaRefresh();
  return useAlternateTexture;
}

void RefreshMediaTexture(int, int, int, const char*) {}

int GetCurrentPicturePath(char* out) {
  if (pictureIndex < 0 || pictureIndex >= pictureCount || pictureIndex >= kMaxUserPictures) {
    out[0] = '\0';
    return -1;
  }
  std::memcpy(out, userPictures[pictureIndex], kUserPicturePathSize);
  out[kUserPicturePathSize - 1] = '\0';
  return pictureIndex;
}
