// MIDI mapping: every message kind and control kind through the callback,
// with the value rules, and the short and malformed messages that must change
// nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/ThemeRegistry.h"
#include "input/AudioFeed.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"


namespace {

// The value a reset gives each control. A control still at it after a message was not touched.
constexpr float kStart = 0.3f;
// Added to the first two controls but not to the third. A velocity of 100 gives 0.05 + 0.787 =
// 0.837 on control 1 and plain 0.787 on control 2, and a full 127 takes the first two to 1.05.
constexpr float kFloor = 0.05f;

// Maps a seven-bit data byte to the range 0 to 1: 127 gives 1.0 and 64 gives about 0.504.
float Byte(int b) { return b / 127.0f; }

struct MessageCase {
  const char* name;
  // A kind is the status byte with its channel bits zero: 144 is 0x90, 176 is 0xB0, 208 is 0xD0
  // and 224 is 0xE0. The exception is 1442, which follows note on but takes the velocity in place
  // of the note number.
  int kinds[3];
  // Compared only for control change; the other kinds react whatever number is set here.
  int numbers[3];
  std::vector<unsigned char> bytes;
  float expect[3];            // control values after the message
  std::vector<int> heldNotes; // notes held after it (note 60 is held before)
  int program;                // program request after it (-1 before)
};

const MessageCase kCases[] = {
    {"note on sets number, velocity and note", {144, 1442, 1442}, {21, 22, 23},
     {0x90, 60, 100}, {kFloor + Byte(60), kFloor + Byte(100), Byte(100)}, {60}, -1},
    {"note on any channel", {144, 1442, 1442}, {21, 22, 23},
     {0x9F, 64, 127}, {kFloor + Byte(64), kFloor + 1.0f, 1.0f}, {60, 64}, -1},
    {"note on with velocity 0 holds the note", {144, 1442, 1442}, {21, 22, 23},
     {0x90, 62, 0}, {kFloor + Byte(62), kFloor, 0.0f}, {60, 62}, -1},
    {"note on ignores the other kinds", {208, 224, 176}, {60, 60, 60},
     {0x90, 60, 100}, {kStart, kStart, kStart}, {60}, -1},
    {"bytes after a whole note on are ignored", {144, 1442, 1442}, {21, 22, 23},
     {0x90, 61, 100, 0x80, 61}, {kFloor + Byte(61), kFloor + Byte(100), Byte(100)}, {60, 61}, -1},
    {"note off resets note kinds and releases", {144, 1442, 1442}, {21, 22, 23},
     {0x80, 60, 0}, {kFloor, kFloor, 0.0f}, {}, -1},
    {"two-byte note off", {1442, 144, 144}, {21, 22, 23},
     {0x8F, 60}, {kFloor, kFloor, 0.0f}, {}, -1},
    {"note off leaves the other kinds", {208, 224, 176}, {21, 22, 23},
     {0x80, 60, 64}, {kStart, kStart, kStart}, {}, -1},
    {"control change for its controller, any channel", {176, 176, 176}, {21, 22, 21},
     {0xB3, 21, 127}, {kFloor + 1.0f, kStart, 1.0f}, {60}, -1},
    {"control change for another controller", {176, 176, 176}, {21, 21, 21},
     {0xB3, 22, 127}, {kStart, kStart, kStart}, {60}, -1},
    {"control change ignores the other kinds", {144, 1442, 208}, {21, 21, 21},
     {0xB0, 21, 127}, {kStart, kStart, kStart}, {60}, -1},
    {"channel pressure", {208, 144, 208}, {21, 22, 23},
     {0xD5, 127}, {kFloor + 1.0f, kStart, 1.0f}, {60}, -1},
    {"pitch bend takes the high byte only", {224, 224, 224}, {21, 22, 23},
     {0xE0, 0x7F, 0x40}, {kFloor + Byte(64), kFloor + Byte(64), Byte(64)}, {60}, -1},
    {"program change on channel 1", {144, 1442, 1442}, {21, 22, 23},
     {0xC0, 5}, {kStart, kStart, kStart}, {60}, 5},
    {"program change above 92 is passed on raw", {144, 1442, 1442}, {21, 22, 23},
     {0xC0, 100}, {kStart, kStart, kStart}, {60}, 100},
    {"program change on channel 2 is ignored", {144, 1442, 1442}, {21, 22, 23},
     {0xC1, 5}, {kStart, kStart, kStart}, {60}, -1},
    {"polyphonic pressure is ignored", {144, 1442, 1442}, {21, 22, 23},
     {0xA0, 61, 100}, {kStart, kStart, kStart}, {60}, -1},
    {"system exclusive is ignored", {144, 1442, 1442}, {21, 22, 23},
     {0xF0, 0x7E, 0x7F, 0xF7}, {kStart, kStart, kStart}, {60}, -1},
    {"timing clock is ignored", {144, 1442, 1442}, {21, 22, 23},
     {0xF8}, {kStart, kStart, kStart}, {60}, -1},
    {"a data byte as status is ignored", {144, 1442, 1442}, {21, 22, 23},
     {0x3C, 0x64, 0x40}, {kStart, kStart, kStart}, {60}, -1},
    {"empty message", {144, 1442, 1442}, {21, 22, 23},
     {}, {kStart, kStart, kStart}, {60}, -1},
    {"two-byte note on", {144, 1442, 1442}, {21, 22, 23},
     {0x90, 61}, {kStart, kStart, kStart}, {60}, -1},
    {"one-byte note off", {144, 1442, 1442}, {21, 22, 23},
     {0x80}, {kStart, kStart, kStart}, {60}, -1},
    {"two-byte control change", {176, 176, 176}, {21, 21, 21},
     {0xB0, 21}, {kStart, kStart, kStart}, {60}, -1},
    {"one-byte program change", {144, 1442, 1442}, {21, 22, 23},
     {0xC0}, {kStart, kStart, kStart}, {60}, -1},
    {"one-byte channel pressure", {208, 208, 208}, {21, 22, 23},
     {0xD0}, {kStart, kStart, kStart}, {60}, -1},
    {"two-byte pitch bend", {224, 224, 224}, {21, 22, 23},
     {0xE0, 0x7F}, {kStart, kStart, kStart}, {60}, -1},
    {"note on with a note byte above 127", {144, 1442, 1442}, {21, 22, 23},
     {0x90, 200, 100}, {kStart, kStart, kStart}, {60}, -1},
    {"note on with a velocity above 127", {144, 1442, 1442}, {21, 22, 23},
     {0x90, 61, 0xFF}, {kStart, kStart, kStart}, {60}, -1},
    {"note off with a note byte above 127", {144, 1442, 1442}, {21, 22, 23},
     {0x80, 0xBC, 0}, {kStart, kStart, kStart}, {60}, -1},
    {"program change with a byte above 127", {144, 1442, 1442}, {21, 22, 23},
     {0xC0, 0x85}, {kStart, kStart, kStart}, {60}, -1},
    {"control change with a value above 127", {176, 176, 176}, {21, 21, 21},
     {0xB0, 21, 0x90}, {kStart, kStart, kStart}, {60}, -1},
};

class MidiMappingTest : public ::testing::TestWithParam<MessageCase> {
 protected:
  void SetUp() override {
    // Set before the reset, which copies the current theme into the program request; that is where
    // the -1 in the table comes from.
    currentTheme = -1;
    ResetMidiMapping(currentTheme);
  }
};

TEST_P(MidiMappingTest, MessageChangesTheState) {
  const MessageCase& c = GetParam();
  // The row's mapping goes in after the reset, which would otherwise overwrite it with the default
  // kinds and numbers.
  for (int k = 0; k < 3; k++) {
    midiControlKind[k] = c.kinds[k];
    midiControlNumber[k] = c.numbers[k];
  }
  // Held beforehand so that a note off has something to release, and so that a message which
  // should be ignored can be seen to leave it held.
  midiNoteState[60] = 1;
  // A copy, because the callback takes a pointer to a vector it may change and the row is const.
  std::vector<unsigned char> message = c.bytes;
  OnMidiMessage(0.0, &message, nullptr);

  for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(midiControlValue[k], c.expect[k]) << "control " << k;
  // All 128 notes are compared, not just those in the row, so a write to a wrong note shows as
  // well.
  for (int n = 0; n < 128; n++) {
    bool held = false;
    for (int h : c.heldNotes) held = held || h == n;
    EXPECT_EQ(midiNoteState[n], held ? 1 : 0) << "note " << n;
  }
  EXPECT_EQ(midiProgramRequest, c.program);
}

INSTANTIATE_TEST_SUITE_P(Messages, MidiMappingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "two-byte note off" becomes two_byte_note_off. The names
                           // must also be unique, so two rows may not differ in punctuation alone.
                           std::string name;
                           for (const char* p = info.param.name; *p; p++)
                             name += std::isalnum((unsigned char)*p) ? *p : '_';
                           return name;
                         });

