// The media source's three branches. A texture slot the media code made
// itself (a decoded picture, the live placeholder it loaded) is released
// when the next one replaces it; a texture it found loaded by name belongs
// to whoever loaded it and is never released here.
#include "app/MediaSource.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "app/PictureLoader.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "input/VideoCapture.h"

int32_t mediaTexture = 0;
int32_t liveVideoObject = -1;
int32_t pictureCount = 0;
int32_t pictureIndex = -1;
char userPictures[kMaxUserPictures][kUserPicturePathSize];

namespace {

constexpr int kLastModelIndex = 998;
const char* const kLivePlaceholder = "livehigh";

int ownedMediaTexture = 0;  // the slot the media code made; 0 none

void ReleaseOwnedMediaTexture() {
  if (mediaTexture >= 1 && mediaTexture < kTextureSlotCount && mediaTexture == ownedMediaTexture) {
    engine->DeleteTexture(mediaTexture);
  }
  ownedMediaTexture = 0;
}

void PaintModels(int first, int last, int channel) {
  for (int m = first; m < last; ++m) {
    if (Model* model = engine->GetModel(m)) model->SetTextureChannel(mediaTexture, channel);
  }
}

int PictureListSize() { return pictureCount < 0 ? 0 : pictureCount > kMaxUserPictures ? kMaxUserPictures : pictureCount; }

// With two or more pictures the same one never comes twice in a row.
int ChooseNextPicture() {
  int count = PictureListSize();
  if (count == 1) return 0;
  int next;
  do {
    next = rand() % count;
  } while (next == pictureIndex);
  return next;
}

void SetUpLiveTexture() {
  ReleaseOwnedMediaTexture();
  engine->SetTextureFilter(kFilterLinear);
  bool alreadyLoaded = engine->FindTexture(kLivePlaceholder) >= 0;
  mediaTexture = engine->LoadTexture(kLivePlaceholder, GL_CLAMP, false);
  ownedMediaTexture = alreadyLoaded ? 0 : mediaTexture;
  liveVideoObject = engine->AddDynamicTextureFor(0);
  if (DynamicTexture* live = engine->GetDynamicTexture(liveVideoObject)) {
    live->StartVideo(mediaTexture, grabRate);
    live->SetEnabled(1);
  }
  SetVideoGrabInterval(grabRate);
  engine->SetTextureFilter(kFilterMipmapped);
}

void RefreshLive(int first, int last, int channel) {
  if (liveVideoObject == -1) SetUpLiveTexture();
  if (liveVideoObject < 0) return;
  // Without a placeholder the video had to take a slot of its own.
  DynamicTexture* live = engine->GetDynamicTexture(liveVideoObject);
  int videoSlot = GetVideoTextureSlot();
  if (live && live->videoOn && videoSlot > 0 && videoSlot != mediaTexture) {
    mediaTexture = videoSlot;
    ownedMediaTexture = videoSlot;
  }
  PaintModels(first, last, channel);
}

void RefreshPictures(int first, int last, int channel) {
  if (PictureListSize() < 1) return;
  int width = 0, height = 0, bytesPerPixel = 0;
  if (uint8_t* pixels = TakeDecodedPicture(&width, &height, &bytesPerPixel)) {
    ReleaseOwnedMediaTexture();
    mediaTexture = engine->CreateMemoryTexture(pixels, width, height, bytesPerPixel, GL_REPEAT);
    ownedMediaTexture = mediaTexture;
    PaintModels(first, last, channel);
    std::free(pixels);
    return;
  }
  // A request still being decoded is left to finish; its picture is shown
  // at the next tick.
  if (IsPictureRequestPending()) return;
  pictureIndex = ChooseNextPicture();
  RequestPicture(userPictures[pictureIndex]);
}

}  // namespace

int SetMediaSource(int source) {
  if (source == -1) return useAlternateTexture;
  useAlternateTexture = source;
  if (source == 2) {
    StartPictureTask();
  } else {
    StopPictureTask();
  }
  // The live video object stays until the next refresh sees another source.
  RequestMediaRefresh();
  return useAlternateTexture;
}

void RefreshMediaTexture(int first, int last, int channel, const char* defaultTexture) {
  if (!engine || !engine->ready) return;
  if (first < 0 || last < 0 || first > kLastModelIndex || last > kLastModelIndex) {
    mediaTexture = 0;
    return;
  }
  engine->SetTextureFilter(kFilterMipmapped);
  if (useAlternateTexture != 1 && liveVideoObject != -1) {
    engine->RemoveDynamicTexture(liveVideoObject);
    liveVideoObject = -1;
  }
  switch (useAlternateTexture) {
    case 0:
      mediaTexture = engine->LoadTexture(defaultTexture, GL_REPEAT, false);
      ownedMediaTexture = 0;
      PaintModels(first, last, channel);
      break;
    case 1: RefreshLive(first, last, channel); break;
    case 2: RefreshPictures(first, last, channel); break;
    default: break;
  }
}

int GetCurrentPicturePath(char* out) {
  int count = PictureListSize();
  if (count <= 0) {
    out[0] = '\0';
    return -1;
  }
  // An index left over from a longer list names no picture of this one.
  int index = (count == 1 || pictureIndex < 0 || pictureIndex >= count) ? 0 : pictureIndex;
  std::memcpy(out, userPictures[index], kUserPicturePathSize);
  out[kUserPicturePathSize - 1] = '\0';
  return index;
}

void ShutdownMediaSource() {
  StopPictureTask();
  if (engine && liveVideoObject != -1) engine->RemoveDynamicTexture(liveVideoObject);
  liveVideoObject = -1;
  StopVideoCapture(nullptr);
}
