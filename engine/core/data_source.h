// Where the game's data is read from: a folder of files (development, desktops) or one archive
// (a zip read through PhysicsFS, as a phone package carries it). Resources picks the backend
// from the asset location and is the only caller; every game-data read goes through it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataSource {
 public:
  // What a name denotes in the data. Refused: the name exists but leads outside the data (a
  // symlink out of the folder, or any symlink in an archive).
  enum class Entry { Absent, File, Refused };

  virtual ~DataSource() = default;

  // `name` is a relative path already checked by Resources::IsSafePath ("Levels/12.txt").
  virtual Entry Find(std::string_view name) const = 0;
  // The bytes of a file that Find reported as File; nullopt when it cannot be read.
  virtual std::optional<std::string> Read(std::string_view name) const = 0;
  // The names of the plain files directly inside `folder` ("" for the top), in name order.
  virtual std::vector<std::string> List(std::string_view folder) const = 0;

  // Opens `location`: an archive when it is a regular file, else a folder (which need not exist
  // yet: every file then reads as absent). nullptr and `*error` when the archive cannot be opened.
  static std::unique_ptr<DataSource> Open(const std::filesystem::path& location,
                                          std::string* error);
};

// Whether `location` names an archive rather than a folder (a regular file, e.g. "game.zip").
bool IsArchiveLocation(const std::filesystem::path& location);

}  // namespace engine
