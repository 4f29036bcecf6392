// The privacy-policy button and the in-game privacy page.
#include "ui/privacy_policy.h"

#include "common/gam_state.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "ui/ui_sounds.h"

namespace prismdrop {

namespace {

constexpr std::size_t kFolderLineWidth = 38;  // characters of the page's folder text per line

// The in-game page, from the idle map only (it is a menu: closing it returns to idle).
void OpenPrivacyPage() {
  if (GamState::GameStateDic.empty()) GamState::BuildStateTable();
  if (GamState::getState() != GamState::StateNumber("S_IDLE")) return;
  engine::GameObject* page = engine::GameObject::Find("CanvasGlobal/PrivacyPage");
  if (!page) {
    engine::LogWarning("PrivacyPolicy: no page address and no in-game page");
    return;
  }
  GamState::setState(GamState::StateNumber("S_MENU"));
  ui::PlayClick();
  page->SetActive(true);
}

}  // namespace

void PrivacyPolicy::PolicyButton() {
  if (!url.empty() && engine::Application::OpenURL(url)) return;
  OpenPrivacyPage();
}

void PrivacyPage::OnEnable() {
  if (folder) folder->text = FolderLines(engine::Settings::DataDir(), kFolderLineWidth);
}

std::string FolderLines(const std::filesystem::path& path, std::size_t width) {
  const std::string text = path.string();
  std::string out;
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('/', start + 1);
    if (end == std::string::npos) end = text.size();
    const std::size_t piece = end - start;
    if (line > 0 && line + piece > width) {
      out += '\n';
      line = 0;
    }
    out.append(text, start, piece);
    line += piece;
    start = end;
  }
  return out;
}

}  // namespace prismdrop
