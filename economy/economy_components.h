// Registration of the economy's components with the scene loader.
#pragma once

#include "engine/core/component_registry.h"

namespace prismdrop {

// Registers "InitScript", "LIFESAddCounter", "BoostIcon" (its `type` is written "boostType", as
// "type" names the component in data; methods "ActivateBoost", "InitBoost"),
// "BoostShop" ("BuyBoost" with the offer's path under the panel, such as "Image/BuyBoost1"),
// "LifeShop", "RewardedButton" (`type` written "rewardType"; "SetEnabled", "CheckLimit") and
// "EconomyPopup" ("CloseMenu", "BuyGems", "BuyLifeShop", "BuyLife", "GoRate"). The program and
// tests that build economy scenes call it once at start, after the engine's and the level's
// registrations.
void RegisterEconomyComponents(engine::ComponentRegistry& registry);

}  // namespace prismdrop
