// Frame sharing against a real PipeWire daemon of the test's own (pipewire
// and wireplumber in a dbus-run-session, private XDG_RUNTIME_DIR): the node
// as the graph lists it, and frames as a consumer gets them, through
// GStreamer's pipewiresrc into PNG files: the viewport's size, upright, in
// exact colours, every frame a new one, and at Low the drawn frames one
// after another, keeping up with the drawing; a resize renegotiates the link.
// The daemon ending while frames are shared turns sharing off and says so,
// and the next Ctrl+E shares again. Without a daemon, turning frame sharing
// on fails at once and says so.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/DelegateActions.h"
#include "app/MenuBar.h"
#include "app/Notices.h"
#include "app/OnScreenMenu.h"
#include "app/RemoteControls.h"
#include "app/SyphonOutput.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/FrameStream.h"
#include "platform/KeyCodes.h"
#include "support/ChildProcess.h"
#include "support/EngineTestContext.h"
#include "support/ImageFixtures.h"
#include "support/PipeWireSession.h"
#include "support/TestEnvironment.h"
#include "support/TestPattern.h"
#include "support/WaitFor.h"

namespace {

using testing_support::FakeClock;

// What each drawn frame shows.
enum class Picture { kPattern, kNumbered };
Picture picture = Picture::kPattern;
int drawnFrames = 0;
std::vector<int64_t> drawnAtMs;  // each drawn frame's time on the real clock

// The overlay draws the test's picture over the scene, so it goes through
// the whole frame pipeline up to the present hook.
void DrawPicture(Engine* e) {
  if (picture == Picture::kPattern) {
    testing_support::DrawTestPattern(e->viewportWidth, e->viewportHeight);
  } else {
    // The frame's number in red and green: consumers must see every one.
    testing_support::DrawFlatColour(e->viewportWidth, e->viewportHeight, drawnFrames % 256, drawnFrames / 256,
                                    200);
  }
  drawnAtMs.push_back(GetTimeMs());
  drawnFrames++;
}

class FrameStreamTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    width = 160;
    height = 120;
    std::string missing;
    bool found = testing_support::PipeWireSession::HasPrograms(&missing);
    const char* const gst[] = {"gst-launch-1.0"};
    if (found) found = testing_support::FindPrograms(gst, 1, &missing);
    LUMIVEX_NEED_TOOL(found, missing + " is not installed");
    // The software rasteriser draws on the calling thread: its own worker
    // threads sync in ways ThreadSanitizer cannot see into, and the threads
    // this test is about are the program's and the stream's.
    setenv("LP_NUM_THREADS", "0", 1);
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    std::string why;
    ASSERT_TRUE(session.Start(&why)) << why;
    frames = testing_support::MakeScratchFolder();
    picture = Picture::kPattern;
    drawnFrames = 0;
    drawnAtMs.clear();
    e->overlayHook = DrawPicture;
    e->presentHook = PublishSyphonFrame;
  }
  void TearDown() override {
    if (HasFailure() && !frames.empty()) {
      std::vector<uint8_t> log = testing_support::ReadBytes(frames + "consumer.log");
      std::printf("--- consumer.log\n%.*s\n", (int)log.size(), (const char*)log.data());
    }
    testing_support::StopProcessGroup(consumer);
    StopSyphonOutput();
    session.Stop();
    if (!frames.empty()) testing_support::RemoveFolder(frames);
    EngineTest::TearDown();
  }

  bool NodeListed() {
    std::string dump = session.Dump();
    return dump.find("\"node.name\": \"Lumivex\"") != std::string::npos &&
           dump.find("\"media.class\": \"Video/Source\"") != std::string::npos;
  }
  // gst-launch takes `count` frames from the node into frames/NNNNN.png.
  void StartConsumer(int count) {
    ASSERT_TRUE(testing_support::WaitFor([&] { return NodeListed(); })) << "the node never appeared";
    consumer = testing_support::StartProcessGroup(
        // The time limit ends a consumer whose test died before its clean-up.
        {"timeout", "300", "gst-launch-1.0", "-q", "pipewiresrc", "target-object=Lumivex",
         "num-buffers=" + std::to_string(count), "!", "videoconvert", "!", "pngenc", "compression-level=1", "!", "multifilesink",
         "location=" + frames + "%05d.png"},
        frames + "consumer.log");
    ASSERT_GT(consumer, 0);
  }
  // The size of the format on the consumer's input port, as the graph
  // records it; (0, 0) while there is none.
  std::pair<int, int> ConsumerFormat() {
    nlohmann::json graph = nlohmann::json::parse(session.Dump(), nullptr, false);
    if (!graph.is_array()) return {0, 0};
    std::set<int> consumers;
    for (const auto& object : graph)
      if (object.value("type", "") == "PipeWire:Interface:Node" &&
          object["info"]["props"].value("node.name", "") == "gst-launch-1.0")
        consumers.insert(object.value("id", -1));
    for (const auto& object : graph) {
      if (object.value("type", "") != "PipeWire:Interface:Port") continue;
      const auto& info = object["info"];
      if (info.value("direction", "") != "input" || !consumers.count(info["props"].value("node.id", -1))) continue;
      const auto& formats = info["params"]["Format"];
      if (!formats.is_array() || formats.empty()) continue;
      const auto& size = formats[0]["size"];
      return {size.value("width", 0), size.value("height", 0)};
    }
    return {0, 0};
  }
  std::vector<std::string> FrameFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(frames))
      if (entry.path().extension() == ".png") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Draws frames until the condition holds; the fake clock moves on a frame
  // at a time, and the loop yields so the consumer gets the processor too.
  bool DrawUntil(const std::function<bool()>& done) {
    return testing_support::WaitFor([&] {
      FakeClock::now += 20;
      e->RenderFrame();
      return done();
    }, std::chrono::seconds(120));
  }
  // Draws until the consumer has ended; its exit status.
  int DrawUntilConsumerEnds() {
    int status = -1;
    bool ended = DrawUntil([&] { return testing_support::HasExited(consumer, &status); });
    if (ended) consumer = -1;
    return ended ? status : -2;
  }

  testing_support::PipeWireSession session;
  std::string frames;
  pid_t consumer = -1;
};

