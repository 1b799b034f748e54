// The settings store on one JSON object. No nlohmann call below may throw:
// parsing runs with exceptions off, every read checks the value's type first,
// and writing replaces invalid UTF-8 instead of failing on it.
#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/UserFolders.h"

namespace platform {

struct SettingsStoreData {
  nlohmann::json values = nlohmann::json::object();
};

namespace {

using nlohmann::json;

const json* Find(const SettingsStore* store, const char* key) {
  if (!store || !store->data || !key) return nullptr;
  auto it = store->data->values.find(key);
  if (it == store->data->values.end()) return nullptr;
  return &*it;
}

json* Slot(SettingsStore* store, const char* key) {
  if (!store || !key) return nullptr;
  if (!store->data) store->data = new SettingsStoreData;
  store->dirty = true;
  return &store->data->values[key];
}

const char* SkipSpaces(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') s++;
  return s;
}

// Leading number of a text: spaces skipped, then as much of a number as there
// is; 0 when none.
double ParseLeadingNumber(const std::string& text) {
  const char* s = SkipSpaces(text.c_str());
  const char* end = text.c_str() + text.size();
  if (*s == '+') s++;
  double value = 0;
  auto result = std::from_chars(s, end, value, std::chars_format::general);
  if (result.ec != std::errc()) return 0;
  return value;
}

int64_t ClampToInteger(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return (int64_t)v;
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    partial = folder.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool ReadWholeFile(const std::string& path, std::string* text, bool* exists) {
  *exists = false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return errno == ENOENT;
  *exists = true;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text->append(buffer, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// A damaged file is renamed, never deleted: the user may want it back.
void KeepAside(const std::string& path) {
  std::string aside;
  for (int i = 0; i < 1000; i++) {
    aside = path + ".damaged" + (i ? "." + std::to_string(i) : std::string());
    struct stat st;
    if (stat(aside.c_str(), &st) != 0) break;
  }
  if (std::rename(path.c_str(), aside.c_str()) == 0)
    std::printf("Lumivex: the settings file %s could not be read; it was kept as %s and the defaults are used\n",
                path.c_str(), aside.c_str());
  else
    std::printf("Lumivex: the settings file %s could not be read; the defaults are used\n", path.c_str());
  std::fflush(stdout);
}

}  // namespace

std::string DefaultSettingsPath() { return GetConfigFolder() + "/lumivex/settings.json"; }

SettingsStore* StandardSettings() {
  static SettingsStore store;
  static bool opened = false;
  if (!opened) {
    opened = true;
    OpenSettingsStore(&store, DefaultSettingsPath());
  }
  return &store;
}

bool OpenSettingsStore(SettingsStore* store, const std::string& path) {
  CloseSettingsStore(store);
  store->path = path;
  store->data = new SettingsStoreData;
  store->dirty = false;
  std::string text;
  bool exists = false;
  bool readable = ReadWholeFile(path, &text, &exists);
  if (!exists && readable) return true;
  json parsed = readable ? json::parse(text, nullptr, false) : json();
  if (!readable || parsed.is_discarded() || !parsed.is_object()) {
    KeepAside(path);
    return false;
  }
  store->data->values = std::move(parsed);
  return true;
}

void CloseSettingsStore(SettingsStore* store) {
  if (!store) return;
  delete store->data;
  store->data = nullptr;
  store->dirty = false;
}

bool HasSetting(const SettingsStore* store, const char* key) { return Find(store, key) != nullptr; }

double GetSettingDouble(const SettingsStore* store, const char* key) {
  const json* v = Find(store, key);
  if (!v) return 0;
  if (v->is_number_integer()) return (double)v->get<int64_t>();
  if (v->is_number_unsigned()) return (double)v->get<uint64_t>();
  if (v->is_number_float()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) return ParseLeadingNumber(v->get_ref<const std::string&>());
  return 0;
}

int64_t GetSettingInteger(const SettingsStore* store, const char* key) {
  const json* v = Find(store, key);
  if (!v) return 0;
  if (v->is_number_integer()) return v->get<int64_t>();
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    return u > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)u;
  }
  return ClampToInteger(GetSettingDouble(store, key));
}

float GetSettingFloat(const SettingsStore* store, const char* key) {
  double d = GetSettingDouble(store, key);
  if (!std::isfinite(d)) return 0;
  if (d > 3.4e38) return 3.4e38f;
  if (d < -3.4e38) return -3.4e38f;
  return (float)d;
}

bool GetSettingBool(const SettingsStore* store, const char* key) {
  const json* v = Find(store, key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_string()) {
    // "YES", "true", "1"...: the first significant character decides.
    const char* s = SkipSpaces(v->get_ref<const std::string&>().c_str());
    if (*s == '+' || *s == '-') s++;
    while (*s == '0') s++;
    return std::strchr("YyTt123456789", *s) != nullptr && *s != 0;
  }
  return GetSettingDouble(store, key) != 0;
}

std::string GetSettingString(const SettingsStore* store, const char* key) {
  const json* v = Find(store, key);
  if (!v) return std::string();
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number() || v->is_boolean()) return v->dump();
  return std::string();
}

void SetSettingInteger(SettingsStore* store, const char* key, int64_t value) {
  if (json* slot = Slot(store, key)) *slot = value;
}
void SetSettingBool(SettingsStore* store, const char* key, bool value) {
  if (json* slot = Slot(store, key)) *slot = value;
}
void SetSettingFloat(SettingsStore* store, const char* key, float value) {
  if (json* slot = Slot(store, key)) *slot = (double)value;
}
void SetSettingDouble(SettingsStore* store, const char* key, double value) {
  if (json* slot = Slot(store, key)) *slot = value;
}
void SetSettingString(SettingsStore* store, const char* key, const std::string& value) {
  if (json* slot = Slot(store, key)) *slot = value;
}

void RemoveSetting(SettingsStore* store, const char* key) {
  if (!store || !store->data || !key) return;
  store->data->values.erase(key);
  store->dirty = true;
}

void ClearSettings(SettingsStore* store) {
  if (!store) return;
  if (!store->data) store->data = new SettingsStoreData;
  store->data->values = json::object();
  store->dirty = true;
}

bool SynchronizeSettings(SettingsStore* store, std::string* why) {
  if (!store || store->path.empty()) {
    if (why) *why = "the settings have no file";
    return false;
  }
  if (!store->data) store->data = new SettingsStoreData;
  std::string text = store->data->values.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  std::string folder = FolderOf(store->path);
  std::string temp = store->path + ".tmp." + std::to_string((long)getpid());
  bool ok = MakeFolders(folder);
  int fd = ok ? open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  ok = fd >= 0;
  size_t written = 0;
  while (ok && written < text.size()) {
    ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += (size_t)n;
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), store->path.c_str()) != 0) ok = false;
  if (!ok) {
    int error = errno;
    std::printf("Lumivex: cannot write the settings file %s: %s\n", store->path.c_str(), std::strerror(error));
    std::fflush(stdout);
    if (why) *why = "cannot write " + store->path + " (" + std::strerror(error) + ")";
    if (fd >= 0) unlink(temp.c_str());
    return false;
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  store->dirty = false;
  return true;
}

}  // namespace platform
