// PlayerWait: the player waits for the server. A caller whose answer the player waits for (the
// sign-in, a purchase, a claim) takes a token when it makes the call and keeps it in the call's
// answer; the wait lasts while any token lives, and the spinner shows once it has lasted long
// enough. Frame thread only.
//
//   api.UpdateUserData(record, id, [wait = PlayerWait::Begin()](const auto& answer) { ... });
#pragma once

#include <memory>

namespace prismdrop {

class PlayerWait {
 public:
  // A token of a wait that has begun now; the wait ends when the last copy of it goes.
  using Token = std::shared_ptr<const void>;
  static Token Begin();

  // Whether the player waits now, and since when (unscaled engine time, seconds).
  static bool waiting() { return count_ > 0; }
  static double since() { return since_; }

  // Back to the start values (tests and tools).
  static void Reset() { count_ = 0; }

 private:
  static inline int count_ = 0;
  static inline double since_ = 0.0;
};

}  // namespace prismdrop
