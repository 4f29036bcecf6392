// The level engine's frame: developer keys, the back key, and touches. A touch-down while playing
// either fires the armed bomb or colour-change boost on the touched piece or picks the piece up;
// the held piece follows the finger until its swap starts; a touch-up lets go.
#include "board/boost_animation.h"
#include "board/item.h"
#include "board/square.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/settings.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/collider2d.h"
#include "engine/graphics/renderer2d.h"
#include "level/level_manager.h"
#include "level/sound_base.h"

namespace {

// The piece under a screen point, or none.
Item* PieceUnder(engine::Vector3 world) {
  engine::Collider2D* hit = engine::Physics2D::OverlapPoint({world.x, world.y});
  return hit ? hit->gameObject().GetComponent<Item>() : nullptr;
}

// Creates the effect object of a board boost on `piece`; when the effect cannot be made, the
// boost acts at once so that the board is not left blocked.
void SpawnBoostEffect(const char* prefab, BoostType boost, Item& piece) {
  Square* cell = piece.square.get();
  engine::GameObject* effect =
      engine::Instantiate(prefab, piece.transform().position(), piece.transform().rotation());
  auto* anim = effect ? effect->GetComponent<BoostAnimation>() : nullptr;
  if (!anim) {
    if (effect) engine::Destroy(effect);
    engine::LogWarning("LEVEL: no boost effect ", prefab, "; the boost acts at once");
    BoostAnimation::Apply(boost, cell);
    return;
  }
  for (engine::Renderer2D* r : effect->GetComponentsInChildren<engine::Renderer2D>(true))
    r->sortingOrder = 4;
  anim->square = cell;
}

}  // namespace

engine::Vector3 LevelManager::GetMousePosition() {
  const engine::Vector2 screen = engine::Input::mousePosition();
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return {screen.x, screen.y, 0.f};
  return cam->ScreenToWorldPoint({screen.x, screen.y, 0.f});
}

bool LevelManager::DeveloperKeysWanted() {
#ifndef NDEBUG
  return true;
#else
  return engine::Settings::GetInt("DeveloperKeys") == 1;
#endif
}

void LevelManager::Update() {
  if (developerKeys) HandleKeys();
  HandleBackKey();
  if (gameStatus() != GameState::Playing) return;
  HandleTouches();
  if (Item* held = dragItem.get(); held && held->dragThis) held->DragUpdate();
}

bool LevelManager::PopupShown() {
  engine::GameObject* popups = engine::GameObject::Find("CanvasGlobal");
  if (!popups) return false;
  for (engine::Transform* child : popups->transform().children())
    if (child->gameObject().activeSelf()) return true;
  return false;
}

void LevelManager::HandleBackKey() {
  // A popup may have closed on this very press before this update ran, so the popups open at the
  // end of the last frame count too.
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape))
    backPressedOverPopup = popupShownLastFrame || PopupShown();
  if (!engine::Input::GetKeyUp(engine::KeyCode::Escape) || backPressedOverPopup) return;
  if (gameStatus() == GameState::Playing) {
    if (engine::GameObject* pause = engine::GameObject::Find("CanvasGlobal/MenuPause"))
      pause->SetActive(true);
  } else if (gameStatus() == GameState::Map) {
    engine::Application::Quit();
  }
}

void LevelManager::LateUpdate() {
  popupShownLastFrame = PopupShown();
}

void LevelManager::HandleKeys() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::Space)) StartRoutine(NoMatchesCor());
  if (Input::GetKeyDown(KeyCode::W)) gameStatus(GameState::PreWinAnimations);
  if (Input::GetKeyDown(KeyCode::L)) Limit = 1;
  if (Input::GetKeyDown(KeyCode::F2)) {
    engine::Log("Saving items...");
    savedItemColours.clear();
    for (const ItemRef& slot : GetItems()) savedItemColours.push_back(slot ? slot->color() : -1);
  }
  if (Input::GetKeyDown(KeyCode::F3)) {
    engine::Log("load items...");
    const auto slots = GetItems();
    for (std::size_t i = 0; i < slots.size() && i < savedItemColours.size(); ++i)
      if (slots[i] && savedItemColours[i] >= 0) slots[i]->SetColor(savedItemColours[i]);
  }
}

void LevelManager::HandleTouches() {
  if (engine::Input::GetMouseButtonDown(0)) {
    OnStartPlay.Invoke();
    const engine::Vector3 world = GetMousePosition();
    Item* piece = PieceUnder(world);
    if (!piece || DragBlocked() || gameStatus() != GameState::Playing) return;
    const ItemsTypes kind = piece->currentType;
    SoundBase* sounds = SoundBase::Instance.get();
    if (ActivatedBoost() == BoostType::Bomb && kind != ItemsTypes::BOMB &&
        kind != ItemsTypes::INGREDIENT) {
      SoundBase::PlayOneShot(sounds ? sounds->boostBomb : nullptr);
      DragBlocked(true);
      ActivatedBoost(BoostType::None);
      SpawnBoostEffect("Prefabs/Effects/bomb", BoostType::Bomb, *piece);
    } else if (ActivatedBoost() == BoostType::Random_color && kind != ItemsTypes::BOMB) {
      SoundBase::PlayOneShot(sounds ? sounds->boostColorReplace : nullptr);
      DragBlocked(true);
      ActivatedBoost(BoostType::None);
      SpawnBoostEffect("Prefabs/Effects/random_color_item", BoostType::Random_color, *piece);
    } else if (piece->square && piece->square->type != SquareTypes::WIREBLOCK) {
      piece->dragThis = true;
      piece->mousePos = world;
      piece->deltaPos = {};
      dragItem = piece;
    }
  }
  if (engine::Input::GetMouseButtonUp(0)) {
    if (Item* piece = PieceUnder(GetMousePosition())) {
      piece->dragThis = false;
      piece->switchDirection = {};
    }
  }
}
