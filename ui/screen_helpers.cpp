// Background and KeepUIInScreen.
#include "ui/screen_helpers.h"

#include <algorithm>

#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/level_manager.h"

namespace prismdrop {

// Levels go in groups of changeBackgoundEveryLevels, and those past the last group keep the last
// picture.
int Background::PictureIndex(int level) const {
  if (pictures.empty() || changeBackgoundEveryLevels <= 0) return 0;
  // The 0.01 keeps a group's last level in its group: with groups of 20, level 20 gives 0.99 and
  // picture 0, level 21 gives 1.04 and picture 1.
  const float group =
      static_cast<float>(level) / static_cast<float>(changeBackgoundEveryLevels) - 0.01f;
  const int index = static_cast<int>(group);  // toward zero
  return std::clamp(index, 0, static_cast<int>(pictures.size()) - 1);
}

void Background::OnEnable() {
  // PictureIndex answers 0 for an empty list too, which would index past its end here.
  if (pictures.empty()) return;
  const int level = LevelManager::Get().currentLevel;
  const engine::Sprite& picture = pictures[static_cast<size_t>(PictureIndex(level))];
  if (auto* image = GetComponent<engine::Image>()) image->sprite = picture;
  if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->sprite = picture;
}

void Background::LateUpdate() {
  const engine::Camera* cam = engine::Camera::main();
  auto* sprite = GetComponent<engine::SpriteRenderer>();
  if (!cam || !sprite) return;
  const engine::Vector2 picture = sprite->drawSize();
  if (picture.x <= 0.f || picture.y <= 0.f) return;
  engine::Transform& t = transform();
  // Taken once, before the first write below; read again later, it would be this method's own
  // result and the background could never shrink back.
  if (templateScale_ <= 0.f) templateScale_ = t.localScale().x;
  const float viewHeight = 2.f * cam->orthographicSize;
  const float viewWidth = viewHeight * cam->aspect();
  // The larger ratio covers both sides: a 10 by 10 picture in a 7.3 by 13 view needs 1.3, not
  // 0.73.
  const float cover = std::max(viewWidth / picture.x, viewHeight / picture.y);
  const float scale = std::max(templateScale_, cover);
  t.localScale({scale, scale, 1.f});
  const engine::Vector3 at = cam->transform().position();
  t.position({at.x, at.y, t.position().z});
}

void KeepUIInScreen::OnEnable() {
  auto* rect = GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
  if (!rect || !canvas) return;
  // The rectangle is measured right below, so the layout has to be current first.
  engine::Canvas::ForceUpdateCanvases();
  const engine::PixelSize screen = engine::ScreenSize();
  const engine::Affine2D toView =
      canvas->elementToView(transform(), screen, engine::Camera::main());
  const engine::Rect r = rect->rect();
  const engine::Vector2 centre = toView.TransformPoint(r.center());
  const float w = std::abs(toView.TransformVector({r.width, 0.0f}).x);
  float x = centre.x;
  if (x - w / 2.0f < 0.0f) {
    // An element 100 wide centred at 30 sticks out by 20, so its centre goes to 50.
    x = w / 2.0f;
  } else if (x + w / 2.0f > static_cast<float>(screen.width)) {
    x = static_cast<float>(screen.width) - w / 3.0f;
  } else {
    return;
  }
  // Move by the screen shift, converted back into the parent's units.
  const float pixelsPerLocal = std::abs(toView.TransformVector({1.0f, 0.0f}).x);
  if (pixelsPerLocal <= 0.0f) return;
  const float scaleX = transform().localScale().x == 0.0f ? 1.0f : transform().localScale().x;
  engine::Vector3 p = transform().localPosition();
  // pixelsPerLocal includes the element's own scale, but localPosition is in parent units, so
  // scaleX cancels it: 30 pixels at 1 pixel per local unit and scale 0.5 move it by 15.
  p.x += (x - centre.x) / pixelsPerLocal * scaleX;
  transform().localPosition(p);
}

}  // namespace prismdrop
