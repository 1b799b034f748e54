#include "app/PicturesChooser.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/MediaSource.h"
#include "app/OnScreenMenu.h"
#include "app/PictureFilter.h"
#include "app/RemotePanel.h"
#include "app/ThemeRegistry.h"
#include "engine/Log.h"
#include "platform/Alert.h"
#include "platform/ChosenFiles.h"
#include "platform/Launch.h"
#include "platform/UserFolders.h"

namespace {

// A name may hold any byte but NUL and '/', so no separator is safe alone:
// the answer is read against the files that exist. The unit separator keeps
// that reading short, since names almost never hold it; a newline, which
// some do, then splits nothing.
const char kSeparator = '\x1f';
const char kSeparatorArgument[] = "--separator=\x1f";
const char* const kExtensions[] = {"jpg", "png", "jpeg", "tif", "tiff", "tga", "gif"};

void StoreChosenPictures(const std::string& output) {
  std::vector<std::string> unresolved;
  std::vector<std::string> chosen = platform::ReadChosenFiles(output, kSeparator, &unresolved);
  for (const std::string& piece : unresolved)
    LogMessage("Lumivex: the chosen picture %s names no file and was skipped", piece.c_str());
  pictureIndex = -1;
  pictureCount = 0;
  std::memset(userPictures, 0, sizeof userPictures);
  for (const std::string& path : chosen) {
    if (pictureCount == kMaxUserPictures) break;
    if (path.size() > kUserPicturePathSize - 1) {
      LogMessage("Lumivex: the picture path %s is longer than %d bytes and was skipped", path.c_str(),
                 kUserPicturePathSize - 1);
      continue;
    }
    std::memcpy(userPictures[pictureCount], path.c_str(), path.size() + 1);
    pictureCount++;
  }
  if (chosen.size() > (size_t)kMaxUserPictures) {
    char text[128];
    std::snprintf(text, sizeof text, "The first %d of the %zu chosen pictures were kept", pictureCount,
                  chosen.size());
    LogMessage("Lumivex: %s", text);
    ShowMessage("Too many pictures", text);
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
  const char* const argv[] = {"zenity", "--file-selection", "--multiple", kSeparatorArgument,
                              "--title=Select pictures...", folder.c_str(), filter.c_str(), nullptr};
  if (platform::LaunchProgram(argv, OnChooserEnded, nullptr) >= 0) return true;
  const char* const buttons[] = {"Ok"};
  platform::ShowAlert("Lumivex", "No file chooser could be started: choosing pictures needs the zenity program",
                      buttons, 1);
  return false;
}
