// Finding what a script taps: UI elements as laid out for the surface, and map level buttons.
#include "app/script/script_targets.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/graphics/button.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/collider2d.h"
#include "engine/graphics/graphic.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/ui_input.h"
#include "map/map_camera.h"
#include "map/map_level.h"

namespace prismdrop::script {

namespace {

engine::PixelSize Surface() {
  return {engine::Screen::width(), engine::Screen::height()};
}

// The screen point at the centre of a laid-out UI element.
engine::Vector2 CentreOf(const engine::UiDrawItem& item) {
  const engine::RectTransform* rect = item.graphic->rectTransform();
  // An element without a RectTransform falls back to its local origin.
  const engine::Vector2 local = rect ? rect->rect().center() : engine::Vector2{};
  const engine::Vector2 view = item.localToView.TransformPoint(local);
  // View y grows upward from the bottom edge while touches count down from the top, so y is
  // flipped: on a 960-high surface a view y of 900 becomes 60.
  return {view.x, static_cast<float>(engine::Screen::height()) - view.y};
}

bool OnScreen(engine::Vector2 p) {
  // The far edges are excluded: on a 540-wide surface x = 539.5 is on screen and x = 540 is not.
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(engine::Screen::width()) &&
         p.y < static_cast<float>(engine::Screen::height());
}

// The map level buttons shown now (the map is active and the level's object is).
std::vector<MapLevel*> ShownMapLevels() {
  std::vector<MapLevel*> out;
  engine::GameObject* levels = engine::GameObject::Find("LevelsMap/Levels");
  if (!levels || !levels->activeInHierarchy()) return out;
  for (engine::Transform* child : levels->transform().children()) {
    engine::GameObject& obj = child->gameObject();
    if (!obj.activeInHierarchy()) continue;
    if (auto* level = obj.GetComponent<MapLevel>()) out.push_back(level);
  }
  return out;
}

// Empty when there is no main camera. The camera's point is used as it comes, without the flip
// CentreOf makes, and its depth is dropped.
std::optional<engine::Vector2> ScreenPointOf(const MapLevel& level) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return std::nullopt;
  const engine::Vector3 p = camera->WorldToScreenPoint(level.transform().position());
  return engine::Vector2{p.x, p.y};
}

std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  size_t begin = 0;
  while (begin <= path.size()) {
    // With no further slash, find gives npos and min turns it into the path's length; begin then
    // passes the end and the loop stops.
    const size_t end = std::min(path.find('/', begin), path.size());
    // Empty parts are dropped, so "/A//B/" gives A and B.
    if (end > begin) parts.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

}  // namespace

std::string ObjectPath(const engine::GameObject& obj) {
  std::string path = obj.name();
  for (const engine::Transform* t = obj.transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

bool PathMatches(const std::string& path, const std::string& name) {
  const std::vector<std::string> have = PathParts(path);
  const std::vector<std::string> want = PathParts(name);
  // An empty name, or one of slashes only, matches nothing.
  if (want.empty() || have.empty() || have.back() != want.back()) return false;
  // The other parts of the name, from the end, each found further up the path.
  size_t at = have.size() - 1;
  // Taking the nearest matching ancestor leaves the most path for the parts still to find. For
  // "MenuPlay/Play" in "CanvasGlobal/MenuPlay/Image/Play", `at` starts at 3, passes Image to stop
  // at 2, and the match at index 1 leaves it at 1. A one-part name skips the loop.
  for (size_t i = want.size() - 1; i-- > 0;) {
    while (at > 0 && have[at - 1] != want[i]) --at;
    if (at == 0) return false;
    // Steps onto the matched ancestor, so that one ancestor cannot serve two parts of the name.
    --at;
  }
  return true;
}

std::optional<TapTarget> FindTapTarget(const std::string& name) {
  std::optional<TapTarget> found;
  // Drawing order: the last match is the one on top.
  for (const engine::UiDrawItem& item : engine::CollectUi(Surface(), true)) {
    const std::string path = ObjectPath(item.graphic->gameObject());
    if (PathMatches(path, name)) found = TapTarget{path, CentreOf(item)};
  }
  // A UI match wins over a map level of the same name.
  if (found) return found;
  for (MapLevel* level : ShownMapLevels()) {
    const std::string path = ObjectPath(level->gameObject());
    if (!PathMatches(path, name)) continue;
    const auto point = ScreenPointOf(*level);
    // A matching level off screen is passed over and the search goes on; unlike MapLevelTarget,
    // nothing is scrolled here.
    if (point && OnScreen(*point)) return TapTarget{path, *point};
  }
  return std::nullopt;
}

std::optional<TapTarget> MapLevelTarget(int number) {
  for (MapLevel* level : ShownMapLevels()) {
    if (level->Number != number) continue;
    auto point = ScreenPointOf(*level);
    if (point && !OnScreen(*point)) {
      // As a finger drags the map: the camera goes to the level (within the map's bounds).
      engine::GameObject* holder = engine::GameObject::Find("LevelsMap/MapCamera");
      MapCamera* mapCamera = holder ? holder->GetComponent<MapCamera>() : nullptr;
      const engine::Vector3 at = level->transform().position();
      if (mapCamera) mapCamera->SetPosition({at.x, at.y});
      // Moving the camera changes where the level appears, so the earlier point is stale.
      point = ScreenPointOf(*level);
    }
    // Tested again because the level can still be off screen, for example when no MapCamera was
    // found to move.
    if (point && OnScreen(*point)) return TapTarget{ObjectPath(level->gameObject()), *point};
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::string> PressableButtons() {
  std::vector<std::string> out;
  for (const engine::UiDrawItem& item : engine::CollectUi(Surface(), true)) {
    engine::Button* button = engine::UiInput::ButtonFor(item.graphic);
    // ButtonFor can answer with a button on another object; counting only the button's own graphic
    // keeps its other graphics from listing it again.
    if (!button || &button->gameObject() != &item.graphic->gameObject()) continue;
    const engine::Vector2 centre = CentreOf(item);
    if (!OnScreen(centre)) continue;
    // Leaves out a button whose centre is covered by something that leads to a different button or
    // to none.
    if (engine::UiInput::ButtonFor(engine::UiInput::RaycastUI(centre)) != button) continue;
    out.push_back(ObjectPath(button->gameObject()));
  }
  for (MapLevel* level : ShownMapLevels()) {
    const auto point = ScreenPointOf(*level);
    // A level under any UI element at its centre is left out, since the UI would take the touch.
    if (point && OnScreen(*point) && !engine::UiInput::IsPointerOverUI(*point))
      out.push_back(ObjectPath(level->gameObject()));
  }
  return out;
}

}  // namespace prismdrop::script
