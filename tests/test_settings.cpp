// Loading and saving the settings: every load rule on a store that holds the
// value, a save and load round trip of every key, the first launch, and the
// faults a hand-edited store can hold (orders that are no permutation and how
// they are mended, negative and oversized counts, strings longer than their
// fields, values that no choice of the program gives); a save that cannot be
// written, told once a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/MediaSource.h"
#include "app/Notices.h"
#include "app/Settings.h"
#include "app/StartController.h"
#include "app/SyphonOutput.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "platform/Alert.h"
#include "platform/SettingsStore.h"

namespace {

using namespace platform;

// Each test runs against a store of its own: a settings.json in a fresh scratch folder, installed
// as userDefaults, with a zeroed Engine record installed as engine. The tests go one of two ways,
// putting keys in the store, calling LoadSettings and checking the variables, or setting the
// variables, calling SaveSettings and checking the keys. The variables are globals that outlive a
// test, so SetStartupValues puts them back before each one and between the cases of a loop. Where
// the file itself matters, a second store is opened on the same path to see what reached the disk.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array; the
    // assignment to folder then copies it before the array goes out of scope.
    char tmpl[] = "/tmp/lumivex-app-settings-XXXXXX";
    folder = mkdtemp(tmpl);
    path = folder + "/settings.json";
    // Nothing exists at this path yet, so a missing file has to open as an empty store. If the
    // open fails, the test body is skipped but TearDown still runs.
    ASSERT_TRUE(OpenSettingsStore(&store, path));
    userDefaults = &store;
    // The engine fields the store carries, without a GL context.
    record = (Engine*)calloc(1, sizeof(Engine));
    // calloc leaves both eye settings at zero. The first-launch test expects to find this 0.3 in
    // the file it saves.
    record->eyeAngle = 0.3f;
    record->eyeDistance = 0.4f;
    // LoadSettings and SaveSettings reach the stereo settings through this global, so it has to be
    // set before either of them runs.
    engine = record;
    SetStartupValues();
  }
  // The globals are cleared before what they point at goes away: engine before the record is
  // freed, userDefaults before the store is closed.
  void TearDown() override {
    engine = nullptr;
    free(record);
    userDefaults = nullptr;
    CloseSettingsStore(&store);
    // The name is the fixed template with letters and digits filled in by mkdtemp, so it holds no
    // quote that would end the quoted argument early.
    std::string cmd = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // A store written by an earlier run, holding only the given keys.
  void MarkWritten() { SetSettingBool(&store, "first_time", true); }

  std::string folder, path;
  // userDefaults points at this member, so a test that wants LoadSettings to read another file
  // reopens this same object rather than a local one.
  SettingsStore store;
  // The fixture owns the record and engine only borrows it. Starting as null keeps the free in
  // TearDown harmless when SetUp stops before the allocation.
  Engine* record = nullptr;
};

// Builds a numbered key or text from a format that takes exactly one int: "Sort%d" with 91 gives
// "Sort91". The result is cut at 31 characters, well above the longest one used here.
std::string Key(const char* format, int n) {
  char key[32];
  snprintf(key, sizeof key, format, n);
  return key;
}

// Every key a save writes, in the system's own list.
std::set<std::string> EveryKey() {
  // These names are written out by hand and not read from settingRows, so a row lost from the
  // table shows up as a missing key. The userPicture keys are left out because how many are
  // written depends on the picture count.
  std::set<std::string> keys = {
      "first_time", "changeSceneMode", "changeSceneDelay", "wantedFPS", "charset",
      "useAlternateTexture", "transition", "mediaRate", "grabRate", "fullscreen",
      "remotePosX", "remotePosY", "themesPosX", "themesPosY", "mainOriginX", "mainOriginY",
      "mainSizeX", "mainSizeY", "feedEnabled", "feedURL", "totThemes", "totPictures",
      "skin", "miniRemote", "feedOverride", "audioSource", "audioSensitivity", "useSBS",
      "eyeAngle", "eyeDistance", "userSkin", "NSInitialToolTipDelay", "useMidi",
      "midiPortNumber", "midiControlCode0", "midiControlCode1", "midiControlCode2",
      "midiKeyValue0", "midiKeyValue1", "midiKeyValue2", "midiSensitivity"};
  // There are 92 themes, numbered 0 to 91, and each has an enabled flag and an entry in the order.
  for (int i = 0; i < 92; i++) {
    keys.insert(Key("theme%d", i));
    keys.insert(Key("Sort%d", i));
  }
  return keys;
}