TEST_F(FrameStreamTest, TheGraphListsOneVideoSourceNamedAfterTheProgram) {
  ASSERT_EQ(SetSyphonOutput(1), 1);
  SyphonServer* first = syphonServer;
  ASSERT_NE(first, nullptr);
  // On twice keeps the one server.
  EXPECT_EQ(SetSyphonOutput(1), 1);
  EXPECT_EQ(syphonServer, first);
  ASSERT_TRUE(testing_support::WaitFor([&] { return NodeListed(); }));
  std::string dump = session.Dump();
  size_t firstNode = dump.find("\"node.name\": \"Lumivex\"");
  EXPECT_EQ(dump.find("\"node.name\": \"Lumivex\"", firstNode + 1), std::string::npos);
  // What the registry holds of the node: the desktop portal's camera
  // interface, where sandboxed programs look, lists only nodes in the Camera role.
  nlohmann::json graph = nlohmann::json::parse(dump, nullptr, false);
  nlohmann::json props;
  for (const auto& object : graph)
    if (object.value("type", "") == "PipeWire:Interface:Node" && object["info"]["props"].value("node.name", "") == "Lumivex")
      props = object["info"]["props"];
  EXPECT_EQ(props.value("media.class", ""), "Video/Source") << props.dump();
  EXPECT_EQ(props.value("media.role", ""), "Camera") << props.dump();
  EXPECT_EQ(props.value("node.description", ""), "Lumivex") << props.dump();
  // Off releases it; off again only clears the flag.
  EXPECT_EQ(SetSyphonOutput(0), 0);
  EXPECT_EQ(syphonServer, nullptr);
  EXPECT_EQ(SetSyphonOutput(0), 0);
  EXPECT_TRUE(testing_support::WaitFor([&] { return !NodeListed(); }));
}

TEST_F(FrameStreamTest, AConsumerGetsUprightFramesOfTheViewportSizeInExactColours) {
  ASSERT_EQ(SetSyphonOutput(1), 1);
  StartConsumer(30);
  ASSERT_EQ(DrawUntilConsumerEnds(), 0) << "see " << frames << "consumer.log";
  std::vector<std::string> files = FrameFiles();
  ASSERT_EQ(files.size(), 30u);
  for (const std::string& file : {files.front(), files.back()}) {
    SCOPED_TRACE(file);
    testing_support::ExpectTestPattern(file, width, height);
  }
}

