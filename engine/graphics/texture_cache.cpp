// Texture cache: a few rasterised sizes per sprite picture.
#include "engine/graphics/texture_cache.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/graphics/sprite.h"

namespace engine {
namespace {

// How far apart two sizes are, as a ratio >= 1 of their larger edges.
double SizeRatio(PixelSize a, PixelSize b) {
  const double ea = std::max(1, std::max(a.width, a.height));
  const double eb = std::max(1, std::max(b.width, b.height));
  return ea > eb ? ea / eb : eb / ea;
}

// The drawn size limited to kMaxEdge with the picture's aspect kept.
PixelSize Clamp(PixelSize size) {
  size.width = std::max(1, size.width);
  size.height = std::max(1, size.height);
  const int edge = std::max(size.width, size.height);
  if (edge <= TextureCache::kMaxEdge) return size;
  const double f = static_cast<double>(TextureCache::kMaxEdge) / edge;
  return {std::max(1, static_cast<int>(size.width * f)),
          std::max(1, static_cast<int>(size.height * f))};
}

}  // namespace

// Marks textures whose every pixel is opaque (see IsOpaqueTexture).
char kOpaqueMark = 1;

bool IsOpaque(SDL_Surface* surface) {
  if (surface->format->Amask == 0) return true;
  SDL_LockSurface(surface);
  bool opaque = true;
  const Uint32 mask = surface->format->Amask;
  for (int y = 0; y < surface->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if ((row[x] & mask) != mask) {
        opaque = false;
        break;
      }
    }
  }
  SDL_UnlockSurface(surface);
  return opaque;
}

SDL_Texture* MakeBlendedTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture == nullptr) {
    LogError("Graphics: cannot create a texture: ", SDL_GetError());
    return nullptr;
  }
  // Opaque pictures (backgrounds) are copied without blending, which is several times faster in
  // the software renderer; DrawContext blends them again while they are faded.
  const bool opaque = surface->format->BytesPerPixel == 4 && IsOpaque(surface);
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureUserData(texture, opaque ? &kOpaqueMark : nullptr);
  // Linear filtering smooths scaled and rotated copies (the software renderer rotates with it).
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

bool IsOpaqueTexture(SDL_Texture* texture) {
  return SDL_GetTextureUserData(texture) == &kOpaqueMark;
}

TextureCache::TextureCache(SDL_Renderer* renderer, SourceFinder finder)
    : renderer_(renderer), finder_(std::move(finder)) {
  if (!finder_)
    finder_ = [](const std::string& path) { return SpriteLibrary::instance().Find(path); };
  SDL_RendererInfo info;
  if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
      (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    rotated_ = std::make_unique<RotatedPictures>(renderer_);
  }
}

TextureCache::~TextureCache() {
  Clear();
  rotated_.reset();
}

void TextureCache::Destroy(SDL_Texture* texture) {
  if (rotated_) rotated_->Forget(texture);
  SDL_DestroyTexture(texture);
}

void TextureCache::Clear() {
  for (auto& [path, entries] : pictures_) {
    for (Entry& e : entries) Destroy(e.texture);
  }
  pictures_.clear();
  ReleaseRetired();
}

void TextureCache::ReleaseRetired() {
  for (SDL_Texture* t : retired_) Destroy(t);
  retired_.clear();
  if (rotated_) rotated_->EndFrame();
}

SDL_Texture* TextureCache::Make(const ImageSource& source, Entries& entries, PixelSize size) {
  SDL_Surface* surface = source.Rasterise(size);
  if (surface == nullptr) return nullptr;
  ++rasterCount_;
  SDL_Texture* texture = MakeBlendedTexture(renderer_, surface);
  if (texture != nullptr && rotated_) rotated_->Keep(texture, surface);
  const PixelSize made{surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;
  if (entries.size() >= kSizesPerPicture) {
    auto oldest =
        std::min_element(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    retired_.push_back(oldest->texture);
    entries.erase(oldest);
  }
  // A vector entry is keyed by the size asked for, so the reuse test compares like with like.
  entries.push_back({texture, source.isVector() ? size : made, ++useClock_});
  return texture;
}

SDL_Texture* TextureCache::Get(const std::string& path, PixelSize drawn) {
  const ImageSource* source = finder_(path);
  if (source == nullptr) return nullptr;
  Entries& entries = pictures_[path];
  // Raster pictures have one texture at their own size; the renderer scales it.
  if (!source->isVector()) {
    if (entries.empty()) return Make(*source, entries, {});
    entries.front().lastUse = ++useClock_;
    return entries.front().texture;
  }
  const PixelSize wanted = Clamp(drawn);
  Entry* best = nullptr;
  for (Entry& e : entries) {
    if (SizeRatio(e.size, wanted) <= kResizeRatio &&
        (best == nullptr || SizeRatio(e.size, wanted) < SizeRatio(best->size, wanted))) {
      best = &e;
    }
  }
  if (best != nullptr) {
    best->lastUse = ++useClock_;
    return best->texture;
  }
  return Make(*source, entries, wanted);
}

}  // namespace engine
