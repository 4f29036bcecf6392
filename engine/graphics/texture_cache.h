// Textures of sprite pictures for one SDL renderer. Vector pictures are rasterised at the pixel
// size they are drawn and rasterised again when that size changes by more than a quarter.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/graphics/image_source.h"
#include "engine/graphics/rotated_pictures.h"

namespace engine {

class TextureCache {
 public:
  // The picture of a sprite path, or null when there is none (SpriteLibrary::Find by default).
  using SourceFinder = std::function<const ImageSource*(const std::string& path)>;

  // Size ratio beyond which a vector picture is rasterised again (1.25 = a quarter larger or
  // smaller than the texture at hand).
  static constexpr double kResizeRatio = 1.25;
  // Largest texture edge in pixels; larger draws are stretched from this size.
  static constexpr int kMaxEdge = 4096;
  // Sizes kept per vector picture, for a sprite drawn at several sizes at once.
  static constexpr size_t kSizesPerPicture = 4;

  explicit TextureCache(SDL_Renderer* renderer, SourceFinder finder = {});
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A texture showing `path` fit for drawing at `drawn` pixels; null when the picture is missing.
  SDL_Texture* Get(const std::string& path, PixelSize drawn);

  // Drops every texture.
  void Clear();
  // Destroys textures evicted since the last call. Eviction only retires a texture, because a
  // recorded but not yet flushed draw may still use it; call this after the frame is flushed.
  void ReleaseRetired();

  // A rotated copy of a texture of this cache (see RotatedPictures::Get), baked for software
  // renderers; null for other textures and renderers, which rotate well on their own.
  SDL_Texture* Rotated(SDL_Texture* texture, const SDL_Rect& part, PixelSize size, double degrees,
                       int flip, PixelSize* baked) {
    return rotated_ ? rotated_->Get(texture, part, size, degrees, flip, baked) : nullptr;
  }
  const RotatedPictures* rotatedPictures() const { return rotated_.get(); }

  // Number of rasterisations done so far; lets tests see when a picture was redrawn.
  uint64_t rasterCount() const { return rasterCount_; }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    PixelSize size;
    uint64_t lastUse = 0;
  };
  using Entries = std::vector<Entry>;
  SDL_Texture* Make(const ImageSource& source, Entries& entries, PixelSize size);

  void Destroy(SDL_Texture* texture);

  SDL_Renderer* renderer_;
  SourceFinder finder_;
  std::unique_ptr<RotatedPictures> rotated_;
  std::vector<SDL_Texture*> retired_;
  std::unordered_map<std::string, Entries> pictures_;
  uint64_t useClock_ = 0;
  uint64_t rasterCount_ = 0;
};

// A texture made from `surface` for `renderer`: blended, or copied without blending when every
// pixel is opaque. Frees nothing.
SDL_Texture* MakeBlendedTexture(SDL_Renderer* renderer, SDL_Surface* surface);
// Whether MakeBlendedTexture found every pixel of the texture opaque.
bool IsOpaqueTexture(SDL_Texture* texture);

}  // namespace engine
