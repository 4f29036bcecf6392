// prismdrop-board: prepares a level as the game does, builds and fills its board offscreen, lets
// the slide-in finish and writes what the camera sees to a PNG.
//
//   prismdrop-board [--level N] [--seed S] [--size WxH] [--assets DIR] OUT.png
#include <iostream>
#include <string>

#include "engine/audio/audio_components.h"
#include "engine/core/command_flags.h"
#include "engine/core/component_registry.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/settings.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_components.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/board_view_camera.h"
#include "level/level_components.h"
#include "level/level_manager.h"

namespace prismdrop {

namespace {

int Usage() {
  std::cerr
      << "usage: prismdrop-board [--level N] [--seed S] [--size WxH] [--assets DIR] OUT.png\n";
  return 2;
}

}  // namespace

}  // namespace prismdrop

using namespace prismdrop;

int main(int argc, char** argv) {
  int level = 0;
  unsigned long seed = 1;
  int width = 540, height = 960;
  std::string out;
  engine::CommandFlags flags(argc, argv);
  std::string text;
  while (flags.More()) {
    if (flags.Number("--level", level, 0) || flags.Number("--seed", seed)) {
      if (!flags.ok()) return Usage();
    } else if (flags.Text("--size", text)) {
      const auto size = engine::ParsePixelSize(text);
      if (!size || size->width < 16 || size->height < 16) return Usage();
      width = size->width;
      height = size->height;
    } else if (flags.Text("--assets", text)) {
      engine::Resources::SetRoot(text);
    } else if (out.empty() && flags.Plain(out)) {
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();

  auto& registry = engine::ComponentRegistry::Instance();
  engine::RegisterEngineComponents(registry);
  engine::RegisterGraphicsComponents(registry);
  engine::RegisterAudioComponents(registry);
  RegisterLevelComponents(registry);
  engine::Random::InitState(seed);

  engine::OffscreenDisplay display({width, height});
  if (!display.renderer()) return 1;
  engine::Graphics::Attach(&display);

  engine::GameObject* cameraObj = engine::GameObject::Create("Main Camera");
  cameraObj->tag("MainCamera");
  auto* camera = cameraObj->AddComponent<engine::Camera>();
  engine::GameObject* lmObj = engine::Instantiate("Prefabs/Board/level_manager");
  LevelManager* lm = lmObj ? lmObj->GetComponent<LevelManager>() : nullptr;
  if (!lm) return 1;

  // The level is prepared from memory only: nothing is read from or written to the player's
  // settings file.
  engine::Settings::SetInt("OpenLevel", level);
  lm->gameStatus(GameState::PrepareGame);
  if (level < 1) {
    // A stored level below 1 means level 1 to the game; the showcase level 0 is read directly.
    lm->LoadDataFromLocal(level);
    lm->TargetBlocks(CountTargetBlocks(lm->levelSquaresFile));
  }
  if (!lm->levelLoaded) {
    engine::LogError("prismdrop-board: level ", level, " did not load: ", lm->loadError());
    return 1;
  }
  lm->gameStatus(GameState::WaitForPopup);
  // The fill, the drops and the one-second slide-in.
  for (int i = 0; i < 150; ++i) engine::FrameLoop::RunFrame(1.f / 60.f);
  FitCameraToBoard(*camera, *lm, 0.6f);
  engine::FrameLoop::RunFrame(1.f / 60.f);
  if (!engine::Graphics::SaveScreenshot(out)) return 1;
  engine::Log("prismdrop-board: level ", level, " (", lm->maxCols, "x", lm->maxRows, ", status ",
              static_cast<int>(lm->gameStatus()), ") written to ", out);
  return 0;
}
