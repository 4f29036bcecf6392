// The settings store: typed values in memory, loaded lazily from and saved atomically to
// <data dir>/settings.json ({"format": 1, "values": {"Lifes": {"int": 5}, ...}}).
#include "engine/core/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, float, std::string>;

// The process-wide state behind the static Settings methods. While loaded is false, values carries
// no meaning, so each access goes through Load first.
struct Store {
  // Directory set by SetDataDir; when empty, DataDir falls back to the environment.
  std::optional<fs::path> explicitDir;
  // std::less<> lets find take a std::string_view without building a std::string for each lookup.
  std::map<std::string, Value, std::less<>> values;
  bool loaded = false;
};

// A function-local static is created on first use, so settings also work when called from another
// file's static initializer.
Store& S() {
  static Store store;
  return store;
}

// Moves a file that can't be used out of the way, next to the original with the current time in
// seconds added to its name. The next Save then creates a fresh settings.json without overwriting
// the old content.
void KeepAside(const fs::path& file, std::string_view reason) {
  fs::path aside = file;
  aside += ".unreadable-" + std::to_string(std::time(nullptr));
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    LogError("Settings: ", file.string(), " is unreadable (", reason,
             ") and could not be moved aside: ", ec.message());
  } else {
    LogError("Settings: ", file.string(), " is unreadable (", reason, "); kept as ", aside.string(),
             " and starting with empty settings");
  }
}

// A whole number of an "int" entry, clamped to the range of int (a huge count is the largest
// int, not 0 or a wrapped value); nullopt when the number is not whole.
std::optional<int> WholeNumber(const nlohmann::json& number, std::string_view key) {
  // A double represents each int exactly, so comparing in double is precise at both limits.
  // Rounding of huge 64-bit numbers doesn't matter, since those are clamped anyway.
  constexpr double kMin = std::numeric_limits<int>::min();
  constexpr double kMax = std::numeric_limits<int>::max();
  double value = 0.0;
  // Unsigned is asked first because is_number_integer is also true for unsigned numbers, and those
  // above the int64_t range would not survive the second branch.
  if (number.is_number_unsigned()) {
    value = static_cast<double>(number.get<uint64_t>());
  } else if (number.is_number_integer()) {
    value = static_cast<double>(number.get<int64_t>());
  } else {
    value = number.get<double>();
    // 3.0 passes and becomes 3; 2.5 is refused.
    if (!std::isfinite(value) || value != std::floor(value)) return std::nullopt;
  }
  // The range test has to precede the cast, which is undefined for a double outside int. For
  // example, 3000000000 is clamped to 2147483647.
  if (value >= kMin && value <= kMax) return static_cast<int>(value);
  const int clamped =
      value < kMin ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  LogWarning("Settings: \"", key, "\" = ", number.dump(), " is outside the range of an int; using ",
             clamped);
  return clamped;
}

// The number of a "float" entry, clamped to the finite floats (a number beyond them would turn
// into infinity, which the file cannot hold).
float FiniteFloat(const nlohmann::json& number, std::string_view key) {
  const double value = number.get<double>();
  constexpr double kMax = std::numeric_limits<float>::max();
  // Compared as double before narrowing: 1e39 exceeds the largest float, about 3.4e38, and is
  // replaced by it, with the sign kept.
  if (std::isfinite(value) && std::fabs(value) <= kMax) return static_cast<float>(value);
  const float clamped = static_cast<float>(value < 0.0 ? -kMax : kMax);
  LogWarning("Settings: \"", key, "\" = ", number.dump(),
             " is outside the range of a float; using ", clamped);
  return clamped;
}

// Reads one entry; false when it has no known type.
bool ReadEntry(std::string_view key, const nlohmann::json& entry, Value& out) {
  // Exactly one type key is allowed, so {"int": 5, "text": "x"} is rejected rather than decided by
  // the order of the tests below.
  if (!entry.is_object() || entry.size() != 1) return false;
  if (auto it = entry.find("int"); it != entry.end() && it->is_number()) {
    const std::optional<int> value = WholeNumber(*it, key);
    if (value) out = *value;
    // False for a fraction such as {"int": 2.5}; out is then left untouched.
    return value.has_value();
  }
  if (auto it = entry.find("float"); it != entry.end() && it->is_number()) {
    out = FiniteFloat(*it, key);
    return true;
  }
  if (auto it = entry.find("text"); it != entry.end() && it->is_string()) {
    out = it->get<std::string>();
    return true;
  }
  return false;
}

// Fills the store from the file on first use and does nothing afterwards until Unload. Whatever
// goes wrong, the store ends up usable, if need be empty.
void Load() {
  Store& s = S();
  if (s.loaded) return;
  // Set before reading, so a missing or broken file counts as loaded too and isn't tried again on
  // each access.
  s.loaded = true;
  s.values.clear();
  fs::path file = Settings::FilePath();
  std::error_code ec;
  // No file is the normal first start: empty settings, nothing logged.
  if (!fs::exists(file, ec)) return;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Also catches a file that exists but could not be opened, since the stream is then failed
  // without being at its end.
  if (!in && !in.eof()) {
    KeepAside(file, "read error");
    return;
  }
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
  // has to recognise first.
  nlohmann::json data = nlohmann::json::parse(text.str(), nullptr, false);
  if (data.is_discarded() || !data.is_object() || !data.contains("values") ||
      !data["values"].is_object()) {
    KeepAside(file, data.is_discarded() ? "not valid JSON" : "unexpected layout");
    return;
  }
  bool damaged = false;
  for (auto& [key, entry] : data["values"].items()) {
    Value v;
    if (ReadEntry(key, entry, v)) {
      s.values[key] = std::move(v);
    } else {
      // One bad entry costs only itself; the others are still loaded.
      damaged = true;
      LogWarning("Settings: ignoring unreadable value for \"", key, "\"");
    }
  }
  if (damaged) {
    // Keep a copy of the original so nothing it held is lost when the next Save rewrites it.
    fs::path copy = file;
    copy += ".unreadable-" + std::to_string(std::time(nullptr));
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
    if (!ec) LogWarning("Settings: original file kept as ", copy.string());
  }
}

