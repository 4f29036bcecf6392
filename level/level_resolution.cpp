// The resolution of the board: after a swap, an effect or the end-of-level bonus, lines are found
// and destroyed, pieces fall and new ones drop in, cycle after cycle until the board is quiet.
// Also the helpers the special pieces use, the reshuffle of a board on which no move is left,
// and the visible effects the level engine owns (explosion pool, stripe flash, score texts,
// praise words).
//
// Index
//   [SECTION] Resolution cycle, special-piece helpers, no move left
//   [SECTION] Falling and refill, board-state queries, end of a resolution
//   [SECTION] Effects: explosion pool, stripe flash, score texts, praise words, scene fields
#include "level/level_manager.h"

#include <algorithm>
#include <string>

#include "board/ai.h"
#include "board/combine_manager.h"
#include "board/item.h"
#include "board/square.h"
#include "common/sound_base.h"
#include "engine/core/animator.h"
#include "engine/core/field_reader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"

namespace prismdrop {

// =============================================================================================
// [SECTION] Resolution cycle, special-piece helpers, no move left
// =============================================================================================

namespace {
// Pause between the destruction of two special pieces of one combination (seconds).
constexpr float kSpecialPause = 0.1f;
// Pause after a swap that earned a special piece, while it is being made.
constexpr float kSpecialMakePause = 0.5f;
// Pause between two columns of the double colour-bomb sweep.
constexpr float kSweepPause = 0.3f;
// Cycles with a combination in one resolution from which a praise word is shown.
constexpr int kComboForPraise = 3;

// Counts a running resolution for as long as it lives (also when its routine is ended early).
class ResolutionCount {
 public:
  explicit ResolutionCount(int& count) : count_(count) { ++count_; }
  ~ResolutionCount() { Release(); }
  ResolutionCount(const ResolutionCount&) = delete;
  ResolutionCount& operator=(const ResolutionCount&) = delete;
  // The resolution is over (before its routine ends).
  void Release() {
    if (counted_) --count_;
    counted_ = false;
  }

 private:
  int& count_;
  bool counted_ = true;
};
}  // namespace

void LevelManager::FindMatches() {
  if (!combineManager_) combineManager_ = std::make_shared<CombineManager>();
  StartRoutine(FallingDown());
}

engine::Routine LevelManager::FindMatchDelay() {
  co_await engine::WaitForSeconds(0.2f);
  FindMatches();
}

engine::Routine LevelManager::FallingDown() {
  ResolutionCount running(resolutionsRunning_);
  bool nearEmptySquareDetected = false;
  int combo = 0;
  if (AI* hints = AI::THIS.get()) hints->allowShowTip = false;
  for (const ItemRef& ref : GetItems())
    if (Item* piece = ref.get()) piece->StopIdleAnim();
  co_await engine::WaitForSeconds(0.1f);
  while (true) {
    combinedItems_.clear();
    combinedItems_ = combineManager_->GetCombine();
    if (!combinedItems_.empty()) ++combo;
    // A copy: the list is shared with any other resolution running at the same time, and this
    // loop pauses at special pieces.
    const auto combinations = combinedItems_;
    for (const auto& combination : combinations) {
      for (const ItemRef& ref : combination) {
        Item* piece = ref.get();
        if (!piece) continue;
        if (piece->currentType != ItemsTypes::NONE) {
          co_await engine::WaitForSeconds(kSpecialPause);
          piece = ref.get();
          if (!piece) continue;
        }
        latstMatchColor_ = piece->color();
        piece->DestroyItem(true, "", false);
      }
    }
    // Pieces queued between cycles; the list may grow while they go (an effect queues more).
    std::vector<ItemRef> queued;
    queued.swap(destroyAnyway_);
    for (const ItemRef& ref : queued)
      if (Item* piece = ref.get()) piece->DestroyItem(true, "", true);
    if (lastDraggedItem_) {
      if (lastDraggedItem_->NextType() != ItemsTypes::NONE)
        co_await engine::WaitForSeconds(kSpecialMakePause);
      lastDraggedItem_.reset();
    }
    co_await FallingPhase(nearEmptySquareDetected);
    if (!destroyAnyway_.empty()) nearEmptySquareDetected = true;
    if (!GetMatches(FindSeparating::NONE, 3).empty() || nearEmptySquareDetected) {
      co_await engine::WaitForSeconds(0.1f);
      continue;
    }
    break;
  }
  RemoveStrayItems();
  if (!thrivingBlockDestroyed) GrowThriving();
  thrivingBlockDestroyed = false;
  if (combo >= kComboForPraise && gameStatus() == GameState::Playing) {
    ShowGratzWord();
    combo = 0;
  }
  latstMatchColor_ = -1;
  CheckItemsPositions();
  DragBlocked(false);
  // This resolution is over: the end of the level is decided now if nothing else moves.
  running.Release();
  if (gameStatus() == GameState::Playing) RequestEndCheck();
  if (gameStatus() == GameState::Playing)
    if (AI* hints = AI::THIS.get()) hints->CheckPossibleCombines();
}

// --- Helpers of the special pieces ---

void LevelManager::SetTypeByColor(int p, ItemsTypes nextType) {
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    Item* piece = obj->GetComponent<Item>();
    if (!piece || piece->color() != p) continue;
    ItemsTypes type = nextType;
    if (type == ItemsTypes::VERTICAL_STRIPPED || type == ItemsTypes::HORIZONTAL_STRIPPED)
      type = engine::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                              : ItemsTypes::HORIZONTAL_STRIPPED;
    piece->NextType(type);
    piece->ChangeType();
    if (nextType == ItemsTypes::NONE) destroyAnyway_.push_back(piece);
  }
}

