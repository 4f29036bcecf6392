// The level engine's own part: its creation and the fields the scene sets, reading a level (the
// "OpenLevel" setting, the level text through the pure parser, the target list), building the
// board (cells with block and obstacle layers in a chequer of two backgrounds, the border, the
// slide-in), filling it (the first fill, the reshuffle, the recolouring of ready-made lines),
// the board lookups and the score and goal reports of destroyed pieces.
//
// Index
//   [SECTION] Creation and scene data
//   [SECTION] Level files
//   [SECTION] Board set-up: preparation, cells, border, slide-in
//   [SECTION] Filling: first fill, reshuffle, pre-level boosts, run search
//   [SECTION] Lookups: cells, rows, columns, blocks, positions
//   [SECTION] Score and goal reports
#include "level/level_manager.h"

#include <algorithm>
#include <cmath>

#include "board/combine_manager.h"
#include "board/item.h"
#include "board/square.h"
#include "engine/core/animator.h"
#include "engine/core/field_reader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/settings.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/board_outline.h"
#include "level/game_field_anim.h"
#include "level/level_checks.h"
#include "level/level_file.h"
#include "level/level_listener.h"
#include "level/target_list.h"

namespace prismdrop {

// =============================================================================================
// [SECTION] Creation and scene data
// =============================================================================================

void LevelManager::Awake() {
  // Both handles are set before the pool and the flow start, so code called from there can already
  // reach this manager through them.
  THIS = this;
  Instance = this;
  GameStatus = GameState::Map;
  // --- Resolution ---
  combineManager_ = std::make_shared<CombineManager>();
  CreateExplPool();
  StartFlow();  // --- Moves and flow: the first status and the boost links ---
}

void LevelManager::OnDestroy() {
  // Each handle is cleared only while it still names this manager. If a newer manager has already
  // registered itself, destroying the older one leaves the new registration in place.
  if (THIS.get() == this) THIS.reset();
  if (Instance.get() == this) Instance.reset();
}

// Limits the level's colour count to 1 .. pictures. The upper bound is kept at 1 or more, because
// std::clamp needs a range that is not reversed, even with no pictures. With 6 pictures a limit of
// 8 gives 6, and a limit of 0 gives 1.
int LevelManager::ColoursInPlay(int pictures) const {
  const int colours = std::clamp(colorLimit, 1, std::max(1, pictures));
  if (colours != colorLimit && !warnedColours_) {
    // The flag only keeps the warning from repeating, so a const query may set it. The cast is
    // valid as long as the manager itself is not declared const.
    const_cast<LevelManager*>(this)->warnedColours_ = true;
    engine::LogWarning("LEVEL: level ", currentLevel, " asks for ", colorLimit, " colours; ",
                       pictures, " piece pictures exist, playing with ", colours);
  }
  return colours;
}

void ReadLevelManagerFields(LevelManager& lm, engine::FieldReader& f) {
  f.Read("squareWidth", lm.squareWidth);
  f.Read("squareHeight", lm.squareHeight);
  f.Read("GameField", lm.GameField);
  f.Read("squarePrefab", lm.squarePrefab);
  f.Read("itemPrefab", lm.itemPrefab);
  f.Read("blockPrefab", lm.blockPrefab);
  f.Read("wireBlockPrefab", lm.wireBlockPrefab);
  f.Read("solidBlockPrefab", lm.solidBlockPrefab);
  f.Read("undesroyableBlockPrefab", lm.undesroyableBlockPrefab);
  f.Read("thrivingBlockPrefab", lm.thrivingBlockPrefab);
  std::string picture;
  const auto sprite = [&](const char* key, engine::Sprite& out) {
    // The sprite is replaced only when the key was read, so an absent key keeps the value the
    // field already had. The shared string is used only straight after a successful read.
    if (f.Read(key, picture)) out = engine::Sprite(picture);
  };
  sprite("squareSprite", lm.squareSprite);
  sprite("squareSprite1", lm.squareSprite1);
  sprite("doubleBlock", lm.doubleBlock);
  sprite("outline1", lm.outline1);
  sprite("outline2", lm.outline2);
  sprite("outline3", lm.outline3);
  f.Read("scoreForItem", lm.scoreForItem);
  f.Read("scoreForBlock", lm.scoreForBlock);
  f.Read("scoreForWireBlock", lm.scoreForWireBlock);
  f.Read("scoreForSolidBlock", lm.scoreForSolidBlock);
  f.Read("scoreForThrivingBlock", lm.scoreForThrivingBlock);
  f.Read("blocksObject", lm.blocksObject);
  f.Read("ingrObject", lm.ingrObject);
  f.Read("scoreTargetObject", lm.scoreTargetObject);
  f.Read("star1Anim", lm.star1Anim);
  f.Read("star2Anim", lm.star2Anim);
  f.Read("star3Anim", lm.star3Anim);
  f.Read("Level", lm.Level);
  f.Read("LevelsMap", lm.LevelsMap);
  f.Read("FacebookEnable", lm.FacebookEnable);
  ReadResolutionFields(lm, f);  // --- Resolution ---
}

// =============================================================================================
// [SECTION] Level files
// =============================================================================================

void LevelManager::LoadLevel() {
  currentLevel = engine::Settings::GetInt("OpenLevel");
  // The setting reads as 0 when no level is chosen, and that opens level 1.
  if (currentLevel == 0) currentLevel = 1;
  LoadDataFromLocal(currentLevel);
}

void LevelManager::LoadDataFromLocal(int level) {
  levelLoaded = false;
  currentLevel = level;  // the target list read below is this level's
  const std::string path = "Levels/" + std::to_string(level);
  const auto text = engine::Resources::LoadText(path);
  if (!text) {
    lastParse_ = {};
    lastParse_.ok = false;
    lastParse_.error = "no level file " + path;
    loadError_ = lastParse_.error;
    engine::LogError("LEVEL: no level file ", path);
    return;
  }
  ProcessGameDataFromString(*text);
  // Has to follow the parse, which also fills targetRecords_ through LoadTargets. The check can
  // turn levelLoaded back to false, so a level that parsed well may still end as not loaded.
  if (levelLoaded) CheckLoadedLevel(&targetRecords_);
}

bool LevelManager::GoalPictureExists(std::string_view name) {
  // A plain relative path inside the sprite folder of the game's data.
  const std::string path = "sprites/" + std::string(name);
  // The path test comes first and && stops there, so a rejected name never reaches Resolve. The
  // extensions are supplied here, which means a goal names its picture without one.
  return engine::Resources::IsSafePath(path) && engine::Resources::Resolve(path, {".svg", ".png"});
}

// With null goals only the level file itself is checked; otherwise the goals are judged together
// with it. Success leaves levelLoaded as it was. Failure clears it and stores all the problems,
// joined into one text, in loadError_.
bool LevelManager::CheckLoadedLevel(const std::vector<TargetRecord>* goals) {
  const auto problems = goals ? CheckLevel(*this, lastParse_, *goals, GoalPictureExists)
                              : CheckLevelFile(*this, lastParse_);
  if (problems.empty()) return true;
  levelLoaded = false;
  loadError_ = JoinProblems(problems);
  engine::LogError("LEVEL: Levels/", currentLevel, " cannot be played: ", loadError_);
  return false;
}

void LevelManager::ProcessGameDataFromString(const std::string& mapText) {
  levelLoaded = false;
  LevelParseHooks hooks;
  // Each level can have its own board size, so the cell table is made anew from inside the parse,
  // once maxCols and maxRows hold the new values.
  hooks.onSize = [this] { AllocateSquares(); };
  hooks.onStars = [] { LevelListeners::Notify(&LevelListener::InitScoreBar); };
  lastParse_ = ParseLevelText(mapText, *this, hooks);
  loadError_.clear();
  if (!lastParse_.ok) {
    loadError_ = "line " + std::to_string(lastParse_.line) + ": " + lastParse_.error;
    engine::LogError("LEVEL: Levels/", currentLevel, " line ", lastParse_.line, ": ",
                     lastParse_.error);
    return;
  }
  // A missing or malformed list is not a parse failure: it leaves the goals empty and levelLoaded
  // is still set. After LoadDataFromLocal the later check gets that empty list to judge.
  LoadTargets();
  levelLoaded = true;
}

void LevelManager::AllocateSquares() {
  // assign overwrites each entry, so no reference to a cell of the previous board survives, even
  // when the new board has the same size.
  squaresArray.assign(static_cast<std::size_t>(maxCols * maxRows), SquareRef{});
}

void LevelManager::LoadTargets() {
  // Both lists are emptied before the file is opened, so the early returns cannot leave the goals
  // of the previous level in force.
  targetObject.clear();
  targetRecords_.clear();
  const std::string path = "Targets/Level" + std::to_string(currentLevel);
  const auto text = engine::Resources::LoadText(path);
  if (!text) {
    engine::LogError("LEVEL: no target list ", path, "; the level has no goals");
    return;
  }
  const TargetListResult list = ParseTargetList(*text);
  if (!list.ok) {
    engine::LogError("LEVEL: ", path, ": ", list.error, "; the level has no goals");
    return;
  }
  // The records are kept as read for CheckLoadedLevel, while targetObject holds the goals that
  // count progress during play.
  targetRecords_ = list.targets;
  for (const TargetRecord& record : list.targets)
    targetObject.push_back(TargetObject::FromRecord(record));
}

// =============================================================================================
// [SECTION] Board set-up: preparation, cells, border, slide-in
// =============================================================================================

namespace {

void SetActiveIfPresent(const engine::ObjectRef& obj, bool active) {
  if (obj) obj->SetActive(active);
}

engine::SpriteRenderer* RendererOf(engine::GameObject& obj) {
  return obj.GetComponentInChildren<engine::SpriteRenderer>(true);
}

}  // namespace

// --- Preparation ---

void LevelManager::PrepareGame() {
  ActivatedBoost(BoostType::None);  // --- Moves and flow: nothing armed, nothing spent ---
  Score = 0;
  moveID = 0;
  stars = 0;
  ResetReshuffleCount();  // --- Resolution ---
  for (const auto* obj :
       {&blocksObject, &ingrObject, &scoreTargetObject, &star1Anim, &star2Anim, &star3Anim})
    SetActiveIfPresent(*obj, false);
  ResetGoalSlots(*this);
  TargetBlocks(0);
  EnableMap(false);
  if (!GameField) {
    // The new field is created inactive and stays hidden until InitLevel has built the board and
    // switches it on.
    engine::GameObject* field = engine::GameObject::Create("GameField");
    field->SetActive(false);
    GameField = field;
  }
  GameField->transform().position({0.f, 0.f, 0.f});
  const engine::Vector3 origin = GameField->transform().position();
  // Geometry() starts its cells from this point, and CellLocalPosition uses the result relative to
  // the field. The two agree because the field has just been put at the world origin.
  firstSquarePosition = {origin.x, origin.y};
  // This uses the size still held in maxCols and maxRows. The onSize hook allocates again when the
  // level text brings its own size.
  AllocateSquares();
  LoadLevel();
  // Has to come after LoadLevel, which brings in the layout being counted; until then the count
  // stays at the 0 set above.
  TargetBlocks(CountTargetBlocks(levelSquaresFile));
  if (engine::GameObject* prePlay = engine::GameObject::Find("Canvas/PrePlay"))
    prePlay->SetActive(true);
  OnEnterGame.Invoke();
}

void LevelManager::InitLevel() {
  if (!GameField) return;
  // The order matters: the outline asks the cells which places are open, and the fill puts pieces
  // into those same cells.
  GenerateLevel();
  GenerateOutline();
  ReGenLevel();
  // The countdown of timed levels is started by the level flow.
  GameField->SetActive(true);
  // AnimateField adds the "appear" clip but plays it only on an active field. A field that was
  // hidden until now needs its slide-in started here, after SetActive.
  if (auto* animator = GameField->GetComponent<engine::Animator>())
    if (animator->controller().FindState("appear")) animator->Play("appear");
}

// --- Cells ---

void LevelManager::GenerateLevel() {
  bool chessColor = false;
  for (int row = 0; row < maxRows; ++row) {
    // The colour flips once per column. An even number of flips ends where it began, so
    // neighbouring rows would start alike without this extra flip; an odd number shifts by itself.
    // With 4 columns the rows start true, false, true; with 5 they start false, true, false.
    if (maxCols % 2 == 0) chessColor = !chessColor;
    for (int col = 0; col < maxCols; ++col) {
      CreateSquare(col, row, chessColor);
      chessColor = !chessColor;
    }
  }
  // The resting place depends on the board size: 9 columns and 11 rows give about x -3.27 and y 4.
  AnimateField({-static_cast<float>(maxCols) / 2.75f, static_cast<float>(maxRows) / 2.75f, -10.f});
}

void LevelManager::CreateSquare(int col, int row, bool chessColor) {
  if (!GameField) return;
  // Cells are stored row by row: on a board 9 columns wide, column 2 of row 3 has index 3 * 9 + 2
  // = 29.
  const auto index = static_cast<std::size_t>(row * maxCols + col);
  if (index >= squaresArray.size()) return;
  engine::GameObject* obj = engine::Instantiate(squarePrefab, GameField.get());
  Square* square = obj ? obj->GetComponent<Square>() : nullptr;
  if (!square) {
    engine::LogError("LEVEL: the cell template ", squarePrefab.path(), " has no Square");
    if (obj) engine::Destroy(obj);
    return;
  }
  obj->transform().localPosition(CellLocalPosition(col, row));
  engine::SpriteRenderer* background = RendererOf(*obj);
  // Only the true half of the chequer changes its picture; the other half keeps the one from the
  // cell template.
  if (chessColor && background && squareSprite1) background->sprite = squareSprite1;
  squaresArray[index] = square;
  square->row = row;
  square->col = col;
  // A starting value only. The floor code below may change it, and CreateObstacles may then
  // replace it with the obstacle's kind.
  square->type = SquareTypes::EMPTY;
  // A table smaller than the board (no level has sized it) leaves holes.
  const SquareBlocks* layout = LayoutAt(col, row);
  const SquareTypes floor = layout ? layout->block : SquareTypes::NONE;
  // Adds one floor layer and records it in square->block, in the order of creation. If the
  // template gives no object, nothing is recorded and the caller gets null.
  const auto addBlockLayer = [&]() -> engine::GameObject* {
    engine::GameObject* layer = engine::Instantiate(blockPrefab, obj);
    if (!layer) return nullptr;
    layer->transform().localPosition({0.f, 0.f, -0.01f});
    square->block.push_back(layer);
    return layer;
  };
  switch (floor) {
    case SquareTypes::EMPTY:
      // NONE does not mean "no obstacle" here: it tells CreateObstacles to take the kind from the
      // level layout.
      CreateObstacles(col, row, obj, SquareTypes::NONE);
      break;
    case SquareTypes::NONE:
      // A hole keeps its cell object and its table entry. Only the picture is switched off, and
      // the type NONE is what makes IsNone() and the outline treat the place as closed.
      if (background) background->enabled(false);
      square->type = SquareTypes::NONE;
      break;
    case SquareTypes::BLOCK:
      addBlockLayer();
      square->type = SquareTypes::BLOCK;
      CreateObstacles(col, row, obj, SquareTypes::NONE);
      break;
    case SquareTypes::DOUBLEBLOCK: {
      addBlockLayer();
      // The second layer gets its own picture and a higher sorting order, so it is drawn over the
      // first.
      if (engine::GameObject* second = addBlockLayer()) {
        if (auto* r = RendererOf(*second)) {
          if (doubleBlock) r->sprite = doubleBlock;
          r->sortingOrder = 1;
        }
      }
      // Single and double blocks share the type BLOCK. The number of entries in square->block
      // tells them apart: one or two before any obstacle is added.
      square->type = SquareTypes::BLOCK;
      CreateObstacles(col, row, obj, SquareTypes::NONE);
      break;
    }
    default:
      break;  // other codes: an ordinary cell, the obstacle digit is not applied
  }
}

// Puts an obstacle on a cell that already exists. A type of NONE is looked up in the layout, and
// another value is used as given, so an obstacle can also be placed that the layout does not have.
// A kind without a template in the switch adds nothing and leaves the cell's type alone.
void LevelManager::CreateObstacles(int col, int row, engine::GameObject* squareObj,
                                   SquareTypes type) {
  if (!squareObj) return;
  Square* square = squareObj->GetComponent<Square>();
  if (!square) return;
  SquareTypes kind = type;
  if (kind == SquareTypes::NONE) {
    const SquareBlocks* layout = LayoutAt(col, row);
    kind = layout ? layout->obstacle : SquareTypes::NONE;
  }
  const engine::Prefab* prefab = nullptr;
  switch (kind) {
    case SquareTypes::WIREBLOCK:
      prefab = &wireBlockPrefab;
      break;
    case SquareTypes::SOLIDBLOCK:
      prefab = &solidBlockPrefab;
      break;
    case SquareTypes::UNDESTROYABLE:
      prefab = &undesroyableBlockPrefab;
      break;
    case SquareTypes::THRIVING:
      prefab = &thrivingBlockPrefab;
      break;
    default:
      return;
  }
  // A thriving block takes the place of the piece in the cell. The reference is cleared at once,
  // so the cell stops counting as occupied whenever the engine carries out the destruction.
  if (kind == SquareTypes::THRIVING && square->item) {
    engine::Destroy(&square->item->gameObject());
    square->item.reset();
  }
  engine::GameObject* layer = engine::Instantiate(*prefab, squareObj);
  if (!layer) return;
  layer->transform().localPosition({0.f, 0.f, -0.5f});
  // Order 3 lifts the obstacle above the second block layer, which has order 1. An undestroyable
  // block keeps the order of its template.
  if (kind != SquareTypes::UNDESTROYABLE)
    if (auto* r = RendererOf(*layer)) r->sortingOrder = 3;
  // The obstacle goes on top of the floor layers, so the last entry is the newest. A double block
  // with a wire ends with three entries and the type WIREBLOCK.
  square->block.push_back(layer);
  square->type = kind;
}

// --- Border ---

void LevelManager::GenerateOutline() {
  // A place without a cell and a hole both count as closed, so the border follows the edges of
  // holes as well as the rim of the board.
  const auto isOpen = [this](int col, int row) {
    const Square* s = GetSquare(col, row, false);
    return s && !s->IsNone();
  };
  const engine::Sprite* pictures[] = {&outline1, &outline2, &outline3};
  for (const OutlinePiece& piece : PlanOutline(maxCols, maxRows, isOpen)) {
    Square* cell = GetSquare(piece.col, piece.row, false);
    // The piece kinds are numbered from 1, so kind 1 picks outline1. A kind outside 1 .. 3 would
    // read past the array.
    const engine::Sprite& picture = *pictures[static_cast<int>(piece.kind) - 1];
    if (!cell || !picture) continue;
    // The piece is a child of its cell: dx and dy are relative to that cell, and the border
    // travels with the field during the slide-in.
    engine::GameObject* obj = engine::GameObject::Create("outline", &cell->gameObject());
    obj->transform().localPosition({piece.dx, piece.dy, -0.05f});
    obj->transform().localRotation(piece.rotation);
    auto* r = obj->AddComponent<engine::SpriteRenderer>();
    r->sprite = picture;
    r->sortingOrder = 1;
    // Border pieces are as large as the cell's own picture, so edges meet without overhang.
    if (const auto* background = cell->GetComponent<engine::SpriteRenderer>())
      r->size = background->size;
  }
}

// --- Slide-in ---

void LevelManager::AnimateField(engine::Vector3 pos) {
  if (!GameField) return;
  // Ingredient levels rest 0.3 higher: 11 rows give y 4.3 instead of 4.
  const float y = pos.y + (target == Target::INGREDIENT ? 0.3f : 0.f);
  // The field starts 15 units to the right of its place, at the clip's first key, so it does not
  // jump when the clip begins. For a resting x of -3.27 it runs from 11.73 to -3.47 at 0.7, a
  // small overshoot, and settles at -3.27 at 0.8.
  GameField->transform().localPosition({pos.x + 15.f, y, pos.z});
  engine::AnimationClip clip;
  clip.name = "appear";
  clip.length = GameFieldAnim::kAppearLength;
  clip.curves.push_back({"",
                         engine::AnimatedProperty::PositionX,
                         {{0.f, pos.x + 15.f}, {0.7f, pos.x - 0.2f}, {0.8f, pos.x}},
                         false});
  clip.curves.push_back({"", engine::AnimatedProperty::PositionY, {{0.f, y}}, false});
  // The event at the end of the clip names GameFieldAnim::EndAnimGamField, which is why that
  // component is added to the field below when it is missing.
  clip.events.push_back({GameFieldAnim::kAppearLength, "EndAnimGamField", {}});
  clip.Normalize();
  auto* animator = GameField->GetComponent<engine::Animator>();
  if (!animator) animator = GameField->AddComponent<engine::Animator>();
  if (!GameField->GetComponent<GameFieldAnim>()) GameField->AddComponent<GameFieldAnim>();
  animator->AddClip(std::move(clip));
  // An inactive field does not play yet; InitLevel starts the clip once it has switched the field
  // on.
  if (GameField->activeInHierarchy()) animator->Play("appear");
}

void GameFieldAnim::EndAnimGamField() {
  // The first fill relies on this to reach Playing, since RegenMatches changes the status only
  // after a RegenLevel.
  LevelManager::Get().gameStatus(GameState::Playing);
}

// =============================================================================================
// [SECTION] Filling: first fill, reshuffle, pre-level boosts, run search
// =============================================================================================

namespace {
// Recolouring passes before the fill gives up on clearing ready-made lines (a level with fewer
// than three colours cannot avoid them); the resolution then clears what is left.
constexpr int kMaxRegenPasses = 100;
}  // namespace

void LevelManager::ReGenLevel() {
  itemsHided = false;
  // Dragging stays blocked until RegenMatches(false) has finished, so the player cannot move
  // pieces that are still being recoloured.
  DragBlocked(true);
  // While the status is Playing the pieces on the board stay, and the fill only closes the gaps.
  // In other states the plain pieces go first, quietly when the status is RegenLevel.
  if (gameStatus() != GameState::Playing) DestroyItems(gameStatus() == GameState::RegenLevel);
  OnLevelLoaded.Invoke();
  StartRoutine(RegenMatches(false));
  OnLevelLoaded.Invoke();
}

engine::Routine LevelManager::RegenMatches(bool onlyFallingMode) {
  // Leaves half a second after DestroyItems for the old pieces to fade before new ones are made.
  if (gameStatus() == GameState::RegenLevel) co_await engine::WaitForSeconds(0.5f);
  if (!onlyFallingMode) {
    GenerateNewItems(false);
  } else {
    // In this mode no pieces are created here; the routine only recolours the runs it finds among
    // those already on the board.
    onlyFalling = true;
  }
  co_await engine::WaitForFixedUpdate{};
  for (int pass = 0;; ++pass) {
    const auto runs = GetMatches(FindSeparating::NONE, 3);
    if (runs.empty()) break;
    // Passes 0 to 99 recolour, so the search of pass 100 is the last. Without this limit a level
    // that cannot avoid runs would keep the routine here forever.
    if (pass == kMaxRegenPasses) {
      engine::LogWarning("LEVEL: level ", currentLevel, " keeps ", runs.size(),
                         " ready-made lines after ", kMaxRegenPasses, " recolouring passes");
      break;
    }
    for (const auto& run : runs) {
      // The index in the run is added to each piece's colour, so the pieces of one run ask for
      // different values: three pieces of colour 2 pass 2, 3 and 4. A new colour can form another
      // run, hence the repeated search.
      for (std::size_t i = 0; i < run.size(); ++i)
        if (Item* piece = run[i].get()) piece->GenColor(piece->color() + static_cast<int>(i));
    }
    co_await engine::WaitForFixedUpdate{};
  }
  // The boosts are placed after the last recolouring, so this loop cannot change the pieces they
  // convert.
  SetPreBoosts();
  onlyFalling = false;
  if (gameStatus() == GameState::RegenLevel) gameStatus(GameState::Playing);
  // In the falling-only mode the drag block is left as the caller set it.
  if (!onlyFallingMode) DragBlocked(false);
  // The hint search starts here once it exists (it looks for a possible move).
}

void LevelManager::GenerateNewItems(bool falling) {
  for (int col = 0; col < maxCols; ++col) {
    for (int row = maxRows - 1; row >= 0; --row) {
      Square* square = GetSquare(col, row, false);
      // Holes, cells that cannot take a piece and occupied cells are passed over, so calling this
      // on a partly filled board fills only the gaps.
      if (!square || square->IsNone() || !square->CanGoInto() || square->item) continue;
      if (falling && square->IsHaveSolidAbove()) continue;
      square->GenItem(falling);
    }
  }
}

namespace {
// Plain pieces on the board that are not being destroyed and not about to change.
std::vector<Item*> PlainPieces(bool requireNoNextType) {
  std::vector<Item*> out;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    Item* piece = obj->GetComponent<Item>();
    if (!piece || piece->currentType != ItemsTypes::NONE) continue;
    // GetRandomItems asks for this stricter test, so that a boost does not overwrite a change
    // already pending. DestroyItems does not, because it clears such pieces too.
    if (requireNoNextType && (piece->NextType() != ItemsTypes::NONE || piece->destroying)) continue;
    out.push_back(piece);
  }
  return out;
}
}  // namespace