// Each case stores a value, loads, and checks the variable the rule acts on; the pairs around a
// limit show on which side it falls. For audioSensitivity, 1 and 1024 load as stored while 0 and
// 1025 become 512.
TEST_F(SettingsTest, LoadRulesClampOrReplaceValues) {
  struct Case {
    const char* what;
    // Runs after the start-up values are set, so a case can also change a variable directly. The
    // Syphon and userSkin cases do this to see whether a load resets the variable or leaves it.
    std::function<void(SettingsStore*)> store;
    std::function<void()> check;
  };
  // mediaRate is stored as an index, not as a period: 0 loads as 12000, 1 as 6000, and both 7 and
  // -1 as 2000. The grab rate follows from the index, so with index 7 the stored 5.0 gives way to
  // 35.
  const Case cases[] = {
      {"mediaRate 0", [](SettingsStore* s) { SetSettingInteger(s, "mediaRate", 0); },
       [] { EXPECT_EQ(mediaRate, 12000); EXPECT_EQ(grabRate, 1000.0f); }},
      {"mediaRate 1", [](SettingsStore* s) { SetSettingInteger(s, "mediaRate", 1); },
       [] { EXPECT_EQ(mediaRate, 6000); EXPECT_EQ(grabRate, 200.0f); }},
      {"mediaRate 7, stored grab rate ignored",
       [](SettingsStore* s) { SetSettingInteger(s, "mediaRate", 7); SetSettingFloat(s, "grabRate", 5.0f); },
       [] { EXPECT_EQ(mediaRate, 2000); EXPECT_EQ(grabRate, 35.0f); }},
      {"mediaRate -1", [](SettingsStore* s) { SetSettingInteger(s, "mediaRate", -1); },
       [] { EXPECT_EQ(mediaRate, 2000); }},
      {"useAlternateTexture -1", [](SettingsStore* s) { SetSettingInteger(s, "useAlternateTexture", -1); },
       [] { EXPECT_EQ(useAlternateTexture, 0); }},
      {"useAlternateTexture 3", [](SettingsStore* s) { SetSettingInteger(s, "useAlternateTexture", 3); },
       [] { EXPECT_EQ(useAlternateTexture, 0); }},
      {"useAlternateTexture 2", [](SettingsStore* s) { SetSettingInteger(s, "useAlternateTexture", 2); },
       [] { EXPECT_EQ(useAlternateTexture, 2); }},
      {"audioSensitivity 0", [](SettingsStore* s) { SetSettingInteger(s, "audioSensitivity", 0); },
       [] { EXPECT_EQ(audioSensitivity, 512); }},
      {"audioSensitivity 1025", [](SettingsStore* s) { SetSettingInteger(s, "audioSensitivity", 1025); },
       [] { EXPECT_EQ(audioSensitivity, 512); }},
      {"audioSensitivity 1", [](SettingsStore* s) { SetSettingInteger(s, "audioSensitivity", 1); },
       [] { EXPECT_EQ(audioSensitivity, 1); }},
      {"audioSensitivity 1024", [](SettingsStore* s) { SetSettingInteger(s, "audioSensitivity", 1024); },
       [] { EXPECT_EQ(audioSensitivity, 1024); }},
      {"midiSensitivity -5", [](SettingsStore* s) { SetSettingInteger(s, "midiSensitivity", -5); },
       [] { EXPECT_EQ(midiSensitivity, 0); }},
      {"midiSensitivity 80", [](SettingsStore* s) { SetSettingInteger(s, "midiSensitivity", 80); },
       [] { EXPECT_EQ(midiSensitivity, 80); }},
      {"theme 0 stored NO", [](SettingsStore* s) {
         // Flags are read only for the entries that totThemes covers, so the count is stored along
         // with them.
         SetSettingInteger(s, "totThemes", 92);
         // Both flags are stored as off, but theme 0 loads enabled whatever the store says. Theme
         // 1 shows that the flags really were read.
         SetSettingBool(s, "theme0", false);
         SetSettingBool(s, "theme1", false);
       },
       [] { EXPECT_EQ(themeTable[0].enabled, 1); EXPECT_EQ(themeTable[1].enabled, 0); }},
      {"charset 0 runs as 2", [](SettingsStore* s) { SetSettingInteger(s, "charset", 0); },
       [] { EXPECT_EQ(charset, 2); }},
      {"audioSource 1 runs as 0", [](SettingsStore* s) { SetSettingInteger(s, "audioSource", 1); },
       [] { EXPECT_EQ(audioSource, 0); }},
      {"useMidi 1 runs as 0", [](SettingsStore* s) { SetSettingInteger(s, "useMidi", 1); },
       [] { EXPECT_EQ(useMidi.load(), 0); }},
      {"feedEnabled YES runs as NO", [](SettingsStore* s) { SetSettingBool(s, "feedEnabled", true); },
       [] { EXPECT_EQ(feedEnabled, 0); }},
      {"Syphon never restored", [](SettingsStore*) { syphonEnabled = 1; },
       [] { EXPECT_EQ(syphonEnabled, 0); }},
      {"fullscreen as stored", [](SettingsStore* s) { SetSettingBool(s, "fullscreen", true); },
       [] { EXPECT_EQ(fullscreen, 1); }},
      {"saved MIDI mapping becomes the live one", [](SettingsStore* s) {
         // One stored mapping has to arrive in two places: the plain arrays that mirror the keys,
         // and the atomic kind and number that are the live mapping.
         SetSettingInteger(s, "midiControlCode1", 176);
         SetSettingInteger(s, "midiKeyValue1", 7);
         SetSettingInteger(s, "midiPortNumber", 2);
       },
       [] {
         EXPECT_EQ(midiControlKind[1].load(), 176);
         EXPECT_EQ(midiControlNumber[1].load(), 7);
         EXPECT_EQ(midiControlCode[1], 176);
         EXPECT_EQ(midiPortNumber, 2);
       }},
      {"userSkin absent keeps the start value", [](SettingsStore*) { CopySettingText(userSkin, kUserSkinSize, "/keep.png"); },
       [] { EXPECT_STREQ(userSkin, "/keep.png"); }},
      {"userSkin present is copied", [](SettingsStore* s) { SetSettingString(s, "userSkin", "/skin.png"); },
       [] { EXPECT_STREQ(userSkin, "/skin.png"); }},
      {"stereo settings reach the engine", [](SettingsStore* s) {
         SetSettingBool(s, "useSBS", true);
         SetSettingFloat(s, "eyeAngle", 1.5f);
         SetSettingFloat(s, "eyeDistance", 0.25f);
       },
       [] {
         // 1.5 and 0.25 are exact in binary, so the floats can be compared for equality after
         // their trip through the store.
         EXPECT_EQ(engine->useSBS, 1);
         EXPECT_EQ(engine->eyeAngle, 1.5f);
         EXPECT_EQ(engine->eyeDistance, 0.25f);
       }},
      {"a wider number than 32 bits saturates", [](SettingsStore* s) { SetSettingInteger(s, "midiKeyValue0", 1LL << 40); },
       [] { EXPECT_EQ(midiKeyValue[0], INT32_MAX); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: empty the store, reset the variables, mark the store as written, and only
    // then apply the case. A key or value left from the case before could otherwise decide this
    // one.
    ClearSettings(&store);
    SetStartupValues();
    MarkWritten();
    c.store(&store);
    LoadSettings();
    c.check();
  }
}

// A count of 10 covers entries 0 to 9, zero or a negative count covers none, and 500 is held to
// the 92 themes there are.
TEST_F(SettingsTest, ThemeCountBoundsTheEntriesRead) {
  const struct {
    int64_t count;
    int lastRead;  // entries 0..lastRead are read
  } cases[] = {{10, 9}, {0, -1}, {-4, -1}, {500, 91}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ClearSettings(&store);
    SetStartupValues();
    MarkWritten();
    SetSettingInteger(&store, "totThemes", c.count);
    // A reversed order of the entries read keeps the order a permutation.
    for (int i = 0; i < 92; i++) {
      // Every flag is stored as off while the start-up value is on, so a disabled theme is proof
      // that its entry was read.
      SetSettingBool(&store, Key("theme%d", i).c_str(), false);
      // With a count of 10 this stores 9 down to 0 in Sort0 to Sort9, and -1 and lower from Sort10
      // on. An entry read past the count would thus bring in an index that is no theme.
      SetSettingInteger(&store, Key("Sort%d", i).c_str(), c.lastRead - i);
    }
    LoadSettings();
    // Starts at 1 because theme 0 loads enabled even when its flag is stored as off.
    for (int i = 1; i < 92; i++) EXPECT_EQ(themeTable[i].enabled, i > c.lastRead) << i;
    // Entries beyond the count keep the start-up order, in which each place holds the theme of its
    // own number.
    for (int i = 0; i < 92; i++) EXPECT_EQ(themeOrder[i], i <= c.lastRead ? c.lastRead - i : i) << i;
  }
}

// A reversed order with one bad entry keeps the rest of the user's
// arrangement: the bad entry's place closes up, the theme it displaced comes
// last, and the enabled flags stay as stored.
TEST_F(SettingsTest, AnOrderWithABadEntryKeepsTheRestOfItsArrangement) {
  // In the first case Sort5 holds 4 instead of 86. Place 87 of the reversed order holds 4 as well;
  // the earlier entry wins, so place 87 closes up, and theme 86, now named nowhere, goes to the
  // end. In the other cases the bad index is no theme, so its own place closes up.
  const struct {
    const char* what;
    int position;
    // Wider than an int, since the huge index, 2 to the power 33, has to reach the store uncut.
    int64_t value;
    int dropped;  // the place that closes up
    int missing;  // the theme that comes last
  } cases[] = {
      {"a repeated theme", 5, 4, 87, 86}, {"index 92", 0, 92, 0, 91}, {"a negative index", 91, -1, 91, 0},
      {"a huge index", 30, 1LL << 33, 30, 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSettings(&store);
    SetStartupValues();
    MarkWritten();
    SetSettingInteger(&store, "totThemes", 92);
    std::vector<int> expected;
    for (int i = 0; i < 92; i++) {
      // The flag belongs to the theme's number and not to its place in the order, so mending the
      // order must leave this pattern alone. Theme 0 falls among the enabled ones, as its load
      // rule demands.
      SetSettingBool(&store, Key("theme%d", i).c_str(), i % 3 != 1);
      SetSettingInteger(&store, Key("Sort%d", i).c_str(), i == c.position ? c.value : 91 - i);
      // The cast never cuts a value: only the repeated theme's 4 gets here, because the
      // out-of-range cases drop their own position.
      if (i != c.dropped) expected.push_back(i == c.position ? (int)c.value : 91 - i);
    }
    // The loop gathered 91 themes; the one nothing named makes it 92 again.
    expected.push_back(c.missing);
    LoadSettings();
    EXPECT_EQ(std::vector<int>(themeOrder, themeOrder + 92), expected);
    for (int i = 1; i < 92; i++) EXPECT_EQ(themeTable[i].enabled, i % 3 != 1) << i;
  }
}

// A picture count is held between 0 and 99, so -3 loads as 0 and 150 as 99. Texts are cut to what
// their fields hold.
TEST_F(SettingsTest, PictureCountIsBoundedAndLongTextIsCutOnACharacter) {
  const struct {
    int64_t stored;
    int loaded;
  } counts[] = {{-3, 0}, {0, 0}, {2, 2}, {99, 99}, {150, 99}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.stored);
    ClearSettings(&store);
    SetStartupValues();
    MarkWritten();
    SetSettingInteger(&store, "totPictures", c.stored);
    // 150 paths are stored in every case, so the count alone decides how many are taken. For a
    // stored 150 the last one checked is userPictures[98], "/p/98.png".
    for (int i = 0; i < 150; i++) SetSettingString(&store, Key("userPicture%d", i).c_str(), Key("/p/%d.png", i));
    LoadSettings();
    EXPECT_EQ(pictureCount, c.loaded);
    if (c.loaded > 0) {
      EXPECT_STREQ(userPictures[c.loaded - 1], Key("/p/%d.png", c.loaded - 1).c_str());
    }
  }

  // 253 ASCII bytes and a two-byte character: the character does not fit the
  // 254 bytes of a path and is dropped whole.
  std::string path(253, 'a');
  // The hex escape ends at the t because that is no hex digit; a text beginning with a letter from
  // a to f would be swallowed into the escape.
  path += "\xc3\xa9tail";
  std::string url(400, 'u');
  std::string skinPath(300, 's');
  ClearSettings(&store);
  SetStartupValues();
  MarkWritten();
  SetSettingInteger(&store, "totPictures", 1);
  // This is the local path built above, which hides the fixture's path to the settings file.
  SetSettingString(&store, "userPicture0", path);
  SetSettingString(&store, "feedURL", url);
  SetSettingString(&store, "userSkin", skinPath);
  LoadSettings();
  EXPECT_EQ(std::string(userPictures[0]), std::string(253, 'a'));
  // The limits differ by one: the feed address keeps 254 bytes and the skin path 255.
  EXPECT_EQ(std::string(feedURL), std::string(254, 'u'));
  EXPECT_EQ(std::string(userSkin), std::string(255, 's'));
}

// Sets the variables to values that mostly differ from the start-up ones, saves, checks the file
// through a second store, resets and loads. Two of them are meant to come back changed: charset 1
// returns as 2, and theme 0 returns enabled.
TEST_F(SettingsTest, SaveThenLoadGivesBackEveryValue) {
  changeSceneMode = -1;
  changeSceneDelay = 7000;
  wantedFPS = 1000;
  charset = 1;
  useAlternateTexture = 2;
  transition = 2;
  mediaRate = 6000;
  grabRate = 200.0f;
  fullscreen = 1;
  remotePosX = 10, remotePosY = 20, themesPosX = 30, themesPosY = 40;
  mainOriginX = 50, mainOriginY = 60, mainSizeX = 700, mainSizeY = 500;
  CopySettingText(feedURL, kFeedURLSize, "http://127.0.0.1/feed");
  feedOverride = 3;
  skin = 11;
  miniRemote = 2;
  // A space and a two-byte character check that the text passes through the file byte for byte.
  CopySettingText(userSkin, kUserSkinSize, "/home/u/skin caf\xc3\xa9.png");
  audioSensitivity = 300;
  midiSensitivity = 12;
  midiPortNumber = 1;
  // Only the live mapping is set here. The save has to take it from there, which the check for 208
  // under midiControlCode2 confirms below.
  midiControlKind[2].store(208);
  midiControlNumber[2].store(64);
  engine->useSBS = 1;
  engine->eyeAngle = 0.7f;
  engine->eyeDistance = 1.2f;
  pictureCount = 2;
  CopySettingText(userPictures[0], kUserPicturePathSize, "/a.png");
  CopySettingText(userPictures[1], kUserPicturePathSize, "/b.jpg");
  // Because the two numbers share no factor, the products run through 0 to 91 without a repeat.
  // The order is therefore a valid permutation, and a load has nothing to mend in it.
  for (int i = 0; i < 92; i++) themeOrder[i] = (i * 7) % 92;  // 7 and 92 are coprime
  themeTable[0].enabled = 0;  // loads enabled again
  themeTable[12].enabled = 0;
  themeTable[91].enabled = 0;
  SaveSettings();

  // The fixture's store still holds the saved values in memory; a fresh one shows what was written
  // to the disk.
  SettingsStore reread;
  ASSERT_TRUE(OpenSettingsStore(&reread, path));
  for (const std::string& key : EveryKey()) EXPECT_TRUE(HasSetting(&reread, key.c_str())) << key;
  // The period 6000 is written as its index, 1.
  EXPECT_EQ(GetSettingInteger(&reread, "mediaRate"), 1);
  EXPECT_EQ(GetSettingInteger(&reread, "totThemes"), 92);
  EXPECT_EQ(GetSettingInteger(&reread, "NSInitialToolTipDelay"), 2000);
  EXPECT_EQ(GetSettingInteger(&reread, "midiControlCode2"), 208);
  CloseSettingsStore(&reread);

  // Resetting the variables between save and load means that a value differing from the start-up
  // one can only have come from the file.
  SetStartupValues();
  engine->useSBS = 0;
  // Reopened into the fixture's store because that is the one userDefaults points at.
  ASSERT_TRUE(OpenSettingsStore(&store, path));
  LoadSettings();
  EXPECT_EQ(changeSceneMode, -1);
  EXPECT_EQ(changeSceneDelay, 7000);
  EXPECT_EQ(wantedFPS, 1000);
  EXPECT_EQ(charset, 2);
  EXPECT_EQ(useAlternateTexture, 2);
  EXPECT_EQ(transition, 2);
  EXPECT_EQ(mediaRate, 6000);
  EXPECT_EQ(grabRate, 200.0f);
  EXPECT_EQ(fullscreen, 1);
  EXPECT_EQ(remotePosX, 10);
  EXPECT_EQ(remotePosY, 20);
  EXPECT_EQ(themesPosX, 30);
  EXPECT_EQ(themesPosY, 40);
  EXPECT_EQ(mainOriginX, 50);
  EXPECT_EQ(mainOriginY, 60);
  EXPECT_EQ(mainSizeX, 700);
  EXPECT_EQ(mainSizeY, 500);
  EXPECT_STREQ(feedURL, "http://127.0.0.1/feed");
  EXPECT_EQ(feedOverride, 3);
  EXPECT_EQ(skin, 11);
  EXPECT_EQ(miniRemote, 2);
  EXPECT_STREQ(userSkin, "/home/u/skin caf\xc3\xa9.png");
  EXPECT_EQ(audioSensitivity, 300);
  EXPECT_EQ(midiSensitivity, 12);
  EXPECT_EQ(midiPortNumber, 1);
  EXPECT_EQ(midiControlKind[2].load(), 208);
  EXPECT_EQ(midiControlNumber[2].load(), 64);
  EXPECT_EQ(engine->useSBS, 1);
  EXPECT_EQ(engine->eyeAngle, 0.7f);
  EXPECT_EQ(engine->eyeDistance, 1.2f);
  EXPECT_EQ(pictureCount, 2);
  EXPECT_STREQ(userPictures[0], "/a.png");
  EXPECT_STREQ(userPictures[1], "/b.jpg");
  for (int i = 0; i < 92; i++) EXPECT_EQ(themeOrder[i], (i * 7) % 92);
  for (int i = 0; i < 92; i++) EXPECT_EQ(themeTable[i].enabled, i != 12 && i != 91) << i;

  // The character set runs as 2 after loading, and that is what the next
  // save writes.
  SaveSettings();
  EXPECT_EQ(GetSettingInteger(&store, "charset"), 2);
}

// A save writes every row of the table and a load reads every one back,
// whatever its kind, so a key added to the table alone round-trips. Each row
// gets a value of its own, so two rows sharing a variable or a key show up.
TEST_F(SettingsTest, EveryKeyOfTheTableIsWrittenAndReadBack) {
  // Their load rules replace these values whatever the store holds; the
  // load-rule cases cover them.
  const std::set<std::string> replacedAtLoad = {"charset", "grabRate", "feedEnabled", "audioSource",
                                                "useMidi"};
  // Keys whose choices are few load only those; each takes one that is not
  // its start-up value.
  auto intFor = [](int row, const char* key) {
    // Settings that accept only certain values would have 100 + row replaced at load, so each gets
    // a value its rule lets through.
    const std::pair<std::string, int> chosen[] = {
        {"changeSceneMode", -1}, {"changeSceneDelay", 45000}, {"wantedFPS", 30},        {"useAlternateTexture", 2},
        {"transition", 2},       {"skin", 11},                {"miniRemote", 2},        {"midiPortNumber", 3},
        {"midiControlCode0", 208}, {"midiControlCode1", 224}, {"midiControlCode2", 176}, {"midiSensitivity", 150}};
    for (const auto& c : chosen)
      if (c.first == key) return c.second;
    // Adding the row number makes the values distinct. They also have to stay inside the limits of
    // the rows that end up here, such as 1 to 1024 for audioSensitivity.
    return 100 + row;
  };
  // The eye settings' slider gives 0 .. 10.
  auto floatFor = [](int row) { return 1.5f + row % 4; };
  auto textFor = [](int row) { return Key("/text/%d", row); };
  // For an engine setting the row holds a byte offset into the Engine record instead of an
  // address. The cast to char* makes the addition count in bytes.
  auto field = [](const SettingRow& row) { return (char*)engine + row.engineField; };

  std::set<std::string> keys;
  // First pass: give each variable a test value. The kind tells what type the row's untyped
  // pointer leads to, so each cast has to match its kind.
  for (int i = 0; i < settingRowCount; i++) {
    const SettingRow& row = settingRows[i];
    EXPECT_TRUE(keys.insert(row.key).second) << "a second row for " << row.key;
    switch (row.kind) {
      case kSettingInteger: *(int32_t*)row.variable = intFor(i, row.key); break;
      case kSettingFlag: *(uint8_t*)row.variable = 1; break;
      case kSettingFloat: *(float*)row.variable = 0.5f + i; break;
      case kSettingText:
      case kSettingTextIfPresent: CopySettingText((char*)row.variable, row.size, textFor(i).c_str()); break;
      // The period must be one that has an index, or the save would not write a new one; 6000 is
      // checked as index 1 below.
      case kSettingMediaRate: mediaRate = 6000; break;
      case kSettingThemeFlags: themeTable[5].enabled = 0; break;
      case kSettingPictures:
        pictureCount = 1;
        CopySettingText(userPictures[0], kUserPicturePathSize, "/picture.png");
        break;
      case kSettingThemeOrder:
        for (int p = 0; p < 92; p++) themeOrder[p] = 91 - p;
        break;
      case kSettingEngineFlag: *(uint8_t*)field(row) = 1; break;
      case kSettingEngineFloat: *(float*)field(row) = floatFor(i); break;
      case kSettingAtomicInteger: ((std::atomic<int>*)row.variable)->store(intFor(i, row.key)); break;
      // These rows have no value to choose: the save writes true for the marker and the row's own
      // start value for a fixed key.
      case kSettingMarker:
      case kSettingFixed: break;
    }
  }
  // A save takes the MIDI mapping from the live one.
  for (int k = 0; k < 3; k++) {
    // Without this copy the live mapping, still at its start-up values, would be saved in place of
    // the ones set above.
    midiControlKind[k].store(midiControlCode[k]);
    midiControlNumber[k].store(midiKeyValue[k]);
  }
  SaveSettings();

  // Written: every key is in the store, holding its variable's value.
  for (int i = 0; i < settingRowCount; i++) {
    const SettingRow& row = settingRows[i];
    SCOPED_TRACE(row.key);
    // The order row's key is a format with a number in it, so its first entry, Sort0, stands for
    // the row. The other rows are looked up under their key as it is.
    std::string key = row.kind == kSettingThemeOrder ? Key(row.key, 0) : row.key;
    ASSERT_TRUE(HasSetting(&store, key.c_str()));
    switch (row.kind) {
      case kSettingInteger:
      case kSettingAtomicInteger: EXPECT_EQ(GetSettingInteger(&store, row.key), intFor(i, row.key)); break;
      case kSettingFlag:
      case kSettingEngineFlag: EXPECT_TRUE(GetSettingBool(&store, row.key)); break;
      case kSettingFloat: EXPECT_EQ(GetSettingFloat(&store, row.key), 0.5f + i); break;
      case kSettingEngineFloat: EXPECT_EQ(GetSettingFloat(&store, row.key), floatFor(i)); break;
      case kSettingText:
      case kSettingTextIfPresent: EXPECT_EQ(GetSettingString(&store, row.key), textFor(i)); break;
      case kSettingMediaRate: EXPECT_EQ(GetSettingInteger(&store, row.key), 1); break;
      case kSettingThemeFlags: EXPECT_FALSE(GetSettingBool(&store, "theme5")); break;
      case kSettingPictures: EXPECT_EQ(GetSettingString(&store, "userPicture0"), "/picture.png"); break;
      case kSettingThemeOrder: EXPECT_EQ(GetSettingInteger(&store, "Sort0"), 91); break;
      case kSettingFixed: EXPECT_EQ(GetSettingInteger(&store, row.key), (int64_t)row.start); break;
      case kSettingMarker: EXPECT_TRUE(GetSettingBool(&store, row.key)); break;
    }
  }

  // Read back: every variable cleared, then loaded from the store.
  SetStartupValues();
  // The values chosen above are nonzero or non-empty, so a row that the load passes over shows up
  // as zero or an empty text. The kinds under default are left as SetStartupValues set them.
  for (int i = 0; i < settingRowCount; i++) {
    const SettingRow& row = settingRows[i];
    switch (row.kind) {
      case kSettingInteger: *(int32_t*)row.variable = 0; break;
      case kSettingFlag: *(uint8_t*)row.variable = 0; break;
      case kSettingFloat: *(float*)row.variable = 0; break;
      case kSettingText:
      case kSettingTextIfPresent: *(char*)row.variable = '\0'; break;
      case kSettingEngineFlag: *(uint8_t*)field(row) = 0; break;
      case kSettingEngineFloat: *(float*)field(row) = 0; break;
      default: break;
    }
  }
  // No MarkWritten is needed here: the save above wrote first_time, so this counts as a later run
  // and reads the store.
  LoadSettings();
  for (int i = 0; i < settingRowCount; i++) {
    const SettingRow& row = settingRows[i];
    SCOPED_TRACE(row.key);
    if (replacedAtLoad.count(row.key)) continue;
    switch (row.kind) {
      case kSettingInteger: EXPECT_EQ(*(int32_t*)row.variable, intFor(i, row.key)); break;
      case kSettingFlag: EXPECT_EQ(*(uint8_t*)row.variable, 1); break;
      case kSettingFloat: EXPECT_EQ(*(float*)row.variable, 0.5f + i); break;
      case kSettingText:
      case kSettingTextIfPresent: EXPECT_EQ(std::string((char*)row.variable), textFor(i)); break;
      case kSettingMediaRate: EXPECT_EQ(mediaRate, 6000); break;
      case kSettingThemeFlags: EXPECT_EQ(themeTable[5].enabled, 0); break;
      case kSettingPictures:
        EXPECT_EQ(pictureCount, 1);
        EXPECT_STREQ(userPictures[0], "/picture.png");
        break;
      case kSettingThemeOrder: EXPECT_EQ(themeOrder[0], 91); break;
      case kSettingEngineFlag: EXPECT_EQ(*(uint8_t*)field(row), 1); break;
      case kSettingEngineFloat: EXPECT_EQ(*(float*)field(row), floatFor(i)); break;
      case kSettingAtomicInteger:
        EXPECT_EQ(((std::atomic<int>*)row.variable)->load(), intFor(i, row.key));
        break;
      case kSettingMarker:
      case kSettingFixed: break;
    }
  }
}

// The value a load leaves in the variable of the key's row.
double GetLoadedValue(const char* key) {
  // Finds the row by its key and reads its variable as an int32_t, or as a float inside the
  // engine. It therefore suits only keys of those two types. A double holds either of them
  // exactly, so the caller can compare for equality.
  for (int i = 0; i < settingRowCount; i++) {
    const SettingRow& row = settingRows[i];
    if (std::strcmp(row.key, key) != 0) continue;
    if (row.kind == kSettingEngineFloat) return *(const float*)((const char*)engine + row.engineField);
    return *(const int32_t*)row.variable;
  }
  // An ASSERT cannot be used in a function that returns a value. The failure is recorded here, so
  // a missing row fails the test even where 0 is the value expected.
  ADD_FAILURE() << "no row " << key;
  return 0;
}

TEST_F(SettingsTest, AValueNoChoiceGivesLoadsAsOneItGivesAndTheChoicesLoadAsStored) {
  // The frame rates are tried close to the midpoints. 23 is 8 away from 15 and 7 from 30, so it
  // loads as 30; 46 is 16 from 30 and 14 from 60; 531 is 471 from 60 and 469 from 1000.
  const struct {
    const char* key;
    double stored, loaded;
  } cases[] = {
      // A choice outside its set: the start-up value.
      {"changeSceneMode", -1, -1}, {"changeSceneMode", 1, 1}, {"changeSceneMode", 2, 0},
      {"changeSceneMode", INT32_MAX, 0}, {"transition", 0, 0}, {"transition", 2, 2}, {"transition", 3, 1},
      {"transition", -1, 1}, {"skin", 0, 0}, {"skin", 11, 11}, {"skin", 12, 1}, {"skin", -1, 1},
      {"miniRemote", 2, 2}, {"miniRemote", 3, 0}, {"miniRemote", -1, 0},
      {"midiControlCode0", 176, 176}, {"midiControlCode0", 145, 144}, {"midiControlCode2", 0, 1442},
      // An origin no window can have: unset.
      {"remotePosX", -32768, -32768}, {"remotePosX", 32767, 32767}, {"remotePosY", 32768, -1},
      {"themesPosX", -32769, -1}, {"themesPosY", 2e9, -1},
      // No port the input menu can list: none.
      {"midiPortNumber", -1, -1}, {"midiPortNumber", 62, 62}, {"midiPortNumber", 63, -1},
      {"midiPortNumber", -2, -1},
      // The frame rate: the nearest of the rates.
      {"wantedFPS", 15, 15}, {"wantedFPS", 30, 30}, {"wantedFPS", 60, 60}, {"wantedFPS", 1000, 1000},
      {"wantedFPS", 0, 15}, {"wantedFPS", -5, 15}, {"wantedFPS", 23, 30}, {"wantedFPS", 46, 60},
      {"wantedFPS", 531, 1000}, {"wantedFPS", INT32_MAX, 1000},
      // An amount: the nearest end of what its control offers.
      {"changeSceneDelay", 1000, 1000}, {"changeSceneDelay", 300000, 300000}, {"changeSceneDelay", 999, 1000},
      {"changeSceneDelay", -5000, 1000}, {"changeSceneDelay", 300001, 300000},
      {"midiSensitivity", 200, 200}, {"midiSensitivity", 201, 200},
      {"eyeAngle", 10, 10}, {"eyeAngle", 10.5, 10}, {"eyeAngle", -0.5, 0}, {"eyeDistance", 0.4, 0.4f},
      {"eyeDistance", 1e300, 10},
      // Any number a user can type.
      {"midiKeyValue1", -70000, -70000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
    ClearSettings(&store);
    SetStartupValues();
    MarkWritten();
    // Integer settings are stored as doubles too, so one table can hold whole numbers, 10.5 and
    // 1e300. The expected 0.4f allows for the rounding to float on the way in.
    SetSettingDouble(&store, c.key, c.stored);
    LoadSettings();
    EXPECT_EQ(GetLoadedValue(c.key), c.loaded);
  }
}

TEST_F(SettingsTest, APeriodOutsideTheChoicesKeepsTheStoredIndex) {
  MarkWritten();
  SetSettingInteger(&store, "mediaRate", 1);
  // No index stands for 4321, so the save leaves the stored index 1 alone, while the grab rate,
  // which is stored as it is, changes to 50.
  mediaRate = 4321;
  grabRate = 50.0f;
  SaveSettings();
  EXPECT_EQ(GetSettingInteger(&store, "mediaRate"), 1);
  EXPECT_EQ(GetSettingFloat(&store, "grabRate"), 50.0f);
}

TEST_F(SettingsTest, FirstLaunchSavesTheStartValuesAndReadsNothing) {
  // Stray keys of a store this system never wrote (no "first_time").
  SetSettingInteger(&store, "changeSceneMode", 1);
  SetSettingInteger(&store, "wantedFPS", 30);
  SetSettingInteger(&store, "totThemes", 92);
  SetSettingBool(&store, "theme3", false);
  // Together the two entries swap themes 0 and 5, which is a valid order. Had the load read them,
  // they would be kept and the identity check below would fail.
  SetSettingInteger(&store, "Sort0", 5);
  SetSettingInteger(&store, "Sort5", 0);
  // Finding no first_time, the load leaves the variables at their start values and saves them at
  // once, over the stray keys.
  LoadSettings();
  EXPECT_EQ(changeSceneMode, 0);
  EXPECT_EQ(wantedFPS, 60);
  EXPECT_EQ(charset, 0);  // the replacement by 2 belongs to a real load
  EXPECT_EQ(themeTable[3].enabled, 1);
  for (int i = 0; i < 92; i++) EXPECT_EQ(themeOrder[i], i);

  SettingsStore reread;
  ASSERT_TRUE(OpenSettingsStore(&reread, path));
  EXPECT_TRUE(GetSettingBool(&reread, "first_time"));
  for (const std::string& key : EveryKey()) EXPECT_TRUE(HasSetting(&reread, key.c_str())) << key;
  EXPECT_EQ(GetSettingInteger(&reread, "changeSceneMode"), 0);
  EXPECT_EQ(GetSettingInteger(&reread, "wantedFPS"), 60);
  EXPECT_EQ(GetSettingInteger(&reread, "transition"), 1);
  EXPECT_EQ(GetSettingInteger(&reread, "mediaRate"), 0);
  EXPECT_EQ(GetSettingFloat(&reread, "grabRate"), 1000.0f);
  EXPECT_EQ(GetSettingInteger(&reread, "skin"), 1);
  EXPECT_EQ(GetSettingInteger(&reread, "remotePosX"), -1);
  EXPECT_EQ(GetSettingInteger(&reread, "audioSensitivity"), 512);
  EXPECT_EQ(GetSettingInteger(&reread, "midiPortNumber"), -1);
  EXPECT_EQ(GetSettingInteger(&reread, "midiControlCode0"), 144);
  EXPECT_EQ(GetSettingInteger(&reread, "midiControlCode1"), 1442);
  EXPECT_EQ(GetSettingInteger(&reread, "midiKeyValue2"), 23);
  EXPECT_EQ(GetSettingInteger(&reread, "midiSensitivity"), 50);
  // The stray 0 under Sort5 has been overwritten, as have the scene mode, the frame rate and the
  // flag of theme 3.
  EXPECT_EQ(GetSettingInteger(&reread, "Sort5"), 5);
  EXPECT_TRUE(GetSettingBool(&reread, "theme3"));
  EXPECT_EQ(GetSettingFloat(&reread, "eyeAngle"), 0.3f);
  CloseSettingsStore(&reread);
}

TEST_F(SettingsTest, ADamagedFileStartsLikeAFirstLaunch) {
  // Closed first, so that the damaged text can be put in the file and opened afresh.
  CloseSettingsStore(&store);
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The text breaks off inside an array, after a perfectly readable wantedFPS of 30. Loading 60
  // below shows that nothing is kept from the part before the break.
  fputs("{\"first_time\": true, \"wantedFPS\": 30, \"Sort0\": [1, 2", f);
  fclose(f);
  // The open reports the damage, yet the store still works as an empty one: the load saves the
  // start values through it, and the file can be read again afterwards.
  EXPECT_FALSE(OpenSettingsStore(&store, path));
  LoadSettings();
  EXPECT_EQ(wantedFPS, 60);
  SettingsStore reread;
  ASSERT_TRUE(OpenSettingsStore(&reread, path));
  EXPECT_TRUE(GetSettingBool(&reread, "first_time"));
  CloseSettingsStore(&reread);
}

// Matches the alert observer's signature; user is the vector that was registered with it, and each
// alert is added as "title: text".
void CollectAlert(const char* title, const char* text, void* user) {
  ((std::vector<std::string>*)user)->push_back(std::string(title) + ": " + text);
}

// A file where the settings folder should be refuses every write, as a
// read-only or full folder does (and root, who runs some test machines, is
// refused it too).
TEST_F(SettingsTest, AFailedSaveIsToldOnceARunAndAtTheCloseInAnAlert) {
  std::string blocked = folder + "/blocked";
  FILE* f = fopen(blocked.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  OpenSettingsStore(&store, blocked + "/settings.json");  // nothing to read there either
  std::vector<std::string> alerts;
  SetAlertsHeadless(true);
  SetAlertObserver(CollectAlert, &alerts);
  // Notices left by earlier tests would upset the counts below.
  ClearPendingNotices();

  testing::internal::CaptureStdout();
  LoadSettings();  // a first launch saves at once
  // The second failure in the same run: the call still reports false, but adds no second notice.
  EXPECT_FALSE(SaveSettings());
  const std::string reason = "cannot write " + blocked + "/settings.json: " + blocked + " is a file, not a folder";
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Settings not saved: " + reason + "\n"), std::string::npos);
  std::string why;
  // Taking the notice removes it from the pending ones and hands back its text, so the count that
  // follows is zero.
  EXPECT_TRUE(TakePendingNotice("Settings not saved", &why));
  EXPECT_EQ(why, reason);
  EXPECT_EQ(CountPendingNotices(), 0);  // the second failure is not told again
  // The notice has already been taken, so there is nothing left for the alert to tell.
  TellUnsavedSettingsInAlert();
  EXPECT_TRUE(alerts.empty());

  // The next run, whose only save is the close's: its notice would never be
  // drawn, so the close path puts it in a box.
  SetStartupValues();
  EXPECT_FALSE(SaveSettings());
  TellUnsavedSettingsInAlert();
  // The path and the obstacle are the same as in the first run, so the reason taken then serves as
  // the expected text.
  EXPECT_EQ(alerts, std::vector<std::string>{"Settings not saved: " + why});
  EXPECT_EQ(CountPendingNotices(), 0);

  // Back at a path that can be written, the save succeeds and the close adds no alert: the count
  // stays at the one from before.
  ASSERT_TRUE(OpenSettingsStore(&store, path));
  SetStartupValues();
  EXPECT_TRUE(SaveSettings());
  TellUnsavedSettingsInAlert();
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_EQ(CountPendingNotices(), 0);
  // The observer holds a pointer to the local vector, so it is removed before the vector goes out
  // of scope.
  SetAlertObserver(nullptr, nullptr);
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeReadAsTheirConversion) {
  MarkWritten();
  SetSettingString(&store, "midiKeyValue0", "thirty");
  // The text "3" converts to the number 3, so entries 0 to 2 are read. That covers theme1, whose
  // "NO" converts to off, and leaves theme 3 at its start value.
  SetSettingString(&store, "totThemes", "3");
  SetSettingString(&store, "theme1", "NO");
  SetSettingInteger(&store, "feedURL", 77);
  SetSettingString(&store, "Sort0", "oops");  // reads as 0: still the identity
  LoadSettings();
  EXPECT_EQ(midiKeyValue[0], 0);
  EXPECT_EQ(themeTable[1].enabled, 0);
  EXPECT_EQ(themeTable[3].enabled, 1);
  EXPECT_EQ(themeOrder[0], 0);
}

}  // namespace
