// ItemAnimEvents: the animation hook on a pooled piece explosion. Its clip calls
// SetAnimationDestroyingFinished, which ends the waiting of the piece it is shown for.
#pragma once

#include "board/item.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace prismdrop {

class ItemAnimEvents : public engine::Component {
 public:
  ItemRef item;  // the piece this explosion is shown for (none while pooled)
  void SetAnimationDestroyingFinished();
};

}  // namespace prismdrop
