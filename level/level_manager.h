// LevelManager: the level engine of the scene "game". One instance, reached through THIS (and
// Instance). Its methods live in three files, each opening with an index of its sections:
//   level_manager.cpp     creation and scene data, level files, board set-up, filling, lookups,
//                         score and goal reports
//   level_resolution.cpp  the resolution of a board (cascades), falling and refill, its effects
//   level_flow.cpp        the game status, the frame (touch and keys), the armed boost, goals,
//                         limits and stars, the end-of-level bonus
// The layers above (wallet, HUD, map camera) are reached through LevelListeners
// (level/level_listener.h). Public are the fields the scene sets and the design names, the events
// and the operations the pieces, the HUD and the flow call; the working state of the resolution and
// of the flow is private and read through accessors named after it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "board/board_types.h"
#include "board/run_search.h"
#include "common/boost_type.h"
#include "engine/core/check.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/field_reader.h"
#include "engine/core/handle.h"
#include "engine/core/prefab.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"
#include "engine/graphics/sprite.h"
#include "level/game_state.h"
#include "level/level_definition.h"
#include "level/level_file.h"
#include "level/target_list.h"
#include "level/target_object.h"

namespace prismdrop {

class Square;
class Item;
class CombineManager;
using ItemRef = engine::Handle<Item>;
using SquareRef = engine::Handle<Square>;
using ItemTable = PieceTable<ItemRef>;

class LevelManager : public engine::Component, public LevelDefinition {
 public:
  static inline engine::Handle<LevelManager> THIS;
  static inline engine::Handle<LevelManager> Instance;
  // The level engine where it must exist (its own pieces and the code they call): a missing one
  // is a bug and asserts. Code that may run without one reads THIS and checks it.
  static LevelManager& Get() {
    LevelManager* lm = THIS.get();
    ENGINE_ASSERT(lm != nullptr);
    return *lm;
  }

  // ============================================================================================
  // Scene data and level state (level_manager.cpp)
  // ============================================================================================

  // --- Geometry (cell pitch in world units) ---
  float squareWidth = 1.2f;
  float squareHeight = 1.2f;
  engine::Vector2 firstSquarePosition;  // local position of cell (0, 0)
  std::vector<SquareRef> squaresArray;  // row-major, maxCols x maxRows
  engine::ObjectRef GameField;          // root of every cell and piece

  // --- Templates and pictures ---
  engine::Prefab squarePrefab, itemPrefab;
  engine::Prefab blockPrefab, wireBlockPrefab, solidBlockPrefab, undesroyableBlockPrefab,
      thrivingBlockPrefab;
  engine::Sprite squareSprite, squareSprite1;   // the two cell backgrounds of the chequer
  engine::Sprite doubleBlock;                   // second layer of a double block
  engine::Sprite outline1, outline2, outline3;  // border: straight edge, outer and inner corner

  // --- Level state (the pieces read and write these) ---
  int targetBlocks = 0;
  int BoostPackage = 0, BoostColorfullBomb = 0, BoostStriped = 0;  // pre-level boosts to apply
  bool onlyFalling = false;
  bool itemsHided = false;
  bool dragBlocked = false;
  bool levelLoaded = false;
  bool thrivingBlockDestroyed = false;
  int lastRandColor = 0;
  static inline int Score = 0;
  int moveID = 0;
  int stars = 0;
  std::vector<TargetObject> targetObject;
  GameState GameStatus = GameState::Map;

  // --- Points per destroyed piece and block layer ---
  int scoreForItem = 10;
  int scoreForBlock = 100, scoreForWireBlock = 100, scoreForSolidBlock = 100,
      scoreForThrivingBlock = 100;

  // --- Scene objects used when present (a missing one is skipped) ---
  engine::ObjectRef blocksObject, ingrObject, scoreTargetObject;  // HUD goal panels
  engine::ObjectRef star1Anim, star2Anim, star3Anim;              // HUD star marks
  engine::ObjectRef Level, LevelsMap;                             // level screen and map
  bool FacebookEnable = false;  // social buttons ("FaceBook", "Share"...) are shown