namespace {
// One sweep of the double colour bomb: every piece of each column in turn, a pause between
// columns; the sweep with more columns resolves the board when it ends.
engine::Routine Sweep(LevelManager& lm, std::vector<int> columns, bool resolves) {
  for (int col : columns) {
    for (const ItemRef& ref : lm.GetColumn(col))
      if (Item* piece = ref.get()) piece->DestroyItem(true, "", true);
    co_await engine::WaitForSeconds(kSweepPause);
  }
  if (resolves) lm.FindMatches();
}
}  // namespace

void LevelManager::DestroyDoubleBomb(int col) {
  std::vector<int> forward, backward;
  for (int c = std::max(col, 0); c < maxCols; ++c) forward.push_back(c);
  for (int c = std::min(col, maxCols) - 1; c >= 0; --c) backward.push_back(c);
  const bool forwardResolves = col <= maxCols - 1 - col;
  StartRoutine(Sweep(*this, std::move(forward), forwardResolves));
  StartRoutine(Sweep(*this, std::move(backward), !forwardResolves));
}

// --- No move left ---

void LevelManager::NoMatches() {
  StartRoutine(NoMatchesCor());
}

void LevelManager::ResetReshuffleCount() {
  reshuffles_ = 0;
  reshuffleMoveID_ = moveID;
}

engine::Routine LevelManager::NoMatchesCor() {
  if (gameStatus() != GameState::Playing) co_return;
  // Reshuffles in a row with no move between them: a board that no move can change (pieces that
  // can never be swapped into a line) would be reshuffled for ever; it ends the level instead.
  if (moveID != reshuffleMoveID_) ResetReshuffleCount();
  if (++reshuffles_ > kMaxReshuffles) {
    engine::LogWarning("LEVEL: Levels/", currentLevel, ": no move after ", kMaxReshuffles,
                       " reshuffles in a row; the level ends as failed");
    ResetReshuffleCount();
    gameStatus(GameState::GameOver);
    co_return;
  }
  if (SoundBase* bank = SoundBase::Instance.get()) SoundBase::PlayOneShot(bank->noMatch);
  if (engine::GameObject* banner = engine::GameObject::Find("Canvas/NoMoreMatches"))
    banner->SetActive(true);
  else
    engine::LogWarning("LEVEL: no banner Canvas/NoMoreMatches to tell that no move is left");
  gameStatus(GameState::RegenLevel);
  co_await engine::WaitForSeconds(1.0f);
  ReGenLevel();
}

// =============================================================================================
// [SECTION] Falling and refill, board-state queries, end of a resolution
// =============================================================================================

namespace {
// Gravity passes per cycle: each pass moves a whole stack one cell down, so a piece can drop
// this many cells. The level loader refuses boards taller than this allows.
constexpr int kGravityPasses = 20;
// Poll interval of every wait of the falling phase (seconds).
constexpr float kPoll = 0.1f;

Item* PieceOf(engine::GameObject* obj) {
  return obj ? obj->GetComponent<Item>() : nullptr;
}

// Calls fn(cell) for every existing non-hole cell holding a piece: columns left to right, rows
// from the bottom up.
template <class F>
void ForPiecesBottomUp(const LevelManager& lm, F&& fn) {
  for (int col = 0; col < lm.maxCols; ++col) {
    for (int row = lm.maxRows - 1; row >= 0; --row) {
      Square* cell = lm.GetSquare(col, row, false);
      if (cell && !cell->IsNone() && cell->item) fn(*cell);
    }
  }
}
}  // namespace

