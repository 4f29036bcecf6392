// The game status and the switch between map and level screen. Setting the status runs the
// actions of the board's own steps: preparing a level, building it once the pre-play popup has
// played, and normal game speed when play begins. The other statuses' actions (music, popups,
// result storage) belong to the level flow.
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "level/level_manager.h"

void LevelManager::gameStatus(GameState value) {
  GameStatus = value;
  switch (value) {
    case GameState::PrepareGame:
      PrepareGame();
      break;
    case GameState::Playing:
      engine::Time::timeScale(1.f);
      break;
    case GameState::WaitForPopup:
      InitLevel();
      OnLevelLoaded.Invoke();
      break;
    default:
      break;
  }
}

void LevelManager::EnableMap(bool enable) {
  if (LevelsMap) {
    LevelsMap->SetActive(!enable);
    LevelsMap->SetActive(enable);
  }
  if (Level) Level->SetActive(!enable);
  if (!enable) {
    if (engine::Camera* cam = engine::Camera::main()) cam->transform().position({0.f, 0.f, -10.f});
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
