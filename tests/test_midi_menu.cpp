// The delegate's MIDI controls on their plain records: the input menu with no
// MIDI system and with one that fails, choosing "None" or a port, the kind
// menus and the controller fields, down to the messages that the chosen
// mapping then follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/MidiMenu.h"
#include "app/ThemeRegistry.h"
#include "input/MidiInput.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"
#include "platform/Alert.h"
#include "support/TestEnvironment.h"

namespace {

void CountAlert(const char*, const char*, void* user) { ++*static_cast<int*>(user); }

class MidiMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetAlertsHeadless(true);
    platform::SetAlertObserver(CountAlert, &alertCount);
    ResetMidiMapping(currentTheme);
    for (int k = 0; k < 3; k++) {
      midiControlCode[k] = midiControlKind[k];
      midiKeyValue[k] = midiControlNumber[k];
    }
    controls = std::make_unique<MidiControls>();
    std::memset(controls.get(), 0, sizeof(MidiControls));
  }
  void TearDown() override {
    unsetenv("LUMIVEX_MIDI_SEQUENCER");
    platform::SetAlertObserver(nullptr, nullptr);
    CloseMidiInput();
  }
  // A menu as a panel would show it when ports were there.
  void FillInputMenu(int ports) {
    MidiPopupMenu& menu = controls->inputMenu;
    menu.count = ports + 1;
    std::strcpy(menu.titles[0], "None");
    for (int p = 1; p <= ports; p++) std::snprintf(menu.titles[p], kMidiMenuTitleSize, "Port %d", p);
  }
  void SetAllEnabled(bool enabled) {
    for (int k = 0; k < 3; k++) {
      controls->controlCodeMenu[k].enabled = enabled;
      controls->keyValueField[k].enabled = enabled;
    }
    controls->sensitivityEnabled = enabled;
  }
  int alertCount = 0;
  std::unique_ptr<MidiControls> controls;
};

// Without a sequencer device the menu holds only "None" and nothing is
// shown; with one that opens while RtMidi fails (/dev/null standing for it
// where the machine has no real one), the same menu comes with the
// enumeration warning.
TEST_F(MidiMenuTest, NoPortsLeaveOnlyNone) {
  const std::string missing = testing_support::PathThatCannotExist("snd/seq");
  const struct {
    const char* sequencer;
    int alerts;
  } machines[] = {{missing.c_str(), 0}, {"/dev/null", 1}};
  for (const auto& m : machines) {
    SCOPED_TRACE(m.sequencer);
    if (m.alerts && access("/dev/snd/seq", F_OK) == 0) continue;  // RtMidi would work there
    setenv("LUMIVEX_MIDI_SEQUENCER", m.sequencer, 1);
    alertCount = 0;
    midiPortNumber = 2;  // a saved port that is gone
    FillInputMenu(3);    // stale items of an earlier scan
    InitMIDIMenu(controls.get());
    EXPECT_EQ(controls->inputMenu.count, 1);
    EXPECT_STREQ(controls->inputMenu.titles[0], "None");
    EXPECT_EQ(controls->inputMenu.selected, 0);
    EXPECT_EQ(midiPortNumber, -1);
    EXPECT_EQ(useMidi, 0);
    EXPECT_EQ(alertCount, m.alerts);

    UpdateMIDIMenu(controls.get());  // a rescan finds the same
    EXPECT_EQ(controls->inputMenu.count, 1);
    EXPECT_EQ(controls->inputMenu.selected, 0);
    EXPECT_EQ(alertCount, 2 * m.alerts);
  }
}

