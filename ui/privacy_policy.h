// The privacy-policy button and the game's own privacy page.
//
// PrivacyPolicy sits on the map's button: with a page address set ("url", scene data, empty as
// shipped) it opens that page in the system browser; without one, or when the browser cannot be
// started, it opens the in-game page "CanvasGlobal/PrivacyPage". Only http and https addresses
// are opened.
//
// PrivacyPage, on that page, writes this device's data folder into its "Folder" text when it is
// shown; the rest of the page (what the device and the game server keep) is scene text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/text.h"

namespace prismdrop {

class PrivacyPolicy : public engine::Component {
 public:
  std::string url;  // e.g. "https://..."; empty: the in-game page

  void PolicyButton();
};

class PrivacyPage : public engine::Component {
 public:
  engine::Handle<engine::Text> folder;

 protected:
  void OnEnable() override;
};

// `path` in lines of about `width` characters, broken before a '/' (a folder name longer than
// that keeps its own line), so that a long folder fits the page's text box, which wraps at
// spaces only.
std::string FolderLines(const std::filesystem::path& path, std::size_t width);

}  // namespace prismdrop
