// The facades the tests make.
#include "net/testing/test_server_api.h"

namespace prismdrop {

namespace testing_server {

std::unique_ptr<ServerApi> UnopenedServerApi(const std::string& endpoint,
                                             std::chrono::milliseconds deadline) {
  // Only the endpoint and the deadline are set here; whatever else ServerSettings holds keeps its
  // default.
  ServerSettings settings;
  settings.endpoint = endpoint;
  settings.deadline = deadline;
  return std::make_unique<ServerApi>(settings);
}

std::unique_ptr<ServerApi> OpenServerApi(const std::string& endpoint,
                                         std::chrono::milliseconds deadline) {
  // Built through UnopenedServerApi, so both kinds of facade share the same settings and differ
  // only by the Init call.
  std::unique_ptr<ServerApi> api = UnopenedServerApi(endpoint, deadline);
  api->Init();
  return api;
}

}  // namespace testing_server

}  // namespace prismdrop
