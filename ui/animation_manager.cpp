// AnimationManager: opening and closing panels, and the buttons that move the level flow.
#include "ui/animation_manager.h"

#include <array>

#include "common/gam_state.h"
#include "economy/boost_icon.h"
#include "economy/init_script.h"
#include "economy/life_shop.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "level/level_manager.h"
#include "ui/counter.h"
#include "ui/level_buttons.h"
#include "ui/restart_level.h"
#include "ui/ui_sounds.h"

namespace {

LevelManager* Engine() {
  return LevelManager::THIS.get();
}

void SetStatus(GameState status) {
  if (LevelManager* lm = Engine()) lm->gameStatus(status);
}

bool StatusIs(GameState status) {
  LevelManager* lm = Engine();
  return lm && lm->gameStatus() == status;
}

bool SessionIn(const char* state) {
  const int number = GamState::StateNumber(state);
  return number >= 0 && GamState::getState() == number;
}

}  // namespace

void ShowGlobalPanel(std::string_view name) {
  const std::string path = "CanvasGlobal/" + std::string(name);
  if (engine::GameObject* panel = engine::GameObject::Find(path)) {
    panel->SetActive(true);
  } else {
    engine::LogWarning("UI: no panel ", path);
  }
}

bool AnimationManager::ClosesOnEscape(std::string_view panelName) {
  static constexpr std::array<std::string_view, 7> kPanels = {
      "MenuPlay", "Settings", "BoostInfo", "GemsShop", "LiveShop", "BoostShop", "Reward"};
  for (std::string_view p : kPanels) {
    if (p == panelName) return true;
  }
  return false;
}

engine::GameObject* AnimationManager::Child(std::string_view path) const {
  return gameObject().FindChild(path);
}

void AnimationManager::SetChildActive(std::string_view path, bool active) const {
  if (engine::GameObject* child = Child(path)) child->SetActive(active);
}

// --- Opening ---

void AnimationManager::OnEnable() {
  if (PlayOnShow) ui::PlaySwish(0);
  if (Is("MenuPlay")) ShowStoredStars();
  if (Is("PreFailed")) OpenContinueOffer();
  if (Is("Settings") || Is("MenuPause")) ShowSwitchStates();
  if (Is("MenuComplete")) ShowStarMarks(0);
  PrepareVideoButton();
}

void AnimationManager::ShowStarMarks(int count) {
  for (int i = 1; i <= 3; ++i) SetChildActive("Image/Star" + std::to_string(i), i <= count);
}

void AnimationManager::ShowStoredStars() {
  const int level = engine::Settings::GetInt("OpenLevel", 0);
  const int stars = engine::Settings::GetInt(GamState::GetLevelKey(level), 0);
  // A stored value outside 1..3 shows no star.
  ShowStarMarks(stars >= 1 && stars <= 3 ? stars : 0);
}

void AnimationManager::PrepareVideoButton() {
  engine::GameObject* video = Child("Image/Video");
  if (!video) video = Child("Video");
  if (!video) return;
  if (!video->GetComponent<RewardedButton>()) {
    auto* rewarded = video->AddComponent<RewardedButton>();
    rewarded->type = GetReward();
    if (InitScript::Instance) rewarded->SetEnabled();
  }
  video->SetActive(false);
}

void AnimationManager::Update() {
  if (ClosesOnEscape(name()) && engine::Input::GetKeyUp(engine::KeyCode::Escape)) CloseMenu();
}

// --- End of the opening animation ---

void AnimationManager::OnFinished() {
  const std::string& panel = name();
  if (Is("MenuComplete")) {
    StartRoutine(MenuComplete());
    StartRoutine(MenuCompleteScoring());
  } else if (Is("MenuPlay")) {
    for (const char* path : {"Image/Boost1", "Image/Boost2", "Image/Boost3"}) {
      engine::GameObject* icon = Child(path);
      if (BoostIcon* boost = icon ? icon->GetComponent<BoostIcon>() : nullptr) boost->InitBoost();
    }
  } else if (Is("MenuPause")) {
    if (StatusIs(GameState::Playing)) SetStatus(GameState::Pause);
  } else if (Is("PrePlay")) {
    CloseMenu();
    SetStatus(GameState::WaitForPopup);
  } else if (Is("PreFailed")) {
    FinishContinueOffer();
  } else if (panel.find("gratzWord") != std::string::npos || panel == "NoMoreMatches" ||
             panel == "CompleteLabel") {
    gameObject().SetActive(false);
  }
}

