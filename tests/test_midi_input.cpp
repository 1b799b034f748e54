// MIDI input. On a machine without a MIDI system every library failure shows
// its warning through the alert interface, MIDI stays closed and the program
// goes on. Where an ALSA sequencer exists those cases cannot arise; there a
// note sent through a virtual port of the test's own must reach the mapping
// through RtMidi's input thread.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <chrono>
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

namespace {

struct SeenAlert {
  std::string title, text;
};

void RecordAlert(const char* title, const char* text, void* user) {
  static_cast<std::vector<SeenAlert>*>(user)->push_back({title, text});
}

class MidiInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has a MIDI system";
    platform::SetAlertsHeadless(true);
    platform::SetAlertObserver(RecordAlert, &alerts);
    ResetMidiMapping(currentTheme);
  }
  void TearDown() override {
    platform::SetAlertObserver(nullptr, nullptr);
    CloseMidiInput();
  }
  void ExpectOneWarning(const char* text) {
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Lumivex Warning");
    EXPECT_EQ(alerts[0].text, text);
  }
  std::vector<SeenAlert> alerts;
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
  if (access("/dev/snd/seq", F_OK) != 0) GTEST_SKIP() << "this machine has no ALSA sequencer";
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
