// The game status and the switch between map and level screen. Setting the status is the one
// place where the level flow advances: each assignment runs the actions of the new status (music,
// popups, preparing and building the level, the end-of-level routines, storing the result and
// telling the listeners).
#include <cmath>
#include <string>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/rect_transform.h"
#include "level/game_state.h"
#include "level/level_links.h"
#include "level/level_manager.h"
#include "level/sound_base.h"
#include "session/gam_state.h"

namespace {

// Shows the child `child` of the scene object `root` (a popup or banner); nothing when absent.
void ActivateChild(const char* root, const char* child, bool active = true) {
  if (engine::GameObject* obj = engine::GameObject::Find(std::string(root) + "/" + child))
    obj->SetActive(active);
}

// Stops the music, sets it to loop and plays music clip `index` (0 map, 1 level).
void PlayMusic(std::size_t index) {
  MusicBase* music = MusicBase::Instance.get();
  if (!music || !music->audioSource) return;
  engine::AudioSource& source = *music->audioSource;
  source.Stop();
  source.loop = true;
  if (index < music->music.size()) {
    source.clip = music->music[index];
    source.Play();
  }
}

// Turns a canvas scaler off and on so that its canvas lays out again.
void RelayoutCanvas(const char* path) {
  engine::GameObject* obj = engine::GameObject::Find(path);
  auto* scaler = obj ? obj->GetComponent<engine::CanvasScaler>() : nullptr;
  if (!scaler) return;
  scaler->enabled(false);
  scaler->enabled(true);
}

void AnchorPanel(engine::Vector2 at) {
  engine::GameObject* panel = engine::GameObject::Find("Canvas/Panel");
  if (auto* rect = panel ? panel->GetComponent<engine::RectTransform>() : nullptr)
    rect->anchoredPosition = at;
}

}  // namespace

void LevelManager::gameStatus(GameState value) {
  GameStatus = value;
  // One line per change: what the level flow did is readable from the log alone.
  engine::Log("LEVEL: game status ", GameStateName(value));
  if (LevelLinks::CheckAdsEvents) LevelLinks::CheckAdsEvents(value);
  switch (value) {
    case GameState::Map:
      if (engine::Settings::GetInt("OpenLevelTest") > 0) {
        // The first status is set while the scene is still being built: then the test level
        // opens on the next frame, once the map exists, so that leaving the map hides it.
        if (LevelsMap)
          OpenPendingTestLevel();
        else
          StartRoutine(OpenPendingTestLevelNextFrame());
      } else {
        PlayMusic(0);
        EnableMap(true);
        OnMapState.Invoke();
      }
      if (const int every = LevelLinks::RateEvery(); passLevelCounter >= 1 && every >= 1 &&
                                                     passLevelCounter % every == 0 &&
                                                     engine::Settings::GetInt("Rated") == 0) {
        if (LevelLinks::ShowRate) LevelLinks::ShowRate();
      }
      break;
    case GameState::PrepareGame:
      ++passLevelCounter;
      PlayMusic(1);
      PrepareGame();
      break;
    case GameState::Playing:
      engine::Time::timeScale(1.f);
      if (checkPossibleCombines) checkPossibleCombines();
      break;
    case GameState::GameOver:
      ActivateChild("CanvasGlobal", "MenuFailed");
      OnLose.Invoke();
      break;
    case GameState::Pause:
      engine::Time::timeScale(0.f);
      break;
    case GameState::PreWinAnimations:
      StartRoutine(PreWinAnimationsCor());
      break;
    case GameState::Win: {
      if (!LevelLinks::LosingLifeEveryGame() && LevelLinks::AddLife) LevelLinks::AddLife(1);
      OnMenuComplete.Invoke();
      const std::string starsKey = GamState::GetLevelKey(currentLevel);
      if (engine::Settings::GetInt(starsKey) < stars) engine::Settings::SetInt(starsKey, stars);
      const std::string scoreKey = GamState::GetScoreKey(currentLevel);
      if (Score > engine::Settings::GetInt(scoreKey)) engine::Settings::SetInt(scoreKey, Score);
      GamState::nextState();
      ActivateChild("CanvasGlobal", "MenuComplete");
      if (SoundBase* sb = SoundBase::Instance.get(); sb && sb->complete.size() > 1)
        SoundBase::PlayOneShot(sb->complete[1]);
      OnWin.Invoke();
      break;
    }
    case GameState::WaitForPopup:
      InitLevel();
      if (limitType == LIMIT::TIME) {
        StopRoutine(timeTickRoutine);
        timeTickRoutine = StartRoutine(TimeTick());
      }
      OnLevelLoaded.Invoke();
      break;
    case GameState::PreFailed:
      ActivateChild("CanvasGlobal", "PreFailed");
      break;
    default:
      break;
  }
}

void LevelManager::OpenPendingTestLevel() {
  gameStatus(GameState::PrepareGame);
  engine::Settings::SetInt("OpenLevelTest", 0);
  engine::Settings::Save();
}

engine::Routine LevelManager::OpenPendingTestLevelNextFrame() {
  co_await engine::NextFrame{};
  if (gameStatus() == GameState::Map && engine::Settings::GetInt("OpenLevelTest") > 0)
    OpenPendingTestLevel();
}

void LevelManager::MenuPlayEvent() {
  OnMenuPlay.Invoke();
}

void LevelManager::EnableMap(bool enable) {
  engine::Camera* cam = engine::Camera::main();
  if (cam) cam->orthographicSize = 5.3f;
  const float aspect = std::round(static_cast<float>(engine::Screen::height()) /
                                  static_cast<float>(engine::Screen::width()) * 100.f) /
                       100.f;
  RelayoutCanvas("CanvasGlobal");
  if (!enable) {
    if (LevelLinks::StoreDateOfExit) LevelLinks::StoreDateOfExit();
    latstMatchColor = -1;
    if (cam) cam->orthographicSize = 6.5f;
    AnchorPanel({0.f, 0.f});
    if (aspect == 2.06f && cam) cam->orthographicSize = 7.6f;
    if (aspect == 2.17f) {
      if (cam) cam->orthographicSize = 8.1f;
      AnchorPanel({0.f, -50.f});
    }
    RelayoutCanvas("Canvas");
  } else if (LevelLinks::SetMapCameraX) {
    LevelLinks::SetMapCameraX(0.f);
  }
  if (LevelLinks::EnableMapCamera) LevelLinks::EnableMapCamera(enable);
  if (LevelsMap) {
    LevelsMap->SetActive(!enable);
    LevelsMap->SetActive(enable);
  }
  if (Level) Level->SetActive(!enable);
  if (!enable) {
    if (cam) cam->transform().position({0.f, 0.f, -10.f});
  } else if (GameField) {
    GameField->SetActive(false);
  }
  // Every cell and piece of the previous level goes; each level builds a fresh board.
  if (GameField) {
    for (engine::Transform* child : GameField->transform().children())
      engine::Destroy(&child->gameObject());
  }
  squaresArray.assign(squaresArray.size(), SquareRef{});
}
