// RestartLevel: the object that outlives the reload after "again".
#include "ui/restart_level.h"

#include "economy/init_script.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "level/level_manager.h"
#include "ui/animation_manager.h"
#include "ui/ui_sounds.h"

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
  co_await engine::WaitUntil([] { return static_cast<bool>(LevelManager::THIS); });
  if (scene != "game") co_return;
  engine::Log("restart");
  StartGame();
  engine::Destroy(&gameObject());
}

void RestartLevel::StartGame() {
  if (InitScript::lifes() >= 1) {
    engine::Log("SPEND111");
    return;
  }
  BuyLifeShop();
}

void RestartLevel::BuyLifeShop() {
  ui::PlayClick();
  if (InitScript::Instance && InitScript::lifes() < InitScript::Instance->CapOfLife)
    ShowGlobalPanel("LiveShop");
}