// Removes every plain piece: a reshuffle fades them out quietly, otherwise they are destroyed at
// once without score or explosion.
void LevelManager::DestroyItems(bool withoutEffects) {
  // The loop runs over a separate list built beforehand, so removing pieces does not disturb it.
  for (Item* piece : PlainPieces(false)) {
    if (withoutEffects)
      piece->SmoothDestroy();
    else
      piece->DestroyItem(false, "", false);
  }
}

// The pre-level boosts: packages, then colour bombs, then striped pieces, each on random plain
// pieces. Spending the player's stock is the wallet's (a level listener).
void LevelManager::SetPreBoosts() {
  // Converts `count` random pieces for one kind of boost. The listeners are told once per kind,
  // not once per piece: a count of 3 sends one SpendBoost and changes up to three pieces.
  const auto convert = [&](int& count, BoostType boost, auto nextType) {
    if (count <= 0) return;
    LevelListeners::Notify(&LevelListener::SpendBoost, boost);
    for (const ItemRef& ref : GetRandomItems(count)) {
      Item* piece = ref.get();
      if (!piece) continue;
      piece->NextType(nextType());
      piece->ChangeType();
      piece->boost = true;
    }
    // count refers to the manager's own field. Setting it to 0 keeps the next reshuffle, which
    // also ends in SetPreBoosts, from applying the boost again.
    count = 0;
  };
  convert(BoostPackage, BoostType::Packages, [] { return ItemsTypes::PACKAGE; });
  convert(BoostColorfullBomb, BoostType::Colorful_bomb, [] { return ItemsTypes::BOMB; });
  convert(BoostStriped, BoostType::Stripes, [] {
    return engine::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                            : ItemsTypes::HORIZONTAL_STRIPPED;
  });
}

