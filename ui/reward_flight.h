// RewardFlight: a claimed reward's gems flying to the gem counter. A few gem pictures leave the
// reward one after another and follow a curve up to the counter over about `seconds`; the cash
// sound plays as the first one lands, and the flight removes itself at the end. It draws on an
// overlay canvas of its own above every popup, in unscaled time, so that it flies the same over
// an open menu and a paused game.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {
class GameObject;
}

namespace prismdrop {

class RewardFlight : public engine::Component {
 public:
  static constexpr float kSeconds = 0.6f;  // time of one gem's flight
  static constexpr int kMostGems = 6;      // gems drawn for a big reward

  // Starts a flight of `gems` (drawn as at most kMostGems pictures) from the centre of the UI
  // element `from` to the gem counter: the map's wallet when it is shown, else the top of the
  // screen. A `from` that is not laid out starts at the screen's centre.
  static RewardFlight* Launch(const engine::GameObject* from, int gems);
  // The screen-space point (view pixels, y up) at the centre of a laid-out UI element.
  static bool CentreInView(const engine::GameObject& element, engine::Vector2& out);

  engine::Vector2 from, to;  // view pixels, y up
  // Whether the cash sound has played (the first gem has landed).
  bool landed() const { return landed_; }

 protected:
  void Update() override;

 private:
  struct Gem {
    engine::GameObject* picture;
    float delay;  // seconds after the start
    float bend;   // sideways offset of the curve's middle, view pixels
  };
  void AddGems(int count);
  void Place(const Gem& gem, float progress) const;

  std::vector<Gem> gems_;
  float elapsed_ = 0.f;
  bool landed_ = false;
};

}  // namespace prismdrop
