// The popup and HUD components as scene data names them.
#include "ui/ui_components.h"

#include <optional>
#include <string>
#include <vector>

#include "common/boost_type.h"
#include "engine/graphics/graphics_components.h"
#include "ui/animation_manager.h"
#include "ui/boost_info.h"
#include "ui/counter.h"
#include "ui/gui_events.h"
#include "ui/level_screen.h"
#include "ui/missions_panel.h"
#include "ui/offline_mark.h"
#include "ui/privacy_policy.h"
#include "ui/progress_bar_script.h"
#include "ui/restart_level.h"
#include "ui/screen_helpers.h"
#include "ui/target_icons.h"
#include "ui/target_panels.h"

namespace prismdrop {

namespace {

// A list of sprite paths.
void ReadSprites(engine::FieldReader& f, const char* key, std::vector<engine::Sprite>& out) {
  std::vector<std::string> paths;
  // Nothing is assigned when the read fails, so the component keeps its default pictures, such as
  // the list in PrePlay. A successful read replaces the whole list and does not append to it.
  if (!f.Read(key, paths)) return;
  out.assign(paths.begin(), paths.end());
}

// "boosts": {"Bomb": {"icon": "sprites/boosts/Bomb", "name": "Bomb", "words": "..."}, ...}
void ReadBoostWords(BoostInfo& info, engine::FieldReader& f) {
  const nlohmann::json* boosts = f.Get("boosts");
  // The key is optional; only a value of the wrong shape is reported.
  if (!boosts) return;
  if (!boosts->is_object()) {
    f.Fail("boosts", "must map boost kind names to their words");
    return;
  }
  // Entries are checked one by one: a bad one is reported and skipped, while the others are still
  // stored.
  for (auto it = boosts->begin(); it != boosts->end(); ++it) {
    std::optional<BoostType> kind;
    // Compares the key with the name of each boost kind. An unknown name leaves kind empty, which
    // the check below rejects.
    for (int i = 0; i < kBoostTypeCount; ++i)
      if (BoostTypeName(static_cast<BoostType>(i)) == it.key()) kind = static_cast<BoostType>(i);
    const nlohmann::json& entry = it.value();
    // The is_object test must come first, because value() throws on JSON that is not an object. A
    // missing key yields null, which is not a string, so it fails in the same way as a wrong type.
    const auto isText = [&entry](const char* key) {
      return entry.is_object() && entry.value(key, nlohmann::json()).is_string();
    };
    // The empty case is tested before kind is dereferenced. None is refused as well, since it is
    // no boost to describe.
    if (!kind || *kind == BoostType::None || !isText("icon") || !isText("name") ||
        !isText("words")) {
      f.Fail("boosts", "entry \"" + it.key() +
                           "\" needs a boost kind name, \"icon\", \"name\" and \"words\"");
      continue;
    }
    // The three get calls cannot throw a type error here, because isText has accepted all three
    // keys.
    info.boosts[*kind] = {engine::Sprite(entry["icon"].get<std::string>()),
                          entry["name"].get<std::string>(), entry["words"].get<std::string>()};
  }
}

void RegisterInformation(engine::ComponentRegistry& r) {
  // The string is the type name used in scene data and the lambda copies the JSON fields into the
  // new component. The same pattern serves the other registrations here.
  r.Add<BoostInfo>("BoostInfo", [](BoostInfo& b, engine::FieldReader& f) {
    f.Read("icon", b.icon);
    f.Read("title", b.title);
    f.Read("words", b.words);
    ReadBoostWords(b, f);
  });
  r.Add<BoostInfoButton>("BoostInfoButton", [](BoostInfoButton& b, engine::FieldReader& f) {
     // Method binds a handler to a name that messages use, as Call in the test fixture does
     // through engine::SendMessage.
     f.Read("holdSeconds", b.holdSeconds);
   }).Method("ShowBoostInfo", &BoostInfoButton::ShowBoostInfo);
  r.Add<PrivacyPage>("PrivacyPage",
                     [](PrivacyPage& p, engine::FieldReader& f) { f.Read("folder", p.folder); });
}

void RegisterPopups(engine::ComponentRegistry& r) {
  using M = AnimationManager;
  // The names in quotes are the contract with buttons and animations, and some differ from the C++
  // names: "Close" runs StartClose, "SoundOff" runs SoundOffAt and "MenuComplete" runs
  // StartMenuComplete. A C++ method can be renamed freely, but changing a quoted name breaks the
  // data that sends it.
  r.Add<M>("AnimationManager",
           [](M& m, engine::FieldReader& f) { f.Read("PlayOnShow", m.PlayOnShow); })
      .Method("Play", &M::Play)
      .Method("Next", &M::Next)
      .Method("Again", &M::Again)
      .Method("AgainGiveUp", &M::AgainGiveUp)
      .Method("BackToMap", &M::BackToMap)
      .Method("CloseMenu", &M::CloseMenu)
      .Method("PlayTutorial", &M::PlayTutorial)
      .Method("OnFinished", &M::OnFinished)
      .Method("Info", &M::Info)
      .Method("ShowInfo", &M::ShowInfo)
      .Method("ShowGameOver", &M::ShowGameOver)
      .Method("SoundOff", &M::SoundOffAt)
      .Method("MusicOff", &M::MusicOffAt)
      .Method("GoRate", &M::GoRate)
      .Method("ShowAds", &M::ShowAds)
      .Method("BuyFailed", &M::BuyFailedAt)
      .Method("GoOnFailed", &M::GoOnFailed)
      .Method("GiveUp", &M::GiveUp)
      .Method("WaitForGiveUp", &M::WaitForGiveUp)
      .Method("MenuComplete", &M::StartMenuComplete)
      .Method("MenuCompleteScoring", &M::StartMenuCompleteScoring)
      .Method("TargetCheck", &M::CheckTarget)
      .Method("TargetUnCheck", &M::UnCheckTarget)
      .Method("PlaySoundButton", &M::PlaySoundButton)
      .Method("SwishSound", &M::SwishSound)
      .Method("Close", &M::StartClose)
      .Method("BuyGems", &M::BuyGems)
      .Method("BuyLifeShop", &M::BuyLifeShop)
      .Method("BuyLife", &M::BuyLifeAt);
  // InitTargets already runs when the popup is enabled; the bound name lets a message refresh the
  // pictures while it is open.
  r.Add<PrePlay>("PrePlay", [](PrePlay& p, engine::FieldReader& f) {
     f.Read("ingrObject", p.ingrObject);
     f.Read("blocksObject", p.blocksObject);
     f.Read("scoreTargetObject", p.scoreTargetObject);
     ReadSprites(f, "ingrediendSprites", p.ingrediendSprites);
   }).Method("InitTargets", &PrePlay::InitTargets);
  r.Add<PreFailed>("PreFailed", [](PreFailed& p, engine::FieldReader& f) {
     // The slot order matters: PreFailed::OnEnable picks entry 0 on a moves level and entry 1 on a
     // timed one.
     engine::ReadSprite(f, "buyButtonMoves", p.buyButtons[0]);
     engine::ReadSprite(f, "buyButtonTime", p.buyButtons[1]);
     f.Read("buyButton", p.buyButton);
     // A value from the data lasts only until the popup is enabled, when OnEnable copies the level
     // engine's figure over it.
     f.Read("FailedCost", p.FailedCost);
   }).Method("SetTargets", &PreFailed::SetTargets);
  // Has no reader: nothing of this component is set from scene data.
  r.Add<RestartLevel>("RestartLevel")
      .Method("StartGame", &RestartLevel::StartGame)
      .Method("BuyLifeShop", &RestartLevel::BuyLifeShop);
}

void RegisterHud(engine::ComponentRegistry& r) {
  // One key per slot, numbered from 0: targetDiscription0, targetDiscription1 and so on. The
  // spelling is part of the data format and has to match the scene files.
  r.Add<Counter_>("Counter_", [](Counter_& c, engine::FieldReader& f) {
    for (size_t i = 0; i < c.targetDiscriptions.size(); ++i)
      f.Read("targetDiscription" + std::to_string(i), c.targetDiscriptions[i]);
  });
  // Only the template and the spacing come from data. The level number, the goals and the icons
  // are filled in by OnEnable.
  r.Add<TargetsGroup>("TargetsGroup", [](TargetsGroup& g, engine::FieldReader& f) {
    f.Read("iconPrefab", g.iconPrefab);
    f.Read("spacing", g.spacing);
  });
  r.Add<TargetIcon>("TargetIcon", [](TargetIcon& t, engine::FieldReader& f) {
    f.Read("imageRenderer", t.imageRenderer);
    f.Read("textObj", t.textObj);
    // Tick and cross must stay in slots 0 and 1, the numbers TargetIcon passes to ShowMark.
    engine::ReadSprite(f, "tick", t.checkUncheck[0]);
    engine::ReadSprite(f, "cross", t.checkUncheck[1]);
    f.Read("checkObject", t.checkObject);
  });
  // TextUpdate is a function and cannot come from data, so a TargetText placed in a scene leaves
  // its text alone until code sets one. SetTarget does that for the goal icons.
  r.Add<TargetText>("TargetText", [](TargetText& t, engine::FieldReader& f) {
    f.Read("textObject", t.textObject);
  });
  r.Add<ProgressBarScript>("ProgressBarScript",
                           [](ProgressBarScript& p, engine::FieldReader& f) {
                             // The keys count from 1 and the array from 0.
                             f.Read("star1", p.stars[0]);
                             f.Read("star2", p.stars[1]);
                             f.Read("star3", p.stars[2]);
                           })
      .Method("ResetBar", &ProgressBarScript::ResetBar)
      .Method("InitBar", &ProgressBarScript::InitBar);
  r.Add<Background>("Background", [](Background& b, engine::FieldReader& f) {
    // The order of the list matters: PictureIndex turns a level into a position in it.
    ReadSprites(f, "pictures", b.pictures);
    f.Read("changeBackgoundEveryLevels", b.changeBackgoundEveryLevels);
  });
  r.Add<KeepUIInScreen>("KeepUIInScreen");
  r.Add<LevelScreen>("LevelScreen");
}

// The main buttons' handlers, the privacy-policy button and the missions panel.
void RegisterMainButtons(engine::ComponentRegistry& r) {
  r.Add<OfflineMark>("OfflineMark");
  // These handlers are reached by name in the same way as those of AnimationManager, so the quoted
  // names must match what the buttons send.
  r.Add<GUIEvents>("GUIEvents")
      .Method("SettingsMenu", &GUIEvents::SettingsMenu)
      .Method("MissionMenu", &GUIEvents::MissionMenu)
      .Method("AchievementMenu", &GUIEvents::AchievementMenu)
      .Method("LeaderboardMenu", &GUIEvents::LeaderboardMenu)
      .Method("Play", &GUIEvents::Play)
      .Method("Pause", &GUIEvents::Pause);
  r.Add<PrivacyPolicy>("PrivacyPolicy", [](PrivacyPolicy& p, engine::FieldReader& f) {
     f.Read("url", p.url);
   }).Method("PolicyButton", &PrivacyPolicy::PolicyButton);
  r.Add<MissionMessage>("MissionMessage")
      .Method("getMissionPrize", &MissionMessage::getMissionPrize);
}

}  // namespace

void RegisterUiComponents(engine::ComponentRegistry& registry) {
  // The four helpers are local to this file, so this is the one way in. A new popup or HUD
  // component has to be added to one of them, or scene data cannot name it.
  RegisterPopups(registry);
  RegisterInformation(registry);
  RegisterHud(registry);
  RegisterMainButtons(registry);
}

}  // namespace prismdrop
