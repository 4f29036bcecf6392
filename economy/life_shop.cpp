// The life shop's price label and the rewarded-video button's limit check.
#include "economy/life_shop.h"

#include <string>

#include "economy/init_script.h"
#include "engine/core/game_object.h"
#include "engine/graphics/text.h"

namespace prismdrop {

void LifeShop::OnEnable() {
  engine::GameObject* price = gameObject().FindChild("Image/BuyLife/Price");
  engine::Text* text = price ? price->GetComponent<engine::Text>() : nullptr;
  if (text) text->text = std::to_string(CostIfRefill);
}

void RewardedButton::SetEnabled() {
  typeSet = true;
  CheckLimit();
}

void RewardedButton::OnEnable() {
  if (typeSet) CheckLimit();
}

void RewardedButton::CheckLimit() {
  // Before the wallet has woken (it may come later in the scene) there is nothing to read.
  if (InitScript::Instance && InitScript::Instance->RewardedReachedLimit(type)) {
    gameObject().SetActive(false);
  }
}

}  // namespace prismdrop