std::vector<ItemRef> LevelManager::GetRandomItems(int count) {
  const auto candidates = PlainPieces(true);
  // The loop below draws until it has `count` different pieces, so it ends only because of this
  // limit. Asking for 5 with 3 candidates gives 3, and with no candidates it does not run.
  count = std::min(count, static_cast<int>(candidates.size()));
  std::vector<ItemRef> result;
  while (static_cast<int>(result.size()) < count) {
    Item* drawn = candidates[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(candidates.size())))];
    // A piece drawn before is ignored and drawn again, so one piece cannot take up two of the
    // requested places.
    if (std::find(result.begin(), result.end(), ItemRef(drawn)) == result.end())
      result.push_back(drawn);
  }
  return result;
}

std::vector<std::vector<ItemRef>> LevelManager::GetMatches(FindSeparating separating, int matches) {
  newCombines_ = run_search::AllRuns(LevelBoardView(*this), separating, matches, countedSquares_);
  // The caller gets a copy, so it can go on walking its runs while a later search replaces
  // newCombines_.
  return newCombines_;
}

// =============================================================================================
// [SECTION] Lookups: cells, rows, columns, blocks, positions
// =============================================================================================

BoardGeometry LevelManager::Geometry() const {
  // Built from the current fields at each call rather than stored, so a new board size or origin
  // takes effect at the next lookup.
  BoardGeometry g;
  g.maxCols = maxCols;
  g.maxRows = maxRows;
  g.squareWidth = squareWidth;
  g.squareHeight = squareHeight;
  g.firstX = firstSquarePosition.x;
  g.firstY = firstSquarePosition.y;
  return g;
}

