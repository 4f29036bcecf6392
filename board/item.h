// Item: one piece on the board. It chooses its colour when it starts (avoiding its neighbours'),
// may become an ingredient of the level's goal or carry a time-bonus marker, and drops into its
// cell with an accelerating fall. The swap, destruction and type change of a piece are added by
// the board's resolution code.
#pragma once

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
  void Update() override { COLORView = COLOR; }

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
};
