// The goal row of the level screen.
#include "ui/target_icons.h"

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/settings.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/rect_transform.h"
#include "level/level_manager.h"
#include "level/target_object.h"

namespace prismdrop {

// --- TargetText ---

void TargetText::Awake() {
  // A text wired by the scene data wins; only an empty handle falls back to the Text on the same
  // object.
  if (!textObject) textObject = GetComponent<engine::Text>();
}

void TargetText::Update() {
  // The text is polled anew here, so whoever sets TextUpdate never has to announce a change of the
  // count.
  if (TextUpdate && textObject) textObject->text = TextUpdate();
}

// --- TargetIcon ---

void TargetIcon::SetTarget(const TargetRecord& target) {
  // Starts from the count view, so a mark left visible in the icon template does not show before
  // the goal is reached or lost.
  HideMark();
  if (imageRenderer) imageRenderer->sprite = engine::Sprite("sprites/" + target.icon);
  count = target.targetCount;
  std::string text = std::to_string(target.targetCount);
  // A score goal keeps the one-star threshold in count but shows a fixed "1". It gets no updater
  // below, which would overwrite that "1" with the remaining count.
  if (target.type == prismdrop::Target::SCORE) {
    count = LevelManager::Get().star1;
    text = "1";
  }
  if (textObj) {
    textObj->text = text;
    if (target.type != prismdrop::Target::SCORE) {
      // Reuses an updater already on the text, since two of them would both write to it.
      TargetText* updater = textObj->GetComponent<TargetText>();
      if (!updater) updater = textObj->gameObject().AddComponent<TargetText>();
      updater->textObject = textObj.get();
      // Captures a handle instead of the raw pointer: the text object can outlive the icon, and
      // the callback then yields an empty string.
      updater->TextUpdate = [self = engine::Handle<TargetIcon>(this)] {
        return self ? self->GetCount() : std::string();
      };
    }
  }
}

TargetObject* TargetIcon::Target() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm != nullptr, nullptr);
  // The index is checked against the current list on each call. With index 1 stored and the list
  // cut to one entry, the result is null, because the search below is not repeated once an index
  // is set.
  if (targetIndex_ && *targetIndex_ < lm->targetObject.size())
    return &lm->targetObject[*targetIndex_];
  if (!imageRenderer || targetIndex_) return nullptr;
  const std::string picture = imageRenderer->sprite.name();
  // The first entry with the same picture name wins, so two goals need different pictures to be
  // bound to different icons.
  for (size_t i = 0; i < lm->targetObject.size(); ++i) {
    if (lm->targetObject[i].icon.name() != picture) continue;
    targetIndex_ = i;
    // Collected pieces of this goal fly to this icon.
    lm->targetObject[i].guiObj = FlightTarget();
    return &lm->targetObject[i];
  }
  return nullptr;
}

std::string TargetIcon::GetCount() {
  TargetObject* target = Target();
  return target ? std::to_string(target->GetCount()) : std::string();
}

void TargetIcon::Update() {
  TargetObject* target = Target();
  const bool marked = checkObject && checkObject->gameObject().activeSelf();
  // Tested before the level status, so a goal already reached keeps its tick when the level is
  // lost.
  if (target && target->GetCount() <= 0) {
    ShowMark(0);
    return;
  }
  const GameState status = LevelManager::Get().gameStatus();
  if (status == GameState::GameOver || status == GameState::PreFailed) {
    ShowMark(1);
    return;
  }
  // Returns to the count when neither case holds any more, for example when the player continues
  // after PreFailed with pieces still missing.
  if (target && marked) HideMark();
}

engine::GameObject* TargetIcon::FlightTarget() {
  if (!flightTarget_) {
    flightTarget_ = engine::GameObject::Create("GoalTarget");
    // Placed at once, so the caller gets a usable position before the first LateUpdate.
    PlaceFlightTarget();
  }
  return flightTarget_.get();
}

void TargetIcon::PlaceFlightTarget() {
  engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
  engine::Camera* camera = engine::Camera::main();
  auto* rect = GetComponent<engine::RectTransform>();
  // Until Target() has bound a goal there is no flight target, and the LateUpdate call ends here.
  if (!flightTarget_ || !canvas || !camera || !rect) return;
  const engine::PixelSize screen = engine::ScreenSize();
  const engine::Vector2 view =
      canvas->elementToView(transform(), screen, camera).TransformPoint(rect->rect().center());
  // Goes from the icon's centre to view space through the canvas, then to world space through the
  // inverse camera matrix. Depth is set to 0.
  const engine::Vector2 world = camera->worldToViewMatrix(screen).Inverse().TransformPoint(view);
  flightTarget_->transform().position({world.x, world.y, 0.0f});
}

void TargetIcon::LateUpdate() {
  PlaceFlightTarget();
}

void TargetIcon::OnDestroy() {
  // The icon created this object and has to remove it itself.
  if (flightTarget_) engine::Destroy(flightTarget_.get());
}

void TargetIcon::ShowMark(int which) {
  if (checkObject) {
    // The index is not checked: which must be 0 or 1.
    checkObject->sprite = checkUncheck[static_cast<size_t>(which)];
    checkObject->gameObject().SetActive(true);
  }
  if (textObj) textObj->gameObject().SetActive(false);
}

void TargetIcon::HideMark() {
  if (checkObject) checkObject->gameObject().SetActive(false);
  if (textObj) textObj->gameObject().SetActive(true);
}

// --- TargetsGroup ---

void TargetsGroup::OnEnable() {
  levelNum = engine::Settings::GetInt("OpenLevel", 0);
  const std::string path = "Targets/Level" + std::to_string(levelNum);
  // Cleared first, so a missing or unreadable list gives an empty row instead of the previous
  // level's goals.
  targets.clear();
  if (std::optional<std::string> text = engine::Resources::LoadText(path)) {
    TargetListResult list = ParseTargetList(*text);
    if (list.ok) {
      targets = std::move(list.targets);
    } else {
      engine::LogError("UI: ", path, ": ", list.error);
    }
  }
  for (const TargetRecord& target : targets) {
    engine::GameObject* obj = engine::Instantiate(iconPrefab, &gameObject());
    TargetIcon* icon = obj ? obj->GetComponent<TargetIcon>() : nullptr;
    // A template without TargetIcon costs only this goal. The icons list can therefore be shorter
    // than targets, and the row is laid out by the icons really made.
    if (!icon) {
      engine::LogError("UI: the goal icon template ", iconPrefab.path(), " has no TargetIcon");
      if (obj) engine::Destroy(obj);
      continue;
    }
    icon->SetTarget(target);
    icons.emplace_back(icon);
  }
  // The row is centred on the group.
  const float first = -spacing * static_cast<float>(icons.size() - 1) / 2.0f;
  // With the default spacing of 120, three icons stand at -120, 0 and 120, and two at -60 and 60.
  for (size_t i = 0; i < icons.size(); ++i) {
    if (auto* rect = icons[i]->GetComponent<engine::RectTransform>())
      rect->anchoredPosition = {first + spacing * static_cast<float>(i), 0.0f};
  }
}

void TargetsGroup::OnDisable() {
  // OnEnable builds the row from scratch, so icons left here would appear twice after the group is
  // shown again.
  for (const engine::Handle<TargetIcon>& icon : icons) {
    if (icon) engine::Destroy(&icon->gameObject());
  }
  icons.clear();
}

}  // namespace prismdrop
