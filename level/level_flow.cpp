// The level flow: the game status (setting it runs the actions of the new status: music, popups,
// preparing and building the level, the end-of-level routines, storing the result, telling the
// listeners), the switch between map and level screen, the engine's frame (developer keys, the
// Back key, touches), the countdown of timed levels, goals, limits and stars, the flight of a
// collected piece, and the end-of-level bonus. The armed boost is in level_armed_boost.cpp.
//
// Index
//   [SECTION] Game status and the display switch
//   [SECTION] Start of the flow, limit top-ups, countdown
//   [SECTION] Frame: keys, the Back key, touches
//   [SECTION] The armed in-level boost
//   [SECTION] Goals, limits and stars; flight of a collected piece
//   [SECTION] End-of-level bonus
#include "level/level_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "board/ai.h"
#include "board/boost_animation.h"
#include "board/item.h"
#include "board/square.h"
#include "common/gam_state.h"
#include "common/sound_base.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/screen.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/collider2d.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/renderer2d.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/game_state.h"
#include "level/level_listener.h"

namespace prismdrop {

// =============================================================================================
// [SECTION] Game status and the display switch
// =============================================================================================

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
  LevelListeners::Notify(&LevelListener::CheckAdsEvents, value);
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
      if (const int every = LevelListeners::RateEvery(); passLevelCounter_ >= 1 && every >= 1 &&
                                                         passLevelCounter_ % every == 0 &&
                                                         engine::Settings::GetInt("Rated") == 0) {
        LevelListeners::Notify(&LevelListener::ShowRate);
      }
      break;
    case GameState::PrepareGame:
      ++passLevelCounter_;
      PlayMusic(1);
      PrepareGame();
      break;
    case GameState::Playing:
      engine::Time::timeScale(1.f);
      if (AI* hints = AI::THIS.get()) hints->CheckPossibleCombines();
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
      // A won level always earns a star: the map opens the next level only after one.
      stars = std::max(stars, 1);
      if (!LevelListeners::LosesLifeEveryGame()) LevelListeners::Notify(&LevelListener::AddLife, 1);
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
      if (!levelLoaded) {
        // A level that failed its checks is never built: the player is back on the map.
        engine::LogError("LEVEL: Levels/", currentLevel, " did not load; back to the map");
        if (GamState::getState() == GamState::StateNumber("S_GAME"))
          GamState::setState(GamState::StateNumber("S_IDLE"));
        gameStatus(GameState::Map);
        break;
      }
      InitLevel();
      if (limitType == LIMIT::TIME) {
        StopRoutine(timeTickRoutine_);
        timeTickRoutine_ = StartRoutine(TimeTick());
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
    LevelListeners::Notify(&LevelListener::StoreDateOfExit);
    latstMatchColor_ = -1;
    if (cam) cam->orthographicSize = 6.5f;
    AnchorPanel({0.f, 0.f});
    if (aspect == 2.06f && cam) cam->orthographicSize = 7.6f;
    if (aspect == 2.17f) {
      if (cam) cam->orthographicSize = 8.1f;
      AnchorPanel({0.f, -50.f});
    }
    RelayoutCanvas("Canvas");
  } else {
    LevelListeners::Notify(&LevelListener::SetMapCameraX, 0.f);
  }
  LevelListeners::Notify(&LevelListener::EnableMapCamera, enable);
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

// =============================================================================================
// [SECTION] Start of the flow, limit top-ups, countdown
// =============================================================================================

void LevelManager::StartFlow() {
  developerKeys_ = DeveloperKeysWanted();
  gameStatus(GameState::Map);
  passLevelCounter_ = 0;
}

void LevelManager::AddLimit(int moves, int seconds) {
  Limit += limitType == LIMIT::MOVES ? moves : seconds;
}

engine::Routine LevelManager::TimeTick() {
  while (true) {
    if (gameStatus() == GameState::Playing && limitType == LIMIT::TIME) {
      if (Limit > 0) --Limit;
      RequestEndCheck();
    }
    if (gameStatus() == GameState::Map) co_return;
    co_await engine::WaitForSeconds(1.f);
  }
}

// =============================================================================================
// [SECTION] Frame: keys, the Back key, touches
// =============================================================================================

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
  if (developerKeys_) HandleKeys();
  HandleBackKey();
  // Pause, the offer to continue, the end of play and any popup end a drag.
  if (gameStatus() != GameState::Playing || PopupShown()) {
    ReleaseDrag();
    return;
  }
  HandleTouches();
  if (Item* held = dragItem_.get(); held && held->dragThis) held->DragUpdate();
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
    backPressedOverPopup_ = popupShownLastFrame_ || PopupShown();
  if (!engine::Input::GetKeyUp(engine::KeyCode::Escape) || backPressedOverPopup_) return;
  if (gameStatus() == GameState::Playing) {
    if (engine::GameObject* pause = engine::GameObject::Find("CanvasGlobal/MenuPause"))
      pause->SetActive(true);
  } else if (gameStatus() == GameState::Map) {
    engine::Application::Quit();
  }
}

