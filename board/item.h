// Item: one piece on the board. It chooses its colour when it starts (avoiding its neighbours'),
// may become an ingredient of the level's goal or carry a time-bonus marker, and drops into its
// cell with an accelerating fall. The swap, destruction and type change of a piece are added by
// the board's resolution code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/board_types.h"
#include "engine/core/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/prefab.h"
#include "engine/core/vector.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/level_manager.h"

namespace prismdrop {

// The two striped pictures of one colour.
struct StripedItem {
  engine::Sprite horizontal;
  engine::Sprite vertical;
};

class Item : public engine::Component {
 public:
  // --- Pictures (per colour; index = colour) ---
  std::vector<engine::Sprite> items;
  std::vector<engine::Prefab> prefabs;  // optional per-colour visuals drawn instead of `items`
  std::vector<StripedItem> stripedItems;
  std::vector<engine::Sprite> packageItems;
  std::vector<engine::Sprite> bombItems;        // entry 0 is used
  std::vector<engine::Sprite> ingredientItems;  // the goal's icon is shown instead
  engine::Handle<engine::SpriteRenderer> sprRenderer;

  // --- State ---
  SquareRef square;
  bool dragThis = false;
  engine::Vector3 mousePos, deltaPos, switchDirection;
  bool falling = false;
  ItemsTypes currentType = ItemsTypes::NONE;
  ItemsTypes debugType = ItemsTypes::NONE;
  int COLORView = 0;
  engine::Handle<engine::Animator> anim;
  bool destroying = false;
  bool appeared = false;
  bool animationFinished = false;
  bool justCreatedItem = false;
  float xScale = 0.f, yScale = 0.f;
  bool boost = false;
  engine::Vector2 moveDirection;

  // --- Accessors ---
  int color() const { return COLOR; }
  void color(int value) { COLOR = value; }
  ItemsTypes NextType() const { return nextType; }
  void NextType(ItemsTypes value) { nextType = value; }
  // Sets the colour and shows its plain picture (555 and 1000 leave the picture alone).
  void SetColor(int col);

  // --- Colour and fall ---
  // Chooses a colour other than `exceptColor` and the neighbours', shows it and (for a plain
  // piece) starts its drop; may turn the piece into an ingredient of the level's goal.
  void GenColor(int exceptColor = -1, bool onlyNONEType = false);
  engine::Routine FallingCor(SquareRef _square, bool animate);
  void StartFalling();
  void CheckNeedToFall(Square* _square);
  bool GetNearEmptySquares();
  Item* GetLeftItem() const;
  Item* GetTopItem() const;

  // --- Destruction and effects (item_destroy.cpp, item_effects.cpp) ---
  // Starts the destruction: the cell is emptied at once, the piece can no longer be picked up,
  // and the destruction routine runs its first part inside this call (animation, score, goal
  // report, and for special pieces the cell hit and their effect). `anim_name` is ignored. A
  // piece already being destroyed ignores the request.
  void DestroyItem(bool showScore = false, const std::string& anim_name = "",
                   bool explEffect = false);
  void DestroyHorizontal();  // clears the piece's row
  void DestroyVertical();    // clears the piece's column
  void DestroyPackage();     // explodes the 3x3 block around the piece
  void DestroyColor(int p);  // destroys every piece of colour p
  // Starts the type change to NextType (shown after the appear animation).
  void ChangeType();
  // Animation hooks.
  void SetAnimationDestroyingFinished();
  void SetAppeared();
  void PlayDestroyAnimation(const std::string& anim_name);
  // The idle breathing of the piece's scale.
  void StartIdleAnim();
  engine::Routine AnimIdleStart();
  void StopIdleAnim();
  // The quiet fade-out of a reshuffle: no score, no goal report, no hit, no effect.
  void SmoothDestroy();
  engine::Routine SmoothDestroyCor();
  // When the kind was edited by hand (currentType differs from debugType), changes to debugType.
  void CheckTypeConsistency();
  // Seconds the destruction of a special piece or the quiet fade-out waits before the object
  // goes; how long a flash or firework stays.
  static constexpr float kEffectLifetime = 1.0f;
  // The colour-bomb combination of the swap logic, installed by it: a colour bomb destroyed at
  // the end of a level goes off with a random plain piece through it. Unset: nothing happens.

  // --- Moves: the player's swap and the special-piece pairs (item_swap.cpp, special_pairs.cpp) ---
  // Follows the finger while the piece is held: the motion since the press picks the swap.
  void DragUpdate();
  // Chooses the direction of a finger motion `delta` (press minus current position) and starts
  // the swap with that neighbour.
  void SwitchDirection(engine::Vector3 delta);
  engine::Routine Switching();
  void ResetDrag();
  // Marks the piece to become striped along the swap vector `dir`.
  void SetStrippedExtra(engine::Vector3 dir);
  void CheckChocoBomb(Item* item1, Item* item2);
  void CheckPackageAndStripped(Item* item1, Item* item2);
  void CheckPackageAndPackage(Item* item1, Item* item2);
  Square* NeighborSquare() const;
  Item* SwitchItem() const;
  // The last swap's counts (see board/swap_rules.h).
  bool backMove = false;
  int matchesInThisItem = 0, matchesInNeithborItem = 0, matchesHereOneColor = 0, matchesHere = 0;
  bool thisItemHaveMatch = false;
  // Seconds each way of the swap animation (5 units of progress per second).
  static constexpr float kSwitchSpeed = 5.f;

  // Drop routine state.
  float startTime = 0.f;
  engine::Vector3 startPos;
  float speed = 10.f;  // units per second, grows by 0.2 per physics step
  float distance = 0.f;
  float fracJourney = 0.f;

  // Chance 1 in kTimeBonusChance that a new piece on a timed level carries a time bonus.
  static constexpr int kTimeBonusChance = 28;
  // Drops of at most this many units snap without a landing bounce or sound.
  static constexpr float kSnapDistance = 0.5f;
  // A piece is drawn this far in front of its cell (toward the viewer is -z).
  static constexpr float kInFront = 0.2f;

 protected:
  void Start() override;
  void Update() override {
    COLORView = COLOR;
    CheckTypeConsistency();
  }

 private:
  void ShowPicture(const engine::Sprite& sprite);
  void AttachColourPrefab();
  void BecomeIngredientIfNeeded(bool onlyNONEType);
  engine::Vector3 RestPosition(const Square& sq) const;

  ItemsTypes nextType = ItemsTypes::NONE;
  // No colour until the piece has chosen one when it starts (see kNoColor).
  int COLOR = kNoColor;
  SquareRef neighborSquare;
  ItemRef switchItem;
  engine::RoutineHandle fallRoutine_;
  // --- Destruction and effects ---
  engine::Routine DestroyCor(bool showScore, bool explEffect);
  engine::Routine ChangeTypeCor();
  void FireEffect();
  void ShowKindPicture();
  bool HasAnimState(const char* state) const;
  void SetAnimTrigger(const char* trigger);
  engine::RoutineHandle idleRoutine_;
  bool changingType_ = false;
};

}  // namespace prismdrop
