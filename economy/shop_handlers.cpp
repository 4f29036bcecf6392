// The shop handlers and the economy panels' controller.
#include "economy/shop_handlers.h"

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "economy/boost_shop.h"
#include "economy/init_script.h"
#include "economy/life_shop.h"
#include "engine/core/application.h"
#include "engine/core/check.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/graphics/button.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"
#include "session/offline_session.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

void Play(const SoundBase::Clip SoundBase::*clip) {
  // A scene without the sound objects (the start screen, a tool's scene) plays nothing.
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

// Offline nothing can be bought: a tap says so instead of making a purchase fail.
bool RefusedOffline() {
  if (!OfflineSession::active()) return false;
  Notice::Show(kShopNeedsConnectionText);
  return true;
}

// The shop's line that says it needs the server: under the panel's card ("Image"), made the first
// time it is needed.
engine::GameObject* OfflineLine(engine::GameObject& panel) {
  engine::GameObject* card = panel.FindChild("Image");
  if (!card) return nullptr;
  if (engine::GameObject* line = card->FindChild("Offline")) return line;
  engine::GameObject* line = engine::GameObject::Create("Offline", card);
  auto* rect = line->AddComponent<engine::RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.5f, 0.0f};
  rect->anchoredPosition = {0.0f, -55.0f};  // below the card, three lines at most
  rect->sizeDelta = {460.0f, 90.0f};
  auto* text = line->AddComponent<engine::Text>();
  text->text = kShopNeedsConnectionText;
  text->fontSize = 22.0f;
  text->color(engine::Color::white());
  return line;
}

// Offline the shop shows its line and its buy buttons cannot be pressed; online neither.
void ShowConnectionNeed(engine::GameObject& panel) {
  const bool offline = OfflineSession::active();
  engine::GameObject* card = panel.FindChild("Image");
  engine::GameObject* line =
      offline ? OfflineLine(panel) : (card ? card->FindChild("Offline") : nullptr);
  if (line && line->activeSelf() != offline) line->SetActive(offline);
  if (!card) return;
  for (const char* offer : {"BuyBoost1", "BuyBoost2", "BuyBoost3", "BuyLife"}) {
    engine::GameObject* button = card->FindChild(offer);
    if (auto* pressable = button ? button->GetComponent<engine::Button>() : nullptr) {
      pressable->interactable = !offline;
    }
  }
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
  ENGINE_FAIL_RETURN(InitScript::Instance);  // the shops live in the scene of the wallet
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
  if (RefusedOffline()) return;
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
  ENGINE_FAIL_RETURN(InitScript::Instance);
  if (InitScript::lifes() < InitScript::Instance->CapOfLife) ShowPanel("CanvasGlobal/LiveShop");
}

void ShopHandlers::BuyLife(engine::GameObject* /*button*/) {
  Play(&SoundBase::click);
  ENGINE_FAIL_RETURN(InitScript::Instance);
  if (InitScript::Gems < GamState::LifePize) return;
  if (RefusedOffline()) return;
  // Lives come back only once the server took the gems; otherwise the shop stays open.
  InitScript::Instance->SpendGems(GamState::LifePize, [shop = ComponentOf(*this)](bool bought) {
    // The answer may come after the scene (and its wallet) went.
    if (bought && InitScript::Instance) InitScript::Instance->RestoreLifes();
    CloseIfBought(shop, bought);
  });
}

// ---- Economy panels ------------------------------------------------------------------------

void EconomyPopup::OnEnable() {
  if (PlayOnShow) PlaySwish(0);
  if (SellsForGems()) ShowConnectionNeed(gameObject());
}

bool EconomyPopup::SellsForGems() const {
  return GetComponent<BoostShop>() != nullptr || GetComponent<LifeShop>() != nullptr;
}

void EconomyPopup::Update() {
  if (SellsForGems()) ShowConnectionNeed(gameObject());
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
  ENGINE_FAIL_RETURN(InitScript::Instance);
  if (!engine::Application::OpenURL(InitScript::Instance->RateURL)) return;
  engine::Settings::SetInt("Rated", 1);
  engine::Settings::Save();
}

}  // namespace prismdrop
