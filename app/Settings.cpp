// Loading and saving the settings. One table lists every key in the store's
// fixed order with its kind, its variable and its start value; reset, load
// and save all walk it, so a key is added in one place. What a load does
// beyond copying the stored values in (the rules that clamp or replace a
// value) follows the table, written once.
#include "app/Settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/MediaSource.h"
#include "app/MidiMenu.h"
#include "app/Notices.h"
#include "app/PlaybackSetters.h"
#include "app/RemoteControls.h"
#include "app/RemotePanel.h"
#include "app/SyphonOutput.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"
#include "platform/Alert.h"
#include "platform/SettingsStore.h"

int32_t changeSceneMode = 0;
int32_t changeSceneDelay = 5000;
int32_t wantedFPS = 60;
int32_t charset = 0;
int32_t useAlternateTexture = 0;
int32_t transition = 1;
int32_t mediaRate = 12000;
float grabRate = 1000.0f;
uint8_t fullscreen = 0;
int32_t remotePosX = -1, remotePosY = -1;
int32_t themesPosX = -1, themesPosY = -1;
int32_t mainOriginX = -1, mainOriginY = -1, mainSizeX = -1, mainSizeY = -1;
uint8_t feedEnabled = 0;
char feedURL[kFeedURLSize];
int32_t feedOverride = 0;
int32_t skin = 1;
int32_t miniRemote = 0;
char userSkin[kUserSkinSize];

platform::SettingsStore* userDefaults = nullptr;

namespace {

// Nothing reads the feed address; it is kept only so a store written by
// earlier builds round-trips.
const char kDefaultFeedURL[] = "https://example.org/lumivex/news.rss";

// The mediaRate index of each change-tick period, and the grab interval that
// goes with it.
struct MediaSpeed {
  int32_t period;
  float grabInterval;
};
const MediaSpeed kMediaSpeeds[3] = {{12000, 1000.0f}, {6000, 200.0f}, {2000, 35.0f}};

}  // namespace

// Rows that only name a variable, and their start values.
#define INTEGER(key, variable, start) {key, kSettingInteger, &variable, 0, start, nullptr, 0, true}
#define FLAG(key, variable, start) {key, kSettingFlag, &variable, 0, start, nullptr, 0, true}
#define OWNED_INTEGER(key, variable) {key, kSettingInteger, &variable, 0, 0, nullptr, 0, false}

const SettingRow settingRows[] = {
    {"first_time", kSettingMarker, nullptr, 0, 1, nullptr, 0, false},
    INTEGER("changeSceneMode", changeSceneMode, 0),
    INTEGER("changeSceneDelay", changeSceneDelay, 5000),
    INTEGER("wantedFPS", wantedFPS, 60),
    INTEGER("charset", charset, 0),
    INTEGER("useAlternateTexture", useAlternateTexture, 0),
    INTEGER("transition", transition, 1),
    {"mediaRate", kSettingMediaRate, &mediaRate, 0, 12000, nullptr, 0, true},
    {"grabRate", kSettingFloat, &grabRate, 0, 1000.0, nullptr, 0, true},
    FLAG("fullscreen", fullscreen, 0),
    INTEGER("remotePosX", remotePosX, -1),
    INTEGER("remotePosY", remotePosY, -1),
    INTEGER("themesPosX", themesPosX, -1),
    INTEGER("themesPosY", themesPosY, -1),
    INTEGER("mainOriginX", mainOriginX, -1),
    INTEGER("mainOriginY", mainOriginY, -1),
    INTEGER("mainSizeX", mainSizeX, -1),
    INTEGER("mainSizeY", mainSizeY, -1),
    FLAG("feedEnabled", feedEnabled, 0),
    {"feedURL", kSettingText, feedURL, 0, 0, kDefaultFeedURL, kFeedURLSize, true},
    {"totThemes", kSettingThemeFlags, nullptr, 0, 0, nullptr, 0, false},
    {"totPictures", kSettingPictures, nullptr, 0, 0, nullptr, 0, false},
    {"Sort%d", kSettingThemeOrder, nullptr, 0, 0, nullptr, 0, false},
    INTEGER("skin", skin, 1),
    INTEGER("miniRemote", miniRemote, 0),
    INTEGER("feedOverride", feedOverride, 0),
    INTEGER("audioSource", audioSource, 0),
    INTEGER("audioSensitivity", audioSensitivity, 512),
    // The engine's own start values stand in for a save without an engine.
    {"useSBS", kSettingEngineFlag, nullptr, offsetof(Engine, useSBS), 0, nullptr, 0, false},
    {"eyeAngle", kSettingEngineFloat, nullptr, offsetof(Engine, eyeAngle), 0.3, nullptr, 0, false},
    {"eyeDistance", kSettingEngineFloat, nullptr, offsetof(Engine, eyeDistance), 0.4, nullptr, 0, false},
    {"userSkin", kSettingTextIfPresent, userSkin, 0, 0, "", kUserSkinSize, true},
    // No code here reads it; written so a store shared with earlier builds
    // keeps it.
    {"NSInitialToolTipDelay", kSettingFixed, nullptr, 0, 2000, nullptr, 0, false},
    {"useMidi", kSettingAtomicInteger, &useMidi, 0, 0, nullptr, 0, false},
    OWNED_INTEGER("midiPortNumber", midiPortNumber),
    OWNED_INTEGER("midiControlCode0", midiControlCode[0]),
    OWNED_INTEGER("midiKeyValue0", midiKeyValue[0]),
    OWNED_INTEGER("midiControlCode1", midiControlCode[1]),
    OWNED_INTEGER("midiKeyValue1", midiKeyValue[1]),
    OWNED_INTEGER("midiControlCode2", midiControlCode[2]),
    OWNED_INTEGER("midiKeyValue2", midiKeyValue[2]),
    OWNED_INTEGER("midiSensitivity", midiSensitivity),
};
const int settingRowCount = (int)(sizeof settingRows / sizeof settingRows[0]);

