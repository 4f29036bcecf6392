// The frame renderer: walks the active scene, sorts world renderers, draws them and the UI.
#include "engine/graphics/graphics.h"

#include <algorithm>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/graphic.h"
#include "engine/graphics/renderer2d.h"
#include "engine/graphics/sorting_layers.h"
#include "engine/graphics/ui_input.h"

namespace engine {
namespace {

// Turns the active scene into a frame on each call of the render hook. Attach fills the one State
// behind S() with a display and the caches for its renderer. Draw then collects and sorts the
// world items, records them and the overlay UI in a DrawContext, and flushes it unless skipping is
// allowed and the signature equals `shown`. RenderFrame presents what was drawn; DrawScene and
// Invalidate zero `shown`, so the next frame cannot be skipped.
struct State {
  Display* display = nullptr;
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<TextCache> texts;
  FrameStats stats;
  int hook = 0;
  uint64_t shown = 0;  // signature of the frame on screen; 0: unknown
};

State& S() {
  static State state;
  return state;
}

// One thing drawn in the world pass: a renderer or a whole world-space canvas.
struct WorldItem {
  int layer;
  int order;
  size_t sequence;  // hierarchy order, the last tie-break
  Renderer2D* renderer;
  Canvas* canvas;
};

// Walks depth first, parent before children, so `sequence` counts up in hierarchy order. An
// inactive object hides its whole subtree, while a disabled renderer or canvas loses only its own
// item and the walk goes on below it.
void CollectWorld(GameObject& obj, std::vector<WorldItem>& out) {
  if (!obj.activeSelf()) return;
  for (const auto& c : obj.components()) {
    if (auto* r = dynamic_cast<Renderer2D*>(c.get()); r != nullptr && r->enabled()) {
      out.push_back(
          {SortingLayers::Rank(r->sortingLayerName), r->sortingOrder, out.size(), r, nullptr});
    } else if (auto* canvas = dynamic_cast<Canvas*>(c.get());
               canvas != nullptr && canvas->enabled() &&
               canvas->renderMode == RenderMode::WorldSpace) {
      out.push_back({SortingLayers::Rank(canvas->sortingLayerName), canvas->sortingOrder,
                     out.size(), nullptr, canvas});
    }
  }
  for (Transform* child : obj.transform().children()) CollectWorld(child->gameObject(), out);
}

}  // namespace

void Graphics::Attach(Display* display) {
  State& s = S();
  // The old caches go first, while the previous display and its renderer must still exist: detach
  // with null before destroying a display. Texts also go before `fonts` is replaced below, because
  // the text cache was given a raw pointer to it.
  s.texts.reset();
  s.textures.reset();
  s.display = display;
  if (display == nullptr || display->renderer() == nullptr) {
    s.display = nullptr;
    return;
  }
  s.fonts = std::make_unique<FontLibrary>();
  s.shown = 0;
  s.textures = std::make_unique<TextureCache>(display->renderer());
  s.texts = std::make_unique<TextCache>(display->renderer(), s.fonts.get());
  const PixelSize size = display->size();
  Screen::SetSize(size.width, size.height);
  // A non-zero id means the hook is already in the frame loop. It stays there after a detach, when
  // RenderFrame just returns, so a later Attach must not add a second one.
  if (s.hook == 0) s.hook = FrameLoop::AddHook(FrameHook::Render, [] { RenderFrame(); });
}

Display* Graphics::display() {
  return S().display;
}
TextureCache* Graphics::textures() {
  return S().textures.get();
}
TextCache* Graphics::texts() {
  return S().texts.get();
}
const FrameStats& Graphics::lastFrame() {
  return S().stats;
}

FontLibrary& Graphics::fonts() {
  State& s = S();
  // Made on demand so fonts can be used before a display is attached. Attaching a usable display
  // replaces the library, so do not keep the reference across Attach.
  if (!s.fonts) s.fonts = std::make_unique<FontLibrary>();
  return *s.fonts;
}

namespace {

// Records the scene and draws it unless `skipSame` and it equals the frame shown. Returns
// whether it drew.
bool Draw(bool skipSame) {
  State& s = S();
  if (s.display == nullptr) return false;
  const PixelSize size = s.display->size();
  Screen::SetSize(size.width, size.height);
  const Camera* camera = Camera::drawing();
  DrawContext ctx(s.display->renderer(), size, s.textures.get(), s.texts.get(), camera);
  FrameStats stats;
  std::vector<WorldItem> world;
  for (GameObject* root : GameObject::RootObjects()) CollectWorld(*root, world);
  // Layer rank outweighs order: rank 0 with order 5 is drawn before, and so beneath, rank 1 with
  // order 0.
  std::stable_sort(world.begin(), world.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
  std::vector<UiDrawItem> items;
  for (const WorldItem& item : world) {
    if (item.renderer != nullptr) {
      item.renderer->Draw(ctx);
    } else {
      items.clear();
      CollectCanvas(*item.canvas, size, items);
      for (const UiDrawItem& ui : items) ui.graphic->DrawUI(ctx, ui.localToView);
    }
    ++stats.worldRenderers;
  }
  for (const UiDrawItem& ui : CollectUi(size, false)) {
    ui.graphic->DrawUI(ctx, ui.localToView);
    ++stats.uiElements;
  }
  stats.drawCalls = ctx.drawCalls();
  const SDL_Color bg = ToSdlColor(camera ? camera->backgroundColor : Color::black());
  // New textures may reuse the addresses of dropped ones, so rasterising anything redraws.
  uint64_t signature = ctx.signature();
  signature ^= (s.textures->rasterCount() * 0x9E3779B97F4A7C15ull) ^ (s.texts->rasterCount() << 32);
  // The background is handed to Flush separately, so it is mixed in here to make a change of that
  // colour alone count as a new frame.
  signature ^= (uint64_t{bg.r} << 8) ^ (uint64_t{bg.g} << 16) ^ (uint64_t{bg.b} << 24);
  stats.skipped = skipSame && signature == s.shown && s.shown != 0;
  if (!stats.skipped) ctx.Flush(bg);
  s.shown = signature;
  s.textures->ReleaseRetired();
  s.texts->ReleaseRetired();
  s.stats = stats;
  return !stats.skipped;
}

}  // namespace

void Graphics::DrawScene() {
  Draw(false);
  // What is drawn now need not be what the screen shows.
  S().shown = 0;
}

void Graphics::Invalidate() { S().shown = 0; }

void Graphics::RenderFrame() {
  State& s = S();
  if (s.display == nullptr) return;
  // Only a display with a window may skip a frame; without one every call draws.
  if (Draw(s.display->window() != nullptr)) s.display->Present();
}

bool Graphics::SaveScreenshot(const std::string& path) {
  if (S().display == nullptr) {
    LogError("Graphics: no display to take a screenshot of");
    return false;
  }
  DrawScene();
  return S().display->SavePng(path);
}

}  // namespace engine
