// Sprites: pictures named by resource path ("Sprites/Items/red" finds assets/Sprites/Items/red.svg
// or .png), and the library that reads them once for every renderer and size query.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/vector.h"
#include "engine/graphics/image_source.h"

namespace engine {

// A picture reference. Empty path: no picture.
struct Sprite {
  std::string path;

  Sprite() = default;
  Sprite(std::string resourcePath) : path(std::move(resourcePath)) {}  // NOLINT: reads like a name
  Sprite(const char* resourcePath) : path(resourcePath) {}             // NOLINT

  bool empty() const { return path.empty(); }
  explicit operator bool() const { return !path.empty(); }
  // The last part of the path without extension ("red" for "Sprites/Items/red").
  std::string name() const;
  bool operator==(const Sprite&) const = default;
};

// Pixels of a picture per world unit when a renderer gives no explicit size: a 100 px wide
// picture is one unit wide.
inline constexpr float kPixelsPerUnit = 100.0f;

class SpriteLibrary {
 public:
  // Reads the file of a sprite path; sets `fileName` to the file found. nullopt when absent.
  using Reader =
      std::function<std::optional<std::string>(const std::string& path, std::string* fileName)>;

  static SpriteLibrary& instance();

  // The picture of `path` (read on first use); null, logged once, when it cannot be read.
  const ImageSource* Find(const std::string& path);
  // Natural size in pixels; {0, 0} for a missing picture.
  PixelSize NaturalSize(const std::string& path);
  // Natural size in world units (pixels / kPixelsPerUnit).
  Vector2 NaturalWorldSize(const std::string& path);

  // Replaces how files are read (default: the asset folder through Resources, trying the path
  // as given, then with ".svg" and ".png"). Forgets everything read so far.
  void SetReader(Reader reader);
  void Clear();

 private:
  SpriteLibrary();
  Reader reader_;
  std::unordered_map<std::string, std::unique_ptr<ImageSource>> sources_;  // null: missing
};

}  // namespace engine