  // --- Events ---
  static inline engine::Event<> OnMapState{"LevelManager.OnMapState"};
  static inline engine::Event<> OnEnterGame{"LevelManager.OnEnterGame"};
  static inline engine::Event<> OnLevelLoaded{"LevelManager.OnLevelLoaded"};
  static inline engine::Event<> OnMenuPlay{"LevelManager.OnMenuPlay"};
  static inline engine::Event<> OnMenuComplete{"LevelManager.OnMenuComplete"};
  static inline engine::Event<> OnStartPlay{"LevelManager.OnStartPlay"};
  static inline engine::Event<> OnWin{"LevelManager.OnWin"};
  static inline engine::Event<> OnLose{"LevelManager.OnLose"};

  // --- Properties ---
  int TargetBlocks() const { return targetBlocks; }
  void TargetBlocks(int value) { targetBlocks = value; }
  bool DragBlocked() const { return dragBlocked; }
  void DragBlocked(bool value) { dragBlocked = value; }
  GameState gameStatus() const { return GameStatus; }
  void gameStatus(GameState value);  // runs the status actions (level_flow.cpp)

  // --- Level files ---
  void LoadLevel();
  void LoadDataFromLocal(int currentLevel);
  void ProcessGameDataFromString(const std::string& mapText);
  // The result of the last parse (line and reason of an error).
  const LevelParseResult& lastParse() const { return lastParse_; }
  // Why the last level did not load (a missing file, a parse error or the level checks); empty
  // after a level that loaded.
  const std::string& loadError() const { return loadError_; }
  // Runs the level checks on the parsed level with `goals` as its goal list (nullptr: the file
  // alone, for goals made elsewhere); a level that fails them is logged and left unloaded
  // (levelLoaded false). LoadDataFromLocal runs them with the level's own target list.
  bool CheckLoadedLevel(const std::vector<TargetRecord>* goals);
  // Whether a goal picture of that name is in the game's data (sprites/NAME.svg or .png).
  static bool GoalPictureExists(std::string_view name);

  // --- Board set-up ---
  void PrepareGame();
  void InitLevel();
  void GenerateLevel();
  void CreateSquare(int col, int row, bool chessColor);
  void CreateObstacles(int col, int row, engine::GameObject* square, SquareTypes type);
  void AnimateField(engine::Vector3 pos);
  void GenerateOutline();

  // --- Filling ---
  void ReGenLevel();
  engine::Routine RegenMatches(bool onlyFalling);
  void GenerateNewItems(bool falling);
  void DestroyItems(bool withoutEffects);
  void SetPreBoosts();
  std::vector<ItemRef> GetRandomItems(int count);
  std::vector<std::vector<ItemRef>> GetMatches(FindSeparating separating = FindSeparating::NONE,
                                               int matches = 3);
  // Pieces visited by the current GetMatches (the cells' run search fills it).
  ItemTable& countedSquares() { return countedSquares_; }
  // Colours pieces choose from: `colorLimit` limited to the pictures a piece has (at least 1).
  int ColoursInPlay(int pictures) const;

  // --- Lookups ---
  BoardGeometry Geometry() const;
  engine::Vector3 CellLocalPosition(int col, int row) const;
  Square* GetSquare(int col, int row, bool safe = false) const;
  std::vector<ItemRef> GetRow(int row) const;
  std::vector<ItemRef> GetColumn(int col) const;
  std::vector<Square*> GetRowSquaresObstacles(int row) const;
  std::vector<Square*> GetColumnSquaresObstacles(int col) const;
  std::vector<ItemRef> GetItems() const;
  std::vector<ItemRef> GetItemsAround(const Square& square) const;
  engine::Vector2 GetPosition(const Item& item) const;
  engine::Vector2 GetPosition(const Square& square) const;
  // Picture components in the scene whose picture is named `spritename` (ingredients in play).
  int GetIngredientsCount(const std::string& spritename) const;

  // --- Score and goal reports ---
  void PopupScore(int value, engine::Vector3 pos, int color);
  void CheckCollectedTarget(engine::GameObject* item);

  // ============================================================================================
  // Resolution: combinations, cascades, falling and refill, effects (level_resolution.cpp)
  // ============================================================================================

  // --- Scene data of the effects ---
  bool showPopupScores = true;
  engine::Prefab popupScore;                                     // the floating score text
  std::vector<engine::Color> scoresColors, scoresColorsOutline;  // by piece colour
  engine::Prefab stripesEffect;                                  // the stripe flash
  engine::Prefab itemExplPrefab{"Prefabs/Effects/ItemExpl"};     // template of the pooled effect
  std::vector<engine::ObjectRef> gratzWords;  // praise words after a long cascade
  static constexpr int kExplPoolSize = 20;

