// Where a player script's finger goes: the buttons, panel objects and map levels on screen, found
// by name or path suffix, and the screen point at their centre (pixels of the 540 x 960 surface,
// origin top-left, as touches are given).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/vector.h"

namespace engine {
class GameObject;
}

namespace prismdrop::script {

// The path of `obj` from its root object ("CanvasGlobal/MenuPlay/Image/Play").
std::string ObjectPath(const engine::GameObject& obj);
// True when `name` names the object at `path`: its last part is the object's name and its other
// parts are ancestors in that order, not necessarily next to each other ("Play",
// "MenuPlay/Image/Play" and "MenuPlay/Play" all name "CanvasGlobal/MenuPlay/Image/Play").
bool PathMatches(const std::string& path, const std::string& name);

struct TapTarget {
  std::string path;
  engine::Vector2 screen;
};

// The top-most shown UI element (button, panel object) or map level whose name or path suffix
// is `name`; nothing when none is on screen.
std::optional<TapTarget> FindTapTarget(const std::string& name);
// The map button of level `number`, scrolled into view first as a finger would drag the map;
// nothing when the map or the level's button is not shown.
std::optional<TapTarget> MapLevelTarget(int number);

// The paths of the buttons a finger can press now (shown, interactable, and the top-most element
// at their centre), in drawing order, followed by the map levels on screen.
std::vector<std::string> PressableButtons();

}  // namespace prismdrop::script
