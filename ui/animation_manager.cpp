// AnimationManager: opening and closing panels, and the buttons that move the level flow.
#include "ui/animation_manager.h"

#include <array>
#include <cstdint>
#include <optional>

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
#include "ui/level_start.h"
#include "ui/restart_level.h"
#include "ui/ui_sounds.h"

namespace prismdrop {

namespace {

// The popups live in the scene of the level engine, which the scene makes first.
LevelManager& Engine() {
  return LevelManager::Get();
}

void SetStatus(GameState status) {
  Engine().gameStatus(status);
}

bool StatusIs(GameState status) {
  return Engine().gameStatus() == status;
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
  static constexpr std::array<std::string_view, 10> kPanels = {
      "MenuPlay",  "Settings", "BoostInfo", "GemsShop",    "LiveShop",
      "BoostShop", "Reward",   "Tutorial",  "PrivacyPage", "BoostOffer"};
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
  // A level whose file does not load is never offered: the popup does not open (a notice says
  // why).
  if (Is("MenuPlay") && !ChosenLevelLoads()) {
    gameObject().SetActive(false);
    return;
  }
  if (PlayOnShow) ui::PlaySwish(0);
  if (Is("MenuPlay")) ShowStoredStars();
  if (Is("PreFailed")) OpenContinueOffer();
  if (Is("Settings") || Is("MenuPause")) ShowSwitchStates();
  // "Rate us" is offered only when the game has a store page to open.
  if (Is("Settings"))
    SetChildActive("Image/Rate", InitScript::Instance && !InitScript::Instance->RateURL.empty());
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
    if (InitScript::Instance) rewarded->SetEnabled();  // else the button checks when it shows
  }
  video->SetActive(false);
}

void AnimationManager::Update() {
  if (!ClosesOnEscape(name())) return;
  // Only the top-most panel answers the key (how to play or a boost's words over the level
  // popup): the one beneath stays open for the next press.
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) escapeOnTop_ = !CoveredByAnotherPanel();
  if (engine::Input::GetKeyUp(engine::KeyCode::Escape) && escapeOnTop_) {
    escapeOnTop_ = false;
    CloseMenu();
  }
}

bool AnimationManager::CoveredByAnotherPanel() const {
  const engine::GameObject* parent = gameObject().parent();
  if (!parent) return false;
  bool after = false;
  for (const engine::Transform* sibling : parent->transform().children()) {
    if (&sibling->gameObject() == &gameObject()) {
      after = true;
    } else if (after && sibling->gameObject().activeSelf()) {
      return true;
    }
  }
  return false;
}

bool AnimationManager::AnotherPanelOpen() const {
  const engine::GameObject* popups = engine::GameObject::Find("CanvasGlobal");
  if (!popups) return false;
  for (const engine::Transform* child : popups->transform().children()) {
    if (&child->gameObject() != &gameObject() && child->gameObject().activeSelf()) return true;
  }
  return false;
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

namespace {

// The result of the level just won, as the complete popup shows it.
struct WonLevel {
  uint32_t level = 0, score = 0, stars = 0;
};

WonLevel ShownResult() {
  WonLevel won;
  if (engine::GameObject* label = engine::GameObject::Find("CompleteLevel")) {
    if (auto* counter = label->GetComponent<Counter_>())
      won.level = static_cast<uint32_t>(counter->completeNum);
  }
  won.score = static_cast<uint32_t>(LevelManager::Score);
  won.stars = static_cast<uint32_t>(Engine().stars);
  return won;
}

// Leaving the complete popup: to the map, with the next level's popup when the map has one.
void LeaveWonLevel() {
  LevelManager& lm = Engine();
  lm.gameStatus(GameState::Map);
  engine::Settings::SetInt("OpenLevel", lm.currentLevel + 1);
  engine::Settings::Save();
  lm.LoadLevel();
  // After the last level of the map there is no popup to open.
  if (lm.currentLevel <= LevelButtonCount()) ShowGlobalPanel("MenuPlay");
}

}  // namespace

// Every way out of a level's end popup leads back to the map with the session idle, so that
// the map's levels and main buttons work again: the complete popup (Next or its X) reports the
// result, which moves the session from S_RESULT to S_IDLE; the failed popup gives the level up.
// Closing the pause popup resumes play as its Play button does.
void AnimationManager::CloseMenu() {
  ui::PlayClick();
  if (Is("MenuPreGameOver")) ShowGameOver();
  std::optional<WonLevel> won;
  if (Is("MenuComplete")) {
    if (SessionIn("S_RESULT")) won = ShownResult();
    LeaveWonLevel();
  }
  if (Is("MenuFailed")) {
    SetStatus(GameState::Map);
    GamState::setState(GamState::StateNumber("S_IDLE"));
  }
  if (engine::SceneManager::activeSceneName() == "game" && StatusIs(GameState::Pause))
    SetStatus(GameState::Playing);
  ui::PlaySwish(1);
  gameObject().SetActive(false);
  SetChildActive("Image/Video", true);
  // Back to idle once the last menu closes: a panel opened over another (how to play over the
  // settings) returns to the one beneath, still a menu.
  if (SessionIn("S_MENU") && !AnotherPanelOpen()) GamState::nextState();
  // Last, since a failing report raises the server's error after the session has moved on.
  if (won) GamState::checkResult(won->level, won->score, won->stars);
}

// --- Level flow buttons ---

void AnimationManager::Play() {
  ui::PlayClick();
  if (Is("MenuPreGameOver")) {
    BuyGems();
  } else if (Is("MenuFailed")) {
    CloseMenu();  // back to the map, the level given up
  } else if (Is("MenuPlay")) {
    if (!SessionIn("S_IDLE")) return;
    engine::Log("play lase life : ", InitScript::lifes());
    switch (StartChosenLevel()) {
      case LevelStart::Started:
      case LevelStart::Unplayable:
        CloseMenu();
        break;
      case LevelStart::NoLife:
        BuyLifeShop();
        break;
    }
  } else if (Is("MenuPause")) {
    CloseMenu();  // resumes play
  }
}

// Closing the popup reports the result and leaves for the map and the next level's popup. Only
// the complete popup moves on: how to play's pager has a Next of its own on the same panel, and
// its button's message reaches this handler too.
void AnimationManager::Next() {
  if (!Is("MenuComplete")) return;
  ui::PlayClick();
  CloseMenu();
}

// The scene is loaded again and the same level starts afresh (RestartLevel). Game time runs
// again first: "again" is pressed on the pause popup too, where it stands still.
void AnimationManager::Again() {
  engine::Time::timeScale(1.0f);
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

}  // namespace prismdrop
