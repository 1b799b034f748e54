// The pictures chooser and the sound settings through stand-in programs on
// PATH: the chooser's arguments (types, message, the user's pictures folder),
// more than 99 chosen files keeping the first 99 and saying so, names that
// hold the separator or a new line, a cancel changing nothing, a path too
// long for its slot skipped, the media refresh, the skin left alone, no
// chooser at all; the skin's own chooser; the sound settings' two programs
// and their alert, and the notice when neither is there.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/DelegateActions.h"
#include "app/MediaSource.h"
#include "app/Notices.h"
#include "app/OnScreenMenu.h"
#include "app/PicturesChooser.h"
#include "app/RemotePanel.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "platform/Alert.h"
#include "platform/Launch.h"
#include "support/OverlayState.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

struct Alerts {
  std::vector<std::string> seen;
};

void OnAlert(const char* title, const char* text, void* user) {
  ((Alerts*)user)->seen.push_back(std::string(title) + ": " + text);
}

// The names of the chooser's filter lets through, the filter given as the
// chooser got it ("--file-filter=NAME | PATTERN PATTERN ..."), matched as
// the chooser matches them: glob patterns, case and all.
std::string FilterFrom(const std::string& args) {
  size_t at = args.find("--file-filter=");
  if (at == std::string::npos) return "";
  size_t end = args.find('\n', at);
  return args.substr(at, end - at);
}

std::vector<std::string> NamesShown(const std::string& filter, const std::vector<std::string>& names) {
  std::vector<std::string> patterns;
  size_t bar = filter.find(" | ");
  std::istringstream words(bar == std::string::npos ? "" : filter.substr(bar + 3));
  for (std::string word; words >> word;) patterns.push_back(word);
  std::vector<std::string> shown;
  for (const std::string& name : names) {
    for (const std::string& pattern : patterns) {
      if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
        shown.push_back(name);
        break;
      }
    }
  }
  return shown;
}

class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lumivex-chooser-XXXXXX";
    folder = mkdtemp(tmpl);
    bin = folder + "/bin";
    none = folder + "/none";
    pictures = folder + "/pictures";
    mkdir(bin.c_str(), 0755);
    mkdir(none.c_str(), 0755);
    mkdir((folder + "/config").c_str(), 0755);
    savedPath = std::getenv("PATH");
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("LUMIVEX_TEST_DIR", folder.c_str(), 1);
    WriteFile(folder + "/config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // The stand-in chooser: records its arguments and answers as zenity
    // does, the fixture's paths (kept apart by NULs) joined by the separator
    // it was given ("|" without one), then a newline.
    WriteScript(bin + "/zenity",
                "printf '%s\\n' \"$@\" > \"$LUMIVEX_TEST_DIR/zenity-args\"\n"
                "sep='|'\n"
                "for a; do case \"$a\" in --separator=*) sep=\"${a#--separator=}\";; esac; done\n"
                "tr '\\000' \"$sep\" < \"$LUMIVEX_TEST_DIR/zenity-output\"\n"
                "echo\n"
                "exit \"$(cat \"$LUMIVEX_TEST_DIR/zenity-status\")\"\n");
    mkdir(pictures.c_str(), 0755);
    platform::SetAlertsHeadless(true);
    platform::SetAlertObserver(OnAlert, &alerts);
    testing_support::ResetOverlayState();
    pictureCount = 0;
    pictureIndex = 3;
    std::memset(userPictures, 0, sizeof userPictures);
    std::strcpy(userSkin, "/skins/mine.png");
    mediaRefresh = 0;
    lastMediaRefresh = 777;
    currPicture = 5;
  }
  void TearDown() override {
    platform::SetAlertObserver(nullptr, nullptr);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
  }
  // Runs the chooser answering with these paths and status.
  void Choose(const std::vector<std::string>& paths, int status) {
    std::string output;
    for (const std::string& p : paths) output += (output.empty() ? "" : std::string(1, '\0')) + p;
    WriteFile(folder + "/zenity-output", output);
    WriteFile(folder + "/zenity-status", std::to_string(status));
    ASSERT_TRUE(ChooseUserPictures());
    WaitForChildren();
  }
  void WaitForChildren() {
    for (int i = 0; i < 3000 && platform::CountLaunchedPrograms() > 0; i++) {
      platform::PollLaunchedPrograms();
      usleep(10000);
    }
    ASSERT_EQ(platform::CountLaunchedPrograms(), 0);
  }
  // Files that exist, as the chooser's answers name.
  std::string Picture(const std::string& name) {
    std::string path = pictures + "/" + name;
    WriteFile(path, "");
    return path;
  }
  std::vector<std::string> Paths(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; i++) paths.push_back(Picture("holiday " + std::to_string(i) + ".jpg"));
    return paths;
  }

  std::string folder, bin, none, pictures, savedPath;
  Alerts alerts;
};

