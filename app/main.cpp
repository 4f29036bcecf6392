// prismdrop: the game client. Reads the command line, picks the window or offscreen backend and
// the audio device, registers the component types and opens the start scene (or the one asked
// for with --scene).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_folder.h"
#include "app/game_layers.h"
#include "app/game_server_connection.h"
#include "app/install_layout.h"
#include "app/script/script_client.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/mixer_backend.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/graphics/backends.h"
#include "engine/graphics/graphics_components.h"
#include "session/offline_sync.h"
#include "ui/wait_spinner.h"

namespace prismdrop {

namespace {

void RegisterComponents() {
  engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
  engine::RegisterEngineComponents(registry);
  engine::RegisterGraphicsComponents(registry);
  engine::RegisterAudioComponents(registry);
  prismdrop::RegisterGameLayerComponents(registry);
}

// The log file sits in the data folder beside the settings.
void OpenLogFile() {
  std::error_code ec;
  std::filesystem::create_directories(engine::Settings::DataDir(), ec);
  engine::LogSettings::OpenFile((engine::Settings::DataDir() / "prismdrop.log").string());
}

// The window run plays through the sound device; offscreen runs (and machines without a
// device) record sounds instead of playing them.
void OpenAudio(bool offscreen) {
  if (offscreen) return;
  std::string error;
  if (auto mixer = engine::MixerAudioBackend::Open(&error)) {
    engine::Audio::SetBackend(std::move(mixer));
  } else {
    engine::LogWarning("Audio: ", error, "; running without sound");
  }
}

// The game data: --assets, else PRISMDROP_ASSETS (read by the engine), else for an installed
// copy the data installed beside its program, else (the build tree's program) the build's assets.
void ChooseAssetsFolder(const std::string& fromCommandLine) {
  if (!fromCommandLine.empty()) {
    engine::Resources::SetRoot(fromCommandLine);
    return;
  }
  if (const char* env = std::getenv("PRISMDROP_ASSETS"); env && *env) return;
  char* programDir = SDL_GetBasePath();  // the running program's folder; needs no SDL_Init
  if (!programDir) return;
  const auto installed = prismdrop::InstalledAssetsDir(programDir, PRISMDROP_BUILD_BIN_DIR);
  SDL_free(programDir);
  if (installed) engine::Resources::SetRoot(*installed);
}

}  // namespace

}  // namespace prismdrop

using namespace prismdrop;

int main(int argc, char** argv) {
  const std::string program =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "prismdrop";
  std::string error;
  const auto cl =
      prismdrop::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!cl) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(),
                 prismdrop::UsageText(program).c_str());
    return 2;
  }
  if (cl->help) {
    std::fputs(prismdrop::UsageText(program).c_str(), stdout);
    return 0;
  }
  ServerSettings serverSettings;
  try {
    serverSettings = ReadServerSettings(cl->server, cl->serverDeadline);
    ReadServerTls(serverSettings, cl->serverTls, cl->serverCa);
  } catch (const std::invalid_argument& bad) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), bad.what());
    return 2;
  }
  ChooseAssetsFolder(cl->assets);  // a folder or an archive
  if (const auto assets = engine::Resources::Root(); !std::filesystem::exists(assets)) {
    std::fprintf(stderr, "%s: no game data at %s (give --assets DIR)\n", program.c_str(),
                 assets.string().c_str());
    return 1;
  }
  if (!engine::Resources::Open(&error)) {  // an archive that cannot be read
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  const std::filesystem::path dataDir =
      prismdrop::ChooseDataDir(cl->data, engine::Settings::DataDirFromEnvironment().has_value(),
                               prismdrop::SystemDataFolder);
  if (!dataDir.empty()) engine::Settings::SetDataDir(dataDir);
  if (cl->seed) engine::Random::InitState(*cl->seed);
  OpenLogFile();
  // The configured game server, or one run in this process; the facade lives until the end.
  prismdrop::GameServerConnection gameServer(serverSettings, engine::Settings::DataDir());

  // Offscreen runs need no display: the software renderer draws into memory.
  const Uint32 systems = cl->offscreen ? 0 : SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  if (SDL_Init(systems) != 0) {
    engine::LogError("Graphics: cannot start SDL: ", SDL_GetError());
    return 1;
  }
  RegisterComponents();
  OpenAudio(cl->offscreen);
  if (!engine::SceneManager::LoadScene(cl->scene)) {
    SDL_Quit();
    return 1;
  }
  WaitSpinner::Install();  // turns over every screen while the player waits for the server
  OfflineSync::Install();  // while offline, tries the server again on a backoff timer

  engine::RunOptions options;
  options.frames = cl->frames;
  options.size = {cl->width, cl->height};
  options.screenshot = cl->screenshot;
  int code = 0;
  if (!cl->script.empty()) {
    code = prismdrop::script::RunScriptedClient(cl->script, gameServer);
  } else {
    code = cl->offscreen ? engine::RunOffscreen(options) : engine::RunWindowed(options);
  }
  // The scene goes before the server connection and the audio device it uses: every component
  // gets its OnDisable and OnDestroy, and nothing of the game is left allocated at exit.
  engine::World::Reset();
  engine::Resources::ClearCache();
  engine::Audio::SetBackend(nullptr);
  SDL_Quit();
  return code;
}
