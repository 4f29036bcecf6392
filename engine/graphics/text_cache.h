// Textures of rasterised texts, kept while they are drawn: a counter that shows the same number
// every frame is rasterised once, texts not drawn for a while are dropped.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/text_rasterizer.h"

namespace engine {

struct TextTexture {
  SDL_Texture* fill = nullptr;
  SDL_Texture* outline = nullptr;  // null without outline
  int width = 0;                   // pixels, outline included
  int height = 0;
};

class TextCache {
 public:
  // Texts kept; beyond this the least recently drawn one is dropped.
  static constexpr size_t kCapacity = 512;

  TextCache(SDL_Renderer* renderer, FontLibrary* fonts);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Textures for `text` in `style`; an empty TextTexture for empty text or a missing font.
  const TextTexture& Get(const std::string& text, const TextStyle& style);
  void Clear();
  // Destroys the textures of texts evicted since the last call (see TextureCache).
  void ReleaseRetired();

  uint64_t rasterCount() const { return rasterCount_; }
  size_t size() const { return entries_.size(); }

 private:
  using Key = std::pair<std::string, TextStyle>;
  struct Entry {
    TextTexture texture;
    std::list<Key>::iterator order;
  };
  void Drop(Entry& entry);

  SDL_Renderer* renderer_;
  FontLibrary* fonts_;
  std::map<Key, Entry> entries_;
  std::list<Key> recent_;  // most recently drawn first
  std::vector<SDL_Texture*> retired_;
  uint64_t rasterCount_ = 0;
};

}  // namespace engine
