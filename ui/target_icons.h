// The level's goal row: TargetsGroup builds one TargetIcon per goal of the level's target list;
// each icon finds the level engine's working goal by picture name, shows what is still missing
// (through a TargetText), ticks off when the goal is reached and crosses out when the level is
// lost. Collected pieces fly to the icon (the working goal's guiObj is bound to it).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/prefab.h"
#include "engine/graphics/image.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/text.h"
#include "level/target_list.h"

namespace prismdrop {

class TargetObject;

class TargetText : public engine::Component {
 public:
  engine::Handle<engine::Text> textObject;
  std::function<std::string()> TextUpdate;  // none: the text is left alone

 protected:
  void Awake() override;
  void Update() override;
};

class TargetIcon : public engine::Component {
 public:
  engine::Handle<engine::Image> imageRenderer;  // the goal's picture
  engine::Handle<engine::Text> textObj;         // the remaining count
  int count = 0;
  std::array<engine::Sprite, 2> checkUncheck;  // [0] the tick, [1] the cross
  engine::Handle<engine::Image> checkObject;   // shows the tick or the cross

  void SetTarget(const TargetRecord& target);
  // What is still missing of the goal, as text; "" without a goal.
  std::string GetCount();
  // The level engine's working goal this icon shows, found by picture name on first use.
  TargetObject* Target();
  // The world point collected pieces fly to: an object kept under the icon's centre (the icon
  // itself sits on a screen overlay, whose units are not world units).
  engine::GameObject* FlightTarget();

 protected:
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void PlaceFlightTarget();
  engine::ObjectRef flightTarget_;
  void ShowMark(int which);  // 0 tick, 1 cross
  void HideMark();
  std::optional<size_t> targetIndex_;  // into the level engine's working goal list
};

class TargetsGroup : public engine::Component {
 public:
  engine::Prefab iconPrefab;  // template of one icon (carries TargetIcon)
  float spacing = 120.0f;     // canvas units between the centres of neighbouring icons
  int levelNum = 0;
  std::vector<engine::Handle<TargetIcon>> icons;
  std::vector<TargetRecord> targets;  // the loaded target list

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace prismdrop
