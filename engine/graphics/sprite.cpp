// Sprite names and the shared picture library.
#include "engine/graphics/sprite.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

// Turns sprite paths into pictures, reading each path once and sharing the result. The size
// queries go through Find, which asks the current reader on the first request and answers from the
// stored entry afterwards. The library owns the pictures and callers get plain pointers.
std::optional<std::string> ReadAssetPicture(const std::string& path, std::string* fileName) {
  std::optional<Resources::File> file = Resources::LoadFile(path, {"", ".svg", ".png"});
  if (!file) return std::nullopt;
  const auto slash = file->name.find_last_of('/');
  *fileName = slash == std::string::npos ? file->name : file->name.substr(slash + 1);
  return std::move(file->bytes);
}

}  // namespace

std::string Sprite::name() const {
  const auto slash = path.find_last_of('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = last.find_last_of('.');
  // A leading dot is not taken as the start of an extension: "a/red.svg" gives "red", but "a/.svg"
  // stays ".svg".
  return dot == std::string::npos || dot == 0 ? last : last.substr(0, dot);
}

SpriteLibrary& SpriteLibrary::instance() {
  static SpriteLibrary library;
  return library;
}

SpriteLibrary::SpriteLibrary() : reader_(ReadAssetPicture) {}

void SpriteLibrary::SetReader(Reader reader) {
  reader_ = reader ? std::move(reader) : Reader(ReadAssetPicture);
  // Stored pictures came from the old reader. Clearing destroys them, so pointers obtained from
  // Find end here.
  Clear();
}

void SpriteLibrary::Clear() {
  sources_.clear();
}

const ImageSource* SpriteLibrary::Find(const std::string& path) {
  if (path.empty()) return nullptr;
  if (auto it = sources_.find(path); it != sources_.end()) return it->second.get();
  std::unique_ptr<ImageSource> source;
  std::string fileName;
  if (std::optional<std::string> bytes = reader_(path, &fileName)) {
    source = std::make_unique<ImageSource>(fileName, std::move(*bytes));
  } else {
    LogError("Graphics: no picture for sprite \"", path, "\"");
  }
  // A failed read is stored as null too, so later requests neither read nor log again until Clear.
  return sources_.emplace(path, std::move(source)).first->second.get();
}

PixelSize SpriteLibrary::NaturalSize(const std::string& path) {
  const ImageSource* source = Find(path);
  return source ? source->naturalSize() : PixelSize{};
}

Vector2 SpriteLibrary::NaturalWorldSize(const std::string& path) {
  const PixelSize px = NaturalSize(path);
  return {static_cast<float>(px.width) / kPixelsPerUnit,
          static_cast<float>(px.height) / kPixelsPerUnit};
}

}  // namespace engine