engine::Vector3 LevelManager::CellLocalPosition(int col, int row) const {
  const BoardGeometry g = Geometry();
  return {g.CellX(col), g.CellY(row), 0.f};
}

Square* LevelManager::GetSquare(int col, int row, bool safe) const {
  const auto index = Geometry().Lookup(col, row, safe);
  // The second test covers a table shorter than the geometry expects. Null can also come from an
  // entry whose cell was not created, so callers have to test the result.
  if (!index || static_cast<std::size_t>(*index) >= squaresArray.size()) return nullptr;
  return squaresArray[static_cast<std::size_t>(*index)].get();
}

namespace {
ItemRef PieceOf(const Square* s) {
  return s && s->item ? s->item : ItemRef{};
}
}  // namespace

std::vector<ItemRef> LevelManager::GetRow(int row) const {
  std::vector<ItemRef> out;
  // A cell without a piece still adds an empty reference, so the index in the result is the
  // column. Callers have to test each entry.
  for (int col = 0; col < maxCols; ++col) out.push_back(PieceOf(GetSquare(col, row, true)));
  return out;
}

std::vector<ItemRef> LevelManager::GetColumn(int col) const {
  std::vector<ItemRef> out;
  for (int row = 0; row < maxRows; ++row) out.push_back(PieceOf(GetSquare(col, row, true)));
  return out;
}