// Types are never converted: a value stored by SetInt makes GetFloat return its default.
template <class T>
T Get(std::string_view key, T defaultValue) {
  Load();
  auto& values = S().values;
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;  // stored with another type
}

// Replaces an existing value even if it had another type. Load has to come first, because a first
// Load running later would clear the map and lose the new value.
void Set(std::string_view key, Value v) {
  Load();
  auto& values = S().values;
  if (auto it = values.find(key); it != values.end()) {
    it->second = std::move(v);
  } else {
    values.emplace(std::string(key), std::move(v));
  }
}

// write may accept fewer bytes than offered: if 60 of 100 are taken, the next round starts at
// offset 60. A call interrupted by a signal is repeated.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) {
  return Get<int>(key, defaultValue);
}

float Settings::GetFloat(std::string_view key, float defaultValue) {
  return Get<float>(key, defaultValue);
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
  return Get<std::string>(key, std::string(defaultValue));
}

void Settings::SetInt(std::string_view key, int value) {
  Set(key, value);
}
// The file holds finite numbers only (an infinity would be written as null and be lost on the
// next read), so a non-finite value is refused and the stored one stays.
void Settings::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    LogError("Settings: refusing ", value, " for \"", key, "\"; the stored value stays");
    return;
  }
  Set(key, value);
}
void Settings::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

// True for any stored type, so GetInt may still return its default for a key that exists.
bool Settings::HasKey(std::string_view key) {
  Load();
  return S().values.find(key) != S().values.end();
}

// Changes memory only; the file keeps the key until Save. An absent key is ignored.
void Settings::DeleteKey(std::string_view key) {
  Load();
  auto& values = S().values;
  if (auto it = values.find(key); it != values.end()) values.erase(it);
}

void Settings::DeleteAll() {
  // Marks the store as loaded; without this, the next access would read the old values back from
  // the file.
  Load();
  S().values.clear();
}

// Writes the complete store to a temporary file and renames it over the real one, so a reader
// finds either the old or the new content. On failure it logs, returns false and leaves the
// previous file in place.
bool Settings::Save() {
  // Without it, saving before any other access would replace the existing file with an empty
  // store.
  Load();
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [key, v] : S().values) {
    if (const int* i = std::get_if<int>(&v)) {
      // The type name is stored with the value, so ReadEntry restores the same variant
      // alternative: 5 becomes {"int": 5}.
      values[key] = {{"int", *i}};
    } else if (const float* f = std::get_if<float>(&v)) {
      values[key] = {{"float", *f}};
    } else {
      values[key] = {{"text", std::get<std::string>(v)}};
    }
  }
  std::string text = nlohmann::json{{"format", 1}, {"values", values}}.dump(1) + "\n";

  fs::path file = FilePath();
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    LogError("Settings: cannot create ", file.parent_path().string(), ": ", ec.message());
    return false;
  }
  // Placed in the same directory, because rename can't cross file systems.
  fs::path temp = file;
  temp += ".tmp";
  // Mode 0600 limits a newly created file to its owner, and truncation discards leftovers of an
  // interrupted save.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    LogError("Settings: cannot write ", temp.string(), ": ", std::strerror(errno));
    return false;
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // pointing at incomplete content.
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Kept now because close may change errno before the message is written.
  int err = errno;
  // close stands first in the expression so that the descriptor is released even when writing
  // failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    LogError("Settings: cannot write ", temp.string(), ": ", std::strerror(err));
    fs::remove(temp, ec);
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    LogError("Settings: cannot replace ", file.string(), ": ", std::strerror(errno));
    fs::remove(temp, ec);
    return false;
  }
  // Make the rename itself durable.
  int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Being unable to open the directory doesn't fail the save, since the new file is already in
  // place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// An empty path returns to the environment's choice. Changes not saved yet are dropped, and the
// next access reads from the new place.
void Settings::SetDataDir(const fs::path& dir) {
  if (dir.empty()) {
    S().explicitDir.reset();
  } else {
    S().explicitDir = dir;
  }
  Unload();
}

// The first variable that is set and not empty wins; the "*d" style tests treat an empty one as
// unset.
std::optional<fs::path> Settings::DataDirFromEnvironment() {
  if (const char* d = std::getenv("PRISMDROP_DATA_DIR"); d && *d) return fs::path(d);
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "prismdrop";
  if (const char* h = std::getenv("HOME"); h && *h) {
    return fs::path(h) / ".local" / "share" / "prismdrop";
  }
  return std::nullopt;
}

// Worked out on each call. The last resort is a relative path, so it depends on the working
// directory.
fs::path Settings::DataDir() {
  if (S().explicitDir) return *S().explicitDir;
  return DataDirFromEnvironment().value_or(fs::path("prismdrop-data"));
}

fs::path Settings::FilePath() {
  return DataDir() / "settings.json";
}

// Discards memory without saving; the next access loads the file again.
void Settings::Unload() {
  S().values.clear();
  S().loaded = false;
}

}  // namespace engine
