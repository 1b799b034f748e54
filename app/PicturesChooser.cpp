#include "app/PicturesChooser.h"

#include <cstring>
#include <string>

#include "app/MediaSource.h"
#include "app/PictureFilter.h"
#include "app/RemotePanel.h"
#include "app/ThemeRegistry.h"
#include "engine/Log.h"
#include "platform/Alert.h"
#include "platform/Launch.h"
#include "platform/UserFolders.h"

namespace {

// A newline cannot be part of a name the chooser lets a user pick in
// practice, unlike the chooser's default "|".
const char kSeparator[] = "--separator=\n";
const char* const kExtensions[] = {"jpg", "png", "jpeg", "tif", "tiff", "tga", "gif"};

void StoreChosenPictures(const std::string& output) {
  pictureIndex = -1;
  pictureCount = 0;
  std::memset(userPictures, 0, sizeof userPictures);
  size_t start = 0;
  while (start < output.size() && pictureCount < kMaxUserPictures) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string path = output.substr(start, end - start);
    start = end + 1;
    if (path.empty()) continue;
    if (path.size() > kUserPicturePathSize - 1) {
      LogMessage("Lumivex: the picture path %s is longer than %d bytes and was skipped", path.c_str(),
                 kUserPicturePathSize - 1);
      continue;
    }
    std::memcpy(userPictures[pictureCount], path.c_str(), path.size() + 1);
    pictureCount++;
  }
  if (pictureCount > 0) RequestMediaRefresh();
  currPicture = -1;
  UpdateRemotePicture();
}

void OnChooserEnded(void*, int exitStatus, const std::string& output) {
  // Any other status is a cancel, or a chooser that failed: nothing changes.
  if (exitStatus == 0) StoreChosenPictures(output);
}

}  // namespace

bool ChooseUserPictures() {
  std::string folder = "--filename=" + platform::GetUserFolder("PICTURES", "Pictures") + "/";
  std::string filter = MakePictureFilter(kExtensions, sizeof kExtensions / sizeof kExtensions[0]);
  const char* const argv[] = {"zenity", "--file-selection", "--multiple", kSeparator,
                              "--title=Select pictures...", folder.c_str(), filter.c_str(), nullptr};
  if (platform::LaunchProgram(argv, OnChooserEnded, nullptr) >= 0) return true;
  const char* const buttons[] = {"Ok"};
  platform::ShowAlert("Lumivex", "No file chooser could be started: choosing pictures needs the zenity program",
                      buttons, 1);
  return false;
}