// Unlike GetRow, this lists only the cells that match, so an index in the result does not give the
// column.
std::vector<Square*> LevelManager::GetRowSquaresObstacles(int row) const {
  std::vector<Square*> out;
  for (int col = 0; col < maxCols; ++col)
    if (Square* s = GetSquare(col, row, true); s && s->IsHaveDestroybleObstacle()) out.push_back(s);
  return out;
}

std::vector<Square*> LevelManager::GetColumnSquaresObstacles(int col) const {
  std::vector<Square*> out;
  for (int row = 0; row < maxRows; ++row)
    if (Square* s = GetSquare(col, row, true); s && s->IsHaveDestroybleObstacle()) out.push_back(s);
  return out;
}

std::vector<ItemRef> LevelManager::GetItems() const {
  std::vector<ItemRef> out;
  // Missing cells are skipped, but a cell without a piece adds an empty reference. The result can
  // therefore be shorter than the table, and its indices need not match it.
  for (const SquareRef& s : squaresArray)
    if (s) out.push_back(PieceOf(s.get()));
  return out;
}

// Gives nine entries, row by row, with empty references where there is no piece. The cell itself
// is included, at index 4.
std::vector<ItemRef> LevelManager::GetItemsAround(const Square& square) const {
  std::vector<ItemRef> out;
  for (int r = square.row - 1; r <= square.row + 1; ++r)
    for (int c = square.col - 1; c <= square.col + 1; ++c)
      out.push_back(PieceOf(GetSquare(c, r, true)));
  return out;
}

