// Text rasterising: line breaking, outline size, alignment, caching and a missing font.
#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/graphics/text_cache.h"
#include "engine/graphics/text_rasterizer.h"

namespace engine {
namespace {

// Bounding box of the pixels with alpha above one half.
struct Box {
  // The box starts inside out, so the first matching pixel sets all four edges. If none matches,
  // x1 stays below x0 and valid() is false.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool valid() const { return x1 >= x0; }
};
Box OpaqueBox(SDL_Surface* s) {
  Box box;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      // Takes the fourth byte of a four-byte pixel as alpha, so the surface must store alpha last
      // in memory.
      if (row[x * 4 + 3] > 128)
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
  }
  SDL_UnlockSurface(s);
  return box;
}

TEST(TextRasterizer, BreaksLinesAtSpacesToFitTheWidth) {
  FontLibrary fonts;
  TextStyle style;
  style.pixelSize = 20;
  // Measured while wrapWidth is still 0, so the two words count as one line. A third word then has
  // to move to a second line.
  style.wrapWidth = fonts.Measure("Level Level", style).first + 1;  // two words a line
  EXPECT_EQ(fonts.BreakLines("Level", style), std::vector<std::string>{"Level"});
  EXPECT_EQ(fonts.BreakLines("Level Level Level", style).size(), 2u);
  EXPECT_EQ(fonts.BreakLines("one\ntwo", style), (std::vector<std::string>{"one", "two"}));
  style.wrapWidth = 1;  // a word wider than the width stays whole
  EXPECT_EQ(fonts.BreakLines("Level Up", style), (std::vector<std::string>{"Level", "Up"}));
  style.wrapWidth = 0;
  EXPECT_EQ(fonts.BreakLines("Level Level Level", style).size(), 1u);
}

TEST(TextRasterizer, OutlineWidensThePictureAndSurroundsTheLetters) {
  FontLibrary fonts;
  TextStyle plain;
  plain.pixelSize = 40;
  TextStyle outlined = plain;
  outlined.outline = 3;
  const TextBitmap a = fonts.Rasterise("Play", plain);
  const TextBitmap b = fonts.Rasterise("Play", outlined);
  ASSERT_NE(a.fill, nullptr);
  ASSERT_NE(b.outline, nullptr);
  EXPECT_EQ(a.outline, nullptr);
  // An outline of 3 adds 3 pixels on each side, 6 in each direction.
  EXPECT_EQ(b.width, a.width + 6);
  EXPECT_EQ(b.height, a.height + 6);
  // The outline is a ring around the letters: its opaque box is the letters' box grown by
  // about the outline width on every side.
  const Box letters = OpaqueBox(b.fill);
  const Box ring = OpaqueBox(b.outline);
  ASSERT_TRUE(letters.valid() && ring.valid());
  // Both surfaces have the same size and origin, so their coordinates compare directly. The
  // tolerance of one pixel allows for soft letter edges.
  EXPECT_NEAR(letters.x0 - ring.x0, 3, 1);
  EXPECT_NEAR(letters.y0 - ring.y0, 3, 1);
  EXPECT_NEAR(ring.x1 - letters.x1, 3, 1);
  EXPECT_NEAR(ring.y1 - letters.y1, 3, 1);
}

TEST(TextRasterizer, EmptyTextAndAMissingFontGiveNothing) {
  FontLibrary fonts;
  EXPECT_EQ(fonts.Rasterise("", TextStyle{}).fill, nullptr);
  LogCapture log;
  FontLibrary missing("/nonexistent/font.ttf");
  EXPECT_EQ(missing.Rasterise("Play", TextStyle{}).fill, nullptr);
  EXPECT_EQ(missing.Rasterise("Again", TextStyle{}).fill, nullptr);
  // A font in the game's data would win over the given path, so this message also depends on the
  // data having none. The count covers both failed texts above.
  EXPECT_EQ(log.Count("cannot open font /nonexistent/font.ttf"), 1);  // said once, not per text
}

TEST(TextRasterizer, FontFileSettingDefaultsToDejaVuSansBold) {
  // An empty path removes the override, so FontFile falls through to the environment variable and
  // then the default.
  SetFontFile("");
  if (std::getenv("PRISMDROP_FONT") == nullptr) {
    EXPECT_EQ(FontFile(), kDefaultFontFile);
  }
  SetFontFile("/tmp/other.ttf");
  EXPECT_EQ(FontFile(), "/tmp/other.ttf");
  // The setting is shared by the whole process; clearing it keeps later tests from opening the
  // made-up path.
  SetFontFile("");
}

TEST(TextCache, RasterisesEachTextAndStyleOnce) {
  // A software renderer draws into a plain surface, so the test needs no window.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  {
    // The enclosing block ends before the renderer is destroyed, because the cache still has
    // textures of that renderer to release. The cache is declared after the fonts it points to, so
    // it goes first.
    FontLibrary fonts;
    TextCache cache(renderer, &fonts);
    TextStyle style;
    const TextTexture& first = cache.Get("1200", style);
    EXPECT_NE(first.fill, nullptr);
    cache.Get("1200", style);
    EXPECT_EQ(cache.rasterCount(), 1u);
    style.outline = 2;
    cache.Get("1200", style);
    cache.Get("1300", style);
    // The three are "1200" plain, "1200" outlined and "1300" outlined. The repeated plain request
    // adds nothing.
    EXPECT_EQ(cache.rasterCount(), 3u);
    // None of the numbers 0 to 521 repeats an earlier text, so 3 + 522 = 525 entries are made and
    // 13 must be evicted to stay at 512.
    for (int i = 0; i < static_cast<int>(TextCache::kCapacity) + 10; ++i)
      cache.Get(std::to_string(i), style);
    EXPECT_EQ(cache.size(), TextCache::kCapacity);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace
}  // namespace engine
