// The resolution's visible effects owned by the level engine: the pool of piece explosions, the
// stripe flash, the floating score texts on the world-space canvas "CanvasScore" and the praise
// words after a long cascade; and the scene fields that configure them.
#include <algorithm>
#include <string>

#include "board/item.h"
#include "engine/core/animator.h"
#include "engine/core/field_reader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"
#include "level/level_manager.h"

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
  if (!itemExplPool.empty() || itemExplPrefab.empty()) return;
  for (int i = 0; i < kExplPoolSize; ++i) {
    engine::GameObject* expl = engine::Instantiate(itemExplPrefab, &gameObject());
    if (!expl) break;  // logged by the loader
    expl->SetActive(false);
    itemExplPool.push_back(expl);
  }
}

engine::GameObject* LevelManager::GetExplFromPool() {
  for (const engine::ObjectRef& ref : itemExplPool) {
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
