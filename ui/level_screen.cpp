// The level screen's root.
#include "ui/level_screen.h"

#include "engine/core/check.h"
#include "engine/graphics/text.h"
#include "level/level_manager.h"

namespace prismdrop {

namespace {

// A field that already holds an object keeps it, and a null `obj` leaves the field unset, so a
// star missing from the scene only goes unlent.
void LendIfUnset(engine::ObjectRef& field, engine::GameObject* obj) {
  if (!field && obj) field = obj;
}

}  // namespace

void LevelScreen::Awake() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm != nullptr);  // the scene makes the level engine before its screens
  // Lent before the test at the end, which hides this screen only when the engine's Level is this
  // very object.
  LendIfUnset(lm->Level, &gameObject());
  const char* marks[] = {"Panel/Top/ScoreBox/Bar/Star1/Lit", "Panel/Top/ScoreBox/Bar/Star2/Lit",
                         "Panel/Top/ScoreBox/Bar/Star3/Lit"};
  LendIfUnset(lm->star1Anim, gameObject().FindChild(marks[0]));
  LendIfUnset(lm->star2Anim, gameObject().FindChild(marks[1]));
  LendIfUnset(lm->star3Anim, gameObject().FindChild(marks[2]));
  // The engine showed the map before this screen existed.
  if (lm->Level.get() == &gameObject() && lm->gameStatus() == GameState::Map)
    gameObject().SetActive(false);
}

void LevelScreen::Update() {
  engine::GameObject* caption = gameObject().FindChild("Panel/Top/LimitBox/Caption");
  auto* text = caption ? caption->GetComponent<engine::Text>() : nullptr;
  if (!text) return;
  const char* wanted = LevelManager::Get().limitType == LIMIT::TIME ? "Time" : "Moves";
  // Written only when it differs, so a caption that is already right is not assigned again on each
  // update.
  if (text->text != wanted) text->text = wanted;
}

}  // namespace prismdrop
