// Boost icons: counts, plus sign, chosen mark, lock, arming and choosing.
#include "economy/boost_icon.h"

#include <string>

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "economy/boost_shop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/whole_number.h"
#include "level/level_manager.h"

namespace {

// Pieces converted when a pre-level kind is chosen.
constexpr int kChosenColourBombs = 1;
constexpr int kChosenPackages = 5;
constexpr int kChosenStripes = 5;

void PlayClick() {
  if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance->click);
}

}  // namespace

void BoostIcon::SetChildActive(const char* path, bool active) const {
  if (engine::GameObject* child = gameObject().FindChild(path)) child->SetActive(active);
}

void BoostIcon::OnEnable() {
  if (name() == "Main Camera") return;
  if (LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Map) {
    SetChildActive("Indicator/Image/Check", false);
  }
}

void BoostIcon::Update() {
  if (boostCount) {
    if (name() == "Boost1") boostCount->text = std::to_string(GamState::Item_ColorfulBomb);
    if (name() == "Boost2") boostCount->text = std::to_string(GamState::Item_Stripes);
    if (name() == "Boost3") boostCount->text = std::to_string(GamState::Item_Packages);
  }
  if (!check) ShowPlus(BoostCount() < 1);
}

int BoostIcon::BoostCount() const {
  if (!boostCount) return 0;
  const std::string& label = boostCount->text;
  const std::optional<int> value = engine::ParseWholeNumber<int>(label);
  if (!value) {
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
  LevelManager* level = LevelManager::THIS.get();
  if (level && level->activatedBoost() == this) {
    UnCheckBoost();
    return;
  }
  if (check) {
    if (level) {
      if (type == BoostType::Packages) level->BoostPackage = 0;
      if (type == BoostType::Stripes) level->BoostStriped = 0;
      if (type == BoostType::Colorful_bomb) level->BoostColorfullBomb = 0;
    }
    UnCheck();
    return;
  }
  if (IsLocked() || !level) return;
  if (level->gameStatus() != GameState::Playing && level->gameStatus() != GameState::Map) return;
  if (BoostCount() < 1) {
    OpenBoostShop(type);
    return;
  }
  if (!IsCountedBoost(type)) {
    if (!level->DragBlocked()) level->ActivatedBoost(type, this);
    return;
  }
  if (type == BoostType::Colorful_bomb) level->BoostColorfullBomb = kChosenColourBombs;
  if (type == BoostType::Packages) level->BoostPackage = kChosenPackages;
  if (type == BoostType::Stripes) level->BoostStriped = kChosenStripes;
  Check();
}

void BoostIcon::InitBoost() {
  SetChildActive("Indicator/Image/Check", false);
  SetChildActive("Indicator/Image/Count", true);
  if (LevelManager* level = LevelManager::THIS.get()) {
    level->BoostColorfullBomb = 0;
    level->BoostPackage = 0;
    level->BoostStriped = 0;
  }
  check = false;
}

void BoostIcon::UnCheckBoost() {
  if (LevelManager* level = LevelManager::THIS.get()) level->ClearActivatedBoost();
}

void BoostIcon::Check() {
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
  return lock && lock->activeSelf();
}

void BoostIcon::OpenBoostShop(BoostType boostType) {
  PlayClick();
  engine::GameObject* panel = engine::GameObject::Find("CanvasGlobal/BoostShop");
  BoostShop* shop = panel ? panel->GetComponent<BoostShop>() : nullptr;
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
