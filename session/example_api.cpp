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
  // The answer comes on a later frame; a failed call is logged.
  ServerApi::Instance->Echo("hello world", [](const CallResult<::Echo::EchoReply>& answer) {
    if (answer.ok()) {
      engine::Log(answer.reply.msg());
    } else {
      engine::LogWarning("example_api: ", answer.error->what());
    }
  });
}

}  // namespace prismdrop
