// Counter_: HUD numbers by object name.
#include "ui/counter.h"

#include <cmath>
#include <cstdio>

#include "common/gam_state.h"
#include "economy/init_script.h"
#include "engine/core/check.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "level/level_manager.h"
#include "ui/ui_sounds.h"

namespace prismdrop {

namespace {

// The search resumes after the inserted text, so a replacement that itself contains `what` is not
// expanded again. `what` must not be empty, since an empty pattern is found at every position.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

void Counter_::Awake() {
  txt = GetComponent<engine::Text>();
}

// The level number is read here and not per frame, so "Level" and "CompleteLevel" keep it until
// the next enable, while "BestScore" reads the setting on every update.
void Counter_::OnEnable() {
  lastTime = 0.0f;
  levelNum = engine::Settings::GetInt("OpenLevel", 0);
}

void Counter_::Update() {
  if (!txt || !known_) return;
  const std::string text = Compose();
  // Compose() clears known_ for a name it does not serve; without this second test the label would
  // be blanked once before the updates stop.
  if (known_) txt->text = text;
}

std::string Counter_::Compose() {
  const std::string& n = name();
  LevelManager* lm = LevelManager::THIS.get();
  if (n == "BestScore") {
    const int level = engine::Settings::GetInt("OpenLevel", 0);
    return "Best score:" + std::to_string(engine::Settings::GetInt(GamState::GetScoreKey(level)));
  }
  if (n == "Lifes")  // 0 until the wallet (maybe later in the scene) has woken
    return std::to_string(InitScript::Instance ? InitScript::Instance->GetLife() : 0);
  if (n == "Gems") return std::to_string(InitScript::Gems);
  if (n == "Level") return std::to_string(levelNum);
  if (n == "CompleteLevel") {
    completeNum = levelNum;
    return std::to_string(levelNum);
  }
  if (n == "Score") return std::to_string(LevelManager::Score);
  // The name is checked before the level manager is needed, so a label with a foreign name drops
  // out quietly even in a scene without a level.
  const bool engineNamed = n == "Limit" || n == "TargetBlocks" || n == "TargetIngr1" ||
                           n == "TargetIngr2" || n == "TargetScore" || n == "TargetDescription1";
  if (!engineNamed) {
    known_ = false;
    return {};
  }
  // Without a level manager the label gets its own text back; known_ stays true, so the number
  // appears once a level manager exists.
  ENGINE_FAIL_RETURN(lm != nullptr, txt ? txt->text : std::string());
  if (n == "Limit") return LimitText(*lm);
  if (n == "TargetBlocks") return std::to_string(lm->targetBlocks);
  if (n == "TargetIngr1") return std::to_string(lm->ingrCountTarget[0]);
  if (n == "TargetIngr2") return std::to_string(lm->ingrCountTarget[1]);
  if (n == "TargetScore") return std::to_string(lm->star1);
  return GoalSentence(*lm);
}

std::string Counter_::LimitText(const LevelManager& lm) {
  if (lm.limitType == LIMIT::MOVES) {
    transform().localScale({1.0f, 1.0f, 1.0f});
    // From 5 moves down the label keeps whatever colours it had.
    if (lm.Limit >= 6) SetColours(kNormalText, kNormalOutline);
    return std::to_string(lm.Limit);
  }
  // 125 seconds give 2 minutes and 125 - 120 = 5 seconds, shown as "02:05".
  const float limit = static_cast<float>(lm.Limit);
  const int minutes = static_cast<int>(std::floor(limit / 60.0f));
  const int seconds = static_cast<int>(std::floor(limit - static_cast<float>(minutes) * 60.0f));
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, seconds);
  transform().localScale({0.68f, 0.68f, 1.0f});
  // 31 seconds still count as normal and 30 as the warning; a level that is not being played shows
  // normal colours however little time is left.
  if (lm.Limit > 30 || lm.gameStatus() != GameState::Playing) {
    SetColours(kNormalText, kNormalOutline);
  } else {
    SetColours(kWarningText, kWarningOutline);
    // After a warning at game time 100 the next can come only past 130. OnEnable resets lastTime
    // to 0, so re-enabling the label drops the rest of that wait.
    if (engine::Time::time() > lastTime + 30.0f) {
      lastTime = engine::Time::time();
      ui::PlayTimeOut();
    }
  }
  return buffer;
}

std::string Counter_::GoalSentence(const LevelManager& lm) const {
  switch (lm.target) {
    case Target::SCORE:
      // With star1 at 1000 the default sentence becomes "Score 1000 points to win".
      return ReplaceAll(targetDiscriptions[0], "%n", std::to_string(lm.star1));
    case Target::BLOCKS:
      return targetDiscriptions[1];
    case Target::INGREDIENT:
      return targetDiscriptions[2];
    case Target::COLLECT:
      return targetDiscriptions[3];
  }
  return {};
}

void Counter_::SetColours(engine::Color text, engine::Color outline) {
  if (!txt) return;
  txt->color(text);
  txt->outlineColor = outline;
}

}  // namespace prismdrop
