// The update check against a server of the test's own on 127.0.0.1, on a
// port picked at run time: a script serving a fixture folder (as
// python3 -m http.server would) and its own answers for a status, a size
// and redirects; a socket that never answers; a port that refuses. Every
// answer that is not a number above this build's, from a 200, is a
// connection error or up to date as the table says, each well within a
// bound that only the check's own time limit keeps a silent server under,
// and the frame ticks go on while the server stays silent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/UpdateCheck.h"
#include "platform/Alert.h"
#include "platform/AppLoop.h"
#include "platform/Launch.h"
#include "support/ChildProcess.h"
#include "support/ImageFixtures.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

namespace {

std::vector<std::string> alerts;

void OnAlert(const char* title, const char* text, void*) { alerts.push_back(std::string(title) + ": " + text); }

// A socket bound on 127.0.0.1 at a free port: listening (connects are
// taken by the kernel and never answered) or not (connects are refused).
struct LocalSocket {
  int fd = -1;
  int port = 0;
  explicit LocalSocket(bool listening) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, (sockaddr*)&address, size) != 0 || getsockname(fd, (sockaddr*)&address, &size) != 0) return;
    if (listening) listen(fd, 4);
    port = ntohs(address.sin_port);
  }
  ~LocalSocket() { close(fd); }
};

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* const tools[] = {"python3"};
    std::string missing;
    LUMIVEX_NEED_TOOL(testing_support::FindPrograms(tools, 1, &missing), missing + " is not installed");
    folder = testing_support::MakeScratchFolder();
    struct Fixture {
      const char* name;
      std::string text;
    } fixtures[] = {{"c222", "222\n"}, {"c221", "221"}, {"c0221", "0221"}, {"cspaces", "  300 word"},
                    {"cempty", ""},    {"cabc", "abc"}};
    for (const Fixture& f : fixtures) {
      std::string file = folder + "site/" + f.name + kVersionFilePath;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path());
      ASSERT_TRUE(testing_support::WriteBytes(file, f.text.data(), f.text.size()));
    }
    server = testing_support::StartProcessGroup(
        {"python3", LUMIVEX_SOURCE_DIR "/tests/support/update_server.py", folder + "site", folder + "port"},
        folder + "server.log");
    ASSERT_GT(server, 0);
    ASSERT_TRUE(testing_support::WaitFor([&] { return std::filesystem::exists(folder + "port"); }))
        << "the server did not start";
    std::vector<uint8_t> port = testing_support::ReadBytes(folder + "port");
    base = "http://127.0.0.1:" + std::string(port.begin(), port.end());
    const char* saved = std::getenv("LUMIVEX_UPDATE_SERVER");
    hadServer = saved != nullptr;
    savedServer = saved ? saved : "";
    platform::SetAlertsHeadless(true);
    platform::SetAlertObserver(OnAlert, nullptr);
    alerts.clear();
  }
  void TearDown() override {
    StopUpdateCheck();
    platform::SetAlertObserver(nullptr, nullptr);
    testing_support::StopProcessGroup(server);
    if (hadServer) {
      setenv("LUMIVEX_UPDATE_SERVER", savedServer.c_str(), 1);
    } else {
      unsetenv("LUMIVEX_UPDATE_SERVER");
    }
    if (!folder.empty()) testing_support::RemoveFolder(folder);
  }
  void UseServer(const std::string& address) { setenv("LUMIVEX_UPDATE_SERVER", address.c_str(), 1); }

  std::string folder, base, savedServer;
  bool hadServer = false;
  pid_t server = -1;
};

// Past the check's own limit (10 s in all) with room for a loaded machine,
// yet short of what a check without the limit would wait for an answer
// that never comes: for ever.
constexpr auto kAnswerBound = std::chrono::seconds(30);

TEST_F(UpdateCheckTest, EachAnswerReadsAsTheTableSaysWithinTheTimeout) {
  LocalSocket refusing(false), silent(true);
  ASSERT_GT(refusing.port, 0);
  ASSERT_GT(silent.port, 0);
  struct Case {
    std::string server;
    int32_t result;
  } cases[] = {
      {base + "/c222", 1},
      {base + "/c221", 0},
      {base + "/c0221", 0},
      {base + "/cspaces", 1},
      // An answer without a number is version 0, not a failure to connect.
      {base + "/cempty", 0},
      {base + "/cabc", 0},
      {base + "/status404", -1},
      {base + "/nosuchfolder", -1},
      {base + "/huge", -1},
      {base + "/redirect/3/c222", 1},
      {base + "/redirect/4/c222", -1},
      {"http://127.0.0.1:" + std::to_string(refusing.port), -1},
      {"http://127.0.0.1:" + std::to_string(silent.port), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    UseServer(c.server);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CheckLatestVersion(), c.result);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, std::chrono::duration<double>(kAnswerBound).count());
  }
}