TEST_F(MidiMenuTest, ChoosingNoneClosesAndDisablesTheControls) {
  FillInputMenu(2);
  SetAllEnabled(true);
  midiPortNumber = 1;
  controls->inputMenu.selected = 0;
  ChangeMIDIInput(controls.get());
  EXPECT_EQ(midiPortNumber, -1);
  EXPECT_EQ(useMidi, 0);
  EXPECT_EQ(midiIn, nullptr);
  for (int k = 0; k < 3; k++) {
    EXPECT_FALSE(controls->controlCodeMenu[k].enabled);
    EXPECT_FALSE(controls->keyValueField[k].enabled);
  }
  EXPECT_FALSE(controls->sensitivityEnabled);
  EXPECT_EQ(alertCount, 0);
}

TEST_F(MidiMenuTest, ChoosingAPortEnablesTheMappingControls) {
  FillInputMenu(2);
  midiControlKind[1] = kMidiKindControlChange;
  controls->inputMenu.selected = 2;
  ChangeMIDIInput(controls.get());
  EXPECT_EQ(midiPortNumber, 1);
  for (int k = 0; k < 3; k++) EXPECT_TRUE(controls->controlCodeMenu[k].enabled);
  // Only a control-change kind has a controller number to type.
  EXPECT_FALSE(controls->keyValueField[0].enabled);
  EXPECT_TRUE(controls->keyValueField[1].enabled);
  EXPECT_FALSE(controls->keyValueField[2].enabled);
  EXPECT_TRUE(controls->sensitivityEnabled);
  if (access("/dev/snd/seq", F_OK) != 0) {
    // No MIDI system, so no ports: the port did not open, with nothing shown.
    EXPECT_EQ(useMidi, 0);
    EXPECT_EQ(alertCount, 0);
  }
}

TEST_F(MidiMenuTest, KindMenuSetsBothCopiesOfTheKind) {
  const struct {
    int item;
    int code;
    bool fieldEnabled;
  } rows[] = {{0, 144, false}, {1, 1442, false}, {2, 208, false},
              {3, 224, false}, {4, 176, true},   {7, 176, true} /* unknown item keeps 176 */,
              {-1, 176, true}, {1, 1442, false}};
  for (int k = 0; k < 3; k++) {
    midiKeyValue[k] = 30 + k;
    for (const auto& r : rows) {
      controls->controlCodeMenu[k].selected = r.item;
      ChangeMIDIControlCodeMenu(controls.get(), k);
      EXPECT_EQ(midiControlCode[k], r.code) << "control " << k << " item " << r.item;
      EXPECT_EQ(midiControlKind[k], r.code);
      EXPECT_EQ(controls->keyValueField[k].enabled, r.fieldEnabled);
      if (r.code == 176) {
        EXPECT_EQ(midiControlNumber[k], 30 + k);
        EXPECT_EQ(controls->keyValueField[k].value, 30 + k);
      }
    }
  }
}

TEST_F(MidiMenuTest, ControllerFieldDrivesTheControl) {
  controls->controlCodeMenu[2].selected = 4;
  ChangeMIDIControlCodeMenu2(controls.get());
  controls->keyValueField[2].value = 74;
  ChangeMIDIKeyValue2(controls.get());
  EXPECT_EQ(midiKeyValue[2], 74);
  EXPECT_EQ(midiControlNumber[2], 74);

  std::vector<unsigned char> other = {0xB0, 21, 127}, mine = {0xB7, 74, 127};
  OnMidiMessage(0.0, &other, nullptr);
  EXPECT_FLOAT_EQ(midiControlValue[2], 0.3f);
  OnMidiMessage(0.0, &mine, nullptr);
  EXPECT_FLOAT_EQ(midiControlValue[2], 1.0f);

  // Any integer is taken; past 127 no message can match it.
  controls->keyValueField[2].value = 300;
  ChangeMIDIKeyValue2(controls.get());
  EXPECT_EQ(midiControlNumber[2], 300);
  std::vector<unsigned char> low = {0xB0, 300 & 0x7F, 0};
  OnMidiMessage(0.0, &low, nullptr);
  EXPECT_FLOAT_EQ(midiControlValue[2], 1.0f);
}

}  // namespace
