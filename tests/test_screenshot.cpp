// Screenshots: the frame just drawn, from the back buffer, as a PNG that
// decodes to what was drawn, for any viewport width; and the screenshot key's
// road: the desktop folder, the file's number, the save on the worker, the
// sound and the flash, and the shots that are refused or fail to be written
// (a file-size limit stands in for a full disk).
#include <FreeImage.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/OnScreenMenu.h"
#include "app/Screenshot.h"
#include "engine/Engine.h"
#include "engine/FilePaths.h"
#include "platform/Alert.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"
#include "support/PumpLoop.h"
#include "support/TestPattern.h"
#include "support/WaitFor.h"

namespace {

class ScreenshotTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    width = 203;
    height = 64;
    EngineTest::SetUp();
    folder = testing_support::MakeScratchFolder();
  }
  void TearDown() override {
    testing_support::RemoveFolder(folder);
    EngineTest::TearDown();
  }
  void DrawPattern(int w, int h) { testing_support::DrawTestPattern(w, h); }
  std::string folder;
};

TEST_F(ScreenshotTest, AnOddWidthViewportDecodesToThePatternDrawn) {
  for (int w : {201, 200, 199, 197}) {
    SCOPED_TRACE(w);
    const int h = 61;
    DrawPattern(w, h);
    // Saved before the frame is presented, as the controller does.
    std::string path = folder + "shot" + std::to_string(w) + ".png";
    ASSERT_EQ(e->SaveScreenshot(path.c_str()), 1);
    testing_support::ExpectTestPattern(path, w, h);
  }
}

TEST_F(ScreenshotTest, ReportsAFileThatWasNotWritten) {
  DrawPattern(100, 50);
  EXPECT_EQ(e->SaveScreenshot((folder + "no/such/folder/shot.png").c_str()), 0);
  glViewport(0, 0, 0, 0);
  EXPECT_EQ(e->SaveScreenshot((folder + "empty.png").c_str()), 0);
}

TEST_F(ScreenshotTest, WithoutAPathTheFirstFreeNumberInTheResourceFolder) {
  std::string bundle = folder + "bundle";
  std::filesystem::create_directories(bundle + "/Contents/Resources");
  ASSERT_EQ(e->SetResourcePaths(bundle.c_str()), 1);
  DrawPattern(64, 32);
  ASSERT_TRUE(testing_support::WriteBytes(bundle + "/Contents/Resources/screen1.png", "x", 1));
  EXPECT_EQ(e->SaveScreenshot(nullptr), 1);
  EXPECT_TRUE(std::filesystem::exists(bundle + "/Contents/Resources/screen2.png"));
}

