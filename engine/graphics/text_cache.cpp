// Text texture cache with least-recently-drawn eviction.
#include "engine/graphics/text_cache.h"

#include "engine/graphics/texture_cache.h"

namespace engine {

// Looks up a text and style, rasterises on a miss, and keeps the textures in a map beside a list
// ordered by last use. Each entry holds its place in that list, so a hit moves to the front
// without a search. Evicted textures wait in a retired list until ReleaseRetired or Clear destroys
// them.
TextCache::TextCache(SDL_Renderer* renderer, FontLibrary* fonts)
    : renderer_(renderer), fonts_(fonts) {}

TextCache::~TextCache() {
  Clear();
}

void TextCache::Drop(Entry& entry) {
  if (entry.texture.fill != nullptr) retired_.push_back(entry.texture.fill);
  if (entry.texture.outline != nullptr) retired_.push_back(entry.texture.outline);
}

void TextCache::Clear() {
  for (auto& [key, entry] : entries_) Drop(entry);
  entries_.clear();
  recent_.clear();
  ReleaseRetired();
}

void TextCache::ReleaseRetired() {
  for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
  retired_.clear();
}

const TextTexture& TextCache::Get(const std::string& text, const TextStyle& style) {
  Key key{text, style};
  if (auto it = entries_.find(key); it != entries_.end()) {
    // Splicing moves the node without copying it, so the stored iterator stays valid.
    recent_.splice(recent_.begin(), recent_, it->second.order);
    return it->second.texture;
  }
  if (entries_.size() >= kCapacity) {
    auto oldest = entries_.find(recent_.back());
    Drop(oldest->second);
    entries_.erase(oldest);
    recent_.pop_back();
  }
  TextTexture texture;
  TextBitmap bitmap = fonts_->Rasterise(text, style);
  if (bitmap.fill != nullptr) {
    ++rasterCount_;
    texture.fill = MakeBlendedTexture(renderer_, bitmap.fill);
    if (bitmap.outline != nullptr) texture.outline = MakeBlendedTexture(renderer_, bitmap.outline);
    texture.width = bitmap.width;
    texture.height = bitmap.height;
  }
  // The list node must exist before the entry, which stores an iterator to it.
  recent_.push_front(key);
  auto [it, inserted] = entries_.emplace(std::move(key), Entry{texture, recent_.begin()});
  return it->second.texture;
}

}  // namespace engine