engine::Routine LevelManager::FallingPhase(bool& nearEmptySquareDetected) {
  while (!IsAllDestoyFinished()) co_await engine::WaitForSeconds(kPoll);
  for (int pass = 0; pass < kGravityPasses; ++pass) {
    for (int col = 0; col < maxCols; ++col) {
      for (int row = maxRows - 1; row >= 0; --row)
        if (Square* cell = GetSquare(col, row, false)) cell->FallOut();
    }
  }
  if (!nearEmptySquareDetected) co_await engine::WaitForSeconds(0.2f);
  CheckIngredient();
  ForPiecesBottomUp(*this, [](Square& cell) { cell.item->StartFalling(); });
  co_await engine::WaitForSeconds(0.2f);
  GenerateNewItems(true);
  StartRoutine(RegenMatches(true));
  co_await engine::WaitForSeconds(kPoll);
  while (!IsAllItemsFallDown()) co_await engine::WaitForSeconds(kPoll);
  nearEmptySquareDetected = false;
  ForPiecesBottomUp(*this, [&](Square& cell) {
    if (cell.item->GetNearEmptySquares()) nearEmptySquareDetected = true;
  });
  while (!IsAllItemsFallDown()) co_await engine::WaitForSeconds(kPoll);
}

// --- Board-state queries ---

bool LevelManager::IsAllDestoyFinished() const {
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    const Item* piece = PieceOf(obj);
    if (piece && piece->destroying && !piece->animationFinished) return false;
  }
  return true;
}

bool LevelManager::IsAllItemsFallDown() const {
  if (gameStatus() == GameState::PreWinAnimations) return true;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    const Item* piece = PieceOf(obj);
    if (piece && piece->falling) return false;
  }
  return true;
}

bool LevelManager::IsIngredientFalling() const {
  if (gameStatus() == GameState::PreWinAnimations) return true;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    const Item* piece = PieceOf(obj);
    if (piece && piece->falling && piece->currentType == ItemsTypes::INGREDIENT) return true;
  }
  return false;
}

std::vector<Square*> LevelManager::GetBottomRow() const {
  std::vector<Square*> out;
  for (int col = 0; col < maxCols; ++col) {
    for (int row = maxRows - 1; row >= 0; --row) {
      Square* cell = GetSquare(col, row, true);
      if (cell && cell->type != SquareTypes::NONE) {
        out.push_back(cell);
        break;
      }
    }
  }
  return out;
}

std::vector<ItemRef> LevelManager::GetAllExtaItems() const {
  std::vector<ItemRef> out;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    Item* piece = PieceOf(obj);
    if (piece && piece->currentType != ItemsTypes::NONE) out.push_back(piece);
  }
  return out;
}

void LevelManager::CheckIngredient() {
  for (Square* cell : GetBottomRow()) {
    Item* piece = cell->item.get();
    if (piece && piece->currentType == ItemsTypes::INGREDIENT) destroyAnyway_.push_back(piece);
  }
}

void LevelManager::CheckItemsPositions() {
  for (const ItemRef& ref : GetItems()) {
    Item* piece = ref.get();
    if (piece && piece->square)
      piece->transform().position(piece->square->Position() +
                                  engine::Vector3{0.f, 0.f, -Item::kInFront});
  }
}

// --- End of a resolution ---

void LevelManager::RemoveStrayItems() {
  for (const ItemRef& ref : GetItems()) {
    Item* piece = ref.get();
    if (piece && (!piece->square || piece->square->item.get() != piece))
      engine::Destroy(&piece->gameObject());
  }
}

void LevelManager::GrowThriving() {
  for (int col = 0; col < maxCols; ++col) {
    for (int row = maxRows - 1; row >= 0; --row) {
      Square* cell = GetSquare(col, row, false);
      if (!cell || cell->type != SquareTypes::THRIVING) continue;
      for (Square* n : cell->GetAllNeghbors()) {
        Item* piece = n->item.get();
        if (!n->CanGoInto() || n->type != SquareTypes::EMPTY || !piece ||
            piece->currentType != ItemsTypes::NONE)
          continue;
        CreateObstacles(n->col, n->row, &n->gameObject(), SquareTypes::THRIVING);
        return;
      }
    }
  }
}

// =============================================================================================
// [SECTION] Effects: explosion pool, stripe flash, score texts, praise words, scene fields
// =============================================================================================