// Every other frame cannot be read back (the hook narrows the viewport
// first): its buffer is kept for the next frame, never sent empty.
void PublishEveryOtherFrame(Engine* e) {
  if (drawnFrames % 2 == 1) glViewport(0, 0, 1, 1);
  PublishSyphonFrame(e);
}

TEST_F(FrameStreamTest, AFrameThatCannotBeReadIsNotSent) {
  e->presentHook = PublishEveryOtherFrame;
  ASSERT_EQ(SetSyphonOutput(1), 1);
  StartConsumer(10);
  ASSERT_EQ(DrawUntilConsumerEnds(), 0) << "see " << frames << "consumer.log";
  std::vector<uint8_t> log = testing_support::ReadBytes(frames + "consumer.log");
  EXPECT_EQ(std::string(log.begin(), log.end()), "");
  std::vector<std::string> files = FrameFiles();
  ASSERT_EQ(files.size(), 10u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    testing_support::ExpectTestPattern(file, width, height);
  }
}

// Frames the consumer takes at Low: more than a second's worth.
constexpr int kLowRateFrames = 60;

TEST_F(FrameStreamTest, AtTheLowRateEveryFrameReachingTheConsumerIsANewOne) {
  // The real clock and the governor at Low, as the program runs.
  e->readClock = GetTimeMs;
  e->sleepFor = SleepMs;
  e->SetWantedFps(30);
  picture = Picture::kNumbered;
  ASSERT_EQ(SetSyphonOutput(1), 1);
  StartConsumer(kLowRateFrames);
  int status = -1;
  ASSERT_TRUE(testing_support::WaitFor([&] {
    e->RenderFrame();
    return testing_support::HasExited(consumer, &status);
  }, std::chrono::seconds(120)));
  consumer = -1;
  ASSERT_EQ(status, 0);
  std::vector<std::string> files = FrameFiles();
  ASSERT_EQ(files.size(), (size_t)kLowRateFrames);
  std::vector<int> numbers;
  for (const std::string& file : files) {
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(testing_support::ReadPngPixel(file, width / 2, height / 2, &r, &g, &b)) << file;
    EXPECT_EQ(b, 200) << file;
    int number = r + 256 * g;
    // A frame sent twice, or an older one, would be a stale picture.
    if (!numbers.empty()) {
      EXPECT_GT(number, numbers.back()) << file;
    }
    numbers.push_back(number);
  }
  ASSERT_LT(numbers.back(), (int)drawnAtMs.size());
  ASSERT_GE(numbers.front(), 0);
  // It keeps up with the drawing: most of its frames are the very next one
  // drawn after the one before. A stream that drops frames as it goes, or
  // sends at a pace of its own below the drawing's, leaves few or none so;
  // a consumer that a loaded machine holds back loses frames in bursts
  // while its buffers are full, and most of its steps stay single ones.
  int singleSteps = 0;
  std::string steps;
  for (size_t i = 1; i < numbers.size(); i++) {
    singleSteps += numbers[i] - numbers[i - 1] == 1;
    steps += " " + std::to_string(numbers[i] - numbers[i - 1]);
  }
  EXPECT_GE(2 * singleSteps, kLowRateFrames - 1) << "the steps between the frames it got:" << steps;
  // The rates over the span its frames were drawn in, for the record: on a
  // machine that is not loaded, all 30 a second at Low reach it.
  double seconds = (drawnAtMs[numbers.back()] - drawnAtMs[numbers.front()]) / 1000.0;
  if (seconds > 0) {
    double received = (kLowRateFrames - 1) / seconds, drawn = (numbers.back() - numbers.front()) / seconds;
    RecordProperty("received_fps", std::to_string(received));
    RecordProperty("drawn_fps", std::to_string(drawn));
    std::printf("at Low: %.1f frames a second drawn, %.1f reached the consumer, %d of %d steps single\n", drawn,
                received, singleSteps, kLowRateFrames - 1);
  }
}

