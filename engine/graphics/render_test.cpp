// Offscreen rendering: sprites land where the camera says, in the right order and colour; UI
// draws over the world; screenshots hold what was drawn.
#include <SDL_image.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/graphics_test_fixture.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/sprite_renderer.h"

namespace engine {
namespace {

using testing_support::GraphicsTest;
using testing_support::Near;

// Builds small scenes, renders them offscreen and checks single pixels of the result. The drawing
// tests make a camera first, add sprites or UI, run a frame and then probe points whose place
// follows from the camera's scale. World y points up while pixel y points down, so a point above
// the centre has a smaller pixel y. The texture cache test needs no scene and calls the cache
// directly.
class RenderTest : public GraphicsTest {
 protected:
  // Camera at the origin showing 10 units of height: 96 pixels per unit on 540 x 960.
  Camera* MakeCamera() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag("MainCamera");
    cam->transform().localPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    // This is half the visible height: 5 shows 10 units, and 960 / 10 gives the 96 pixels per unit
    // used in the pixel sums below.
    camera->orthographicSize = 5;
    // On black, a probe of (0, 0, 0) means that nothing was drawn there.
    camera->backgroundColor = Color::black();
    return camera;
  }
  // The picture name also names the object. `size` is in world units, so the default covers 96 x
  // 96 px under MakeCamera's scale.
  SpriteRenderer* MakeSprite(const std::string& picture, Vector2 at, Vector2 size = {1, 1}) {
    GameObject* obj = GameObject::Create(picture);
    obj->transform().localPosition({at.x, at.y, 0});
    auto* s = obj->AddComponent<SpriteRenderer>();
    s->sprite = picture;
    s->size = size;
    return s;
  }
};

TEST_F(RenderTest, SpriteAtAKnownWorldPlaceShowsItsColourThere) {
  MakeCamera();
  MakeSprite("red", {2, 1});
  RunFrames(1);
  // World (2, 1) is 192 px right of and 96 px above the centre (270, 480); the sprite is 96 px.
  EXPECT_TRUE(Near(Pixel(462, 384), 255, 0, 0));
  // The sprite reaches 48 px from its centre, so 44 px off on both axes is still inside and the 52
  // px of the next two probes is just outside.
  EXPECT_TRUE(Near(Pixel(462 + 44, 384 - 44), 255, 0, 0));
  EXPECT_TRUE(Near(Pixel(462 + 52, 384), 0, 0, 0));
  EXPECT_TRUE(Near(Pixel(462, 384 + 52), 0, 0, 0));
  // The sprite's left edge is at 462 - 48 = 414, so the screen centre stays background.
  EXPECT_TRUE(Near(Pixel(270, 480), 0, 0, 0));
}

TEST_F(RenderTest, CameraPlacementAndSizeMoveTheWorld) {
  Camera* camera = MakeCamera();
  // With the camera at (2, 1) the sprite at (2.5, 1) is half a unit right of the centre: 0.5 * 192
  // = 96 px.
  camera->transform().localPosition({2, 1, -10});
  camera->orthographicSize = 2.5f;  // 192 px per unit
  MakeSprite("green", {2.5f, 1});
  RunFrames(1);
  EXPECT_TRUE(Near(Pixel(270 + 96, 480), 0, 255, 0));
  // At this zoom the sprite is 192 px wide and spans x 270 to 462: 456 is inside, and 260 in the
  // next probe is outside.
  EXPECT_TRUE(Near(Pixel(270 + 96 + 90, 480), 0, 255, 0));
  EXPECT_TRUE(Near(Pixel(270 - 10, 480), 0, 0, 0));
}

// Both sprites cover the centre, so the pixel there has the colour of the one drawn last: red for
// the first, blue for the second.
TEST_F(RenderTest, OverlapsDrawBySortingLayerThenOrderThenHierarchy) {
  const struct {
    const char* firstLayer;
    int firstOrder;
    const char* secondLayer;
    int secondOrder;
    bool firstOnTop;
  } cases[] = {
      {"Default", 0, "Default", 0, false},     // equal: the later object in the hierarchy wins
      {"Default", 1, "Default", 0, true},      // higher order in layer
      {"Foreground", -5, "Default", 9, true},  // the layer beats the order
      {"Background", 9, "Default", 0, false},
  };
  for (const auto& c : cases) {
    // Sprites left from the previous case would overlap at the probed pixel, so the world is reset
    // and the camera made again.
    World::Reset();
    MakeCamera();
    SpriteRenderer* first = MakeSprite("red", {0, 0});
    first->sortingLayerName = c.firstLayer;
    first->sortingOrder = c.firstOrder;
    SpriteRenderer* second = MakeSprite("blue", {0, 0});
    second->sortingLayerName = c.secondLayer;
    second->sortingOrder = c.secondOrder;
    RunFrames(1);
    if (c.firstOnTop) {
      EXPECT_TRUE(Near(Pixel(270, 480), 255, 0, 0)) << c.firstLayer << c.firstOrder;
    } else {
      EXPECT_TRUE(Near(Pixel(270, 480), 0, 0, 255)) << c.firstLayer << c.firstOrder;
    }
  }
}

TEST_F(RenderTest, ColourTintsAndAlphaBlendsOverTheBackground) {
  MakeCamera();
  // The tint turns white into blue, and alpha 0.5 over black leaves 255 * 0.5, about 128.
  MakeSprite("white", {0, 0})->color({0, 0, 1, 0.5f});
  RunFrames(1);
  EXPECT_TRUE(Near(Pixel(270, 480), 0, 0, 128));
}

TEST_F(RenderTest, RotationAndFlipFollowTheTransform) {
  MakeCamera();
  SpriteRenderer* wide = MakeSprite("wide", {0, 0}, {2, 1});  // 192 x 96 px
  RunFrames(1);
  // The sprite reaches 96 px sideways but 48 px up, so a probe 80 px away hits on one axis and
  // misses on the other.
  EXPECT_TRUE(Near(Pixel(270 + 80, 480), 255, 255, 255));
  EXPECT_TRUE(Near(Pixel(270, 480 - 80), 0, 0, 0));
  // A quarter turn swaps the two extents, so the same two probes must now give opposite results.
  wide->transform().localRotation(90);
  RunFrames(1);
  EXPECT_TRUE(Near(Pixel(270 + 80, 480), 0, 0, 0));
  EXPECT_TRUE(Near(Pixel(270, 480 - 80), 255, 255, 255));
}

TEST_F(RenderTest, AFlippedSpriteTurnsWithItsFlip) {
  // Two different halves make the direction of a turn or flip visible, which a plain colour would
  // not.
  pictures_["halves"] =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
      "<rect width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
      "<rect x=\"100\" width=\"100\" height=\"100\" fill=\"#0000ff\"/></svg>";
  MakeCamera();
  SpriteRenderer* halves = MakeSprite("halves", {0, 0}, {2, 1});
  halves->transform().localRotation(90);  // counter-clockwise: the right half goes up
  RunFrames(1);
  EXPECT_TRUE(Near(Pixel(270, 480 - 60), 0, 0, 255));
  EXPECT_TRUE(Near(Pixel(270, 480 + 60), 255, 0, 0));
  // The flip belongs to the sprite's own axes and comes before the turn, so here it swaps top and
  // bottom. A sideways flip applied after the turn would leave both probes unchanged.
  halves->flipX = true;
  RunFrames(1);
  EXPECT_TRUE(Near(Pixel(270, 480 - 60), 255, 0, 0));
  EXPECT_TRUE(Near(Pixel(270, 480 + 60), 0, 0, 255));
}

TEST_F(RenderTest, InactiveAndDisabledRenderersAreNotDrawn) {
  MakeCamera();
  SpriteRenderer* hidden = MakeSprite("red", {0, 0});
  SpriteRenderer* disabled = MakeSprite("green", {1, 0});
  // One sprite is switched off through its object and the other through its component; they stand
  // a unit apart so that each has its own pixel to probe.
  hidden->gameObject().SetActive(false);
  disabled->enabled(false);
  RunFrames(1);
  EXPECT_TRUE(Near(Pixel(270, 480), 0, 0, 0));
  EXPECT_TRUE(Near(Pixel(270 + 96, 480), 0, 0, 0));
}

TEST_F(RenderTest, VectorSpritesAreRasterisedAgainOnlyWhenTheSizeChangesALot) {
  TextureCache& cache = *Graphics::textures();
  // Counts are compared with this starting value, so pictures rasterised earlier do not matter.
  const uint64_t before = cache.rasterCount();
  ASSERT_NE(cache.Get("red", {100, 100}), nullptr);
  ASSERT_NE(cache.Get("red", {110, 110}), nullptr);  // within a quarter: reused
  EXPECT_EQ(cache.rasterCount(), before + 1);
  // Twice the first size is too far to reuse, so a second raster is made and kept beside the
  // first.
  ASSERT_NE(cache.Get("red", {200, 200}), nullptr);
  EXPECT_EQ(cache.rasterCount(), before + 2);
  ASSERT_NE(cache.Get("red", {100, 100}), nullptr);  // the earlier size is still kept
  EXPECT_EQ(cache.rasterCount(), before + 2);
  // Has to exist before the failing Get, whose message it is to catch.
  LogCapture log;
  EXPECT_EQ(cache.Get("no-such-picture", {10, 10}), nullptr);
  EXPECT_TRUE(log.Contains("no picture for sprite \"no-such-picture\""));
}

TEST_F(RenderTest, OverlayUiDrawsOverTheWorldAndFilledImagesShowTheirFraction) {
  MakeCamera();
  // Four units are 384 px, x 78 to 462, so blue lies under the whole bar and shows wherever the
  // bar is not filled.
  MakeSprite("blue", {0, 0}, {4, 4});
  GameObject* canvasObj = GameObject::Create("Canvas");
  canvasObj->AddComponent<Canvas>();
  GameObject* bar = GameObject::Create("Bar", canvasObj);
  auto* rt = bar->AddComponent<RectTransform>();
  // The default anchors coincide at the parent's centre, so the size delta is the size itself.
  rt->sizeDelta = {200, 100};
  auto* image = bar->AddComponent<Image>();
  image->sprite = "red";
  image->type = Image::Type::Filled;
  image->fillAmount = 0.5f;
  RunFrames(1);
  // The bar spans x 170 ... 370; its left half is filled, the right half shows the sprite below.
  EXPECT_TRUE(Near(Pixel(200, 480), 255, 0, 0));
  // The fill ends at 170 + 0.5 * 200 = 270, so this probe is 5 px inside it.
  EXPECT_TRUE(Near(Pixel(265, 480), 255, 0, 0));
  EXPECT_TRUE(Near(Pixel(340, 480), 0, 0, 255));
}

TEST_F(RenderTest, ScreenshotHoldsTheDrawnFrame) {
  MakeCamera();
  MakeSprite("green", {0, 0});
  RunFrames(1);
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("gfx_shot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "frame.png").string();
  ASSERT_TRUE(Graphics::SaveScreenshot(path));
  // Reading the file back checks what was really written, including its size, and not just the
  // frame in memory.
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 540);
  EXPECT_EQ(png->h, 960);
  EXPECT_TRUE(Near(testing_support::PixelAt(png, 270, 480), 0, 255, 0));
  EXPECT_TRUE(Near(testing_support::PixelAt(png, 10, 10), 0, 0, 0));
  SDL_FreeSurface(png);
  std::filesystem::remove_all(dir);
  LogCapture log;
  // The directory was removed above, so the path has no existing parent and the write must fail
  // with a logged message.
  EXPECT_FALSE(Graphics::SaveScreenshot((dir / "missing" / "x.png").string()));
  EXPECT_TRUE(log.Contains("cannot write"));
}

}  // namespace
}  // namespace engine