void LevelManager::LateUpdate() {
  popupShownLastFrame_ = PopupShown();
}

void LevelManager::HandleKeys() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::Space)) StartRoutine(NoMatchesCor());
  if (Input::GetKeyDown(KeyCode::W)) gameStatus(GameState::PreWinAnimations);
  if (Input::GetKeyDown(KeyCode::L)) Limit = 1;
  if (Input::GetKeyDown(KeyCode::F2)) {
    engine::Log("Saving items...");
    savedItemColours_.clear();
    for (const ItemRef& slot : GetItems()) savedItemColours_.push_back(slot ? slot->color() : -1);
  }
  if (Input::GetKeyDown(KeyCode::F3)) {
    engine::Log("load items...");
    const auto slots = GetItems();
    for (std::size_t i = 0; i < slots.size() && i < savedItemColours_.size(); ++i)
      if (slots[i] && savedItemColours_[i] >= 0) slots[i]->SetColor(savedItemColours_[i]);
  }
}

void LevelManager::HandleTouches() {
  if (engine::Input::GetMouseButtonDown(0)) TouchDown();
  if (engine::Input::GetMouseButtonUp(0)) {
    if (Item* piece = PieceUnder(GetMousePosition())) {
      piece->dragThis = false;
      piece->switchDirection = {};
    }
    // A finger lifted between pieces, or over another piece, lets go of the held one too; where
    // it was lifted still counts for a swap the last move of the finger made.
    if (Item* held = dragItem_.get(); held && held->dragThis) held->DragUpdate();
    ReleaseDrag();
  }
}

void LevelManager::TouchDown() {
  OnStartPlay.Invoke();
  // A new touch begins a new drag: no piece stays held from an earlier one.
  ReleaseDrag();
  const engine::Vector3 world = GetMousePosition();
  Item* piece = PieceUnder(world);
  // Once the limit is used up no new move starts, until the end of the level is decided.
  if (!piece || DragBlocked() || Limit <= 0 || gameStatus() != GameState::Playing) return;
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
    dragItem_ = piece;
  }
}

void LevelManager::ReleaseDrag() {
  if (Item* held = dragItem_.get()) {
    held->dragThis = false;
    held->switchDirection = {};
  }
  dragItem_.reset();
}

// =============================================================================================
// [SECTION] The armed in-level boost
// =============================================================================================

void LevelManager::ActivatedBoost(BoostType v, engine::Component* icon) {
  if (v == BoostType::None && activatedBoostType_ != BoostType::None &&
      gameStatus() == GameState::Playing)
    LevelListeners::Notify(&LevelListener::SpendBoost, activatedBoostType_);
  activatedBoostType_ = v;
  activatedBoost_ = v == BoostType::None ? nullptr : icon;
  if (v == BoostType::ExtraMoves || v == BoostType::ExtraTime) {
    // The level's limit kind decides what is added, not the boost's kind.
    AddLimit(kBoostExtraMoves, kBoostExtraSeconds);
    ActivatedBoost(BoostType::None);
  }
}

