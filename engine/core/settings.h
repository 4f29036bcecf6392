// The device's key-value settings store: typed int, float and text values, kept in memory and
// written to <data dir>/settings.json by Save(). Reading a key stored with another type gives the
// default passed in (0, 0.0 or "" when none), as does a missing key. A stored number outside its
// type's range reads as the nearest value inside it (logged when the file is read).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Settings {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  // Setting a key replaces its value and its type. A float that is not finite is refused (logged;
  // the key keeps its value): the file could not hold it.
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes every value atomically (temporary file, fsync, rename), so a crash keeps either the
  // old or the new file whole. Returns false (and logs) when the file cannot be written; the
  // values stay in memory.
  static bool Save();

  // The data folder: PRISMDROP_DATA_DIR, else $XDG_DATA_HOME/prismdrop, else
  // ~/.local/share/prismdrop, unless set here (the --data flag; an empty path goes back to
  // those rules). Changing it forgets the values
  // in memory; they are read from the new folder on next use. A file that cannot be read is
  // moved aside to settings.json.unreadable-<time> (logged) and the store starts empty.
  static void SetDataDir(const std::filesystem::path& dir);
  static std::filesystem::path DataDir();
  // The folder the environment gives (the rules above but --data); nullopt when none applies,
  // as on a phone, where the backend sets the folder the system gives the app.
  static std::optional<std::filesystem::path> DataDirFromEnvironment();
  static std::filesystem::path FilePath();
  // Forgets the values in memory without touching the file (tests, data folder switch).
  static void Unload();
};

}  // namespace engine