// The key's road: GrabScene asks, the present hook reads the next drawn
// frame, the worker writes it and the loop's posted callback reports it.
// HOME and the configuration folder are the test's own.
class GrabSceneTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (HasFatalFailure()) return;
    SaveVariable("HOME");
    SaveVariable("XDG_CONFIG_HOME");
    setenv("HOME", (folder + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "config").c_str(), 1);
    desktop = folder + "home/Desktop/";
    e->overlayHook = [](Engine* engine) {
      testing_support::DrawTestPattern(engine->viewportWidth, engine->viewportHeight);
    };
    e->presentHook = TakeRequestedScreenshot;
    screenshotRequested = 0;
    messageTitle[0] = 0;
  }
  void TearDown() override {
    FinishScreenshots();
    if (!numbered.empty()) testing_support::RemoveFolder(numbered);
    FreeScreenshotSound();
    for (auto& [name, value] : saved) {
      if (value.first) {
        setenv(name.c_str(), value.second.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    ScreenshotTest::TearDown();
  }
  void SaveVariable(const char* name) {
    const char* value = std::getenv(name);
    saved.push_back({name, {value != nullptr, value ? value : ""}});
  }
  void NameDesktop(const std::string& line) {
    std::filesystem::create_directories(folder + "config");
    ASSERT_TRUE(testing_support::WriteBytes(folder + "config/user-dirs.dirs", line.data(), line.size()));
  }
  void Shoot() {
    GrabScene();
    DrawFrame();
    AwaitSaves();
  }
  void DrawFrame() {
    testing_support::FakeClock::now += 30;
    e->RenderFrame();
  }
  void AwaitSaves() {
    EXPECT_TRUE(testing_support::PumpUntil([] { return CountScreenshotsSaving() == 0; })) << "a save never ended";
  }
  std::vector<std::string> ListDesktop() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(desktop, error))
      names.push_back(entry.path().filename().string());
    return names;
  }
  bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  std::string desktop;
  std::string numbered;  // a desktop of numbered files, in memory when it can be
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

TEST_F(GrabSceneTest, TakesTheFirstFreeNumber) {
  struct Case {
    std::vector<int> present;
    int next;
  } cases[] = {{{1, 2, 3}, 4}, {{2}, 1}, {{}, 1}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(desktop);
    std::filesystem::create_directories(desktop);
    for (int n : c.present)
      ASSERT_TRUE(testing_support::WriteBytes(desktop + "Lumivex" + std::to_string(n) + ".png", "x", 1));
    char path[kPathFieldSize];
    ASSERT_EQ(ChooseScreenshotPath(desktop, path, nullptr), 1);
    EXPECT_EQ(std::string(path), desktop + "Lumivex" + std::to_string(c.next) + ".png");
  }
}

// Whatever is under a name takes its number, and is never opened: a file
// the user cannot read, a link that points nowhere, a pipe (whose open
// would wait for a writer for ever). Asked in a child, so a wait ends in
// its alarm instead of holding the run.
TEST_F(GrabSceneTest, AnythingUnderANameTakesItsNumberWithoutBeingOpened) {
  struct Case {
    const char* what;
    std::function<int(const std::string&)> make;
  } cases[] = {
      {"an unreadable file", [](const std::string& p) { return mknod(p.c_str(), S_IFREG | 0, 0); }},
      {"a link to nothing", [](const std::string& p) { return symlink("nowhere", p.c_str()); }},
      {"a pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(desktop);
    std::filesystem::create_directories(desktop);
    ASSERT_EQ(c.make(desktop + "Lumivex1.png"), 0);
    pid_t child = fork();
    if (child == 0) {
      alarm(5);
      char path[kPathFieldSize];
      _exit(ChooseScreenshotPath(desktop, path, nullptr) == 1 && desktop + "Lumivex2.png" == path ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

// A file of the user's that comes under the number while the shot is being
// saved stays as it is: the shot goes to the next free number.
int WriteAfterTheUsersFile(const ScreenshotFrame& frame, const char* path, int* error) {
  std::string name(path);
  if (name.size() >= 12 && name.compare(name.size() - 12, 12, "Lumivex1.png") == 0)
    testing_support::WriteBytes(name, "the user's", 10);
  return WriteScreenshotFile(frame, path, error);
}

TEST_F(GrabSceneTest, AFileThatCameUnderTheNumberMeanwhileIsNeverReplaced) {
  writeScreenshot = WriteAfterTheUsersFile;
  testing::internal::CaptureStdout();
  Shoot();
  std::string printed = testing::internal::GetCapturedStdout();
  writeScreenshot = WriteScreenshotFile;
  std::vector<uint8_t> users = testing_support::ReadBytes(desktop + "Lumivex1.png");
  EXPECT_EQ(std::string(users.begin(), users.end()), "the user's");
  EXPECT_NE(printed.find("Screenshot saved: " + desktop + "Lumivex2.png\n"), std::string::npos) << printed;
  testing_support::ExpectTestPattern(desktop + "Lumivex2.png", width, height);
  EXPECT_EQ(ListDesktop().size(), 2u);
}

// No thread can be started for the save (here every new thread asks for a
// stack larger than the address space, which no cached stack of an earlier
// thread can stand in for): the shot is refused and said so, and the program
// goes on.
TEST_F(GrabSceneTest, AWorkerThatCannotStartRefusesTheShot) {
  e->presentHook = [](Engine* engine) {
    pthread_attr_t before, huge;
    pthread_getattr_default_np(&before);
    pthread_getattr_default_np(&huge);
    pthread_attr_setstacksize(&huge, (size_t)1 << 46);
    pthread_setattr_default_np(&huge);
    TakeRequestedScreenshot(engine);
    pthread_setattr_default_np(&before);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&before);
  };
  testing::internal::CaptureStdout();
  Shoot();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Screenshot not saved: no thread could be started to save it"), std::string::npos)
      << printed;
  EXPECT_EQ(std::string(messageTitle), "Screenshot not saved");
  EXPECT_EQ(CountScreenshotsSaving(), 0);
  EXPECT_TRUE(ListDesktop().empty());
  // With room again, the next shot is saved.
  e->presentHook = TakeRequestedScreenshot;
  Shoot();
  EXPECT_TRUE(Exists(desktop + "Lumivex1.png"));
}

TEST_F(GrabSceneTest, TheNextDrawnFrameIsSavedThenFlashed) {
  GrabScene();
  // Nothing is taken until a frame is drawn.
  EXPECT_FALSE(Exists(desktop + "Lumivex1.png"));
  testing::internal::CaptureStdout();
  DrawFrame();
  AwaitSaves();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Screenshot saved: " + desktop + "Lumivex1.png"), std::string::npos) << printed;
  // The missing folder was made; the file holds the frame before the flash.
  testing_support::ExpectTestPattern(desktop + "Lumivex1.png", width, height);
  EXPECT_EQ(e->fadeActive, 1);
  EXPECT_EQ(e->fadeColor[3], 1.0f);
  EXPECT_EQ(e->fadeStep, -0.08f);
  // The flash's first frame steps it; a second shot while it runs gives a
  // second file and leaves the running flash alone.
  DrawFrame();
  float alpha = e->fadeColor[3];
  EXPECT_LT(alpha, 1.0f);
  Shoot();
  EXPECT_TRUE(Exists(desktop + "Lumivex2.png"));
  EXPECT_LT(e->fadeColor[3], 1.0f);
  EXPECT_EQ(screenshotRequested, 0);
}

// A writer that holds every save back until released, and one that takes
// its time, standing in for the encoder on a large frame.
std::atomic<bool> savesReleased{true};
int WriteWhenReleased(const ScreenshotFrame& frame, const char* path, int* error) {
  while (!savesReleased.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return WriteScreenshotFile(frame, path, error);
}
int WriteSlowly(const ScreenshotFrame& frame, const char* path, int* error) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return WriteScreenshotFile(frame, path, error);
}

// Shots taken while the ones before are still being saved: each its own
// number and its own frame; one past the saves the worker holds is refused.
TEST_F(GrabSceneTest, ShotsTakenWhileOthersAreSavedGetNumbersOfTheirOwn) {
  e->overlayHook = [](Engine* engine) {
    testing_support::DrawNoise(engine->viewportWidth, engine->viewportHeight, (unsigned)engine->frameCount);
  };
  static std::vector<std::vector<uint8_t>> frames;
  frames.clear();
  e->presentHook = [](Engine* engine) {
    frames.push_back(testing_support::ReadFrameRgb(engine->viewportWidth, engine->viewportHeight));
    TakeRequestedScreenshot(engine);
  };
  savesReleased = false;
  writeScreenshot = WriteWhenReleased;
  testing::internal::CaptureStdout();
  for (int n = 1; n <= kMaxScreenshotsSaving + 1; n++) {
    GrabScene();
    DrawFrame();
  }
  EXPECT_EQ(CountScreenshotsSaving(), kMaxScreenshotsSaving);
  EXPECT_EQ(std::string(messageTitle), "Screenshot not saved");
  EXPECT_EQ(std::string(messageText), "the shots before it are still being saved");
  savesReleased = true;
  AwaitSaves();
  std::string printed = testing::internal::GetCapturedStdout();
  writeScreenshot = WriteScreenshotFile;
  ASSERT_EQ(frames.size(), (size_t)kMaxScreenshotsSaving + 1);
  for (int n = 1; n <= kMaxScreenshotsSaving; n++) {
    SCOPED_TRACE(n);
    std::string path = desktop + "Lumivex" + std::to_string(n) + ".png";
    EXPECT_NE(printed.find("Screenshot saved: " + path + "\n"), std::string::npos) << printed;
    int w = 0, h = 0;
    std::vector<uint8_t> saved = testing_support::ReadPngRgb(path, &w, &h);
    EXPECT_EQ(testing_support::LargestChannelDifference(saved, frames[n - 1]), 0);
  }
  EXPECT_EQ(ListDesktop().size(), (size_t)kMaxScreenshotsSaving);
}

// The close path's: a save still being written when the program ends is
// finished, and its line printed, before the end goes on.
TEST_F(GrabSceneTest, FinishingWaitsForTheSavesStillBeingWritten) {
  writeScreenshot = WriteSlowly;
  testing::internal::CaptureStdout();
  GrabScene();
  DrawFrame();
  FinishScreenshots();
  std::string printed = testing::internal::GetCapturedStdout();
  writeScreenshot = WriteScreenshotFile;
  EXPECT_NE(printed.find("Screenshot saved: " + desktop + "Lumivex1.png\n"), std::string::npos) << printed;
  testing_support::ExpectTestPattern(desktop + "Lumivex1.png", width, height);
  EXPECT_EQ(CountScreenshotsSaving(), 0);
  // The program is going: no flash is started for it.
  EXPECT_EQ(e->fadeActive, 0);
}

// A write that does not end (a hung network folder) holds the close a few
// seconds at most, and the shot is said not to be saved; a shot asked for
// whose frame never came is said so too.
TEST_F(GrabSceneTest, FinishingGivesUpOnAWriteThatDoesNotEndAndSaysSo) {
  savesReleased = false;
  writeScreenshot = WriteWhenReleased;
  testing::internal::CaptureStdout();
  GrabScene();
  DrawFrame();
  GrabScene();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(FinishScreenshots());
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string printed = testing::internal::GetCapturedStdout();
  savesReleased = true;
  EXPECT_TRUE(testing_support::PumpUntil([] { return CountScreenshotsSaving() == 0; }));
  writeScreenshot = WriteScreenshotFile;
  EXPECT_NE(printed.find("Screenshot not saved: the program ended before " + desktop + "Lumivex1.png was written\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Screenshot not saved: the program ended before the frame was drawn\n"), std::string::npos)
      << printed;
  // Bounded, not timed: the close's wait is seconds, a hung write's for ever.
  EXPECT_LT(waited, 60.0);
  EXPECT_EQ(screenshotRequested, 0);
  // A later shot gets a worker of its own.
  Shoot();
  EXPECT_TRUE(Exists(desktop + "Lumivex1.png") || Exists(desktop + "Lumivex2.png"));
}

// The close's lost shot is told where the user looks as well, in an alert
// once the close is over: a program started from a menu has no terminal
// for its lines. A close that lost none shows none.
TEST_F(GrabSceneTest, AShotTheCloseCouldNotSaveIsToldInAnAlert) {
  std::vector<std::string> alerts;
  platform::SetAlertObserver(
      [](const char* title, const char* text, void* user) {
        ((std::vector<std::string>*)user)->push_back(std::string(title) + ": " + text);
      },
      &alerts);
  savesReleased = false;
  writeScreenshot = WriteWhenReleased;
  testing::internal::CaptureStdout();
  GrabScene();
  DrawFrame();
  WindowWillClose(true);
  EXPECT_TRUE(alerts.empty()) << "an alert inside the close";
  TellLostScreenshotsAfterClose();
  savesReleased = true;
  EXPECT_TRUE(testing_support::PumpUntil([] { return CountScreenshotsSaving() == 0; }));
  writeScreenshot = WriteScreenshotFile;
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Screenshot not saved: the program ended before " + desktop + "Lumivex1.png was written");

  Shoot();
  WindowWillClose(true);
  TellLostScreenshotsAfterClose();
  testing::internal::GetCapturedStdout();
  platform::SetAlertObserver(nullptr, nullptr);
  EXPECT_EQ(alerts.size(), 1u) << alerts.back();
}

// Past the limit a write fails as on a full disk (EFBIG, the signal that
// would end the process ignored): the first write of the PNG is cut short,
// the next refused.
TEST_F(GrabSceneTest, AWriteThatFailsLeavesNoFileSaysWhyAndKeepsTheNumberFree) {
  e->overlayHook = [](Engine* engine) {
    testing_support::DrawNoise(engine->viewportWidth, engine->viewportHeight, 7);
  };
  struct rlimit unlimited;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  struct rlimit small = {4096, unlimited.rlim_max};
  void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  testing::internal::CaptureStdout();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Shoot();
  setrlimit(RLIMIT_FSIZE, &unlimited);
  std::string printed = testing::internal::GetCapturedStdout();
  std::signal(SIGXFSZ, handler);
  std::string why = "cannot write " + desktop + "Lumivex1.png: " + std::strerror(EFBIG);
  EXPECT_NE(printed.find("Screenshot not saved: " + why + "\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Screenshot saved"), std::string::npos) << printed;
  EXPECT_EQ(std::string(messageTitle), "Screenshot not saved");
  EXPECT_EQ(std::string(messageText), why);
  EXPECT_EQ(e->fadeActive, 0);
  EXPECT_EQ(screenshotSound, nullptr);
  // Neither the file nor the temporary one it was written as is left.
  EXPECT_TRUE(ListDesktop().empty()) << ListDesktop()[0];

  Shoot();
  EXPECT_TRUE(Exists(desktop + "Lumivex1.png"));
  EXPECT_GT(std::filesystem::file_size(desktop + "Lumivex1.png"), (uintmax_t)small.rlim_cur);
}

TEST_F(GrabSceneTest, NothingIsAskedWithoutAReadyEngine) {
  e->ready = 0;
  GrabScene();
  EXPECT_EQ(screenshotRequested, 0);
  e->ready = 1;
  engine = nullptr;
  GrabScene();
  EXPECT_EQ(screenshotRequested, 0);
  engine = e;
}

TEST_F(GrabSceneTest, TheUserDirsListNamesTheDesktop) {
  NameDesktop("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  Shoot();
  EXPECT_TRUE(Exists(folder + "home/Schreibtisch/Lumivex1.png"));
  EXPECT_FALSE(Exists(desktop));
}

TEST_F(GrabSceneTest, AShotThatCannotBeSavedHasNoSoundNoFlashAndSaysWhy) {
  const std::string home = folder + "home";
  struct Case {
    const char* what;
    std::string desktopLine;
    std::string reason;
  } cases[] = {
      // Root may write anywhere but here.
      {"unwritable", "XDG_DESKTOP_DIR=\"/proc\"\n", "cannot write /proc/Lumivex1.png"},
      {"too long", "XDG_DESKTOP_DIR=\"" + folder + std::string(300, 'x') + "\"\n",
       "the desktop folder's path is too long"},
      {"a file", "XDG_DESKTOP_DIR=\"$HOME/plain\"\n", home + "/plain is a file, not a folder"},
      {"a link to nothing", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n",
       home + "/Desktop is a link to " + folder + "gone/Desktop, which does not exist"},
      {"under a file", "XDG_DESKTOP_DIR=\"$HOME/plain/Desktop\"\n", home + "/plain is a file, not a folder"},
  };
  std::filesystem::create_directories(home);
  ASSERT_TRUE(testing_support::WriteBytes(home + "/plain", "x", 1));
  ASSERT_EQ(symlink((folder + "gone/Desktop").c_str(), (home + "/Desktop").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameDesktop(c.desktopLine);
    messageTitle[0] = 0;
    messageText[0] = 0;
    testing::internal::CaptureStdout();
    Shoot();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Screenshot not saved: " + c.reason), std::string::npos) << printed;
    EXPECT_EQ(std::string(messageTitle), "Screenshot not saved");
    EXPECT_EQ(std::string(messageText).substr(0, c.reason.size()), c.reason);
    EXPECT_EQ(e->fadeActive, 0);
    EXPECT_EQ(screenshotSound, nullptr);
  }
  EXPECT_FALSE(Exists(folder + "gone")) << "a folder was made where the link points";
  // With the link pointing at a folder, the shot is saved there.
  ASSERT_TRUE(std::filesystem::create_directories(folder + "gone/Desktop"));
  NameDesktop("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
  testing::internal::CaptureStdout();
  Shoot();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Screenshot saved: " + home + "/Desktop/Lumivex1.png"), std::string::npos) << printed;
  EXPECT_TRUE(Exists(folder + "gone/Desktop/Lumivex1.png"));
}

TEST_F(GrabSceneTest, ANumberPastTheFieldRefusesInsteadOfLooping) {
  // Room in the 254 characters for "Lumivex9.png" but not "Lumivex10.png".
  std::string field = folder + std::string(254 - folder.size() - 13, 'f') + "/";
  ASSERT_EQ(field.size() + 12, 254u);
  std::filesystem::create_directories(field);
  for (int n = 1; n <= 9; n++)
    ASSERT_TRUE(testing_support::WriteBytes(field + "Lumivex" + std::to_string(n) + ".png", "x", 1));
  char path[kPathFieldSize];
  std::string why;
  EXPECT_EQ(ChooseScreenshotPath(field, path, &why), 0);
  EXPECT_EQ(why, "the file's path is too long");
  EXPECT_EQ(ChooseScreenshotPath(std::string(kPathFieldSize, 'x'), path, &why), 0);
  EXPECT_EQ(why, "the desktop folder's path is too long");
}

// Empty files Lumivex<first>.png .. Lumivex<last>.png in the folder; one
// call each, as tens of thousands are made.
bool MakeNumberedFiles(const std::string& folder, int first, int last) {
  int dir = open(folder.c_str(), O_DIRECTORY | O_RDONLY);
  if (dir < 0) return false;
  bool made = true;
  for (int n = first; n <= last && made; n++) {
    std::string name = "Lumivex" + std::to_string(n) + ".png";
    made = mknodat(dir, name.c_str(), S_IFREG | 0644, 0) == 0;
  }
  close(dir);
  return made;
}

TEST_F(GrabSceneTest, WithEveryNumberUpToTheLastTakenTheShotIsRefused) {
  // A disk takes seconds over 99,999 files; memory a fraction of that.
  char pattern[] = "/dev/shm/lumivex-test-XXXXXX";
  const char* inMemory = std::filesystem::is_directory("/dev/shm") ? mkdtemp(pattern) : nullptr;
  numbered = inMemory ? std::string(inMemory) + "/" : folder + "numbered/";
  std::filesystem::create_directories(numbered);
  NameDesktop("XDG_DESKTOP_DIR=\"" + numbered.substr(0, numbered.size() - 1) + "\"\n");
  ASSERT_TRUE(MakeNumberedFiles(numbered, 1, kMaxScreenshotNumber - 1));
  char path[kPathFieldSize];
  std::string why;
  ASSERT_EQ(ChooseScreenshotPath(numbered, path, &why), 1) << why;
  EXPECT_EQ(std::string(path), numbered + "Lumivex99999.png");

  ASSERT_TRUE(MakeNumberedFiles(numbered, kMaxScreenshotNumber, kMaxScreenshotNumber));
  testing::internal::CaptureStdout();
  Shoot();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Screenshot not saved: every file number is taken"), std::string::npos) << printed;
  EXPECT_EQ(std::string(messageTitle), "Screenshot not saved");
  EXPECT_EQ(e->fadeActive, 0);
  EXPECT_FALSE(Exists(numbered + "Lumivex100000.png"));
}

// SDL's disk driver writes what the output plays into a file.
TEST_F(GrabSceneTest, TheShutterSoundsOnTheFirstSavedShot) {
  std::string output = folder + "played.raw";
  SaveVariable("SDL_AUDIODRIVER");
  SaveVariable("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  auto sounding = [&] {
    std::vector<uint8_t> bytes = testing_support::ReadBytes(output);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      if (bytes[i] != 0 || bytes[i + 1] != 0) return true;
    return false;
  };
  NameDesktop("XDG_DESKTOP_DIR=\"/proc\"\n");
  Shoot();
  EXPECT_EQ(screenshotSound, nullptr);
  EXPECT_FALSE(sounding());
  NameDesktop("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
  Shoot();
  ASSERT_NE(screenshotSound, nullptr);
  EXPECT_TRUE(testing_support::WaitFor(sounding)) << "nothing was played into " << output;
}

}  // namespace
