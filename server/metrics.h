// The server's metrics page in the Prometheus text format (`--metrics HOST:PORT`): calls per
// method and status, call latency, storage transactions and retries, live sessions, refused
// requests by reason, refused connections and whether the store answers.
//
// Counting is process-wide through the free functions below, which do nothing while no page is
// open, so the game's hot path pays nothing when metrics are off.
#pragma once

#include <grpcpp/support/status_code_enum.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/storage/store.h"

namespace prismdrop::server {

class MetricsPage {
 public:
  // Serves http://`address`/metrics. `store_stats` is read at each scrape. Throws
  // std::runtime_error when the address cannot be listened on. Becomes the process's page.
  MetricsPage(const std::string& address, std::function<StoreStats()> store_stats);
  ~MetricsPage();
  MetricsPage(const MetricsPage&) = delete;
  MetricsPage& operator=(const MetricsPage&) = delete;

  // The port listened on (the chosen one for port 0).
  int port() const;

  void CountCall(std::string_view method, grpc::StatusCode code, double seconds);
  void CountRefusal(std::string_view what, std::string_view reason);
  void SetLiveSessions(std::uint64_t sessions);
  void SetStorageUp(bool up);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One answered call of `method` ("GamePlayServices/SetStageInfo").
void CountCall(std::string_view method, grpc::StatusCode code, double seconds);
// A request answered `success` false, by what was refused (the method, or a rule's own name)
// and a fixed reason text; game rules call it for every refusal they decide.
void CountRefusal(std::string_view what, std::string_view reason);
void SetLiveSessions(std::uint64_t sessions);
void SetStorageUp(bool up);

}  // namespace prismdrop::server
