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
  // A purchase the server did not take leaves the shop open for another try.
  if (InitScript::Instance->BuyBoost(boostType, price, static_cast<unsigned>(count))) CloseMenu();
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
  if (!InitScript::Instance->SpendGems(GamState::LifePize)) return;  // the shop stays open
  InitScript::Instance->RestoreLifes();
  CloseMenu();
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