void LevelManager::ClearActivatedBoost() {
  activatedBoost_.reset();
  activatedBoostType_ = BoostType::None;
}

// =============================================================================================
// [SECTION] Goals, limits and stars; flight of a collected piece
// =============================================================================================

namespace {

// The flight path of a collected piece: x reaches the goal at 0.4, y arcs through an extra point
// at 0.2 and reaches the goal at 0.5 (progress units).
constexpr float kFlightXEnd = 0.4f, kFlightYMid = 0.2f, kFlightEnd = 0.5f;
constexpr float kFlightSpin = 1000.f;  // degrees per second about the viewing axis

float Along(float from, float to, float t) {
  return from + (to - from) * std::clamp(t, 0.f, 1.f);
}

}  // namespace

void LevelManager::StartAnimateIngredient(engine::GameObject* item, engine::Vector2 pos) {
  if (!item) return;
  const engine::Vector3 at = item->transform().position();
  engine::GameObject* flyer = engine::GameObject::Create("flyingItem");
  flyer->transform().position({at.x, at.y, 0.f});
  flyer->transform().localScale(item->transform().localScale() * 0.5f);
  auto* picture = flyer->AddComponent<engine::SpriteRenderer>();
  if (auto* source = item->GetComponentInChildren<engine::SpriteRenderer>(true)) {
    picture->sprite = source->sprite;
    picture->size = source->size;
  }
  picture->sortingLayerName = "UI";
  picture->sortingOrder = 1;
  const float arcY = at.y + engine::Random::Range(-2.f, 0.5f);
  const float speed = engine::Random::Range(0.4f, 0.6f);
  StartRoutine(FlyToGoal(flyer, {at.x, at.y}, pos, arcY, speed));
}

engine::Routine LevelManager::FlyToGoal(engine::ObjectRef flyer, engine::Vector2 from,
                                        engine::Vector2 to, float arcY, float speed) {
  ++flightsRunning_;
  const float start = engine::Time::time();
  float progress = 0.f;
  while (progress < kFlightEnd) {
    co_await engine::WaitForFixedUpdate{};
    progress = (engine::Time::time() - start) * speed;
    if (!flyer) continue;
    const float x = Along(from.x, to.x, progress / kFlightXEnd);
    const float y = progress < kFlightYMid
                        ? Along(from.y, arcY, progress / kFlightYMid)
                        : Along(arcY, to.y, (progress - kFlightYMid) / (kFlightEnd - kFlightYMid));
    flyer->transform().position({x, y, 0.f});
    flyer->transform().rotation(flyer->transform().rotation() +
                                kFlightSpin * engine::Time::fixedDeltaTime());
  }
  if (flyer) engine::Destroy(flyer.get());
  --flightsRunning_;
  RequestEndCheck();
}

void LevelManager::CheckWinLose() {
  const bool allDone = std::all_of(targetObject.begin(), targetObject.end(),
                                   [](const TargetObject& goal) { return goal.Done(); });
  if (Limit < 0) Limit = 0;
  // Meeting every goal wins, with moves or seconds left or at the very end of the limit.
  if (allDone) {
    gameStatus(GameState::PreWinAnimations);
  } else if (Limit == 0) {
    gameStatus(GameState::PreFailed);
  }
}

bool LevelManager::BoardQuiet() const {
  return !DragBlocked() && resolutionsRunning_ == 0 && flightsRunning_ == 0 &&
         IsAllDestoyFinished() && IsAllItemsFallDown();
}

void LevelManager::RequestEndCheck() {
  if (gameStatus() != GameState::Playing) return;
  if (BoardQuiet()) {
    CheckWinLose();
  } else if (!endCheckPending_) {
    endCheckPending_ = true;
    StartRoutine(EndCheckWhenQuiet());
  }
}

engine::Routine LevelManager::EndCheckWhenQuiet() {
  // A pause or a reshuffle only delays the check; leaving play drops it.
  const auto waits = [](GameState s) {
    return s == GameState::Playing || s == GameState::Pause || s == GameState::RegenLevel;
  };
  while (waits(gameStatus()) && !(gameStatus() == GameState::Playing && BoardQuiet()))
    co_await engine::NextFrame{};
  endCheckPending_ = false;
  if (gameStatus() == GameState::Playing) CheckWinLose();
}

