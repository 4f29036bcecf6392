// PrePlay and PreFailed.
#include "ui/target_panels.h"

#include "economy/game_shop_catalogue.h"
#include "engine/core/check.h"
#include "engine/graphics/text.h"
#include "level/level_manager.h"

namespace prismdrop {

namespace {

void SetActive(engine::GameObject* obj, bool active) {
  // Accepts null, so the result of FindChild can be passed straight in and a template may lack a
  // child.
  if (obj) obj->SetActive(active);
}

void SetLocalX(engine::GameObject* obj, float x) {
  if (!obj) return;
  // Reads the whole position and writes it back, so y and z keep the template's values.
  engine::Vector3 p = obj->transform().localPosition();
  p.x = x;
  obj->transform().localPosition(p);
}

// Merges the second goal into the first when both are of the same kind and counted.
template <class Kind>
void MergeEqualGoals(std::array<int, 2>& counts, std::array<Kind, 2>& kinds) {
  // Counts of 3 and 4 of one kind become 7 and 0, and the second kind becomes None. If either
  // count is 0 there is nothing to merge and both entries stay as they are.
  if (counts[0] > 0 && counts[1] > 0 && kinds[0] == kinds[1]) {
    counts[0] += counts[1];
    counts[1] = 0;
    kinds[1] = Kind::None;
  }
}

void ShowPicture(engine::GameObject* obj, const std::vector<engine::Sprite>& sprites, int index) {
  // An index outside the list leaves the template's picture in place.
  if (!obj || index < 0 || index >= static_cast<int>(sprites.size())) return;
  if (auto* image = obj->GetComponentInChildren<engine::Image>(true))
    image->sprite = sprites[static_cast<size_t>(index)];
}

}  // namespace

void PrePlay::InitTargets() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm != nullptr);
  engine::GameObject* ingr1 = ingrObject ? ingrObject->FindChild("Ingr1") : nullptr;
  engine::GameObject* ingr2 = ingrObject ? ingrObject->FindChild("Ingr2") : nullptr;
  // The popup can be shown again for another level, so everything returns to the two-goal layout
  // first: both pictures on and side by side. This undoes an earlier hiding or centring.
  SetActive(blocksObject, false);
  SetActive(ingrObject, false);
  SetActive(scoreTargetObject, false);
  SetActive(ingr1, true);
  SetActive(ingr2, true);
  SetLocalX(ingr1, -74.37f);
  SetLocalX(ingr2, 50.1f);

  // A reference, not a copy: a merge below writes into the level engine, and SetTargets of
  // PreFailed later reads the merged counts.
  std::array<int, 2>& counts = lm->ingrCountTarget;
  if (counts[0] >= 1 || counts[1] >= 1) {
    SetActive(blocksObject, false);
    SetActive(ingrObject, true);
    if (lm->target == Target::COLLECT) {
      MergeEqualGoals(counts, lm->collectItems);
      // A collect item with value 1 uses entry 3, which is Item0 in the default list.
      ShowPicture(ingr1, ingrediendSprites, static_cast<int>(lm->collectItems[0]) + 2);
      ShowPicture(ingr2, ingrediendSprites, static_cast<int>(lm->collectItems[1]) + 2);
    } else if (lm->target == Target::INGREDIENT) {
      MergeEqualGoals(counts, lm->ingrTarget);
      ShowPicture(ingr1, ingrediendSprites, static_cast<int>(lm->ingrTarget[0]));
      ShowPicture(ingr2, ingrediendSprites, static_cast<int>(lm->ingrTarget[1]));
    }
    // Runs after the merge, so two equal goals end up here as a single one: counts 7 and 0 hide
    // the second picture and move the first to the middle.
    if (counts[0] == 0 && counts[1] >= 1) {
      SetActive(ingr1, false);
      SetLocalX(ingr2, 0.0f);
    } else if (counts[0] >= 1 && counts[1] == 0) {
      SetActive(ingr2, false);
      SetLocalX(ingr1, 0.0f);
    }
  }
  // A blocks goal can appear next to the ingredient row. The score goal is the fallback, shown
  // only when there are no blocks and both counts are 0.
  if (lm->targetBlocks >= 1) {
    SetActive(blocksObject, true);
  } else if (counts[0] == 0 && counts[1] == 0) {
    SetActive(ingrObject, false);
    SetActive(blocksObject, false);
    SetActive(scoreTargetObject, true);
  }
}

void PreFailed::OnEnable() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm != nullptr);
  FailedCost = lm->FailedCost;
  // The button shows the price BuyFailed charges (the shop catalogue's continue), so the player
  // never pays other than what was shown, whatever the engine's FailedCost says.
  const std::optional<int> price = ContinuePrice();
  // Without a catalogue price the label is emptied, so the template's sample text is not taken for
  // a price.
  SetText("Buy/Price", price ? std::to_string(*price) : "");
  const bool timed = lm->limitType == LIMIT::TIME;
  if (buyButton) buyButton->sprite = buyButtons[timed ? 1 : 0];
  // The banner says what ran out and the button what it buys.
  SetText("Banner/Title", timed ? "Out of time!" : "Out of moves!");
  SetText("Buy/Label", timed ? "+" + std::to_string(lm->ExtraFailedSecs) + " seconds"
                             : "+" + std::to_string(lm->ExtraFailedMoves) + " moves");
  SetTargets();
}

void PreFailed::SetText(const std::string& path, const std::string& words) {
  // A missing child, or one without a Text, is skipped, so a template may leave out a label.
  if (engine::GameObject* object = gameObject().FindChild(path)) {
    if (auto* text = object->GetComponent<engine::Text>()) text->text = words;
  }
}

void PreFailed::SetTargets() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm != nullptr);
  // Row 2 switches TargetCheck2 and TargetUnCheck2. The two get opposite states, so exactly one of
  // the pair is on when both exist.
  const auto mark = [this](int row, bool done) {
    const std::string n = std::to_string(row);
    SetActive(gameObject().FindChild("Banner/Targets/TargetCheck" + n), done);
    SetActive(gameObject().FindChild("Banner/Targets/TargetUnCheck" + n), !done);
  };
  const bool scoreReached = LevelManager::Score >= lm->star1;
  mark(1, scoreReached);
  // Stays false for a target kind that no case below handles, so such a row shows as not met.
  bool goalMet = false;
  switch (lm->target) {
    case Target::BLOCKS:
      goalMet = lm->targetBlocks < 1;
      break;
    case Target::COLLECT:
    case Target::INGREDIENT:
      // The counts hold what is still missing, so both must be used up. After a merge the second
      // is already 0 and the first decides.
      goalMet = lm->ingrCountTarget[0] <= 0 && lm->ingrCountTarget[1] <= 0;
      break;
    case Target::SCORE:
      // On a score level both rows depend on the same one-star threshold.
      goalMet = scoreReached;
      break;
  }
  mark(2, goalMet);
}

}  // namespace prismdrop
