// Rotated copies of sprite pictures for the software renderer, which would otherwise build a
// rotated picture in a new surface for every rotated draw. A copy is baked once per picture,
// part, drawn size, flip and angle step (fine enough that no edge pixel moves by more than about
// half a pixel between steps) and kept while it is drawn; unused copies are dropped.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/graphics/image_source.h"

namespace engine {

class RotatedPictures {
 public:
  // Copies dropped after this many frames without a draw.
  static constexpr uint64_t kIdleFrames = 120;
  // Most copies kept at once; past it the least recently drawn go first.
  static constexpr size_t kMaxCopies = 2048;

  explicit RotatedPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~RotatedPictures();
  RotatedPictures(const RotatedPictures&) = delete;
  RotatedPictures& operator=(const RotatedPictures&) = delete;

  // Keeps the pixels of `texture` (a copy of `surface`) so that it can be rotated later.
  void Keep(SDL_Texture* texture, SDL_Surface* surface);
  // Forgets `texture` and every copy baked from it (call before destroying it).
  void Forget(SDL_Texture* texture);

  // `part` of `texture`, drawn at `size` pixels, flipped by `flip` (SDL_RendererFlip bits) and
  // turned by `degrees` clockwise on the y-down surface, as a blended texture of `baked` pixels
  // centred where the unrotated picture's centre is. Null when `texture` was not kept.
  SDL_Texture* Get(SDL_Texture* texture, const SDL_Rect& part, PixelSize size, double degrees,
                   int flip, PixelSize* baked);

  // Counts a frame and drops copies left unused for kIdleFrames.
  void EndFrame();

  size_t copies() const { return copies_.size(); }
  uint64_t bakeCount() const { return bakeCount_; }

 private:
  // texture, part x/y/w/h, size w/h, flip, angle step.
  using Key = std::tuple<SDL_Texture*, int, int, int, int, int, int, int, long>;
  struct Copy {
    SDL_Texture* texture = nullptr;
    PixelSize size;
    uint64_t lastFrame = 0;
  };
  void Drop(std::map<Key, Copy>::iterator it);

  SDL_Renderer* renderer_;
  std::unordered_map<SDL_Texture*, SDL_Surface*> sources_;  // ARGB8888 copies
  std::map<Key, Copy> copies_;
  uint64_t frame_ = 0;
  uint64_t bakeCount_ = 0;
};

// Bakes `part` of `source` (ARGB8888) at `size`, flipped and turned, into a new ARGB8888 surface
// of the rotated rectangle's bounds with bilinear sampling and transparent surroundings.
SDL_Surface* BakeRotated(SDL_Surface* source, const SDL_Rect& part, PixelSize size, double degrees,
                         int flip);

}  // namespace engine
