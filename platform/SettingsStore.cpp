// The settings store on one JSON object. No nlohmann call below may throw:
// parsing runs with exceptions off, every read checks the value's type first,
// strings are escaped to valid UTF-8 before they are stored, and writing
// replaces whatever else is not (a key) instead of failing on it.
//
// A Linux file name is bytes, a JSON string Unicode text. So a string keeps
// every well-formed UTF-8 character as it is, and each byte that is not part
// of one, and NUL, becomes U+0000 followed by the byte in two upper-case hex
// digits (in the file "\u0000FF"). The program's strings are C strings,
// which never hold NUL, so a valid UTF-8 name reads the same in the file and
// can never be taken for an escape.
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

#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/UserFolders.h"

namespace platform {

struct SettingsStoreData {
  nlohmann::json values = nlohmann::json::object();
  // A damaged file that could not be set aside (every name for it taken):
  // a save would write over it, so none is made.
  std::string keptInPlace;
};

namespace {

using nlohmann::json;

// Deeper than any value of ours (all are flat), and shallow enough that the
// file written back, two spaces of indentation a level, grows by tens of
// bytes a line at most, not by thousands.
constexpr int kMaxSettingsDepth = 16;
// .damaged, .damaged.1 .. .damaged.999.
constexpr int kMaxDamagedCopies = 1000;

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

// Length of the well-formed UTF-8 character at s[i], or 0 when the byte
// there starts none: no overlong form, no surrogate, nothing past U+10FFFF.
size_t MeasureUtf8Character(const std::string& s, size_t i) {
  auto at = [&](size_t k) { return i + k < s.size() ? (unsigned char)s[i + k] : 0u; };
  auto tail = [&](size_t k, unsigned low, unsigned high) { return at(k) >= low && at(k) <= high; };
  unsigned c = at(0);
  if (c >= 0x01 && c <= 0x7F) return 1;
  if (c >= 0xC2 && c <= 0xDF) return tail(1, 0x80, 0xBF) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    return tail(1, low, high) && tail(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    return tail(1, low, high) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

const char kHexDigits[] = "0123456789ABCDEF";

std::string EscapeBytes(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = MeasureUtf8Character(bytes, i);
    if (n > 0) {
      text.append(bytes, i, n);
      i += n;
      continue;
    }
    unsigned char b = (unsigned char)bytes[i++];
    text += '\0';
    text += kHexDigits[b >> 4];
    text += kHexDigits[b & 15];
  }
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A NUL without two hex digits after it (a hand-edited file) stays as it is.
std::string UnescapeBytes(const std::string& text) {
  if (text.find('\0') == std::string::npos) return text;
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    int high = text[i] == '\0' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      bytes += text[i];
      continue;
    }
    bytes += (char)(high * 16 + low);
    i += 2;
  }
  return bytes;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Only a regular file is read (platform/FileRead.h): the path is the user's
// to point anywhere.
const char* DescribeOutcome(FileReadOutcome outcome) {
  switch (outcome) {
    case kFileNotRegular: return "it is not a regular file";
    case kFileTooLarge: return "it is larger than the 64 MB a settings file may hold";
    case kFileUnreadable: return "it cannot be opened";
    default: return "it holds no JSON object";
  }
}

// A damaged file is renamed, never deleted: the user may want it back, and
// one set aside before is never replaced. A link is renamed itself, so
// whatever it points at is never touched. false when the file is still
// where it was because every name for it is taken: a save would replace it.
// (One that cannot be moved for another reason, a read-only folder or no
// file to move, is left to the save, which fails or has nothing to lose.)
bool KeepAside(const std::string& path, const char* why) {
  std::string aside;
  int error = 0;
  for (int i = 0; i < kMaxDamagedCopies; i++) {
    aside = path + ".damaged" + (i ? "." + std::to_string(i) : std::string());
    if (RenameWithoutReplacing(path.c_str(), aside.c_str())) {
      std::printf("Lumivex: the settings file %s could not be read (%s); it was kept as %s and the defaults are used\n",
                  path.c_str(), why, aside.c_str());
      std::fflush(stdout);
      return true;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  if (error == EEXIST)
    std::printf("Lumivex: the settings file %s could not be read (%s) nor kept aside (every name for it is taken); "
                "the defaults are used and the file is not written over\n",
                path.c_str(), why);
  else
    std::printf("Lumivex: the settings file %s could not be read (%s); the defaults are used\n", path.c_str(), why);
  std::fflush(stdout);
  return error != EEXIST;
}

// The parse keeps values up to kMaxSettingsDepth containers deep; a deeper
// one is dropped, and *dropped names the first top-level key that lost one.
json ParseBounded(const std::string& text, std::string* dropped) {
  std::string key;
  json::parser_callback_t keep = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) key = parsed.get<std::string>();
    bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (!opens || depth < kMaxSettingsDepth) return true;
    if (dropped->empty()) *dropped = key;
    return false;
  };
  return json::parse(text, keep, false);
}

// A key goes into a line as printable text, and not without end.
std::string EscapeForLine(const std::string& key) {
  std::string line;
  for (char c : key.substr(0, 80)) line += (unsigned char)c < 0x20 || c == 0x7F ? '?' : c;
  return line;
}

// Where a save goes: the file the path names, through a link when it is one
// (settings kept in a dotfiles folder and linked into place stay linked),
// else the path itself.
std::string ResolveSaveTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; hops++) {
    char link[4096];
    ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
    if (n < 0 || n >= (ssize_t)sizeof link - 1) return target;
    link[n] = 0;
    target = link[0] == '/' ? std::string(link) : FolderOf(target) + "/" + link;
  }
  return path;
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
  FileReadOutcome outcome = ReadRegularFile(path.c_str(), kMaxSettingsFileSize, &text);
  if (outcome == kFileMissing) return true;
  std::string dropped;
  json parsed = outcome == kFileRead ? ParseBounded(text, &dropped) : json();
  if (outcome != kFileRead || parsed.is_discarded() || !parsed.is_object()) {
    if (!KeepAside(path, DescribeOutcome(outcome))) store->data->keptInPlace = path;
    return false;
  }
  if (!dropped.empty()) {
    std::printf("Lumivex: the settings file %s nests a value under \"%s\" deeper than %d levels; what is deeper was dropped\n",
                path.c_str(), EscapeForLine(dropped).c_str(), kMaxSettingsDepth);
    std::fflush(stdout);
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
  if (v->is_string()) return UnescapeBytes(v->get_ref<const std::string&>());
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
  if (json* slot = Slot(store, key)) *slot = EscapeBytes(value);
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
  if (!store->data->keptInPlace.empty()) {
    std::string reason = "the damaged settings file " + store->data->keptInPlace + " could not be kept aside";
    std::printf("Lumivex: cannot write the settings file %s: %s\n", store->path.c_str(), reason.c_str());
    std::fflush(stdout);
    if (why) *why = reason;
    return false;
  }
  std::string text = store->data->values.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  // The reader refuses a file past its limit, which would lose every setting
  // at the next launch: the same values without indentation are smaller.
  if (text.size() > (size_t)kMaxSettingsFileSize)
    text = store->data->values.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  if (text.size() > (size_t)kMaxSettingsFileSize) {
    std::string reason = "the settings would be larger than the 64 MB a settings file may hold";
    std::printf("Lumivex: cannot write the settings file %s: %s\n", store->path.c_str(), reason.c_str());
    std::fflush(stdout);
    if (why) *why = reason;
    return false;
  }
  std::string target = ResolveSaveTarget(store->path);
  std::string folder = FolderOf(target);
  std::string temp = target + ".tmp." + std::to_string((long)getpid());
  std::string folderWhy;
  if (!MakeFolders(folder, 0700, &folderWhy)) {
    std::printf("Lumivex: cannot write the settings file %s: %s\n", store->path.c_str(), folderWhy.c_str());
    std::fflush(stdout);
    if (why) *why = "cannot write " + store->path + ": " + folderWhy;
    return false;
  }
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  size_t written = 0;
  while (ok && written < text.size()) {
    ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += (size_t)n;
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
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
