// The boost information panel ("CanvasGlobal/BoostInfo") and the ways to it from a boost icon.
//
// BoostInfo fills the panel for one boost kind: its picture, its name as the title and what it
// does, from the panel's own list of kinds (scene data), then shows it. Opened during play it
// pauses the level, and closing it resumes play (the popup logic's close does that).
//
// BoostInfoButton sits on a boost icon (the level popup's pre-level icons and the level screen's
// boost bar) and on the icon's "i" badge: the badge's tap calls ShowBoostInfo, and holding the
// icon itself down for `holdSeconds` opens the panel as well. The icon's own tap (arming or
// buying the boost) is not touched: the panel opens over the icon while the finger is still
// down, so the release lands on the panel and never clicks the icon.
#pragma once

#include <map>
#include <string>

#include "common/boost_type.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/image.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/text.h"

namespace prismdrop {

class BoostInfo : public engine::Component {
 public:
  struct Entry {
    engine::Sprite icon;
    std::string name;   // "Bomb"
    std::string words;  // what it does, one or two short sentences
  };

  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Text> title;
  engine::Handle<engine::Text> words;
  std::map<BoostType, Entry> boosts;  // scene data: "boosts": {"Bomb": {...}, ...}

  // The panel under "CanvasGlobal", or nullptr.
  static BoostInfo* Panel();
  // Fills the panel for `type` and shows it. A kind the list does not describe leaves the panel
  // closed (logged): the player is never shown another kind's words.
  bool Show(BoostType type);
  // The kind shown last (None before the first Show).
  BoostType shown() const { return shown_; }

 protected:
  void OnEnable() override;

 private:
  BoostType shown_ = BoostType::None;
};

class BoostInfoButton : public engine::Component {
 public:
  float holdSeconds = 0.5f;  // how long the icon is held down before its panel opens

  // Opens the information panel for the boost of the icon this object belongs to (the
  // BoostIcon on this object or the nearest one above it).
  void ShowBoostInfo();

 protected:
  void Update() override;

 private:
  float held_ = 0.f;     // seconds the icon's button has been held down, unscaled
  bool opened_ = false;  // the panel opened during this hold
};

}  // namespace prismdrop