namespace {
// How long a pooled explosion stays shown, a stripe flash and a score text live (seconds).
constexpr float kExplShown = 1.0f;
constexpr float kStripeLifetime = 1.0f;
constexpr float kScoreLifetime = 0.3f;
// A praise word stays this long before it hides again.
constexpr float kGratzShown = 1.4f;
// The colour value of a pooled explosion at rest.
constexpr int kExplRestColor = 10;

// Hides a shown explosion after kExplShown: its animation stops and its colour value rests.
engine::Routine HideDelayed(engine::ObjectRef expl) {
  co_await engine::WaitForSeconds(kExplShown);
  engine::GameObject* obj = expl.get();
  if (!obj) co_return;
  if (auto* a = obj->GetComponent<engine::Animator>()) {
    a->SetTrigger("stop");
    a->SetInteger("color", kExplRestColor);
  }
  obj->SetActive(false);
}

// Puts a canvas element at a world position. The canvas lays its elements out by their anchored
// position, so that is set too.
void PlaceOnCanvas(engine::GameObject& element, engine::Vector3 pos) {
  element.transform().position(pos);
  if (auto* rect = element.GetComponent<engine::RectTransform>()) {
    const engine::Vector3 local = element.transform().localPosition();
    rect->anchoredPosition = {local.x, local.y};
  }
}

engine::Routine HideAfter(engine::ObjectRef word, float seconds) {
  co_await engine::WaitForSeconds(seconds);
  if (engine::GameObject* obj = word.get()) obj->SetActive(false);
}
}  // namespace

// --- Explosion pool ---

void LevelManager::CreateExplPool() {
  if (!itemExplPool_.empty() || itemExplPrefab.empty()) return;
  for (int i = 0; i < kExplPoolSize; ++i) {
    engine::GameObject* expl = engine::Instantiate(itemExplPrefab, &gameObject());
    if (!expl) break;  // logged by the loader
    expl->SetActive(false);
    itemExplPool_.push_back(expl);
  }
}

engine::GameObject* LevelManager::GetExplFromPool() {
  for (const engine::ObjectRef& ref : itemExplPool_) {
    engine::GameObject* expl = ref.get();
    if (!expl || expl->activeSelf()) continue;
    expl->SetActive(true);
    StartRoutine(HideDelayed(ref));
    return expl;
  }
  return nullptr;
}

// --- Stripe flash ---

void LevelManager::StrippedShow(engine::GameObject* obj, bool horrizontal) {
  if (!obj || stripesEffect.empty()) return;
  engine::GameObject* flash =
      engine::Instantiate(stripesEffect, obj->transform().position(), horrizontal ? 0.f : 90.f);
  if (flash) engine::Destroy(flash, kStripeLifetime);
}

// --- Score texts ---

void LevelManager::ShowPopupScore(int value, engine::Vector3 pos, int color) {
  if (!showPopupScores || popupScore.empty()) return;
  engine::GameObject* canvas = engine::GameObject::Find("CanvasScore");
  engine::GameObject* popup = engine::Instantiate(popupScore, canvas);
  if (!popup) return;
  PlaceOnCanvas(*popup, pos);
  popup->transform().localScale(popup->transform().localScale() * (1.f / 1.5f));
  if (auto* text = popup->GetComponentInChildren<engine::Text>(true)) {
    text->text = std::to_string(value);
    if (color <= static_cast<int>(scoresColors.size()) - 1) {
      const auto c = static_cast<std::size_t>(std::max(color, 0));
      text->color(scoresColors[c]);
      if (c < scoresColorsOutline.size()) text->outlineColor = scoresColorsOutline[c];
    }
  }
  engine::Destroy(popup, kScoreLifetime);
}

// --- Praise words ---

void LevelManager::ShowGratzWord() {
  if (gratzWords.empty()) return;
  const engine::ObjectRef& ref = gratzWords[static_cast<std::size_t>(
      engine::Random::Range(0, static_cast<int>(gratzWords.size())))];
  engine::GameObject* word = ref.get();
  if (!word) return;
  word->SetActive(false);  // a word already showing starts over
  if (GameField) {
    // Centred on the board.
    const engine::Vector3 centre =
        CellLocalPosition(0, 0) * 0.5f + CellLocalPosition(maxCols - 1, maxRows - 1) * 0.5f;
    const engine::Vector3 origin = GameField->transform().position();
    PlaceOnCanvas(*word, {origin.x + centre.x, origin.y + centre.y, origin.z - 1.f});
  }
  word->SetActive(true);
  StartRoutine(HideAfter(ref, kGratzShown));
}

// --- Scene fields ---

void ReadResolutionFields(LevelManager& lm, engine::FieldReader& f) {
  f.Read("showPopupScores", lm.showPopupScores);
  f.Read("popupScore", lm.popupScore);
  f.Read("scoresColors", lm.scoresColors);
  f.Read("scoresColorsOutline", lm.scoresColorsOutline);
  f.Read("stripesEffect", lm.stripesEffect);
  f.Read("itemExplPrefab", lm.itemExplPrefab);
  f.Read("gratzWords", lm.gratzWords);
}

}  // namespace prismdrop
