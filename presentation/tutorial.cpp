// The tutorial panel's picture pager.
#include "presentation/tutorial.h"

#include <algorithm>

#include "engine/graphics/rect_transform.h"

namespace prismdrop {

void Tutorial::Next() {
  Step(+1);
}

void Tutorial::Back() {
  Step(-1);
}

void Tutorial::Step(int delta) {
  // Without pictures size - 1 is -1; the max keeps the range at 0 to 0, since std::clamp needs its
  // lower bound no greater than its upper.
  const int last = std::max(0, static_cast<int>(sprites.size()) - 1);
  i = std::clamp(i + delta, 0, last);
  SetImage();
}

void Tutorial::SetImage() {
  if (!image || sprites.empty()) return;
  // i is public and can be loaded from data, so it is brought into range again before it indexes
  // the list.
  i = std::clamp(i, 0, static_cast<int>(sprites.size()) - 1);
  const engine::Sprite& picture = sprites[static_cast<std::size_t>(i)];
  image->sprite = picture;
  const engine::PixelSize natural = engine::SpriteLibrary::instance().NaturalSize(picture.path);
  if (natural.width <= 0 || natural.height <= 0) return;
  if (auto* rect = image->GetComponent<engine::RectTransform>())
    rect->SetSize({static_cast<float>(natural.width), static_cast<float>(natural.height)});
}

}  // namespace prismdrop
