// The echo check against the configured server.
#include "session/example_api.h"

#include "engine/core/log.h"
#include "net/server_api.h"

namespace prismdrop {

void example_api::Awake() {
  if (ServerApi::Instance == nullptr) {
    engine::LogError("example_api: no ServerApi exists; the program creates it at start");
    return;
  }
  ServerApi::Instance->Init();
  // A failed call leaves this handler through the engine's boundary, which logs it.
  engine::Log(ServerApi::Instance->Echo("hello world").msg());
}

}  // namespace prismdrop
