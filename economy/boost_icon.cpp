// Boost icons: counts, plus sign, chosen mark, lock, arming and choosing.
#include "economy/boost_icon.h"

#include <string>

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "economy/boost_offer.h"
#include "economy/boost_shop.h"
#include "economy/game_shop_catalogue.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/whole_number.h"
#include "engine/graphics/image.h"
#include "level/boost_availability.h"
#include "level/level_manager.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

// Pieces converted when a pre-level kind is chosen.
constexpr int kChosenColourBombs = 1;
constexpr int kChosenPackages = 5;
constexpr int kChosenStripes = 5;

// An unavailable in-level boost's picture: faded, so the bar shows at a glance what cannot act.
constexpr engine::Color kDimmed{1.f, 1.f, 1.f, 0.35f};

void PlayClick() {
  // A scene without the sound objects (the start screen, a tool's scene) plays nothing.
  if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance->click);
}

engine::Text* TextAt(engine::GameObject& root, const char* path) {
  engine::GameObject* child = root.FindChild(path);
  return child ? child->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void BoostIcon::SetChildActive(const char* path, bool active) const {
  if (engine::GameObject* child = gameObject().FindChild(path)) child->SetActive(active);
}

void BoostIcon::OnEnable() {
  // Only in-level icons listen to the level engine, since only they lose a boost through
  // SpendBoost. Their label is restored from the process-wide map: with two bombs held before a
  // scene reload, the new icon shows 2 again.
  if (!IsCountedBoost(type)) {
    LevelListeners::Add(*this, *this);
    if (const auto held = heldInLevel_.find(type); held != heldInLevel_.end())
      SetCount(held->second);
  }
  if (name() == "Main Camera") return;
  if (LevelManager::Get().gameStatus() == GameState::Map) {
    SetChildActive("Indicator/Image/Check", false);
  }
}

void BoostIcon::OnDisable() {
  LevelListeners::Remove(*this);
}

void BoostIcon::Update() {
  if (boostCount) {
    // Pre-level labels are rewritten from the session counters each frame, so a server reply shows
    // up without any notification. These are matched by object name, whereas the rest of the class
    // goes by type.
    if (name() == "Boost1") boostCount->text = std::to_string(GamState::Item_ColorfulBomb);
    if (name() == "Boost2") boostCount->text = std::to_string(GamState::Item_Stripes);
    if (name() == "Boost3") boostCount->text = std::to_string(GamState::Item_Packages);
  }
  if (!IsCountedBoost(type)) {
    ShowInLevelState();
  } else if (!check) {
    ShowPlus(BoostCount() < 1);
  }
}

void BoostIcon::ShowInLevelState() {
  const bool held = BoostCount() >= 1;
  ShowPlus(false);
  SetChildActive("Price", !held);
  // LockBoost hides the indicator, and this runs every frame, so without the test a locked icon
  // would get it back at once.
  if (!IsLocked()) SetChildActive("Indicator", held);
  const std::optional<int> price = InLevelBoostPrice(type);
  if (engine::Text* amount = TextAt(gameObject(), "Price/Amount"); amount && price)
    amount->text = std::to_string(*price);
  engine::GameObject* picture = gameObject().FindChild("Picture");
  auto* image = picture ? picture->GetComponent<engine::Image>() : nullptr;
  const LevelManager& level = LevelManager::Get();
  // Outside play the picture keeps its last tint and sprite, because availability is judged only
  // on a level being played.
  if (!image || level.gameStatus() != GameState::Playing) return;
  image->color(InLevelBoostUnavailable(level, type).empty() ? engine::Color::white() : kDimmed);
  // One icon adds to whichever limit the level has, and shows what it adds.
  if (type == BoostType::ExtraMoves || type == BoostType::ExtraTime)
    image->sprite =
        level.limitType == LIMIT::TIME ? "sprites/boosts/ExtraTime" : "sprites/boosts/ExtraMoves";
}

void BoostIcon::SetCount(int count) {
  if (count < 0) count = 0;
  if (boostCount) boostCount->text = std::to_string(count);
  // The map is written along with the label so that the count outlives this icon.
  heldInLevel_[type] = count;
}

void BoostIcon::TakeBought() {
  // The boost is counted before it is armed, because using it takes one off the label. If the
  // board is blocked at that moment, the boost stays held and a later tap can arm it.
  SetCount(BoostCount() + 1);
  LevelManager& level = LevelManager::Get();
  if (level.gameStatus() == GameState::Playing && !level.DragBlocked() &&
      level.activatedBoost() != this)
    level.ActivatedBoost(type, this);
}

void BoostIcon::SpendBoost(BoostType boost) {
  // Told by the level engine, which is there.
  if (boost == type && LevelManager::Get().activatedBoost() == this) SetCount(BoostCount() - 1);
}

int BoostIcon::BoostCount() const {
  if (!boostCount) return 0;
  const std::string& label = boostCount->text;
  // The label itself is the store that gets read: "3" counts as 3, while "x3" counts as 0.
  const std::optional<int> value = engine::ParseWholeNumber<int>(label);
  if (!value) {
    // Update asks for the count every frame, so the flag keeps a bad label from filling the log.
    if (!warnedLabel_) {
      engine::LogError("ECONOMY: boost icon \"", name(), "\" count label \"", label,
                       "\" is not a decimal number; counted as 0");
      warnedLabel_ = true;
    }
    return 0;
  }
  return *value;
}

void BoostIcon::ActivateBoost() {
  LevelManager& level = LevelManager::Get();
  // The two ways of undoing come before the lock and status tests, so an armed or chosen icon can
  // be released even when those tests would refuse a new choice.
  if (level.activatedBoost() == this) {
    UnCheckBoost();
    return;
  }
  if (check) {
    // Takes back the amount given to the level engine, so that the chosen mark and the engine's
    // count agree.
    if (type == BoostType::Packages) level.BoostPackage = 0;
    if (type == BoostType::Stripes) level.BoostStriped = 0;
    if (type == BoostType::Colorful_bomb) level.BoostColorfullBomb = 0;
    UnCheck();
    return;
  }
  if (IsLocked()) return;
  if (level.gameStatus() != GameState::Playing && level.gameStatus() != GameState::Map) return;
  if (!IsCountedBoost(type)) {
    UseInLevel(level);
    return;
  }
  // With none held the tap leads to the shop and chooses nothing, so the player has to tap again
  // after buying.
  if (BoostCount() < 1) {
    OpenBoostShop(type);
    return;
  }
  // The engine gets a fixed number of pieces, not the player's count: choosing stripes sets 5
  // whether 1 or 9 are held. Nothing is taken off the count here.
  if (type == BoostType::Colorful_bomb) level.BoostColorfullBomb = kChosenColourBombs;
  if (type == BoostType::Packages) level.BoostPackage = kChosenPackages;
  if (type == BoostType::Stripes) level.BoostStriped = kChosenStripes;
  Check();
}

void BoostIcon::UseInLevel(LevelManager& level) {
  if (level.DragBlocked()) return;
  const bool playing = level.gameStatus() == GameState::Playing;
  if (playing) {
    // The reason is given before the held count is looked at, so a boost that cannot act is
    // neither armed nor offered for sale.
    if (const std::string why = InLevelBoostUnavailable(level, type); !why.empty()) {
      Notice::Show(why);
      return;
    }
  }
  if (BoostCount() >= 1) {
    level.ActivatedBoost(type, this);
    return;
  }
  if (!playing) return;  // sold only while a level is played
  PlayClick();
  engine::GameObject* panel = engine::GameObject::Find("CanvasGlobal/BoostOffer");
  BoostOffer* offer = panel ? panel->GetComponent<BoostOffer>() : nullptr;
  if (offer) {
    // The offer keeps a handle to this icon and calls TakeBought on it once the purchase is
    // delivered.
    offer->Offer(*this);
  } else {
    engine::LogWarning("ECONOMY: no boost offer panel; ", BoostTypeName(type), " is not sold");
  }
}

void BoostIcon::InitBoost() {
  SetChildActive("Indicator/Image/Check", false);
  SetChildActive("Indicator/Image/Count", true);
  LevelManager& level = LevelManager::Get();
  // All three engine counts are cleared, not just this icon's kind, so every icon must be
  // initialised before any is chosen; a later call would wipe another icon's choice while its mark
  // still showed.
  level.BoostColorfullBomb = 0;
  level.BoostPackage = 0;
  level.BoostStriped = 0;
  check = false;
}

void BoostIcon::UnCheckBoost() {
  // The count label is untouched, so the disarmed boost is still held and can be armed again.
  LevelManager::Get().ClearActivatedBoost();
}

void BoostIcon::Check() {
  // The mark and the count badge swap places; the caller sets or clears the engine's amount.
  check = true;
  SetChildActive("Indicator/Image/Check", true);
  SetChildActive("Indicator/Image/Count", false);
}

void BoostIcon::UnCheck() {
  check = false;
  SetChildActive("Indicator/Image/Check", false);
  SetChildActive("Indicator/Image/Count", true);
}

bool BoostIcon::IsLocked() const {
  engine::GameObject* lock = gameObject().FindChild("Lock");
  // The lock state lives only in the "Lock" child being active; an icon without that child is
  // never locked.
  return lock && lock->activeSelf();
}

void BoostIcon::OpenBoostShop(BoostType boostType) {
  PlayClick();
  engine::GameObject* panel = engine::GameObject::Find("CanvasGlobal/BoostShop");
  BoostShop* shop = panel ? panel->GetComponent<BoostShop>() : nullptr;
  // Without the panel or its BoostShop component the tap only clicks.
  if (shop) shop->SetBoost(boostType);
}

void BoostIcon::LockBoost() {
  SetChildActive("Lock", true);
  SetChildActive("Indicator", false);
}

void BoostIcon::UnLockBoost() {
  SetChildActive("Lock", false);
  SetChildActive("Indicator", true);
}

void BoostIcon::ShowPlus(bool show) {
  SetChildActive("Indicator/Plus", show);
}

}  // namespace prismdrop
