// Rotated copies for the software renderer: which way they turn and flip, and that a copy is
// baked once per angle step and dropped with its picture.
#include "engine/graphics/rotated_pictures.h"

#include <gtest/gtest.h>

#include "engine/graphics/graphics_test_fixture.h"

namespace engine {
namespace {

using testing_support::Near;
using testing_support::PixelAt;

// A 20 x 10 picture: left half red, right half blue.
SDL_Surface* Halves() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_Rect right{10, 0, 10, 10};
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  return s;
}

TEST(RotatedPictures, TurnClockwiseOnTheSurfaceAndFlipBeforeTurning) {
  SDL_Surface* source = Halves();
  const SDL_Rect whole{0, 0, 20, 10};
  const struct {
    int flip;
    bool redOnTop;
  } cases[] = {{0, true}, {SDL_FLIP_HORIZONTAL, false}};
  for (const auto& c : cases) {
    SDL_Surface* out = BakeRotated(source, whole, {20, 10}, 90.0, c.flip);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->w, 12);  // the turned bounds and a pixel of margin on each side
    EXPECT_EQ(out->h, 22);
    const auto top = PixelAt(out, 6, 5);
    const auto bottom = PixelAt(out, 6, 16);
    EXPECT_TRUE(Near(c.redOnTop ? top : bottom, 255, 0, 0)) << c.flip;
    EXPECT_TRUE(Near(c.redOnTop ? bottom : top, 0, 0, 255)) << c.flip;
    EXPECT_EQ(PixelAt(out, 0, 0).a, 0);  // outside the picture stays transparent
    SDL_FreeSurface(out);
  }
  SDL_FreeSurface(source);
}

TEST(RotatedPictures, OneCopyPerAngleStepDroppedWithItsPicture) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  SDL_Surface* source = Halves();
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, source);
  {
    RotatedPictures pictures(renderer);
    const SDL_Rect whole{0, 0, 20, 10};
    PixelSize baked;
    EXPECT_EQ(pictures.Get(texture, whole, {20, 10}, 10.0, 0, &baked), nullptr);  // not kept
    pictures.Keep(texture, source);
    SDL_Texture* a = pictures.Get(texture, whole, {20, 10}, 10.0, 0, &baked);
    SDL_Texture* b = pictures.Get(texture, whole, {20, 10}, 10.05, 0, &baked);  // same step
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(pictures.Get(texture, whole, {20, 10}, 30.0, 0, &baked), a);
    EXPECT_NE(pictures.Get(texture, whole, {40, 20}, 10.0, 0, &baked), a);  // another size
    EXPECT_EQ(pictures.bakeCount(), 3u);
    for (uint64_t i = 0; i <= RotatedPictures::kIdleFrames; ++i) {
      pictures.Get(texture, whole, {20, 10}, 10.0, 0, &baked);  // kept while drawn
      pictures.EndFrame();
    }
    EXPECT_EQ(pictures.copies(), 1u);
    pictures.Forget(texture);
    EXPECT_EQ(pictures.copies(), 0u);
    EXPECT_EQ(pictures.Get(texture, whole, {20, 10}, 10.0, 0, &baked), nullptr);
  }
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(source);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace
}  // namespace engine
