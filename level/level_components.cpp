// Component registration and the data fields of the board's components.
#include "level/level_components.h"

#include "board/ai.h"
#include "board/boost_animation.h"
#include "board/item.h"
#include "board/item_effects.h"
#include "board/square.h"
#include "common/sound_base.h"
#include "level/game_field_anim.h"
#include "level/level_manager.h"

namespace prismdrop {

namespace {

// A list of picture paths.
void ReadSprites(engine::FieldReader& f, const char* key, std::vector<engine::Sprite>& out) {
  std::vector<std::string> paths;
  // When the read gives nothing, the list keeps what it held before.
  if (!f.Read(key, paths)) return;
  // Replaces the whole list, building one sprite from each path in the same order.
  out.assign(paths.begin(), paths.end());
}

void ReadItemFields(Item& item, engine::FieldReader& f) {
  ReadSprites(f, "items", item.items);
  ReadSprites(f, "packageItems", item.packageItems);
  ReadSprites(f, "bombItems", item.bombItems);
  ReadSprites(f, "ingredientItems", item.ingredientItems);
  f.Read("prefabs", item.prefabs);
  f.Read("sprRenderer", item.sprRenderer);
  f.Read("anim", item.anim);
  // The pairs are objects rather than plain values, so they are checked and unpacked by hand.
  // Without the key the present list stays.
  if (const nlohmann::json* list = f.Get("stripedItems")) {
    if (!list->is_array()) {
      f.Fail("stripedItems", "must be a list of {\"horizontal\", \"vertical\"}");
      return;
    }
    // Cleared only once the value is known to be a list, so a value of another type leaves the old
    // pairs in place.
    item.stripedItems.clear();
    for (const auto& pair : *list) {
      // The order of the tests matters: indexing a const JSON value needs an object that has the
      // key, and get<std::string>() throws on anything but a string.
      if (!pair.is_object() || !pair.contains("horizontal") || !pair.contains("vertical") ||
          !pair["horizontal"].is_string() || !pair["vertical"].is_string()) {
        f.Fail("stripedItems", "must be a list of {\"horizontal\", \"vertical\"}");
        // One bad entry drops the pairs already read, so if the third of five is wrong the list
        // ends empty, not with two.
        item.stripedItems.clear();
        return;
      }
      item.stripedItems.push_back(
          {pair["horizontal"].get<std::string>(), pair["vertical"].get<std::string>()});
    }
  }
}

}  // namespace

// Ties each type to the name that data uses for it, so renaming a string here breaks the data that
// refers to it. Only LevelManager and Item bring a function that reads their fields.
void RegisterLevelComponents(engine::ComponentRegistry& registry) {
  registry.Add<LevelManager>("LevelManager", &ReadLevelManagerFields);
  registry.Add<GameFieldAnim>("GameFieldAnim")
      .Method("EndAnimGamField", &GameFieldAnim::EndAnimGamField);
  registry.Add<Square>("Square");
  registry
      .Add<Item>("Item", &ReadItemFields)
      // --- Resolution: animation hooks ---
      .Method("SetAnimationDestroyingFinished", &Item::SetAnimationDestroyingFinished)
      .Method("SetAppeared", &Item::SetAppeared);
  // Registers the same method name as Item does; each registration binds it to its own class.
  registry.Add<ItemAnimEvents>("ItemAnimEvents")
      .Method("SetAnimationDestroyingFinished", &ItemAnimEvents::SetAnimationDestroyingFinished);
  registry.Add<SoundBase>("SoundBase");
  registry.Add<MusicBase>("MusicBase");
  // --- Moves and flow: the hint search and the board boosts' effect ---
  registry.Add<AI>("AI");
  // OnFinished is registered with an int argument, unlike the other methods here.
  registry.Add<BoostAnimation>("BoostAnimation")
      .Method("ShowEffect", &BoostAnimation::ShowEffect)
      .Method<int>("OnFinished", &BoostAnimation::OnFinished);
}

}  // namespace prismdrop
