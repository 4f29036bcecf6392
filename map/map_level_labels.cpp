// Level number and goal picture of a level button.
#include "map/map_level_labels.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/whole_number.h"
#include "engine/graphics/image.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/text.h"
#include "level/target_list.h"

namespace prismdrop {

namespace {

// The result is a view into `s`, so it lives no longer than the text behind it. The carriage
// return is cut as well, so files with Windows line ends read the same; blank input gives an empty
// view.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::optional<int> ParseInt(std::string_view s) {
  return engine::ParseWholeNumber<int>(Trim(s));
}

// `text` with every "Level" removed, as the button names are read.
std::string WithoutLevelWord(std::string_view text) {
  std::string out(text);
  // The search resumes where the word was cut, because the text after it has moved down to that
  // place. Text before the cut is not read again: "LeLevelvel" becomes "Level" and stays so.
  for (auto at = out.find("Level"); at != std::string::npos; at = out.find("Level", at)) {
    out.erase(at, 5);
  }
  return out;
}

// Text of a resource when it exists; silent when it does not (most map buttons have no file).
std::optional<std::string> OptionalText(const std::string& path, std::string_view extension) {
  if (!engine::Resources::Resolve(path, {extension})) return std::nullopt;
  return engine::Resources::LoadText(path);
}

}  // namespace

std::optional<int> LevelNumberFromName(std::string_view objectName) {
  // The pieces left after the removal are joined before they are read, so "Level1Level2" gives 12.
  return ParseInt(WithoutLevelWord(objectName));
}

// Climbs two parents, past the canvas, to reach the button. The text keeps what the scene gave it
// when a parent or the Text is missing or the name holds no number.
void MapLevelNumber::Start() {
  const engine::GameObject* parent = gameObject().parent();
  const engine::GameObject* button = parent ? parent->parent() : nullptr;
  auto* text = GetComponent<engine::Text>();
  if (button == nullptr || text == nullptr) return;
  if (const auto number = LevelNumberFromName(button->name())) text->text = std::to_string(*number);
}

void ReadMapLevelText(std::string_view text, Target& tar, LIMIT& limitType) {
  size_t start = 0;
  // Each turn takes one line. On the last one find returns npos, min turns that into the text
  // size, and start then lands one past it, which ends the loop. Empty text gives a single blank
  // line, which is skipped.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (Trim(line).empty()) continue;
    // The untrimmed line is compared, so the keyword must stand in the first column. When a
    // keyword occurs twice, the later readable value wins.
    if (line.starts_with("MODE")) {
      // Numbers outside the known goals are kept as they are; ShowGoal checks the range before it
      // uses the value as an index.
      if (const auto mode = ParseInt(line.substr(4))) tar = static_cast<Target>(*mode);
    } else if (line.starts_with("LIMIT")) {
      // "LIMIT 0/25": the first non-empty "/" piece is the kind of limit.
      std::string_view rest = Trim(line.substr(5));
      while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
      // In "0/25" the slash is at 1, so "0" is read; without a slash the whole rest is taken.
      if (const auto kind = ParseInt(rest.substr(0, rest.find('/')))) {
        limitType = static_cast<LIMIT>(*kind);
      }
    }
  }
}

// A missing, unreadable or empty list falls back to `tar`. A single entry is used even when it is
// SCORE; among several, the first that is not SCORE wins, and SCORE is left when there is no
// other.
int MapTargetIcon::GoalIndex() const {
  const auto text = OptionalText("Targets/Level" + std::to_string(num), ".json");
  if (!text) return static_cast<int>(tar);
  const TargetListResult list = ParseTargetList(*text);
  if (!list.ok || list.targets.empty()) return static_cast<int>(tar);
  if (list.targets.size() == 1) return static_cast<int>(list.targets.front().type);
  for (const TargetRecord& target : list.targets) {
    if (target.type != Target::SCORE) return static_cast<int>(target.type);
  }
  return static_cast<int>(Target::SCORE);
}

// The order counts: the name sets `num`, `num` picks the level file, and the file fills the fields
// that ShowGoal reads after its wait.
void MapTargetIcon::OnEnable() {
  const engine::GameObject* parent = gameObject().parent();
  if (parent != nullptr) {
    if (const auto number = LevelNumberFromName(parent->name())) num = *number;
  }
  if (const auto text = OptionalText("Levels/" + std::to_string(num), ".txt"))
    ReadMapLevelText(*text, tar, limitType);
  StartRoutine(ShowGoal());
}

engine::Routine MapTargetIcon::ShowGoal() {
  co_await engine::WaitForSeconds(0.1f);
  // A time limit outranks every goal, so the target list is not even opened for a timed level.
  const int index = limitType == LIMIT::TIME ? 4 : GoalIndex();
  // With fewer pictures than the index needs, such as four for a timed level, the old picture
  // stays.
  if (index >= 0 && index < static_cast<int>(targetSprite.size())) SetPicture(targetSprite[index]);
}

void MapTargetIcon::SetPicture(const engine::Sprite& sprite) {
  if (auto* renderer = GetComponent<engine::SpriteRenderer>()) renderer->sprite = sprite;
  if (auto* image = GetComponent<engine::Image>()) image->sprite = sprite;
}

}  // namespace prismdrop