TEST_F(ChooserTest, TheChooserAsksForPicturesInTheUsersFolder) {
  Choose({}, 1);
  std::string args = ReadFile(folder + "/zenity-args");
  for (const std::string& expected :
       {std::string("--file-selection\n"), std::string("--multiple\n"), std::string("--title=Select pictures...\n"),
        "--filename=" + folder + "/Bilder/\n"})
    EXPECT_NE(args.find(expected), std::string::npos) << expected << " in\n" << args;
  // A phone's or a camera's upper-case names are pictures too.
  EXPECT_EQ(NamesShown(FilterFrom(args), {"IMG_0001.JPG", "holiday.jpg", "logo.Png", "a.jpeg", "b.JPEG", "scan.tif",
                                          "scan.TIFF", "c.tga", "d.GIF", "notes.txt", "movie.MP4", "jpg"}),
            (std::vector<std::string>{"IMG_0001.JPG", "holiday.jpg", "logo.Png", "a.jpeg", "b.JPEG", "scan.tif",
                                      "scan.TIFF", "c.tga", "d.GIF"}))
      << FilterFrom(args);
}

// Past 99 the first 99 are kept, and the message box says how many of how
// many.
TEST_F(ChooserTest, MoreThan99PicturesKeepTheFirst99AndSaySo) {
  const struct {
    int chosen;
    const char* said;  // the message's text; "" none
  } cases[] = {{99, ""}, {150, "The first 99 of the 150 chosen pictures were kept"},
               {5000, "The first 99 of the 5000 chosen pictures were kept"}};
  const std::vector<std::string> paths = Paths(5000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    testing_support::ResetOverlayState();
    testing::internal::CaptureStdout();
    Choose(std::vector<std::string>(paths.begin(), paths.begin() + c.chosen), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pictureCount, 99);
    EXPECT_EQ(std::string(userPictures[0]), paths[0]);
    EXPECT_EQ(std::string(userPictures[98]), paths[98]);
    EXPECT_EQ(pictureIndex, -1);
    EXPECT_EQ(mediaRefresh, 1);  // the themes take the new pictures up
    EXPECT_EQ(lastMediaRefresh, 0);
    EXPECT_EQ(currPicture, 0);  // the remote panel took up the first new picture
    EXPECT_STREQ(userSkin, "/skins/mine.png");
    EXPECT_STREQ(messageText, c.said);
    EXPECT_EQ(messageAlpha, *c.said ? 1.0f : 0.0f);
    if (*c.said) {
      EXPECT_NE(out.find(c.said), std::string::npos) << out;
    }
  }
}

// A name may hold any byte but NUL and '/', the separator's too: the answer
// is read against the files that exist, and what names none is dropped with
// a line (zenity prints "(null)" for a name that is not UTF-8).
TEST_F(ChooserTest, NamesHoldingNewLinesOrTheSeparatorAreOnePictureEach) {
  // "d\x1f/e.jpg" beside a file "d": cut at the separator, "d" exists and
  // "/e.jpg" does not; read whole, both are pictures.
  mkdir((pictures + "/d\x1f").c_str(), 0755);
  const std::vector<std::string> chosen = {
      Picture("a.jpg"),  Picture("b\nc.jpg"),        pictures + "/gone.jpg", Picture("f\x1fg.jpg"),
      Picture("h\x1f"),  "(null)",                    Picture("d\x1f/e.jpg"), Picture("d"),
      Picture("bar|and\x01.jpg"), Picture("\x1f\x1f.png"), Picture("line end\n"),
  };
  std::vector<std::string> expected = chosen;
  expected.erase(expected.begin() + 5);
  expected.erase(expected.begin() + 2);
  testing::internal::CaptureStdout();
  Choose(chosen, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::vector<std::string>(userPictures, userPictures + pictureCount), expected);
  for (const char* skipped : {"/gone.jpg names no file", "(null) names no file"})
    EXPECT_NE(out.find(skipped), std::string::npos) << skipped << " in\n" << out;
  EXPECT_STREQ(messageText, "");
}