#undef INTEGER
#undef FLAG
#undef OWNED_INTEGER

namespace {

// What a load reads that no variable holds: the counts of the numbered keys
// and the stored mediaRate index.
struct LoadedCounts {
  int32_t themes = 0;
  int32_t mediaRateIndex = 0;
};

// A hand-edited store may hold any 64-bit number; the variables are 32-bit.
int32_t ReadInt(platform::SettingsStore* s, const char* key) {
  int64_t v = platform::GetSettingInteger(s, key);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

std::string Key(const char* format, int n) {
  char key[32];
  std::snprintf(key, sizeof key, format, n);
  return key;
}

int32_t ClampPictureCount(int32_t n) { return n < 0 ? 0 : n > kMaxUserPictures ? kMaxUserPictures : n; }

template <typename T>
T* EngineField(const SettingRow& row) {
  return engine ? (T*)((char*)engine + row.engineField) : nullptr;
}

void ResetRow(const SettingRow& row) {
  if (!row.resetHere) return;
  switch (row.kind) {
    case kSettingInteger: *(int32_t*)row.variable = (int32_t)row.start; break;
    case kSettingFlag: *(uint8_t*)row.variable = (uint8_t)row.start; break;
    case kSettingFloat: *(float*)row.variable = (float)row.start; break;
    case kSettingMediaRate: *(int32_t*)row.variable = (int32_t)row.start; break;
    case kSettingText:
    case kSettingTextIfPresent: CopySettingText((char*)row.variable, row.size, row.startText); break;
    default: break;
  }
}

void SaveRow(platform::SettingsStore* s, const SettingRow& row) {
  using namespace platform;
  switch (row.kind) {
    case kSettingMarker: SetSettingBool(s, row.key, true); break;
    case kSettingInteger: SetSettingInteger(s, row.key, *(const int32_t*)row.variable); break;
    case kSettingFlag: SetSettingBool(s, row.key, *(const uint8_t*)row.variable != 0); break;
    case kSettingFloat: SetSettingFloat(s, row.key, *(const float*)row.variable); break;
    case kSettingText:
    case kSettingTextIfPresent: SetSettingString(s, row.key, (const char*)row.variable); break;
    case kSettingMediaRate:
      // Any other period keeps the index stored before.
      for (int i = 0; i < 3; i++)
        if (mediaRate == kMediaSpeeds[i].period) SetSettingInteger(s, row.key, i);
      break;
    case kSettingThemeFlags:
      SetSettingInteger(s, row.key, kThemeCount);
      for (int t = 0; t < kThemeCount; t++)
        SetSettingBool(s, Key("theme%d", t).c_str(), themeTable[t].enabled != 0);
      break;
    case kSettingPictures: {
      int32_t pictures = ClampPictureCount(pictureCount);
      SetSettingInteger(s, row.key, pictures);
      for (int i = 0; i < pictures; i++) SetSettingString(s, Key("userPicture%d", i).c_str(), userPictures[i]);
      break;
    }
    case kSettingThemeOrder:
      for (int p = 0; p < kThemeCount; p++) SetSettingInteger(s, Key(row.key, p).c_str(), themeOrder[p]);
      break;
    case kSettingEngineFlag: {
      const uint8_t* v = EngineField<uint8_t>(row);
      SetSettingBool(s, row.key, v ? *v != 0 : row.start != 0);
      break;
    }
    case kSettingEngineFloat: {
      const float* v = EngineField<float>(row);
      SetSettingFloat(s, row.key, v ? *v : (float)row.start);
      break;
    }
    case kSettingAtomicInteger:
      SetSettingInteger(s, row.key, ((const std::atomic<int>*)row.variable)->load(std::memory_order_relaxed));
      break;
    case kSettingFixed: SetSettingInteger(s, row.key, (int64_t)row.start); break;
  }
}

void LoadRow(platform::SettingsStore* s, const SettingRow& row, LoadedCounts* counts) {
  using namespace platform;
  switch (row.kind) {
    case kSettingMarker: break;
    case kSettingInteger: *(int32_t*)row.variable = ReadInt(s, row.key); break;
    case kSettingFlag: *(uint8_t*)row.variable = GetSettingBool(s, row.key); break;
    case kSettingFloat: *(float*)row.variable = GetSettingFloat(s, row.key); break;
    case kSettingTextIfPresent:
      if (!HasSetting(s, row.key)) break;
      [[fallthrough]];
    case kSettingText:
      CopySettingText((char*)row.variable, row.size, GetSettingString(s, row.key).c_str());
      break;
    case kSettingMediaRate: counts->mediaRateIndex = ReadInt(s, row.key); break;
    case kSettingThemeFlags:
      counts->themes = ReadInt(s, row.key);
      if (counts->themes > kThemeCount) counts->themes = kThemeCount;
      for (int t = 0; t < counts->themes; t++)
        themeTable[t].enabled = GetSettingBool(s, Key("theme%d", t).c_str());
      break;
    case kSettingPictures:
      pictureCount = ClampPictureCount(ReadInt(s, row.key));
      for (int i = 0; i < pictureCount; i++)
        CopySettingText(userPictures[i], kUserPicturePathSize,
                        GetSettingString(s, Key("userPicture%d", i).c_str()).c_str());
      break;
    case kSettingThemeOrder:
      for (int p = 0; p < counts->themes; p++) themeOrder[p] = ReadInt(s, Key(row.key, p).c_str());
      break;
    case kSettingEngineFlag: {
      bool value = GetSettingBool(s, row.key);
      if (uint8_t* v = EngineField<uint8_t>(row)) *v = value;
      break;
    }
    case kSettingEngineFloat: {
      float value = GetSettingFloat(s, row.key);
      if (float* v = EngineField<float>(row)) *v = value;
      break;
    }
    case kSettingAtomicInteger:
      ((std::atomic<int>*)row.variable)->store(ReadInt(s, row.key), std::memory_order_relaxed);
      break;
    case kSettingFixed: break;
  }
}

bool IsWithin(int32_t value, int32_t lowest, int32_t highest) { return value >= lowest && value <= highest; }

// The start-up value of the row that holds the variable.
int32_t GetStartValue(const void* variable) {
  for (int i = 0; i < settingRowCount; i++)
    if (settingRows[i].variable == variable) return (int32_t)settingRows[i].start;
  return 0;
}

// The rates the frame-rate choices give (15 is Low on the desktop).
const int32_t kFrameRates[] = {15, 30, 60, 1000};

int32_t GetNearestFrameRate(int32_t fps) {
  int32_t nearest = kFrameRates[0];
  for (int32_t rate : kFrameRates)
    if (std::llabs((int64_t)fps - rate) < std::llabs((int64_t)fps - nearest)) nearest = rate;
  return nearest;
}

// A value no choice of the program can give (a hand-edited store, another
// build's) reaches code written for the values it can: a query that adds 1
// to the mode, a governor that slows without end at a rate of 0. Each is
// brought to a value a choice gives: a choice outside its set takes its
// start-up value, as the media source and the audio sensitivity do; a frame
// rate the nearest of the rates; an amount outside what its control offers
// the nearest end of it, as the MIDI sensitivity does at 0. Every value the
// choices give loads as stored.
void BringIntoChoices() {
  if (!IsWithin(changeSceneMode, -1, 1)) changeSceneMode = GetStartValue(&changeSceneMode);
  changeSceneDelay = std::clamp(changeSceneDelay, kRandomSceneDelayShortest,
                                kSceneTimerSeconds[kSceneTimerChoiceCount - 1] * 1000);
  wantedFPS = GetNearestFrameRate(wantedFPS);
  if (!IsWithin(transition, 0, 2)) transition = GetStartValue(&transition);
  // X's coordinates are 16-bit: an origin no window can have is unset.
  for (int32_t* origin : {&remotePosX, &remotePosY, &themesPosX, &themesPosY})
    if (!IsWithin(*origin, INT16_MIN, INT16_MAX)) *origin = GetStartValue(origin);
  if (!IsWithin(skin, 0, kUserSkin)) skin = GetStartValue(&skin);
  if (!IsWithin(miniRemote, 0, kRemoteSizeCount - 1)) miniRemote = GetStartValue(&miniRemote);
  if (engine) {
    const float highest = kEyeSliderHighest / 10.0f;
    engine->eyeAngle = std::clamp(engine->eyeAngle, 0.0f, highest);
    engine->eyeDistance = std::clamp(engine->eyeDistance, 0.0f, highest);
  }
  // A port the input menu cannot list is no port chosen.
  if (!IsWithin(midiPortNumber, -1, kMidiMenuMaxItems - 2)) midiPortNumber = -1;
  // The live kinds still hold their start-up values.
  for (int k = 0; k < 3; k++)
    if (GetMidiControlKindItem(midiControlCode[k]) < 0)
      midiControlCode[k] = midiControlKind[k].load(std::memory_order_relaxed);
  midiSensitivity = std::clamp(midiSensitivity, 0, kMidiSensitivityHighest);
}

// The load rules: what a load does beyond copying the stored values in, so
// that a stored choice the program cannot honour at launch never sticks.
// Each value's own rule first, in table order, then the rules that combine
// values, in the order the later ones rely on.
void ApplyLoadRules(const LoadedCounts& counts) {
  themeTable[0].enabled = 1;
  // Stepping through the order relies on it holding every theme once.
  RepairThemeOrder(themeOrder);
  syphonEnabled = 0;
  useMidi.store(0, std::memory_order_relaxed);
  BringIntoChoices();

  for (int k = 0; k < 3; k++) {
    midiControlKind[k].store(midiControlCode[k], std::memory_order_relaxed);
    midiControlNumber[k].store(midiKeyValue[k], std::memory_order_relaxed);
  }
  // Index 0 and 1 are the slower speeds; anything else is the fastest.
  int speed = counts.mediaRateIndex == 0 ? 0 : counts.mediaRateIndex == 1 ? 1 : 2;
  mediaRate = kMediaSpeeds[speed].period;
  grabRate = kMediaSpeeds[speed].grabInterval;
  if (useAlternateTexture < 0 || useAlternateTexture > 2) useAlternateTexture = 0;
  if (audioSensitivity < 1 || audioSensitivity > 1024) audioSensitivity = 512;
  audioSource = 0;
  charset = 2;
  feedEnabled = 0;
}

}  // namespace

platform::SettingsStore* GetUserDefaults() {
  if (!userDefaults) userDefaults = platform::StandardSettings();
  return userDefaults;
}

void CopySettingText(char* field, int size, const char* text) {
  if (size <= 0) return;
  size_t n = std::strlen(text);
  if (n > (size_t)size - 1) {
    n = (size_t)size - 1;
    // Back off continuation bytes so the cut falls between two characters.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
  }
  std::memcpy(field, text, n);
  field[n] = '\0';
}

namespace {

constexpr const char* kNotSavedTitle = "Settings not saved";
// A folder that refuses one save refuses the rest of the run's as a rule:
// the first failure is told, the others would only repeat it.
bool saveFailureTold = false;

}  // namespace

void ResetSettings() {
  for (int i = 0; i < settingRowCount; i++) ResetRow(settingRows[i]);
  saveFailureTold = false;
}

bool SaveSettings() {
  platform::SettingsStore* s = GetUserDefaults();
  // The live MIDI mapping is what gets saved.
  for (int k = 0; k < 3; k++) {
    midiControlCode[k] = midiControlKind[k].load(std::memory_order_relaxed);
    midiKeyValue[k] = midiControlNumber[k].load(std::memory_order_relaxed);
  }
  for (int i = 0; i < settingRowCount; i++) SaveRow(s, settingRows[i]);
  std::string why;
  if (platform::SynchronizeSettings(s, &why)) return true;
  if (!saveFailureTold) PostNotice(kNotSavedTitle, why.c_str());
  saveFailureTold = true;
  return false;
}

void TellUnsavedSettingsInAlert() {
  std::string why;
  if (!TakePendingNotice(kNotSavedTitle, &why)) return;
  const char* const buttons[] = {"Close"};
  platform::ShowAlert(kNotSavedTitle, why.c_str(), buttons, 1);
}

void LoadSettings() {
  platform::SettingsStore* s = GetUserDefaults();
  if (!platform::GetSettingBool(s, "first_time")) {
    SaveSettings();
    return;
  }
  LoadedCounts counts;
  for (int i = 0; i < settingRowCount; i++) LoadRow(s, settingRows[i], &counts);
  ApplyLoadRules(counts);
}
