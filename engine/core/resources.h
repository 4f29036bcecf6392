// Loading by resource path ("Levels/12", "Prefabs/Effects/ItemExpl") from the game's data: an
// asset folder or one archive (see data_source.h). Every read of game data goes through here.
// A path that would leave the data (absolute, "..", a symlink pointing outside) is refused with a
// log line; loads that fail return an empty result and log why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Resources {
 public:
  // The asset folder or archive (a regular file such as "game.zip"): the value set here (the
  // --assets flag), else PRISMDROP_ASSETS, else the build's assets/ folder. An empty path goes
  // back to those rules.
  static void SetRoot(const std::filesystem::path& root);
  static std::filesystem::path Root();
  // Opens the data at Root() now; false and `*error` when there is nothing there or it is an
  // archive that cannot be read.
  static bool Open(std::string* error);

  // The name in the data of the file for `resourcePath`: the path as given, or with the first of
  // `extensions` that exists ("Levels/12" -> "Levels/12.txt"). nullopt when absent or refused.
  static std::optional<std::string> Resolve(
      std::string_view resourcePath, std::initializer_list<std::string_view> extensions = {});
  // A file found by Resolve, with its bytes.
  struct File {
    std::string name;  // in the data: "sprites/pieces/red.svg"
    std::string bytes;
  };
  // Resolves and reads a file (pictures, sounds, fonts); logs when it exists but cannot be read.
  static std::optional<File> LoadFile(std::string_view resourcePath,
                                      std::initializer_list<std::string_view> extensions = {});
  // The names of the files directly inside the data folder `folder` ("Levels"), in name order.
  static std::vector<std::string> List(std::string_view folder);
  // How to name a file of the data in a log line: its place in the folder or archive.
  static std::string Describe(std::string_view name);
  // Whether `resourcePath` is a plain relative path that stays inside the asset folder (checked
  // without touching the disk: no "..", no absolute path, no empty or "." parts, no backslash).
  static bool IsSafePath(std::string_view resourcePath);

  // Text of a resource (tries "", ".txt", ".json").
  static std::optional<std::string> LoadText(std::string_view resourcePath);
  // Parsed JSON of a resource (tries ".json", ""); parse errors are logged with the file name.
  static std::optional<nlohmann::json> LoadJson(std::string_view resourcePath);
  // Like LoadJson but keeps parsed files in memory (prefabs and animation data are read often).
  static const nlohmann::json* LoadJsonCached(std::string_view resourcePath);
  static void ClearCache();
  // Changes whenever the cache is cleared (and the root set), so caches of things built from
  // cached files know when to rebuild.
  static uint64_t CacheGeneration();
};

}  // namespace engine
