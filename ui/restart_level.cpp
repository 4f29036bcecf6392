// RestartLevel: the object that outlives the reload after "again".
#include "ui/restart_level.h"

#include "common/gam_state.h"
#include "economy/init_script.h"
#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "level/level_manager.h"
#include "ui/animation_manager.h"
#include "ui/level_start.h"
#include "ui/ui_sounds.h"

namespace prismdrop {

void RestartLevel::Awake() {
  engine::DontDestroyOnLoad(&gameObject());
}

void RestartLevel::OnEnable() {
  subscription_ = engine::SceneManager::sceneLoaded.Subscribe(
      this, [this](const std::string& scene) { StartRoutine(AfterLoad(scene)); });
}

void RestartLevel::OnDisable() {
  engine::Log("RestartLevel: no longer listening for scene loads");
  engine::SceneManager::sceneLoaded.Unsubscribe(subscription_);
  subscription_ = 0;
}

engine::Routine RestartLevel::AfterLoad(std::string scene) {
  // Waits for the reloaded scene's level engine: this object outlives the scene it came from.
  co_await engine::WaitUntil([] { return static_cast<bool>(LevelManager::THIS); });
  if (scene != "game") co_return;
  // One frame more: the reloaded scene has shown its map, which the level then leaves.
  co_await engine::NextFrame{};
  // Game time runs in the reloaded scene: "again" pressed while the pause popup was still
  // opening lets that popup pause the level after the press, and the time scale outlives the
  // scene; a stopped clock would hold the new level's preparation (and the map's life timer).
  engine::Time::timeScale(1.0f);
  engine::Log("restart");
  StartGame();
  engine::Destroy(&gameObject());
}

// The same level again, with a new life; without one (or when its file no longer loads) the
// player stays on the map with the session idle, and the life shop opens when lives are short.
void RestartLevel::StartGame() {
  switch (StartChosenLevel()) {
    case LevelStart::Started:
      engine::Log("restart: level ", engine::Settings::GetInt("OpenLevel"), " again");
      return;
    case LevelStart::NoLife:
      GamState::setState(GamState::StateNumber("S_IDLE"));
      BuyLifeShop();
      return;
    case LevelStart::Unplayable:
      GamState::setState(GamState::StateNumber("S_IDLE"));
      return;
  }
}

void RestartLevel::BuyLifeShop() {
  ui::PlayClick();
  ENGINE_FAIL_RETURN(InitScript::Instance);  // the game scene holds the wallet
  if (InitScript::lifes() < InitScript::Instance->CapOfLife) ShowGlobalPanel("LiveShop");
}

}  // namespace prismdrop
