// Loading and saving the settings. Keys are read and written in one fixed
// order, the order of the table the store was designed with; the rules that
// clamp or replace a value are applied as the value arrives or right after
// all reads, never in between, so a later key can rely on an earlier one.
#include "app/Settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/MediaSource.h"
#include "app/SyphonOutput.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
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

// The engine's own start values, for a save or load without an engine.
constexpr bool kDefaultUseSBS = false;
constexpr float kDefaultEyeAngle = 0.3f;
constexpr float kDefaultEyeDistance = 0.4f;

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

void ReadMediaRateIndex(int32_t index) {
  if (index == 0) {
    mediaRate = 12000;
    grabRate = 1000.0f;
  } else if (index == 1) {
    mediaRate = 6000;
    grabRate = 200.0f;
  } else {
    mediaRate = 2000;
    grabRate = 35.0f;
  }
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

void ResetSettings() {
  changeSceneMode = 0;
  changeSceneDelay = 5000;
  wantedFPS = 60;
  charset = 0;
  useAlternateTexture = 0;
  transition = 1;
  mediaRate = 12000;
  grabRate = 1000.0f;
  fullscreen = 0;
  remotePosX = remotePosY = -1;
  themesPosX = themesPosY = -1;
  mainOriginX = mainOriginY = mainSizeX = mainSizeY = -1;
  feedEnabled = 0;
  CopySettingText(feedURL, kFeedURLSize, kDefaultFeedURL);
  feedOverride = 0;
  skin = 1;
  miniRemote = 0;
  userSkin[0] = '\0';
  audioSource = 0;
  audioSensitivity = 512;
}

void SaveSettings() {
  platform::SettingsStore* s = GetUserDefaults();
  using namespace platform;
  SetSettingBool(s, "first_time", true);
  SetSettingInteger(s, "changeSceneMode", changeSceneMode);
  SetSettingInteger(s, "changeSceneDelay", changeSceneDelay);
  SetSettingInteger(s, "wantedFPS", wantedFPS);
  SetSettingInteger(s, "charset", charset);
  SetSettingInteger(s, "useAlternateTexture", useAlternateTexture);
  SetSettingInteger(s, "transition", transition);
  // Any other period keeps the index stored before.
  if (mediaRate == 12000) SetSettingInteger(s, "mediaRate", 0);
  if (mediaRate == 6000) SetSettingInteger(s, "mediaRate", 1);
  if (mediaRate == 2000) SetSettingInteger(s, "mediaRate", 2);
  SetSettingFloat(s, "grabRate", grabRate);
  SetSettingBool(s, "fullscreen", fullscreen != 0);
  SetSettingInteger(s, "remotePosX", remotePosX);
  SetSettingInteger(s, "remotePosY", remotePosY);
  SetSettingInteger(s, "themesPosX", themesPosX);
  SetSettingInteger(s, "themesPosY", themesPosY);
  SetSettingInteger(s, "mainOriginX", mainOriginX);
  SetSettingInteger(s, "mainOriginY", mainOriginY);
  SetSettingInteger(s, "mainSizeX", mainSizeX);
  SetSettingInteger(s, "mainSizeY", mainSizeY);
  SetSettingBool(s, "feedEnabled", feedEnabled != 0);
  SetSettingString(s, "feedURL", feedURL);
  SetSettingInteger(s, "totThemes", kThemeCount);
  for (int t = 0; t < kThemeCount; t++)
    SetSettingBool(s, Key("theme%d", t).c_str(), themeTable[t].enabled != 0);
  int pictures = pictureCount < 0 ? 0 : pictureCount > kMaxUserPictures ? kMaxUserPictures : pictureCount;
  SetSettingInteger(s, "totPictures", pictures);
  for (int i = 0; i < pictures; i++) SetSettingString(s, Key("userPicture%d", i).c_str(), userPictures[i]);
  for (int p = 0; p < kThemeCount; p++) SetSettingInteger(s, Key("Sort%d", p).c_str(), themeOrder[p]);
  SetSettingInteger(s, "skin", skin);
  SetSettingInteger(s, "miniRemote", miniRemote);
  SetSettingInteger(s, "feedOverride", feedOverride);
  SetSettingInteger(s, "audioSource", audioSource);
  SetSettingInteger(s, "audioSensitivity", audioSensitivity);
  SetSettingBool(s, "useSBS", engine ? engine->useSBS != 0 : kDefaultUseSBS);
  SetSettingFloat(s, "eyeAngle", engine ? engine->eyeAngle : kDefaultEyeAngle);
  SetSettingFloat(s, "eyeDistance", engine ? engine->eyeDistance : kDefaultEyeDistance);
  SetSettingString(s, "userSkin", userSkin);
  // The toolkit's own key, kept for stores shared with earlier builds.
  SetSettingInteger(s, "NSInitialToolTipDelay", 2000);
  SetSettingInteger(s, "useMidi", useMidi.load(std::memory_order_relaxed));
  for (int k = 0; k < 3; k++) {
    midiControlCode[k] = midiControlKind[k].load(std::memory_order_relaxed);
    midiKeyValue[k] = midiControlNumber[k].load(std::memory_order_relaxed);
  }
  SetSettingInteger(s, "midiPortNumber", midiPortNumber);
  for (int k = 0; k < 3; k++) {
    SetSettingInteger(s, Key("midiControlCode%d", k).c_str(), midiControlCode[k]);
    SetSettingInteger(s, Key("midiKeyValue%d", k).c_str(), midiKeyValue[k]);
  }
  SetSettingInteger(s, "midiSensitivity", midiSensitivity);
  SynchronizeSettings(s);
}

void LoadSettings() {
  platform::SettingsStore* s = GetUserDefaults();
  using namespace platform;
  if (!GetSettingBool(s, "first_time")) {
    SaveSettings();
    return;
  }
  changeSceneMode = ReadInt(s, "changeSceneMode");
  changeSceneDelay = ReadInt(s, "changeSceneDelay");
  wantedFPS = ReadInt(s, "wantedFPS");
  charset = ReadInt(s, "charset");
  useAlternateTexture = ReadInt(s, "useAlternateTexture");
  transition = ReadInt(s, "transition");
  int32_t mediaRateIndex = ReadInt(s, "mediaRate");
  grabRate = GetSettingFloat(s, "grabRate");
  fullscreen = GetSettingBool(s, "fullscreen");
  remotePosX = ReadInt(s, "remotePosX");
  remotePosY = ReadInt(s, "remotePosY");
  themesPosX = ReadInt(s, "themesPosX");
  themesPosY = ReadInt(s, "themesPosY");
  mainOriginX = ReadInt(s, "mainOriginX");
  mainOriginY = ReadInt(s, "mainOriginY");
  mainSizeX = ReadInt(s, "mainSizeX");
  mainSizeY = ReadInt(s, "mainSizeY");
  feedEnabled = GetSettingBool(s, "feedEnabled");
  CopySettingText(feedURL, kFeedURLSize, GetSettingString(s, "feedURL").c_str());

  int32_t themes = ReadInt(s, "totThemes");
  if (themes > kThemeCount) themes = kThemeCount;
  for (int t = 0; t < themes; t++) themeTable[t].enabled = GetSettingBool(s, Key("theme%d", t).c_str());
  themeTable[0].enabled = 1;

  int32_t pictures = ReadInt(s, "totPictures");
  pictureCount = pictures < 0 ? 0 : pictures > kMaxUserPictures ? kMaxUserPictures : pictures;
  for (int i = 0; i < pictureCount; i++)
    CopySettingText(userPictures[i], kUserPicturePathSize,
                    GetSettingString(s, Key("userPicture%d", i).c_str()).c_str());

  for (int p = 0; p < themes; p++) themeOrder[p] = ReadInt(s, Key("Sort%d", p).c_str());
  // Stepping through the order relies on it holding every theme once.
  if (!IsThemeOrderValid(themeOrder)) ResetThemeOrder();

  skin = ReadInt(s, "skin");
  miniRemote = ReadInt(s, "miniRemote");
  feedOverride = ReadInt(s, "feedOverride");
  audioSource = ReadInt(s, "audioSource");
  audioSensitivity = ReadInt(s, "audioSensitivity");
  syphonEnabled = 0;
  bool useSBS = GetSettingBool(s, "useSBS");
  float eyeAngle = GetSettingFloat(s, "eyeAngle");
  float eyeDistance = GetSettingFloat(s, "eyeDistance");
  if (engine) {
    engine->useSBS = useSBS;
    engine->eyeAngle = eyeAngle;
    engine->eyeDistance = eyeDistance;
  }
  if (HasSetting(s, "userSkin"))
    CopySettingText(userSkin, kUserSkinSize, GetSettingString(s, "userSkin").c_str());
  ReadInt(s, "useMidi");
  useMidi.store(0, std::memory_order_relaxed);
  midiPortNumber = ReadInt(s, "midiPortNumber");
  for (int k = 0; k < 3; k++) {
    midiControlCode[k] = ReadInt(s, Key("midiControlCode%d", k).c_str());
    midiKeyValue[k] = ReadInt(s, Key("midiKeyValue%d", k).c_str());
  }
  midiSensitivity = ReadInt(s, "midiSensitivity");
  if (midiSensitivity < 0) midiSensitivity = 0;

  for (int k = 0; k < 3; k++) {
    midiControlKind[k].store(midiControlCode[k], std::memory_order_relaxed);
    midiControlNumber[k].store(midiKeyValue[k], std::memory_order_relaxed);
  }
  ReadMediaRateIndex(mediaRateIndex);
  if (useAlternateTexture < 0 || useAlternateTexture > 2) useAlternateTexture = 0;
  if (audioSensitivity < 1 || audioSensitivity > 1024) audioSensitivity = 512;
  audioSource = 0;
  charset = 2;
  feedEnabled = 0;
}