// The skin's chooser: one picture of the skin types, in the same folder; the
// answer becomes the user's skin, a cancel keeps the skin as it was.
TEST_F(ChooserTest, TheSkinChooserTakesOnePictureAsTheUsersSkin) {
  skin = 4;
  WriteFile(folder + "/zenity-output", "/skins/new one.png\n");
  WriteFile(folder + "/zenity-status", "1");
  ASSERT_TRUE(OpenSkin());
  WaitForChildren();
  EXPECT_EQ(skin, 4);
  EXPECT_STREQ(userSkin, "/skins/mine.png");

  WriteFile(folder + "/zenity-status", "0");
  ASSERT_TRUE(OpenSkin());
  WaitForChildren();
  EXPECT_EQ(skin, 11);
  EXPECT_STREQ(userSkin, "/skins/new one.png");
  std::string args = ReadFile(folder + "/zenity-args");
  for (const std::string& expected :
       {std::string("--file-selection\n"), std::string("--title=Select a picture as a skin\n"),
        "--filename=" + folder + "/Bilder/\n"})
    EXPECT_NE(args.find(expected), std::string::npos) << expected << " in\n" << args;
  EXPECT_EQ(NamesShown(FilterFrom(args), {"SKIN.JPG", "skin.png", "skin.Tif", "skin.jpeg", "skin.gif", "skin.tiff"}),
            (std::vector<std::string>{"SKIN.JPG", "skin.png", "skin.Tif", "skin.jpeg"}))
      << FilterFrom(args);
  EXPECT_EQ(args.find("--multiple"), std::string::npos) << "a skin is one picture";
}

TEST_F(ChooserTest, ACancelChangesNothing) {
  Choose(Paths(3), 0);
  mediaRefresh = 0;
  lastMediaRefresh = 777;
  pictureIndex = 2;
  Choose(Paths(5), 1);
  EXPECT_EQ(pictureCount, 3);
  EXPECT_EQ(pictureIndex, 2);
  EXPECT_EQ(mediaRefresh, 0);
  EXPECT_EQ(lastMediaRefresh, 777);
}

TEST_F(ChooserTest, APathTooLongForItsSlotIsSkippedNotCut) {
  std::string longPath = Picture(std::string(250, 'x') + ".jpg");  // over 254 bytes
  // 254 bytes, the most a slot holds.
  std::string fits = Picture(std::string(254 - pictures.size() - 1 - 4, 'y') + ".jpg");
  ASSERT_EQ(fits.size(), 254u);
  testing::internal::CaptureStdout();
  Choose({Picture("a.jpg"), longPath, fits, Picture("b.png")}, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pictureCount, 3);
  EXPECT_EQ(std::string(userPictures[0]), pictures + "/a.jpg");
  EXPECT_STREQ(userPictures[1], fits.c_str());
  EXPECT_EQ(std::string(userPictures[2]), pictures + "/b.png");
  EXPECT_NE(out.find("was skipped"), std::string::npos) << out;
}

TEST_F(ChooserTest, NothingChosenRequestsNoRefresh) {
  Choose({Picture(std::string(250, 'z') + ".jpg")}, 0);  // too long for a slot
  EXPECT_EQ(pictureCount, 0);
  EXPECT_EQ(mediaRefresh, 0);
}

TEST_F(ChooserTest, WithoutAChooserAnAlertSaysSoAndNothingChanges) {
  Choose(Paths(2), 0);
  setenv("PATH", none.c_str(), 1);
  EXPECT_FALSE(ChooseUserPictures());
  ASSERT_EQ(alerts.seen.size(), 1u);
  EXPECT_NE(alerts.seen[0].find("zenity"), std::string::npos) << alerts.seen[0];
  EXPECT_EQ(pictureCount, 2);
}

TEST_F(ChooserTest, SoundSettingsOpenTheFirstProgramFoundThenTheAlert) {
  const char* record = "echo \"${0##*/} $*\" >> \"$LUMIVEX_TEST_DIR/opened\"\n";
  const struct {
    bool mixer, settings;
    const char* opened;
    const char* notice;
  } cases[] = {
      {true, true, "pavucontrol --tab=2\n", ""},
      {false, true, "gnome-control-center sound\n", ""},
      {false, false, "", "neither pavucontrol nor gnome-control-center is installed"},
  };
  for (const auto& c : cases) {
    std::remove((bin + "/pavucontrol").c_str());
    std::remove((bin + "/gnome-control-center").c_str());
    std::remove((folder + "/opened").c_str());
    if (c.mixer) WriteScript(bin + "/pavucontrol", record);
    if (c.settings) WriteScript(bin + "/gnome-control-center", record);
    // Only the stand-ins, so the machine's own programs never open.
    setenv("PATH", (bin + ":" + none).c_str(), 1);
    setenv("LUMIVEX_TEST_DIR", folder.c_str(), 1);
    alerts.seen.clear();
    ClearPendingNotices();
    OpenSoundPrefs(nullptr);
    WaitForChildren();
    EXPECT_EQ(ReadFile(folder + "/opened"), c.opened);
    std::string notice;
    TakePendingNotice("No sound settings program found", &notice);
    EXPECT_EQ(notice, c.notice);
    EXPECT_EQ(CountPendingNotices(), 0);
    ASSERT_EQ(alerts.seen.size(), 1u);
    EXPECT_EQ(alerts.seen[0], "Lumivex Audio Source: Please restart the app if the input source was changed");
  }
}

}  // namespace
