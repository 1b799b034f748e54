// Child programs and the user's folders: output collected without blocking
// (also more than a pipe holds), exit codes and signals, arguments that no
// shell ever sees, a missing program, children reaped whether or not their
// output is wanted, the run loop taking the output up; the user-dirs list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/AppLoop.h"
#include "platform/Launch.h"
#include "platform/UserFolders.h"

namespace {

using namespace platform;

struct Ended {
  bool called = false;
  int status = 0;
  std::string output;
};

void OnEnded(void* user, int status, const std::string& output) {
  Ended* e = (Ended*)user;
  e->called = true;
  e->status = status;
  e->output = output;
}

// Polls until every child is reaped; the deadline leaves room for a loaded
// machine.
bool WaitForChildren() {
  for (int i = 0; i < 3000 && CountLaunchedPrograms() > 0; i++) {
    PollLaunchedPrograms();
    usleep(10000);
  }
  return CountLaunchedPrograms() == 0;
}

TEST(LaunchTest, OutputAndExitStatusReachTheHandler) {
  const struct {
    const char* argv[5];
    int status;
    std::string output;
  } cases[] = {
      {{"sh", "-c", "printf 'a\\nb'; exit 3", nullptr}, 3, "a\nb"},
      {{"sh", "-c", "kill -9 $$", nullptr}, -1, ""},
      // Outside input in an argument stays one argument, never a command.
      {{"printf", "%s", "$(touch /tmp/lumivex-launch-injected); ok", nullptr},
       0,
       "$(touch /tmp/lumivex-launch-injected); ok"},
  };
  for (const auto& c : cases) {
    Ended ended;
    ASSERT_GE(LaunchProgram(c.argv, OnEnded, &ended), 0) << c.argv[2];
    ASSERT_TRUE(WaitForChildren());
    EXPECT_TRUE(ended.called);
    EXPECT_EQ(ended.status, c.status) << c.argv[2];
    EXPECT_EQ(ended.output, c.output) << c.argv[2];
  }
  EXPECT_NE(access("/tmp/lumivex-launch-injected", F_OK), 0);
}

TEST(LaunchTest, MoreOutputThanAPipeHoldsIsReadWhileTheChildRuns) {
  const char* argv[] = {"head", "-c", "1000000", "/dev/zero", nullptr};
  Ended ended;
  ASSERT_GE(LaunchProgram(argv, OnEnded, &ended), 0);
  ASSERT_TRUE(WaitForChildren());
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.output.size(), 1000000u);
}

TEST(LaunchTest, AMissingProgramIsRefusedAtOnce) {
  const char* argv[] = {"lumivex-no-such-program", nullptr};
  EXPECT_EQ(LaunchProgram(argv, nullptr, nullptr), -1);
  const char* empty[] = {nullptr};
  EXPECT_EQ(LaunchProgram(empty, nullptr, nullptr), -1);
  EXPECT_EQ(CountLaunchedPrograms(), 0);
}

TEST(LaunchTest, ChildrenWhoseOutputNobodyWantsAreReapedToo) {
  const char* argv[] = {"true", nullptr};
  for (int i = 0; i < kMaxLaunchedPrograms; i++) ASSERT_GE(LaunchProgram(argv, nullptr, nullptr), 0);
  EXPECT_EQ(LaunchProgram(argv, nullptr, nullptr), -1);  // every slot taken
  ASSERT_TRUE(WaitForChildren());
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left unreaped
  EXPECT_EQ(errno, ECHILD);
}

TEST(LaunchTest, TheRunLoopTakesTheOutputUp) {
  ASSERT_TRUE(InitApplication("Lumivex tests"));
  const char* argv[] = {"echo", "from the child", nullptr};
  Ended ended;
  ASSERT_GE(LaunchProgram(argv, OnEnded, &ended), 0);
  for (int i = 0; i < 3000 && !ended.called; i++) {
    PumpApplication();
    usleep(10000);
  }
  EXPECT_TRUE(ended.called);
  EXPECT_EQ(ended.output, "from the child\n");
  ShutdownApplication();
}

TEST(UserFoldersTest, TheUserDirsListOrTheFallback) {
  char tmpl[] = "/tmp/lumivex-folders-XXXXXX";
  std::string home = mkdtemp(tmpl);
  std::string config = home + "/config";
  ASSERT_EQ(system(("mkdir -p '" + config + "'").c_str()), 0);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const struct {
    const char* list;  // null: no list
    std::string pictures;
  } cases[] = {
      {nullptr, home + "/Pictures"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home + "/Bilder"},
      {"# written by the desktop\nXDG_PICTURES_DIR=\"/srv/photos/\"\n", "/srv/photos"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", home + "/Pictures"},     // the user has none
      {"XDG_PICTURES_DIR=\"relative\"\n", home + "/Pictures"},  // not a form the list uses
  };
  for (const auto& c : cases) {
    std::string path = config + "/user-dirs.dirs";
    std::remove(path.c_str());
    if (c.list) std::ofstream(path) << c.list;
    EXPECT_EQ(GetUserFolder("PICTURES", "Pictures"), c.pictures) << (c.list ? c.list : "no list");
  }
  // A list that is no file (a pipe with no writer, a link to a device that
  // never ends) is no list: the fallback, at once. Asked in a child, so a
  // read that would wait or go on for ever ends in the alarm, not the run.
  struct Odd {
    const char* what;
    std::function<int(const std::string&)> make;
  } odd[] = {{"a pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600); }},
             {"a link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()); }}};
  for (const Odd& o : odd) {
    std::string path = config + "/user-dirs.dirs";
    std::remove(path.c_str());
    ASSERT_EQ(o.make(path), 0) << o.what;
    pid_t child = fork();
    if (child == 0) {
      alarm(3);
      _exit(GetUserFolder("PICTURES", "Pictures") == home + "/Pictures" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << o.what << ": status " << status;
  }
  EXPECT_EQ(GetConfigFolder(), config);
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(GetConfigFolder(), home + "/.config");
  EXPECT_EQ(system(("rm -rf '" + home + "'").c_str()), 0);
}

}  // namespace