void LevelManager::CheckStars() {
  const std::array<int, 3> thresholds{star1, star2, star3};
  for (int k = 1; k <= 3; ++k)
    if (Score >= thresholds[static_cast<std::size_t>(k - 1)] && stars < k) stars = k;
  const std::array<engine::ObjectRef*, 3> marks{&star1Anim, &star2Anim, &star3Anim};
  for (std::size_t k = 0; k < 3; ++k) {
    engine::GameObject* mark = marks[k]->get();
    if (!mark || Score < thresholds[k]) continue;
    const bool wasShown = mark->activeSelf();
    mark->SetActive(true);
    if (!wasShown)
      SoundBase::PlayOneShot(SoundBase::Instance ? SoundBase::Instance->getStarIngr : nullptr);
  }
}

void LevelManager::UpdateBar() {
  // A level without a third threshold (0 or below) has reached all of them: the bar is full.
  // Dividing by it would fill the bar with garbage (or fault on an integer division).
  const float fraction = star3 > 0 ? static_cast<float>(Score) / static_cast<float>(star3) : 1.f;
  LevelListeners::Notify(&LevelListener::UpdateScoreBar, std::clamp(fraction, 0.f, 1.f));
}

// =============================================================================================
// [SECTION] End-of-level bonus
// =============================================================================================

namespace {

// Pieces the bonus turns striped at most, and on a timed level.
constexpr int kMaxBonusPieces = 15;
constexpr int kTimedBonusPieces = 8;

// The first special piece or ingredient that is not already on its way out.
Item* FirstExtraItem(const LevelManager& lm) {
  for (const ItemRef& ref : lm.GetAllExtaItems())
    if (Item* piece = ref.get(); piece && !piece->destroying) return piece;
  return nullptr;
}

}  // namespace

engine::Routine LevelManager::PreWinAnimationsCor() {
  ActivateChild("Canvas", "CompleteLabel", true);
  co_await engine::WaitForSeconds(1.f);

  const bool moves = limitType == LIMIT::MOVES;
  const int n = std::clamp(moves ? Limit : kTimedBonusPieces, 0, kMaxBonusPieces);
  const std::vector<ItemRef> chosen = GetRandomItems(n);
  for (const ItemRef& ref : chosen) {
    if (moves) --Limit;
    if (Item* piece = ref.get()) {
      piece->NextType(engine::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                                       : ItemsTypes::HORIZONTAL_STRIPPED);
      piece->ChangeType();
    }
    co_await engine::WaitForSeconds(0.5f);
  }
  if (!chosen.empty()) co_await engine::WaitForSeconds(0.3f);

  // Fire the specials one by one, letting each resolution end before the next.
  while (gameStatus() != GameState::Win) {
    Item* extra = FirstExtraItem(*this);
    if (!extra) break;
    extra->DestroyItem(false, "", false);
    DragBlocked(true);
    co_await engine::WaitForSeconds(0.1f);
    FindMatches();
    co_await engine::WaitForSeconds(1.f);
    while (DragBlocked()) co_await engine::WaitForFixedUpdate{};
  }

  co_await engine::WaitForSeconds(1.f);
  while (true) {
    if (!DragBlocked() && GetMatches(FindSeparating::NONE, 3).empty()) {
      ActivateChild("Canvas", "CompleteLabel", false);
      if (SoundBase* sb = SoundBase::Instance.get(); sb && !sb->complete.empty())
        SoundBase::PlayOneShot(sb->complete[0]);
      ActivateChild("Canvas", "PreCompleteBanner", true);
      co_await engine::WaitForSeconds(3.f);
      break;
    }
    co_await engine::WaitForSeconds(0.2f);
  }
  ActivateChild("Canvas", "PreCompleteBanner", false);
  gameStatus(GameState::Win);
}

}  // namespace prismdrop
