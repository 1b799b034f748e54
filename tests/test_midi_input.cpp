// MIDI input. A machine whose sequencer device cannot be opened has no MIDI
// system: it reports no ports with one line on standard error, never an
// alert, and MIDI stays closed. Where a sequencer device opens but RtMidi
// still fails (here: /dev/null stands for the device on a machine without
// the real one), every library failure shows its warning through the alert
// interface and the program goes on. Where a real ALSA sequencer exists a
// note sent through a virtual port of the test's own must reach the mapping
// through RtMidi's input thread.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ThemeRegistry.h"
#include "input/MidiInput.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"
#include "platform/Alert.h"
#include "support/ImageFixtures.h"

namespace {

struct SeenAlert {
  std::string title, text;
};

void RecordAlert(const char* title, const char* text, void* user) {
  static_cast<std::vector<SeenAlert>*>(user)->push_back({title, text});
}

bool HasRealSequencer() { return access("/dev/snd/seq", F_OK) == 0; }

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetAlertsHeadless(true);
    platform::SetAlertObserver(RecordAlert, &alerts);
    ResetMidiMapping(currentTheme);
  }
  void TearDown() override {
    platform::SetAlertObserver(nullptr, nullptr);
    CloseMidiInput();
    unsetenv("LUMIVEX_MIDI_SEQUENCER");
  }
  void UseSequencer(const std::string& path) { setenv("LUMIVEX_MIDI_SEQUENCER", path.c_str(), 1); }
  std::vector<SeenAlert> alerts;
};

// No sequencer device: what a virtual machine or container without
// /dev/snd/seq, or a user who may not open it, looks like.
TEST_F(MidiTest, WithoutASequencerThereAreNoPortsAndNoAlert) {
  std::string folder = testing_support::MakeScratchFolder();
  ASSERT_TRUE(testing_support::WriteBytes(folder + "file", "x", 1));
  ASSERT_TRUE(testing_support::WriteBytes(folder + "locked", "x", 1));
  chmod((folder + "locked").c_str(), 0);
  const struct {
    const char* what;
    std::string path;
  } machines[] = {
      {"no device", folder + "seq"},
      {"no device folder", folder + "file/seq"},
      {"a device the user may not open", folder + "locked"},
  };
  for (const auto& m : machines) {
    SCOPED_TRACE(m.what);
    if (geteuid() == 0 && m.path == folder + "locked") continue;  // root opens anything
    UseSequencer(m.path);
    alerts.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CountMidiInputPorts(), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(said), 1) << said;
    EXPECT_NE(said.find(m.path), std::string::npos) << said;

    // Every later scan finds the same machine: it is said once a run.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CountMidiInputPorts(), 0);
    char name[256] = "stale";
    GetMidiInputPortName(0, name);
    EXPECT_STREQ(name, "");
    // A port saved on a machine that had one: no ports, so none opens.
    useMidi = 1;
    EXPECT_EQ(OpenMidiInput(0, currentTheme), 0);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    EXPECT_EQ(useMidi, 0);
    EXPECT_EQ(midiIn, nullptr);
    EXPECT_TRUE(alerts.empty()) << alerts[0].text;
  }
  testing_support::RemoveFolder(folder);
}

// A sequencer device that opens, with RtMidi failing all the same: a real
// error of a MIDI system that is there keeps its alerts.
class MidiInputTest : public MidiTest {
 protected:
  void SetUp() override {
    if (HasRealSequencer()) GTEST_SKIP() << "this machine has a MIDI system that works";
    MidiTest::SetUp();
    UseSequencer("/dev/null");
  }
  void ExpectOneWarning(const char* text) {
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Lumivex Warning");
    EXPECT_EQ(alerts[0].text, text);
  }
};

TEST_F(MidiInputTest, CountingPortsFailsToNoPorts) {
  EXPECT_EQ(CountMidiInputPorts(), 0);
  ExpectOneWarning("An error occurred enumerating MIDI port, please restart and retry");
}

TEST_F(MidiInputTest, PortNameFailsToEmptyName) {
  char name[256] = "stale";
  GetMidiInputPortName(0, name);
  EXPECT_STREQ(name, "");
  ExpectOneWarning("An error occurred getting MIDI port name, please restart and retry");
}

TEST_F(MidiInputTest, OpeningAPortFailsAndLeavesMidiClosed) {
  useMidi = 1;  // as if a port had been open before
  EXPECT_EQ(OpenMidiInput(0, currentTheme), 0);
  ExpectOneWarning("Unable to open selected MIDI port, please restart and retry");
  EXPECT_EQ(useMidi, 0);
  EXPECT_EQ(midiIn, nullptr);

  // The program goes on: a second try fails the same way, and messages fed
  // in meanwhile are still mapped.
  EXPECT_EQ(OpenMidiInput(3, currentTheme), 0);
  EXPECT_EQ(alerts.size(), 2u);
  std::vector<unsigned char> note = {0x90, 60, 100};
  OnMidiMessage(0.0, &note, nullptr);
  EXPECT_EQ(midiNoteState[60], 1);
}

TEST_F(MidiInputTest, NegativePortOnlyCloses) {
  useMidi = 1;
  EXPECT_EQ(OpenMidiInput(-1, currentTheme), 0);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(useMidi, 0);
  CloseMidiInput();  // closing twice is harmless
  EXPECT_EQ(midiIn, nullptr);
}

// A note sent from a virtual output port arrives at the open input. The
// sequencer is a kernel device: a machine or container without it cannot run
// this, whatever is installed.
TEST(MidiSequencer, ANoteThroughAVirtualPortArrivesThroughRtMidi) {
  if (!HasRealSequencer()) GTEST_SKIP() << "this machine has no ALSA sequencer";
  platform::SetAlertsHeadless(true);
  ResetMidiMapping(currentTheme);
  const char* const portName = "Lumivex Test Keyboard";
  std::unique_ptr<RtMidiOut> keyboard;
  try {
    keyboard = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Lumivex Test");
    keyboard->openVirtualPort(portName);
  } catch (RtMidiError& error) {
    FAIL() << "the sequencer refused a virtual port: " << error.getMessage();
  }
  int port = -1;
  int ports = CountMidiInputPorts();
  for (int p = 0; p < ports && port < 0; p++) {
    char name[256];
    GetMidiInputPortName((unsigned)p, name);
    if (std::strstr(name, portName)) port = p;
  }
  ASSERT_GE(port, 0) << "the virtual port is not among the " << ports << " input ports";
  ASSERT_EQ(OpenMidiInput(port, currentTheme), 1);
  EXPECT_EQ(useMidi, 1);

  midiNoteState[60] = 0;
  std::vector<unsigned char> note = {0x90, 60, 100};
  keyboard->sendMessage(&note);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (midiNoteState[60] == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(midiNoteState[60], 1) << "the note sent through the sequencer never arrived";

  std::vector<unsigned char> release = {0x80, 60, 0};
  keyboard->sendMessage(&release);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (midiNoteState[60] != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(midiNoteState[60], 0) << "the note's release never arrived";
  CloseMidiInput();
}

}  // namespace
