// The settings store: the program's user defaults, a typed key-value store
// kept as one JSON file in $XDG_CONFIG_HOME/lumivex/ (default
// ~/.config/lumivex/).
//
// Values are integers, bools, floats, strings or numbers under text keys. A
// key that was never written reads as 0, false, 0.0 or an empty string, and
// its presence can be tested. Keys the program does not know are kept and
// written back. Reading a value of another type converts it (a number string
// reads as its leading number, "YES"/"true" as true), with locale-independent
// parsing, so a hand-edited file still loads. A string may hold any bytes (a
// file name need not be UTF-8): it reads back exactly as it was set.
//
// The file is outside input: one that cannot be parsed, that is not a regular
// file (a device, a pipe, a folder, or a link to one) or that is larger than
// kMaxSettingsFileSize is moved aside (kept, not deleted, never over a file
// kept before; a link is moved, never what it points at), a line says why,
// and the store starts empty. When every name to keep it aside is taken it
// stays where it is and no save of the run writes over it. A value nested
// deeper than a few levels (none of ours is) is dropped with a line, so
// what is written back stays about the size it was read at.
// Synchronize writes atomically (temporary file, flush, rename), so a failed
// write leaves the previous file as it was; a path that is a link keeps it,
// the file it points at being the one replaced. It never writes a file
// larger than the reader takes.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Far above any real settings file (the program's own keys take a few kB, a
// store with 10,000 keys of other programs some 50 MB), and low enough that a
// file that is not one cannot exhaust memory.
constexpr int64_t kMaxSettingsFileSize = 64LL << 20;

struct SettingsStoreData;

struct SettingsStore {
  std::string path;  // the JSON file
  SettingsStoreData* data = nullptr;
  bool dirty = false;
};

// The store of the running program, opened on first use from the default path.
SettingsStore* StandardSettings();

// The default file: $XDG_CONFIG_HOME/lumivex/settings.json, or
// ~/.config/lumivex/settings.json when XDG_CONFIG_HOME is unset or relative.
std::string DefaultSettingsPath();

// Opens (reads) the store at path. Returns false when the file existed but was
// damaged (it was moved aside and the store is empty); true otherwise,
// including when there was no file yet.
bool OpenSettingsStore(SettingsStore* store, const std::string& path);
void CloseSettingsStore(SettingsStore* store);

bool HasSetting(const SettingsStore* store, const char* key);
int64_t GetSettingInteger(const SettingsStore* store, const char* key);
bool GetSettingBool(const SettingsStore* store, const char* key);
float GetSettingFloat(const SettingsStore* store, const char* key);
double GetSettingDouble(const SettingsStore* store, const char* key);
std::string GetSettingString(const SettingsStore* store, const char* key);

void SetSettingInteger(SettingsStore* store, const char* key, int64_t value);
void SetSettingBool(SettingsStore* store, const char* key, bool value);
void SetSettingFloat(SettingsStore* store, const char* key, float value);
void SetSettingDouble(SettingsStore* store, const char* key, double value);
void SetSettingString(SettingsStore* store, const char* key, const std::string& value);
void RemoveSetting(SettingsStore* store, const char* key);
void ClearSettings(SettingsStore* store);

// Writes the store to its file. Returns false (and prints why, also into
// *why when given) when the file could not be written; the previous file is
// then left intact.
bool SynchronizeSettings(SettingsStore* store, std::string* why = nullptr);

}  // namespace platform
