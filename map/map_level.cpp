// Level button state and pointer reactions.
#include "map/map_level.h"

#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/collider2d.h"
#include "engine/graphics/ui_input.h"
#include "map/levels_map.h"

namespace prismdrop {

namespace {

void Show(const engine::ObjectRef& obj, bool shown) {
  if (obj) obj->SetActive(shown);
}

// A press that travels further than this share of the screen height is a drag of the map, not a
// tap: the map follows the finger, so a dragging finger stays over the button it began on.
constexpr float kDragShareOfScreen = 0.03f;

}  // namespace

void MapLevel::Awake() {
  restScale_ = transform().localScale();
  restScaleKnown_ = true;
}

void MapLevel::UpdateState(int starsCount, bool isLocked) {
  StarsCount = starsCount;
  UpdateStars(starsCount);
  IsLocked = isLocked;
  Show(Lock, isLocked);
}

void MapLevel::UpdateStars(int starsCount) {
  Show(Star1, starsCount > 0);
  Show(Star2, starsCount > 1);
  Show(Star3, starsCount > 2);
  Show(SolidStars0, starsCount == 0);
  Show(SolidStars1, starsCount == 1);
  Show(SolidStars2, starsCount == 2);
  Show(SolidStars3, starsCount == 3);
}

void MapLevel::UpdateStarsType(prismdrop::StarsType starsType) {
  Show(StarsHoster, starsType == prismdrop::StarsType::Separated);
  Show(SolidStarsHoster, starsType == prismdrop::StarsType::Solid);
}

void MapLevel::Scale(float value) {
  if (!restScaleKnown_) Awake();
  transform().localScale({restScale_.x * value, restScale_.y * value, restScale_.z});
  scaled_ = true;
}

void MapLevel::ResetScale() {
  if (!restScaleKnown_) return;
  transform().localScale(restScale_);
  scaled_ = false;
}

void MapLevel::OnDisable() {
  ForgetPointer();
}

void MapLevel::ForgetPointer() {
  if (scaled_) ResetScale();
  over_ = false;
  pressed_ = false;
}

bool MapLevel::HitTest(engine::Vector2 screen) const {
  const engine::Camera* camera = engine::Camera::main();
  const auto* collider = GetComponent<engine::Collider2D>();
  if (camera == nullptr || collider == nullptr || !collider->enabled()) return false;
  const engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
  // The interface lies over the map: a finger on a panel or main button is not on the level.
  return collider->OverlapPoint({world.x, world.y}) && !engine::UiInput::IsPointerOverUI(screen);
}

void MapLevel::Update() {
  if (!LevelsMap::GetIsClickEnabled() || engine::Input::touchCount() == 0) {
    ForgetPointer();
    return;
  }
  const engine::Touch touch = engine::Input::GetTouch(0);
  const bool overNow = HitTest(touch.position);
  const bool ends =
      touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
  if (overNow && !over_) Scale(OverScale);
  if (overNow && touch.phase == engine::TouchPhase::Began) {
    Scale(ClickScale);
    pressed_ = true;
    pressPosition_ = touch.position;
  }
  if (pressed_ && engine::Vector2::Distance(pressPosition_, touch.position) >
                      kDragShareOfScreen * static_cast<float>(engine::Screen::height())) {
    pressed_ = false;  // became a drag of the map
    ResetScale();
  }
  if (!overNow && over_) {
    ForgetPointer();
    return;
  }
  over_ = overNow && !ends;
  if (!ends) return;
  const bool click = overNow && pressed_ && touch.phase == engine::TouchPhase::Ended;
  ForgetPointer();
  if (click) LevelsMap::OnLevelSelected(Number);
}

}  // namespace prismdrop