TEST_F(FrameStreamTest, AResizeReachesTheConsumer) {
  ASSERT_EQ(SetSyphonOutput(1), 1);
  StartConsumer(100000);
  std::string first;
  ASSERT_TRUE(DrawUntil([&] {
    std::vector<std::string> files = FrameFiles();
    // The newest file may still be being written.
    if (files.size() >= 2) first = files[0];
    return !first.empty();
  }));
  int w = 0, h = 0, r, g, b;
  ASSERT_TRUE(testing_support::ReadPngPixel(first, 0, 0, &r, &g, &b, &w, &h));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  e->ResizeViewport(120, 90, 0);
  // The consumer's port takes the new size. (GStreamer's pipewiresrc of
  // this release does not pass a size change on downstream, so its files
  // cannot show it; the graph's own record of the link does.)
  EXPECT_TRUE(DrawUntil([&] { return ConsumerFormat() == std::make_pair(120, 90); }))
      << "the consumer's format stayed " << ConsumerFormat().first << "x" << ConsumerFormat().second;
  uint64_t publishedAfter = platform::CountStreamFrames(syphonServer->stream);
  EXPECT_TRUE(DrawUntil([&] { return platform::CountStreamFrames(syphonServer->stream) > publishedAfter + 10; }));
}

TEST_F(FrameStreamTest, ALostDaemonTurnsSharingOffOnScreenAndCtrlEThenSharesAgain) {
  const MenuItem* sharing = nullptr;
  for (int i = 0; i < menuBarItemCount; i++)
    if (menuBarItems[i].shortcutKey == platform::kKeyE) sharing = &menuBarItems[i];
  ASSERT_NE(sharing, nullptr);
  ClearPendingNotices();
  messageAlpha = 0;
  menuVisible = 0;
  ASSERT_TRUE(DispatchMenuShortcut(platform::kKeyE));
  ASSERT_EQ(syphonEnabled, 1);
  EXPECT_EQ(remoteControls.SyphonMenu.state, 1);
  ASSERT_TRUE(testing_support::WaitFor([&] { return NodeListed(); }));

  session.Stop();
  EXPECT_TRUE(testing_support::WaitFor([&] {
    CheckSyphonOutput();
    return syphonEnabled == 0;
  })) << "sharing still reads on";
  EXPECT_EQ(syphonServer, nullptr);
  EXPECT_EQ(remoteControls.SyphonMenu.state, 0);
  EXPECT_FALSE(IsMenuItemChecked(*sharing));
  ShowPendingNotice();
  EXPECT_STREQ(messageTitle, "Frame sharing is off");
  EXPECT_EQ(std::string(messageText).rfind("the PipeWire daemon went away: ", 0), 0u) << messageText;

  std::string why;
  ASSERT_TRUE(session.Start(&why)) << why;
  ASSERT_TRUE(DispatchMenuShortcut(platform::kKeyE));
  EXPECT_EQ(syphonEnabled, 1);
  EXPECT_TRUE(IsMenuItemChecked(*sharing));
  StartConsumer(5);
  ASSERT_EQ(DrawUntilConsumerEnds(), 0) << "see " << frames << "consumer.log";
  EXPECT_EQ(FrameFiles().size(), 5u);
}

TEST(FrameStreamWithoutDaemon, TurningOnFailsAtOnceAndClearsTheCheckMark) {
  std::string folder = testing_support::MakeScratchFolder();
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  std::string restore = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  unsetenv("PIPEWIRE_REMOTE");
  std::string why;
  platform::FrameStream* stream = platform::OpenFrameStream("Lumivex", 64, 48, &why);
  EXPECT_EQ(stream, nullptr);
  EXPECT_NE(why.find("no PipeWire daemon"), std::string::npos) << why;
  platform::CloseFrameStream(stream);

  RemoteControls controls = {};
  syphonEnabled = 0;
  ClearPendingNotices();
  testing::internal::CaptureStdout();
  SyphonEnabler(&controls);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(syphonEnabled, 0);
  EXPECT_EQ(syphonServer, nullptr);
  EXPECT_EQ(controls.SyphonMenu.state, 0);
  EXPECT_NE(printed.find("Frame sharing is off: "), std::string::npos) << printed;
  // On screen too, not only in a line that a file may hold back.
  std::string shown;
  EXPECT_TRUE(TakePendingNotice("Frame sharing is off", &shown));
  EXPECT_EQ(printed, "Frame sharing is off: " + shown + "\n");
  if (saved) {
    setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  testing_support::RemoveFolder(folder);
}

}  // namespace
