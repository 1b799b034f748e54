// The user's settings: one global per key of the settings store, loaded once
// at start-up and saved when the main window closes (and on the first launch).
//
// StartController gives every variable its start-up value (ResetSettings, plus
// the start values the MIDI, audio and media code set themselves), then calls
// LoadSettings, which reads the store over them and applies the load rules:
// a few values are clamped, a few are always replaced (the character set, the
// audio source, MIDI off, the dormant feed flag), so that a stored choice the
// program cannot honour at launch never sticks.
//
// The store is outside input: a value of the wrong type reads as its
// conversion (or 0), counts are bounded by the tables they fill, a stored
// order that is not a permutation of the themes keeps its valid entries and
// takes the themes it lacks after them, strings are cut to their fields on a
// character boundary, and a value that no choice of the program gives is
// brought to one it does (a choice to its start-up value, the frame rate to
// the nearest rate, an amount into what its control offers). The window
// frames are placed when they are applied.
//
// Keys owned by other globals: "audioSource", "audioSensitivity" and
// "midiSensitivity" (input/AudioFeed), "useMidi", "midiPortNumber" and the
// MIDI mapping (input/MidiState), "useSBS", "eyeAngle" and "eyeDistance"
// (the engine record), "totPictures" and "userPicture%d" (app/MediaSource).
//
// Main thread only. Depends on platform/SettingsStore.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {
struct SettingsStore;
}

enum {
  kFeedURLSize = 255,   // 254 bytes and a terminator
  kUserSkinSize = 256,  // 255 bytes and a terminator
};

extern int32_t changeSceneMode;   // -1 Random, 0 Manual, 1 Timer
extern int32_t changeSceneDelay;  // ms between automatic theme changes
extern int32_t wantedFPS;         // 30 (15 on the desktop), 60 or 1000
extern int32_t charset;           // overlay font: 0 "fonta", 1 "fontb", 2 "fontc"
extern int32_t useAlternateTexture;  // media source: 0 Default, 1 Live, 2 Pictures
extern int32_t transition;        // 0 None, 1 Flash, 2 Dark
extern int32_t mediaRate;         // change-tick period in ms: 12000, 6000 or 2000
extern float grabRate;            // minimum ms between live video frames
extern uint8_t fullscreen;
extern int32_t remotePosX, remotePosY;  // panel origins, -1 unset
extern int32_t themesPosX, themesPosY;
extern int32_t mainOriginX, mainOriginY, mainSizeX, mainSizeY;  // main window frame, -1 unset
extern uint8_t feedEnabled;       // dormant: nothing reads it
extern char feedURL[kFeedURLSize];
extern int32_t feedOverride;      // dormant
extern int32_t skin;              // remote-panel skin: 0..10 built in, 11 the user's picture
extern int32_t miniRemote;        // remote size: 0 full, 1 mini, 2 smallest
extern char userSkin[kUserSkinSize];

// The store LoadSettings and SaveSettings work on: the program's standard
// store, fetched on first use. Tests point it at a store of their own.
extern platform::SettingsStore* userDefaults;
platform::SettingsStore* GetUserDefaults();

// The table that drives reset, load and save: one row per key, or per run
// of numbered keys, in the fixed order of the store.
enum SettingKind {
  kSettingMarker,          // "first_time": written YES, read before the rest
  kSettingInteger,         // int32_t
  kSettingFlag,            // uint8_t, stored as a bool
  kSettingFloat,           // float
  kSettingText,            // char[size]
  kSettingTextIfPresent,   // char[size]; a missing key leaves it as it is
  kSettingMediaRate,       // mediaRate, stored as the index of its period
  kSettingThemeFlags,      // "totThemes", then "theme%d" from themeTable
  kSettingPictures,        // "totPictures", then "userPicture%d"
  kSettingThemeOrder,      // "Sort%d" from themeOrder
  kSettingEngineFlag,      // a uint8_t field of the engine record
  kSettingEngineFloat,     // a float field of the engine record
  kSettingAtomicInteger,   // std::atomic<int>
  kSettingFixed,           // written as its start value, never read
};

struct SettingRow {
  const char* key;
  SettingKind kind;
  void* variable;      // the global; null for the engine kinds and the list kinds
  size_t engineField;  // the engine kinds: offset of the field in the record
  double start;        // start-up value of numbers and flags
  const char* startText;
  int size;            // text kinds: the field's size in bytes
  // Whether ResetSettings sets the start value; the other rows' owners set
  // their own (the MIDI mapping, the registry, the media source, the engine).
  bool resetHere;
};

extern const SettingRow settingRows[];
extern const int settingRowCount;

// The start-up values of the variables declared above.
void ResetSettings();
void LoadSettings();
// False when the file could not be written (a read-only or full folder): the
// file there was stays, and the first failure of a run is told in a notice.
bool SaveSettings();
// For the close path, while the display is still there: a failed save whose
// notice still waits would never reach the message box, so it goes into an
// alert.
void TellUnsavedSettingsInAlert();

// Copies text into a field of size bytes, cut on a UTF-8 character boundary
// so a cut never leaves half a character behind; always terminated.
void CopySettingText(char* field, int size, const char* text);