  // --- Operations ---
  void FindMatches();
  engine::Routine FallingDown();
  engine::Routine FindMatchDelay();
  void SetTypeByColor(int p, ItemsTypes nextType);
  void DestroyDoubleBomb(int col);
  void StrippedShow(engine::GameObject* obj, bool horrizontal);
  engine::GameObject* GetExplFromPool();
  void NoMatches();
  engine::Routine NoMatchesCor();
  // The falling phase of one resolution cycle; sets `nearEmptySquareDetected` when a piece slid.
  engine::Routine FallingPhase(bool& nearEmptySquareDetected);
  bool IsAllDestoyFinished() const;
  bool IsAllItemsFallDown() const;
  bool IsIngredientFalling() const;
  std::vector<Square*> GetBottomRow() const;
  std::vector<ItemRef> GetAllExtaItems() const;
  void CheckIngredient();
  void CheckItemsPositions();
  // The end of a resolution: stray pieces removed, one thriving block grown unless one was hit.
  void RemoveStrayItems();
  void GrowThriving();
  // The pooled explosions, made hidden under the level engine's object.
  void CreateExplPool();
  // Shows the floating score text of PopupScore.
  void ShowPopupScore(int value, engine::Vector3 pos, int color);
  void ShowGratzWord();

  // --- Working state, read-only outside (the swap logic records the last swap) ---
  CombineManager& combineManager() { return *combineManager_; }
  const std::vector<ItemRef>& destroyAnyway() const { return destroyAnyway_; }
  // Queues `piece` to be destroyed in the next resolution cycle, lines or not.
  void DestroyAnyway(ItemRef piece) { destroyAnyway_.push_back(std::move(piece)); }
  const ItemRef& lastDraggedItem() const { return lastDraggedItem_; }
  const ItemRef& lastSwitchedItem() const { return lastSwitchedItem_; }
  // The two pieces of the swap being resolved: the dragged one and its partner.
  void SetLastSwap(ItemRef dragged, ItemRef switched) {
    lastDraggedItem_ = std::move(dragged);
    lastSwitchedItem_ = std::move(switched);
  }
  int latstMatchColor() const { return latstMatchColor_; }
  // A collected piece is flying to its goal icon.
  bool ingredientFly() const { return flightsRunning_ > 0; }
  // Resolutions running now (FallingDown routines started and not yet ended).
  int resolutionsRunning() const { return resolutionsRunning_; }
  // Reshuffles in a row without a move that end a level as failed.
  static constexpr int kMaxReshuffles = 5;
  // Starts the count of reshuffles without a move afresh (a new level).
  void ResetReshuffleCount();

  // ============================================================================================
  // Moves and flow: status actions, touch, boosts, limits, goals and stars (level_flow.cpp)
  // ============================================================================================

  // What the offer to continue grants and costs.
  int ExtraFailedMoves = 5, ExtraFailedSecs = 30, FailedCost = 0;
  // What the extra-moves boost adds: moves on a moves level, seconds on a timed one.
  static constexpr int kBoostExtraMoves = 5, kBoostExtraSeconds = 30;

  // Sets the first status (Map); run when created.
  void StartFlow();
  static bool DeveloperKeysWanted();
  // Whether a popup of "CanvasGlobal" is open.
  static bool PopupShown();
  // The developer's pending test level ("OpenLevelTest"): prepared now, or on the next frame.
  void OpenPendingTestLevel();
  engine::Routine OpenPendingTestLevelNextFrame();
  void EnableMap(bool enable);
  // The Back key's release on the map (quit) and during play (pause).
  void HandleBackKey();
  void MenuPlayEvent();
  // The armed boost's kind, or None.
  BoostType ActivatedBoost() const { return activatedBoostType_; }
  // Arms `v` (None disarms; disarming while playing spends the armed boost); `icon` is the boost
  // icon that armed it, if one did. Extra moves or time take effect at once and are spent.
  void ActivatedBoost(BoostType v, engine::Component* icon = nullptr);
  // The icon that armed the boost, when an icon did (the level engine does not need its type).
  engine::Component* activatedBoost() const { return activatedBoost_.get(); }
  // Empties the armed boost without spending it (its icon was un-chosen).
  void ClearActivatedBoost();
  void UnLockBoosts() {}
  void LockBoosts() {}
  engine::Routine TimeTick();
  // Touch handling of one frame.
  void HandleTouches();
  // A finger put down: the armed boost fires on the piece under it, or the piece is picked up.
  void TouchDown();
  // Lets go of the held piece: on every release of the finger, wherever it is, and whenever play
  // stops or a popup is open, so that no later touch can finish a swap the finger left.
  void ReleaseDrag();
  void HandleKeys();
  // The finger's world position (the main camera converts the touch point).
  static engine::Vector3 GetMousePosition();