TEST_F(UpdateCheckTest, TheAnswerIsShownInItsAlertOnTheMainThread) {
  ASSERT_TRUE(platform::InitApplication("Lumivex update test"));
  struct Case {
    const char* site;
    const char* alert;
  } cases[] = {
      {"/c222", "Update Available: An updated version of Lumivex is available!"},
      {"/c221", "You're up to date!: This version is currently the newest version available"},
      {"/cabc", "You're up to date!: This version is currently the newest version available"},
      {"/status404", "Connection Error: Unable to contact update server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    alerts.clear();
    UseServer(base + c.site);
    CheckForUpdate();
    EXPECT_TRUE(IsUpdateCheckRunning());
    // A second request while one runs starts nothing.
    CheckForUpdate();
    ASSERT_TRUE(testing_support::WaitFor([&] {
      platform::PumpApplication();
      return !alerts.empty();
    }));
    EXPECT_EQ(alerts, std::vector<std::string>{c.alert});
    EXPECT_FALSE(IsUpdateCheckRunning());
  }
}

int ticks = 0;
void CountTick(void*) { ticks++; }

TEST_F(UpdateCheckTest, ASilentServerIsAConnectionErrorWhileFramesGoOn) {
  ASSERT_TRUE(platform::InitApplication("Lumivex update test"));
  LocalSocket silent(true);
  ASSERT_GT(silent.port, 0);
  UseServer("http://127.0.0.1:" + std::to_string(silent.port));
  ticks = 0;
  int tick = platform::AddRepeatingTick(0, CountTick, nullptr);
  CheckForUpdate();
  int ticksDuringCheck = 0;
  ASSERT_TRUE(testing_support::WaitFor([&] {
    platform::PumpApplication();
    if (alerts.empty()) ticksDuringCheck = ticks;
    return !alerts.empty();
  }, kAnswerBound));
  platform::RemoveRepeatingTick(tick);
  EXPECT_EQ(alerts, std::vector<std::string>{"Connection Error: Unable to contact update server"});
  // The main loop kept turning for the whole wait.
  EXPECT_GT(ticksDuringCheck, 100);
}

TEST_F(UpdateCheckTest, TheCloseOfTheProgramCancelsACheckAndDropsItsAnswer) {
  ASSERT_TRUE(platform::InitApplication("Lumivex update test"));
  LocalSocket silent(true);
  UseServer("http://127.0.0.1:" + std::to_string(silent.port));
  CheckForUpdate();
  ASSERT_TRUE(IsUpdateCheckRunning());
  StopUpdateCheck();
  EXPECT_FALSE(IsUpdateCheckRunning());
  for (int i = 0; i < 10; i++) platform::PumpApplication();
  EXPECT_TRUE(alerts.empty());
}

TEST_F(UpdateCheckTest, TheServerCanBeNamedOnlyAsAWebAddress) {
  struct Case {
    const char* value;
    std::string server;
  } cases[] = {{"http://127.0.0.1:8/", "http://127.0.0.1:8"},
               {"https://mirror.example/updates", "https://mirror.example/updates"},
               {"file:///etc", kUpdateServer},
               {"", kUpdateServer}};
  for (const Case& c : cases) {
    UseServer(c.value);
    EXPECT_EQ(GetUpdateServer(), c.server) << c.value;
  }
  for (const char* text : {"-3", "221abc", "\t\n 221"}) EXPECT_EQ(ReadLatestVersion(text), 0) << text;
  for (const char* text : {"", "abc", " \n", "-99999999999999999999999"}) EXPECT_EQ(ReadLatestVersion(text), 0) << text;
  EXPECT_EQ(ReadLatestVersion("99999999999999999999999"), 1);
  EXPECT_EQ(ReadLatestVersion(nullptr), -1);
}

// The pages go to xdg-open, else gio open, else into an alert, as does the
// address an opener failed to hand to a browser.
TEST_F(UpdateCheckTest, TheSupportPageOpensThroughTheFirstOpenerFound) {
  ASSERT_TRUE(platform::InitApplication("Lumivex update test"));
  std::string bin = folder + "bin/";
  std::filesystem::create_directories(bin);
  auto writeOpener = [&](const std::string& name, int status = 0) {
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$*\" > " + folder + name + ".args\n";
    if (status != 0) script += "echo 'Operation not supported' >&2\nexit " + std::to_string(status) + "\n";
    ASSERT_TRUE(testing_support::WriteBytes(bin + name, script.data(), script.size()));
    std::filesystem::permissions(bin + name, std::filesystem::perms::owner_all);
  };
  const char* path = std::getenv("PATH");
  std::string savedPath = path ? path : "";
  setenv("PATH", bin.c_str(), 1);
  UseServer(base);
  auto opened = [&](const std::string& name) {
    std::vector<uint8_t> args;
    testing_support::WaitFor([&] {
      platform::PollLaunchedPrograms();
      args = testing_support::ReadBytes(folder + name + ".args");
      return !args.empty() && platform::CountLaunchedPrograms() == 0;
    });
    return std::string(args.begin(), args.end());
  };
  OpenSupport();
  EXPECT_EQ(alerts, std::vector<std::string>{"Lumivex: " + base + "/support"});
  writeOpener("gio");
  OpenSupport();
  EXPECT_EQ(opened("gio"), "open " + base + "/support\n");
  writeOpener("xdg-open");
  OpenSupport();
  EXPECT_EQ(opened("xdg-open"), base + "/support\n");
  EXPECT_EQ(alerts.size(), 1u);
  // On a machine without a browser the opener runs and fails.
  std::filesystem::remove(folder + "xdg-open.args");
  writeOpener("xdg-open", 4);
  OpenSupport();
  EXPECT_EQ(opened("xdg-open"), base + "/support\n");
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(alerts, (std::vector<std::string>{"Lumivex: " + base + "/support", "Lumivex: " + base + "/support"}));
}

}  // namespace
