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

struct State {
  Display* display = nullptr;
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<TextCache> texts;
  FrameStats stats;
  int hook = 0;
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
  s.texts.reset();
  s.textures.reset();
  s.display = display;
  if (display == nullptr || display->renderer() == nullptr) {
    s.display = nullptr;
    return;
  }
  if (!s.fonts) s.fonts = std::make_unique<FontLibrary>();
  s.textures = std::make_unique<TextureCache>(display->renderer());
  s.texts = std::make_unique<TextCache>(display->renderer(), s.fonts.get());
  const PixelSize size = display->size();
  Screen::SetSize(size.width, size.height);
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
  if (!s.fonts) s.fonts = std::make_unique<FontLibrary>();
  return *s.fonts;
}

void Graphics::DrawScene() {
  State& s = S();
  if (s.display == nullptr) return;
  const PixelSize size = s.display->size();
  Screen::SetSize(size.width, size.height);
  SDL_Renderer* renderer = s.display->renderer();
  const Camera* camera = Camera::drawing();
  const SDL_Color bg = ToSdlColor(camera ? camera->backgroundColor : Color::black());
  SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer);

  DrawContext ctx(renderer, size, s.textures.get(), s.texts.get(), camera);
  FrameStats stats;
  std::vector<WorldItem> world;
  for (GameObject* root : GameObject::RootObjects()) CollectWorld(*root, world);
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
  s.stats = stats;
}

void Graphics::RenderFrame() {
  if (S().display == nullptr) return;
  DrawScene();
  S().display->Present();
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