  void CheckWinLose();
  // Nothing moves on the board: no swap sliding or resolution running (the board is not blocked),
  // nothing being destroyed or falling, no collected piece flying to its goal icon.
  bool BoardQuiet() const;
  // The end of the level is decided only on a quiet board: at once when it is quiet, otherwise
  // as soon as it is (CheckWinLose then). Asked after every resolution, every second of a timed
  // level and every landed flight.
  void RequestEndCheck();
  // An end check waits for the board to come to rest.
  bool endCheckPending() const { return endCheckPending_; }
  void CheckStars();
  void UpdateBar();
  engine::Routine PreWinAnimationsCor();
  // The flight of a copy of a collected piece to a goal icon at world position `pos`.
  void StartAnimateIngredient(engine::GameObject* item, engine::Vector2 pos);
  // Top-up of the limit: `moves` on a moves level, `seconds` on a timed level.
  void AddLimit(int moves, int seconds);
  // Levels prepared since the program started (a rate prompt comes every few of them).
  int passLevelCounter() const { return passLevelCounter_; }
  void passLevelCounter(int value) { passLevelCounter_ = value; }

  void Update() override;
  void LateUpdate() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // --- Level files and set-up ---
  void AllocateSquares();
  void LoadTargets();
  LevelParseResult lastParse_;
  std::vector<TargetRecord> targetRecords_;  // the goal list as read, for the level checks
  std::string loadError_;
  bool warnedColours_ = false;
  ItemTable countedSquares_;                       // pieces visited by the current GetMatches
  std::vector<std::vector<ItemRef>> newCombines_;  // result of the last GetMatches

  // --- Resolution ---
  engine::Routine FlyToGoal(engine::ObjectRef flyer, engine::Vector2 from, engine::Vector2 to,
                            float arcY, float speed);
  std::shared_ptr<CombineManager> combineManager_;   // made when the engine is created
  std::vector<std::vector<ItemRef>> combinedItems_;  // the last GetCombine
  std::vector<ItemRef> destroyAnyway_;               // destroyed next cycle, lines or not
  ItemRef lastDraggedItem_, lastSwitchedItem_;       // the two pieces of the last swap
  int latstMatchColor_ = -1;
  int flightsRunning_ = 0;                       // collected pieces flying to their goal icons
  std::vector<engine::ObjectRef> itemExplPool_;  // kExplPoolSize piece explosions
  int resolutionsRunning_ = 0;
  int reshuffles_ = 0;       // reshuffles since the move reshuffleMoveID_
  int reshuffleMoveID_ = 0;  // moveID when the count started

  // --- Moves and flow ---
  engine::Routine EndCheckWhenQuiet();
  bool endCheckPending_ = false;
  int passLevelCounter_ = 0;
  // The armed in-level boost: its kind (None when nothing is armed) and the icon that armed it,
  // when an icon did.
  BoostType activatedBoostType_ = BoostType::None;
  engine::Handle<engine::Component> activatedBoost_;
  // Developer keys (Space, W, L, F2, F3) are read when this is set (developer builds or the
  // stored setting "DeveloperKeys" = 1).
  bool developerKeys_ = false;
  std::vector<int> savedItemColours_;  // the F2/F3 developer store, row-major
  // The Back key: a press that began while a popup was open belongs to that popup (which closes
  // on the press), so its release neither quits the game nor pauses the level.
  bool popupShownLastFrame_ = false;  // at the end of the last frame
  bool backPressedOverPopup_ = false;
  // The piece picked up by the last touch, followed every frame while it is held.
  ItemRef dragItem_;
  engine::RoutineHandle timeTickRoutine_;  // the countdown of the running timed level
};

// Reads the level engine's fields from scene data.
void ReadLevelManagerFields(LevelManager& lm, engine::FieldReader& f);
// The fields of the resolution's effects (level_resolution.cpp).
void ReadResolutionFields(LevelManager& lm, engine::FieldReader& f);

}  // namespace prismdrop
