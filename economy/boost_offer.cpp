// The offer of one in-level boost: showing it, buying it through the wallet, arming it.
#include "economy/boost_offer.h"

#include "economy/boost_icon.h"
#include "economy/game_shop_catalogue.h"
#include "economy/init_script.h"
#include "economy/shop_handlers.h"
#include "engine/core/check.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/graphics/image.h"
#include "engine/graphics/text.h"
#include "level/level_manager.h"
#include "session/offline_session.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

// The limit the extra moves boost adds to, as the offer words it.
std::string ExtraLimitWords(bool timed) {
  return timed ? "Extra time — +" + std::to_string(LevelManager::kBoostExtraSeconds) + " seconds."
               : "Extra moves — +" + std::to_string(LevelManager::kBoostExtraMoves) + " moves.";
}

bool LevelIsTimed() {
  const LevelManager* level = LevelManager::THIS.get();
  return level && level->limitType == LIMIT::TIME;
}

}  // namespace

std::string InLevelBoostWords(BoostType type, bool timed) {
  switch (type) {
    case BoostType::ExtraMoves:
    case BoostType::ExtraTime:
      return ExtraLimitWords(timed);
    case BoostType::Bomb:
      return "Bomb — blow up one piece.";
    case BoostType::Hand:
      return "Free swap — any swap, no move spent.";
    case BoostType::Random_color:
      return "Colour change — repaint around a piece.";
    default:
      return "";
  }
}

void BoostOffer::SetText(const char* path, const std::string& words) {
  engine::GameObject* child = gameObject().FindChild(path);
  if (auto* text = child ? child->GetComponent<engine::Text>() : nullptr) text->text = words;
}

void BoostOffer::Offer(BoostIcon& icon) {
  const std::optional<int> price = InLevelBoostPrice(icon.type);
  if (!price || IsCountedBoost(icon.type)) {
    engine::LogWarning("ECONOMY: the boost offer has no price of ", BoostTypeName(icon.type));
    return;
  }
  icon_ = &icon;
  boostType_ = icon.type;
  price_ = *price;
  const bool timed = LevelIsTimed();
  SetText("Image/Words", InLevelBoostWords(boostType_, timed));
  SetText("Image/Buy/Price", std::to_string(price_));
  engine::GameObject* picture = gameObject().FindChild("Image/Picture");
  if (auto* image = picture ? picture->GetComponent<engine::Image>() : nullptr) {
    const bool extra = boostType_ == BoostType::ExtraMoves || boostType_ == BoostType::ExtraTime;
    const BoostType shown =
        extra ? (timed ? BoostType::ExtraTime : BoostType::ExtraMoves) : boostType_;
    image->sprite = "sprites/boosts/" + std::string(BoostTypeName(shown));
  }
  gameObject().SetActive(true);
}

void BoostOffer::Buy() {
  if (purchasing_ || !icon_) return;
  ENGINE_FAIL_RETURN(InitScript::Instance);  // the offer lives in the scene of the wallet
  ShopHandlers* handlers = gameObject().GetComponent<ShopHandlers>();
  if (InitScript::Gems < price_) {
    if (handlers) handlers->BuyGems();
    return;
  }
  // Without the server nothing can be bought (it takes every purchase); the tap says so.
  if (OfflineSession::active()) {
    Notice::Show(kShopNeedsConnectionText);
    return;
  }
  purchasing_ = true;
  const engine::Handle<BoostOffer> self(this);
  const engine::Handle<BoostIcon> icon = icon_;
  InitScript::Instance->SpendGemsThen(
      price_, [self, icon](bool delivered) { Settle(self, icon, delivered); });
}

// The offer (when it is still there) takes presses again and closes on a delivery, which resumes
// the level; then the icon (when it is still there) holds the boost and arms it.
void BoostOffer::Settle(const engine::Handle<BoostOffer>& offer,
                        const engine::Handle<BoostIcon>& icon, bool delivered) {
  if (BoostOffer* panel = offer.get()) {
    panel->purchasing_ = false;
    // Not delivered: the wallet said why; the offer stays for another try or a close.
    if (delivered) panel->Close();
  }
  if (delivered && icon) icon->TakeBought();
}

void BoostOffer::Close() {
  if (ShopHandlers* handlers = gameObject().GetComponent<ShopHandlers>()) {
    handlers->CloseMenu();
  } else {
    gameObject().SetActive(false);
  }
}

void BoostOffer::OnEnable() {
  LevelManager* level = LevelManager::THIS.get();
  pausedLevel_ = level && level->gameStatus() == GameState::Playing;
  if (pausedLevel_) level->gameStatus(GameState::Pause);
}

void BoostOffer::OnDisable() {
  LevelManager* level = LevelManager::THIS.get();
  if (pausedLevel_ && level && level->gameStatus() == GameState::Pause)
    level->gameStatus(GameState::Playing);
  pausedLevel_ = false;
}

}  // namespace prismdrop