// --- Closing ---

void AnimationManager::CloseMenu() {
  ui::PlayClick();
  if (Is("MenuPreGameOver")) ShowGameOver();
  if (Is("MenuComplete")) {
    if (LevelManager* lm = Engine()) {
      lm->gameStatus(GameState::Map);
      engine::Settings::SetInt("OpenLevel", lm->currentLevel + 1);
      engine::Settings::Save();
      lm->LoadLevel();
      // After the last level of the map there is no popup to open.
      if (lm->currentLevel <= LevelButtonCount()) ShowGlobalPanel("MenuPlay");
    }
  }
  if (Is("MenuFailed")) SetStatus(GameState::Map);
  if (engine::SceneManager::activeSceneName() == "game" && StatusIs(GameState::Pause))
    SetStatus(GameState::WaitAfterClose);
  ui::PlaySwish(1);
  gameObject().SetActive(false);
  SetChildActive("Image/Video", true);
  if (SessionIn("S_MENU")) GamState::nextState();
}

// --- Level flow buttons ---

void AnimationManager::Play() {
  ui::PlayClick();
  if (Is("MenuPreGameOver")) {
    BuyGems();
  } else if (Is("MenuFailed")) {
    SetStatus(GameState::Map);
  } else if (Is("MenuPlay")) {
    if (!SessionIn("S_IDLE")) return;
    engine::Log("play lase life : ", InitScript::lifes());
    if (InitScript::lifes() >= 1) {
      SetStatus(GameState::PrepareGame);
      CloseMenu();
      GamState::nextState();
    } else {
      BuyLifeShop();
    }
  } else if (Is("MenuPause")) {
    CloseMenu();
    SetStatus(GameState::Playing);
  }
}

void AnimationManager::Next() {
  int completed = 0;
  if (engine::GameObject* label = engine::GameObject::Find("CompleteLevel")) {
    if (auto* counter = label->GetComponent<Counter_>()) completed = counter->completeNum;
  }
  // The result is the one of the level just won; leaving for the map loads the next level.
  const int score = LevelManager::Score;
  const int stars = Engine() ? Engine()->stars : 0;
  ui::PlayClick();
  CloseMenu();
  GamState::checkResult(static_cast<uint32_t>(completed), static_cast<uint32_t>(score),
                        static_cast<uint32_t>(stars));
}

void AnimationManager::Again() {
  engine::GameObject* holder = engine::GameObject::Create("RestartLevel");
  holder->AddComponent<RestartLevel>();
  engine::SceneManager::LoadScene(engine::SceneManager::activeSceneName());
}

void AnimationManager::AgainGiveUp() {
  GamState::setState(GamState::StateNumber("S_IDLE"));
  CloseMenu();
}

void AnimationManager::BackToMap() {
  engine::Time::timeScale(1.0f);
  SetStatus(GameState::GameOver);
  CloseMenu();
}

void AnimationManager::PlayTutorial() {
  ui::PlayClick();
  SetStatus(GameState::Playing);
}

// --- Small helpers ---

void AnimationManager::TargetCheck(bool check, int n) {
  SetChildActive("Image/TargetCheck" + std::to_string(n), check);
  SetChildActive("Image/TargetUnCheck" + std::to_string(n), !check);
}

void AnimationManager::PlaySoundButton() {
  ui::PlayClick();
}

void AnimationManager::SwishSound() {
  ui::PlaySwish(1);
}

engine::Routine AnimationManager::Close() {
  co_await engine::WaitForSeconds(0.5f);
}
