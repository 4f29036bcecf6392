// AnimationManager: the offer to continue after the limit ran out ("PreFailed"). The panel's own
// animation is the banner "bannerFailed": it halts where it calls WaitForGiveUp and waits for the
// player; buying more moves or seconds, or giving up, lets it run to its end, which calls
// OnFinished.
#include "economy/game_shop_catalogue.h"
#include "economy/init_script.h"
#include "economy/shop_handlers.h"
#include "engine/core/check.h"
#include "engine/graphics/button.h"
#include "level/level_manager.h"
#include "session/offline_session.h"
#include "ui/animation_manager.h"
#include "ui/notice.h"
#include "ui/ui_sounds.h"

namespace prismdrop {

engine::Animator* AnimationManager::Banner() const {
  return GetComponent<engine::Animator>();
}

void AnimationManager::OpenContinueOffer() {
  ui::PlayGameOver(0);
  SetChildActive("Video", true);
  if (engine::GameObject* buy = Child("Buy")) {
    if (auto* button = buy->GetComponent<engine::Button>()) button->interactable = true;
  }
  if (engine::Animator* banner = Banner()) {
    banner->speed(1.0f);
    if (banner->controller().FindState("bannerFailed")) banner->Play("bannerFailed");
  }
}

void AnimationManager::WaitForGiveUp() {
  if (engine::Animator* banner = Banner()) banner->speed(0.0f);
}

void AnimationManager::BuyFailed(engine::GameObject* button) {
  engine::Animator* banner = Banner();
  // Only while the banner waits for the player, and only with the price in hand.
  if (!banner || banner->speed() != 0.0f) return;
  // The price is the shop catalogue's, which the server judges by; without one nothing is sold.
  const std::optional<int> price = ContinuePrice();
  ENGINE_FAIL_RETURN(InitScript::Instance);  // the game scene holds the wallet
  if (!price) return;
  // Too few gems: the gem shop opens over the offer, which keeps waiting (as a boost icon
  // without boosts opens the boost shop).
  if (InitScript::Gems < *price) {
    BuyGems();
    return;
  }
  // Offline nothing can be bought; the offer keeps waiting and the player is told why.
  if (OfflineSession::active()) {
    Notice::Show(kShopNeedsConnectionText);
    return;
  }
  // The moves come once the server took the gems; not charged (the server did not take it),
  // the offer keeps waiting for another press. A press while the purchase is on its way does
  // nothing (the wallet takes one purchase at a time).
  engine::Handle<AnimationManager> offer(this);
  engine::ObjectRef pressedButton(button);
  InitScript::Instance->SpendGems(*price, [offer, pressedButton](bool bought) {
    if (!bought || !offer) return;
    engine::Button* pressed =
        pressedButton ? pressedButton->GetComponent<engine::Button>() : nullptr;
    if (pressed) pressed->interactable = false;
    offer->GoOnFailed();
  });
}

void AnimationManager::GoOnFailed() {
  LevelManager& lm = LevelManager::Get();
  if (lm.limitType == LIMIT::MOVES) lm.Limit += lm.ExtraFailedMoves;
  if (lm.limitType == LIMIT::TIME) lm.Limit += lm.ExtraFailedSecs;
  if (engine::Animator* banner = Banner()) banner->speed(1.0f);
  lm.gameStatus(GameState::Playing);
}

void AnimationManager::GiveUp() {
  if (engine::Animator* banner = Banner()) banner->speed(1.0f);
}

void AnimationManager::FinishContinueOffer() {
  LevelManager& lm = LevelManager::Get();
  if (lm.Limit <= 0) lm.gameStatus(GameState::GameOver);
  SetChildActive("Video", false);
  // The banner has left the screen; the panel closes so that the next offer opens afresh.
  gameObject().SetActive(false);
}

void AnimationManager::BuyFailedAt(const std::string& path) {
  BuyFailed(Child(path.empty() ? "Buy" : path));
}

}  // namespace prismdrop
