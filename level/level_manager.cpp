// The level engine's creation, its fields as scene data, and the colour count in play.
#include "level/level_manager.h"

#include "board/combine_manager.h"

#include <algorithm>

#include "engine/core/field_reader.h"
#include "engine/core/log.h"

void LevelManager::Awake() {
  THIS = this;
  Instance = this;
  GameStatus = GameState::Map;
  // --- Resolution ---
  combineManager = std::make_shared<CombineManager>();
  CreateExplPool();
  StartFlow();  // --- Moves and flow: the first status and the boost links ---
}

void LevelManager::OnDestroy() {
  if (THIS.get() == this) THIS.reset();
  if (Instance.get() == this) Instance.reset();
}

int LevelManager::ColoursInPlay(int pictures) const {
  const int colours = std::clamp(colorLimit, 1, std::max(1, pictures));
  if (colours != colorLimit && !warnedColours_) {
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
