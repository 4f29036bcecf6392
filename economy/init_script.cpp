// InitScript: creation, the per-frame steps, lives and the saving rules.
#include "economy/init_script.h"

#include <algorithm>
#include <limits>
#include <typeinfo>
#include <vector>

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "economy/boost_icon.h"
#include "economy/date_time_manager.h"
#include "economy/date_time_text.h"
#include "economy/game_shop_catalogue.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/component_registry.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/message.h"
#include "engine/core/prefab.h"
#include "engine/core/settings.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/level_manager.h"

namespace prismdrop {

namespace {

constexpr const char* kCanvasGlobal = "CanvasGlobal";
constexpr const char* kRatePrefab = "Prefabs/Rate";
constexpr int kFrameRate = 60;  // frames per second asked of the engine

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

void InitScript::Awake() {
  engine::Application::targetFrameRate(kFrameRate);
  Instance = this;
  // The refill's price is the shop catalogue's, the one the server knows.
  if (const ShopCatalogue* catalogue = GameShopCatalogue()) {
    GamState::LifePize = static_cast<int>(catalogue->life_refill);
  }

  RestLifeTimer = StoredFloat("RestLifeTimer", 0.0f, 0.0f, std::max(0.0f, RestorePeriodSeconds()));
  DateOfExit = engine::Settings::GetString("DateOfExit", "");
  Lifes = StoredInt("Lifes", 0, 0, std::max(0, CapOfLife));

  for (int v = 0; v < kRewardedAdsTypeCount; ++v) {
    const std::string key(RewardedAdsTypeName(static_cast<RewardedAdsType>(v)));
    dailyRewardedShown[static_cast<size_t>(v)] = StoredCount(key);
    dailyRewardedShownDate[static_cast<size_t>(v)] = DateTimeManager::GetLastDateTime(key);
  }

  if (engine::Settings::GetInt("Lauched", 0) == 0) {
    Lifes = CapOfLife;
    engine::Settings::SetInt("Lifes", Lifes);
    engine::Settings::SetInt("Music", 1);
    engine::Settings::SetInt("Sound", 1);
    engine::Settings::SetInt("Lauched", 1);
    engine::Settings::Save();
  }

  CreateRatePrompt();
  AddCameraFitting();
  ApplyVolumes();
  HidePopups();
}

void InitScript::CreateRatePrompt() {
  engine::GameObject* canvas = engine::GameObject::Find(kCanvasGlobal);
  if (!canvas) {
    engine::LogWarning("ECONOMY: no \"", kCanvasGlobal, "\" in the scene; no rate prompt");
    return;
  }
  engine::GameObject* prompt = engine::Instantiate(kRatePrefab, canvas);
  if (!prompt) return;  // Instantiate logged why
  prompt->SetActive(false);
  // The prompt keeps the anchored position of its template; only the plain placement resets.
  prompt->transform().localPosition({0.0f, 0.0f, 0.0f});
  prompt->transform().localScale({1.0f, 1.0f, 1.0f});
  rate = prompt;
}

// The camera fitting belongs to the presentation layer, which registers it as "AspectCamera".
// While it is not registered there is nothing to add.
void InitScript::AddCameraFitting() {
  const engine::ComponentType* fitting = engine::ComponentRegistry::Instance().Find("AspectCamera");
  if (!fitting) return;
  for (const auto& component : gameObject().components()) {
    const engine::Component& c = *component;
    if (typeid(c) == fitting->type) return;
  }
  fitting->create(gameObject());
  // The map is found by name when the level engine (or the map's link to it) is not there yet.
  engine::GameObject* map = LevelManager::THIS ? LevelManager::THIS->LevelsMap.get() : nullptr;
  if (!map) map = engine::GameObject::Find("LevelsMap");
  engine::GameObject* background = map ? map->FindChild("map_background_01") : nullptr;
  auto* picture = background ? background->GetComponent<engine::SpriteRenderer>() : nullptr;
  if (picture) engine::SendMessage(gameObject(), "SetMapSprite", picture->sprite.path);
}

// The music player is the scene object "Music"; a scene without one plays its music through the
// single MusicBase holder, whose player then takes the volume.
void InitScript::ApplyVolumes() {
  const float musicVolume = static_cast<float>(StoredInt("Music", 0, 0, 1));
  const float soundVolume = static_cast<float>(StoredInt("Sound", 0, 0, 1));
  engine::AudioSource* musicPlayer = nullptr;
  if (engine::GameObject* musicObject = engine::GameObject::Find("Music")) {
    musicPlayer = musicObject->GetComponent<engine::AudioSource>();
  } else if (MusicBase* holder = MusicBase::Instance.get()) {
    musicPlayer = holder->audioSource.get();
  }
  if (musicPlayer) musicPlayer->volume = musicVolume;
  SoundBase* effects = SoundBase::Instance.get();
  engine::AudioSource* player = effects ? effects->audioSource.get() : nullptr;
  if (player) player->volume = soundVolume;
}

void InitScript::HidePopups() {
  engine::GameObject* canvas = engine::GameObject::Find(kCanvasGlobal);
  if (!canvas) return;
  const std::vector<engine::Transform*> children = canvas->transform().children();
  for (engine::Transform* child : children) child->gameObject().SetActive(false);
}

void InitScript::OnEnable() {
  if (Instance.get() == this) LevelListeners::Add(*this, *this);
  levelSelectedSubscription_ = LevelSelection::LevelSelected.Subscribe(
      this, [this](engine::Object* sender, const LevelReachedEventArgs& args) {
        OnLevelClicked(sender, args);
      });
}

void InitScript::OnDisable() {
  LevelListeners::Remove(*this);
  LevelSelection::LevelSelected.Unsubscribe(levelSelectedSubscription_);
  levelSelectedSubscription_ = 0;
  SaveOnLeave(true);
}

void InitScript::OnDestroy() {
  if (Instance.get() != this) return;
  Instance.reset();
}

void InitScript::StoreDateOfExit() {
  DateOfExit = DateTimeText(WallClock::Now());
}

// ---- Every frame ---------------------------------------------------------------------------

void InitScript::Update() {
  Gems = static_cast<int>(GamState::G_Gems);
  // Developer shortcut: U opens every level of the map; like the level's developer keys (W, L)
  // only where they are switched on, so a player's key press stores no stars.
  if (engine::Input::GetKeyUp(engine::KeyCode::U) && LevelManager::DeveloperKeysWanted()) {
    engine::Log("11");
    if (engine::GameObject* levels = engine::GameObject::Find("Levels")) {
      const int count = static_cast<int>(levels->transform().children().size());
      for (int i = 1; i < count; ++i) SaveLevelStarsCount(i, 1);
    }
  }
}

// ---- Stored values -------------------------------------------------------------------------

namespace {

// `value` clamped to [min, max]; a NaN gives min. Logs a value it had to move.
template <class T>
T Clamped(std::string_view key, T value, T min, T max) {
  const T clamped = !(value >= min) ? min : (value > max ? max : value);
  if (clamped != value) {
    engine::LogWarning("ECONOMY: stored \"", key, "\" = ", value, " is outside ", min, " to ", max,
                       "; using ", clamped);
  }
  return clamped;
}

}  // namespace

int InitScript::StoredInt(std::string_view key, int fallback, int min, int max) {
  const int value = engine::Settings::GetInt(key, fallback);
  const int clamped = Clamped(key, value, min, max);
  if (clamped != value) engine::Settings::SetInt(key, clamped);
  return clamped;
}

float InitScript::StoredFloat(std::string_view key, float fallback, float min, float max) {
  const float value = engine::Settings::GetFloat(key, fallback);
  const float clamped = Clamped(key, value, min, max);
  if (clamped != value) engine::Settings::SetFloat(key, clamped);
  return clamped;
}

int InitScript::StoredCount(std::string_view key) {
  return StoredInt(key, 0, 0, std::numeric_limits<int>::max());
}

float InitScript::RestorePeriodSeconds() const {
  return TotalTimeForRestLifeHours * 60.0f * 60.0f + TotalTimeForRestLifeMin * 60.0f +
         TotalTimeForRestLifeSec;
}

// ---- Lives ---------------------------------------------------------------------------------

void InitScript::SaveLives() {
  engine::Settings::SetInt("Lifes", Lifes);
  engine::Settings::Save();
}

int InitScript::GetLife() {
  if (Lifes > CapOfLife) {
    Lifes = CapOfLife;
    SaveLives();
  }
  return Lifes;
}

void InitScript::AddLife(int count) {
  Lifes += count;
  if (Lifes > CapOfLife) Lifes = CapOfLife;
  SaveLives();
}

// A count above the lives left would make the count negative; lives stop at 0.
void InitScript::SpendLife(int count) {
  if (Lifes < 1) return;
  Lifes -= count;
  if (Lifes < 0) {
    engine::LogWarning("ECONOMY: spending ", count, " lives with ", Lifes + count,
                       " left; lives stop at 0");
    Lifes = 0;
  }
  SaveLives();
}

void InitScript::RestoreLifes() {
  Lifes = CapOfLife;
  SaveLives();
}

// ---- Saving --------------------------------------------------------------------------------

void InitScript::SaveOnLeave(bool alwaysTimer) {
  if (alwaysTimer || RestLifeTimer > 0.0f)
    engine::Settings::SetFloat("RestLifeTimer", RestLifeTimer);
  engine::Settings::SetInt("Lifes", Lifes);
  engine::Settings::SetString("DateOfExit", DateTimeText(WallClock::Now()));
  engine::Settings::Save();
}

void InitScript::OnApplicationPause(bool paused) {
  if (paused) SaveOnLeave(false);
}

void InitScript::OnApplicationQuit() {
  SaveOnLeave(false);
}

void InitScript::ResetProcessValues() {
  Instance.reset();
  Lifes = 0;
  purchaseInFlight_ = false;
  usesDuringPurchase_.clear();
  Gems = 0;
  RestLifeTimer = 0.0f;
  DateOfExit.clear();
  DateOfRestLife = WallTime{};
  timeForReps.clear();
  openLevel = 0;
  sound = music = false;
  BoostIcon::ResetHeld();
}

}  // namespace prismdrop