TEST(MidiMapping, NullMessageIsIgnored) {
  currentTheme = -1;
  ResetMidiMapping(currentTheme);
  // A missing vector is a separate case from the empty one in the table, which still has a size to
  // ask for.
  OnMidiMessage(0.0, nullptr, nullptr);
  EXPECT_FLOAT_EQ(midiControlValue[0], kStart);
}

TEST(MidiMapping, ResetGivesTheStartValues) {
  // Everything the reset should restore is first given a value that differs from its start value,
  // so a field it skips shows up below.
  useMidi = 1;
  midiPortNumber = 4;
  midiSensitivity = 7;
  for (int k = 0; k < 3; k++) {
    midiControlKind[k] = 176;
    midiControlNumber[k] = 99;
    midiControlValue[k] = 0.9f;
  }
  for (auto& n : midiNoteState) n = 1;
  currentTheme = 17;

  ResetMidiMapping(currentTheme);

  EXPECT_EQ(useMidi, 0);
  EXPECT_EQ(midiPortNumber, -1);
  EXPECT_EQ(midiSensitivity, 50);
  const int kinds[3] = {144, 1442, 1442};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(midiControlKind[k], kinds[k]);
    // The controls start on consecutive controller numbers: 21, 22 and 23.
    EXPECT_EQ(midiControlNumber[k], 21 + k);
    EXPECT_FLOAT_EQ(midiControlValue[k], 0.3f);
  }
  for (auto& n : midiNoteState) EXPECT_EQ(n, 0);
  // The current theme as the request asks for no change of theme.
  EXPECT_EQ(midiProgramRequest, 17);
  // Put back because the theme is a global that later tests in the same process would see.
  currentTheme = -1;
}

TEST(MidiMapping, KindMenuItemsFollowTheKindTable) {
  const struct { int code; int item; const char* title; } rows[] = {
      {144, 0, "Note On"}, {1442, 1, "Velocity On"}, {208, 2, "AfterTouch"},
      {224, 3, "Pitch/Bend"}, {176, 4, "Control Change"}};
  // Checks the table in both directions: a code leads to its menu item, and that item leads back
  // to the code and its title.
  for (const auto& r : rows) {
    EXPECT_EQ(GetMidiControlKindItem(r.code), r.item);
    EXPECT_EQ(midiControlKindCodes[r.item], r.code);
    EXPECT_STREQ(midiControlKindTitles[r.item], r.title);
  }
  // Near misses must not match. For instance, 145 is note on with a channel in its low bits, and a
  // kind is stored without one.
  for (int code : {0, 145, 1441, 177, 2240, -1}) EXPECT_EQ(GetMidiControlKindItem(code), -1) << code;
}

}  // namespace
