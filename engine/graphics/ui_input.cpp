// UI hit testing and touch-to-button dispatch.
#include "engine/graphics/ui_input.h"

#include <algorithm>
#include <map>

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/graphics/button.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/graphic.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/sorting_layers.h"

namespace engine {
namespace {

// Buttons held down, by finger.
std::map<int, Handle<Button>>& Pressed() {
  // This one map is shared by Dispatch and Reset. An entry lasts from the press on a button until
  // that finger lifts or the handle turns empty.
  static std::map<int, Handle<Button>> pressed;
  return pressed;
}

// Walks depth first: an object's own graphics go in before those of its children, and siblings
// keep their order, so a later item is drawn above an earlier one. An inactive object cuts off its
// whole subtree, while a disabled graphic is skipped alone.
void CollectObject(GameObject& obj, const Canvas& canvas, PixelSize surface, const Camera* camera,
                   std::vector<UiDrawItem>& out) {
  if (!obj.activeSelf()) return;
  // The matrix is worked out at the first enabled graphic and reused for the object's others, so
  // objects that draw nothing cost no matrix.
  bool matrixReady = false;
  Affine2D m;
  for (const auto& c : obj.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g == nullptr || !g->enabled()) continue;
    if (!matrixReady) {
      m = canvas.elementToView(obj.transform(), surface, camera);
      matrixReady = true;
    }
    out.push_back({g, m});
  }
  for (Transform* child : obj.transform().children()) {
    CollectObject(child->gameObject(), canvas, surface, camera, out);
  }
}

// Screen y grows downwards and view y upwards: at a height of 960, y = 680 becomes 280.
Vector2 ScreenToView(Vector2 screen) {
  return {screen.x, static_cast<float>(ScreenSize().height) - screen.y};
}

}  // namespace

void CollectCanvas(Canvas& canvas, PixelSize surface, std::vector<UiDrawItem>& out) {
  // Layout has to come before the collection, which reads the placements it sets for this surface.
  canvas.Layout(surface);
  CollectObject(canvas.gameObject(), canvas, surface, Camera::drawing(), out);
}

std::vector<UiDrawItem> CollectUi(PixelSize surface, bool includeWorld) {
  std::vector<Canvas*> canvases = Canvas::rootCanvases();
  std::erase_if(canvases, [includeWorld](Canvas* c) {
    return !c->isActiveAndEnabled() || (!includeWorld && c->renderMode == RenderMode::WorldSpace);
  });
  // World canvases first (below every overlay), then overlays by sortingOrder.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    const bool aw = a->renderMode == RenderMode::WorldSpace;
    const bool bw = b->renderMode == RenderMode::WorldSpace;
    if (aw != bw) return aw;
    // Only world canvases compare layers. Overlays go straight to sortingOrder, and ties keep the
    // order of rootCanvases() because the sort is stable.
    if (aw) {
      const int la = SortingLayers::Rank(a->sortingLayerName);
      const int lb = SortingLayers::Rank(b->sortingLayerName);
      if (la != lb) return la < lb;
    }
    return a->sortingOrder < b->sortingOrder;
  });
  std::vector<UiDrawItem> items;
  for (Canvas* c : canvases) CollectCanvas(*c, surface, items);
  return items;
}

Graphic* UiInput::RaycastUI(Vector2 screen) {
  const Vector2 view = ScreenToView(screen);
  const std::vector<UiDrawItem> items = CollectUi(ScreenSize(), true);
  // Searched from the back because the last item drawn lies on top.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycastTarget) continue;
    const RectTransform* rt = it->graphic->rectTransform();
    if (rt == nullptr) continue;
    // The point is taken into the element's own space, so a rotated or scaled element is still
    // tested as a plain rectangle.
    const Vector2 local = it->localToView.Inverse().TransformPoint(view);
    if (rt->rect().Contains(local)) return it->graphic;
  }
  return nullptr;
}

bool UiInput::IsPointerOverUI(Vector2 screen) {
  return RaycastUI(screen) != nullptr;
}

bool UiInput::IsPointerOverUI(int fingerId) {
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    if ((fingerId < 0 || t.fingerId == fingerId) && IsPointerOverUI(t.position)) return true;
  }
  // The mouse counts only while there are no touches, and only for finger 0 or a negative id.
  if (fingerId <= 0 && Input::touchCount() == 0) return IsPointerOverUI(Input::mousePosition());
  return false;
}

Button* UiInput::ButtonFor(Graphic* graphic) {
  for (GameObject* o = graphic ? &graphic->gameObject() : nullptr; o != nullptr; o = o->parent()) {
    // A disabled button is passed over and the walk goes on upwards. An enabled one that is not
    // interactable ends it with null, so a button further up does not get the hit.
    if (auto* b = o->GetComponent<Button>(); b != nullptr && b->enabled()) {
      return b->interactable ? b : nullptr;
    }
  }
  return nullptr;
}

void UiInput::Dispatch() {
  auto& pressed = Pressed();
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    switch (t.phase) {
      case TouchPhase::Began:
        if (Button* b = ButtonFor(RaycastUI(t.position))) {
          pressed[t.fingerId] = b;
          b->SetPressed(true);
        }
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // Indexing adds an empty handle for a finger that began off every button; the erase at the
        // end of Dispatch removes it. Sliding off releases the tint, and sliding back presses the
        // button again.
        if (Button* b = pressed[t.fingerId].get())
          b->SetPressed(ButtonFor(RaycastUI(t.position)) == b);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: {
        Button* b = pressed[t.fingerId].get();
        // The entry goes before Press runs the click handlers, so the finger no longer counts as
        // holding the button by then.
        pressed.erase(t.fingerId);
        if (b == nullptr) break;
        b->SetPressed(false);
        if (t.phase == TouchPhase::Ended && ButtonFor(RaycastUI(t.position)) == b) b->Press();
        break;
      }
    }
  }
  std::erase_if(pressed, [](const auto& entry) { return !entry.second; });
}

void UiInput::Install() {
  static int hook = 0;
  if (hook == 0) hook = FrameLoop::AddHook(FrameHook::AfterInput, [] { Dispatch(); });
}

void UiInput::Reset() {
  // Only the presses are dropped; the frame hook stays installed.
  Pressed().clear();
}

}  // namespace engine
