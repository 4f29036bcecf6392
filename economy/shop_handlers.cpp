// The shop handlers and the economy panels' controller.
#include "economy/shop_handlers.h"

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "economy/init_script.h"
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace prismdrop {

namespace {

void Play(const SoundBase::Clip SoundBase::*clip) {
  if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance.get()->*clip);
}

void PlaySwish(size_t index) {
  if (SoundBase::Instance && index < SoundBase::Instance->swish.size()) {
    SoundBase::PlayOneShot(SoundBase::Instance->swish[index]);
  }
}

void ShowPanel(const char* path) {
  if (engine::GameObject* panel = engine::GameObject::Find(path)) panel->SetActive(true);
}

// The handlers' component, held across the frames a purchase waits for the server; it reads
// as empty once the component is gone.
engine::Handle<engine::Component> ComponentOf(ShopHandlers& handlers) {
  return dynamic_cast<engine::Component*>(&handlers);
}

// Closes the panel of `shop` when `bought` and the component still exists.
void CloseIfBought(const engine::Handle<engine::Component>& shop, bool bought) {
  if (!bought || !shop) return;
  if (auto* handlers = dynamic_cast<ShopHandlers*>(shop.get())) handlers->CloseMenu();
}

}  // namespace

// ---- Shop handlers -------------------------------------------------------------------------

void ShopHandlers::BuyBoost(BoostType boostType, int price, int count) {
  Play(&SoundBase::click);
  if (!InitScript::Instance) return;
  if (!IsCountedBoost(boostType) || count < 0 || price < 0) {
    // Closing here would report a purchase that delivered nothing.
    engine::LogWarning("ECONOMY: ", BoostTypeName(boostType), " boosts are not sold (offer of ",
                       count, " for ", price, " gems)");
    return;
  }
  if (InitScript::Gems < price) {
    BuyGems();
    return;
  }
  // The shop stays open until the server's answer: a purchase it did not take leaves the shop
  // open for another try. The shop may be closed by then; a closed one stays closed.
  InitScript::Instance->BuyBoost(
      boostType, price, static_cast<unsigned>(count),
      [shop = ComponentOf(*this)](bool bought) { CloseIfBought(shop, bought); });
}

void ShopHandlers::BuyGems() {
  Play(&SoundBase::click);
  ShowPanel("CanvasGlobal/GemsShop");
}

void ShopHandlers::BuyLifeShop() {
  Play(&SoundBase::click);
  if (InitScript::Instance && InitScript::lifes() < InitScript::Instance->CapOfLife) {
    ShowPanel("CanvasGlobal/LiveShop");
  }
}

void ShopHandlers::BuyLife(engine::GameObject* /*button*/) {
  Play(&SoundBase::click);
  if (!InitScript::Instance || InitScript::Gems < GamState::LifePize) return;
  // Lives come back only once the server took the gems; otherwise the shop stays open.
  InitScript::Instance->SpendGems(GamState::LifePize, [shop = ComponentOf(*this)](bool bought) {
    if (bought && InitScript::Instance) InitScript::Instance->RestoreLifes();
    CloseIfBought(shop, bought);
  });
}

// ---- Economy panels ------------------------------------------------------------------------

void EconomyPopup::OnEnable() {
  if (PlayOnShow) PlaySwish(0);
}

void EconomyPopup::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) CloseMenu();
}

void EconomyPopup::CloseMenu() {
  Play(&SoundBase::click);
  PlaySwish(1);
  gameObject().SetActive(false);
  if (GamState::getState() == GamState::StateNumber("S_MENU")) GamState::nextState();
}

// "Rated" stops the prompt for good, so it is stored only when the rate page did open (an empty
// or refused address is logged by OpenURL and leaves the prompt to come back).
void EconomyPopup::GoRate() {
  if (!InitScript::Instance || !engine::Application::OpenURL(InitScript::Instance->RateURL)) return;
  engine::Settings::SetInt("Rated", 1);
  engine::Settings::Save();
}

}  // namespace prismdrop
