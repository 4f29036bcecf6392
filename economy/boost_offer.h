// BoostOffer: the small panel "CanvasGlobal/BoostOffer" that sells one in-level boost at the
// moment of use. A tap on an in-level icon holding none opens it on the icon's kind: the boost's
// picture ("Image/Picture"), what it does ("Image/Words": "Bomb — blow up one piece."), its gem
// price from the shop catalogue ("Image/Buy/Price") and the buttons Buy and close.
//
// Buying is all or nothing: the gems go through the wallet's purchase path, and only once that
// has settled with the server's acceptance does the panel close and the icon hold and arm the
// boost. A purchase that fails arms nothing and leaves the offer open (the wallet's notice says
// nothing was charged); too few gems open the gem shop over it, and while the game plays without
// its server a tap only says that buying needs it. While the offer is open the level
// is paused, so a timed level's clock waits for the choice.
#pragma once

#include <string>

#include "common/boost_type.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace prismdrop {

class BoostIcon;

class BoostOffer : public engine::Component {
 public:
  // Opens the panel on `icon`'s kind; a kind the catalogue does not price is not offered
  // (logged).
  void Offer(BoostIcon& icon);
  // Bound to the Buy button.
  void Buy();
  // The kind on offer (None when the panel was never opened).
  BoostType boostType() const { return boostType_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static void Settle(const engine::Handle<BoostOffer>& offer, const engine::Handle<BoostIcon>& icon,
                     bool delivered);
  void Close();
  void SetText(const char* path, const std::string& words);

  engine::Handle<BoostIcon> icon_;
  BoostType boostType_ = BoostType::None;
  int price_ = 0;
  bool purchasing_ = false;  // a purchase is waiting for its answer: Buy does nothing meanwhile
  bool pausedLevel_ = false;
};

// What the offer says of an in-level kind ("Bomb — blow up one piece."); the extra moves boost
// says what it adds on a moves level or, with `timed`, a timed one.
std::string InLevelBoostWords(BoostType type, bool timed);

}  // namespace prismdrop
