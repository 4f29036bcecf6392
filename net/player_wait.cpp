// The count of live wait tokens and the moment the first of them began.
#include "net/player_wait.h"

#include "engine/core/time.h"

namespace prismdrop {

PlayerWait::Token PlayerWait::Begin() {
  if (count_++ == 0) since_ = engine::Time::unscaledTimeAsDouble();
  return Token(static_cast<const void*>(&count_), [](const void*) {
    if (count_ > 0) --count_;
  });
}

}  // namespace prismdrop