engine::Vector2 LevelManager::GetPosition(const Item& item) const {
  // The result is a column and row, not a place in the scene. A piece without a cell gives a
  // default Vector2.
  return item.square ? GetPosition(*item.square) : engine::Vector2{};
}

engine::Vector2 LevelManager::GetPosition(const Square& square) const {
  return {static_cast<float>(square.col), static_cast<float>(square.row)};
}

int LevelManager::GetIngredientsCount(const std::string& spritename) const {
  int count = 0;
  // The count goes by picture through the scene's objects, not through the cell table, so a
  // renderer outside the board that shows this sprite counts too.
  for (engine::GameObject* root : engine::GameObject::RootObjects())
    for (engine::SpriteRenderer* r : root->GetComponentsInChildren<engine::SpriteRenderer>(false))
      if (!r->sprite.empty() && r->sprite.name() == spritename) ++count;
  return count;
}

// =============================================================================================
// [SECTION] Score and goal reports
// =============================================================================================

void LevelManager::PopupScore(int value, engine::Vector3 pos, int color) {
  // The total is raised first, so the score bar and the star check below work with the new value.
  Score += value;
  for (TargetObject& goal : targetObject) {
    if (goal.type != Target::SCORE) continue;
    goal.SetOff(nullptr, value);
    // Only the first score goal in the list receives the points; a second one would stay
    // unchanged.
    break;
  }
  UpdateBar();  // --- Moves and flow ---
  CheckStars();
  ShowPopupScore(value, pos, color);  // --- Resolution ---
}

void LevelManager::CheckCollectedTarget(engine::GameObject* item) {
  for (TargetObject& goal : targetObject) {
    // A finished goal takes no more pieces. The loop does not stop at the first match, so one
    // piece can count for several open goals.
    if (goal.Done()) continue;
    // --- Moves and flow: a counted piece flies to its goal icon ---
    if (goal.SetOff(item, 1) && goal.guiObj) {
      // The icon's place is read at the moment of counting, and only x and y are passed on as the
      // end of the flight.
      const engine::Vector3 icon = goal.guiObj->transform().position();
      StartAnimateIngredient(item, {icon.x, icon.y});
    }
  }
}

}  // namespace prismdrop
