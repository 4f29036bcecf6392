// The fault proxy between the facade and an in-process server: each fault as the client meets
// it, whether the server carried the call out, and a switch back to forwarding while it runs.
#include "net/testing/fault_proxy.h"

#include <gtest/gtest.h>

#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
#include "net/testing/reachability.h"
#include "net/testing/test_server_api.h"

namespace prismdrop {
namespace {

using testing_server::Fault;
using testing_server::FaultProxy;

class FaultProxyTest : public ::testing::Test {
 protected:
  FaultProxyTest() : proxy(server.address()) {
    StartClient();
    server.SetStageInfo.reply.set_success(true);
  }
  // A client with a channel of its own, as at a start of the game.
  void StartClient() {
    api.reset();
    api = testing_server::OpenServerApi(proxy.endpoint(), std::chrono::milliseconds(1500));
  }
  // The status of one level report through the proxy.
  grpc::StatusCode Report() {
    try {
      api->SetStageInfo(1, 100, 1);
      return grpc::StatusCode::OK;
    } catch (const ServerError& error) {
      return error.code();
    }
  }

  testing_server::FakeGameServer server;
  FaultProxy proxy;
  std::unique_ptr<ServerApi> api;
};

TEST_F(FaultProxyTest, EachFaultAsTheClientMeetsIt) {
  struct Case {
    Fault fault;
    std::chrono::milliseconds delay;
    grpc::StatusCode status;
    bool serverCarriedItOut;
  };
  const Case cases[] = {
      {Fault::kNone, {}, grpc::StatusCode::OK, true},
      {Fault::kDelay, std::chrono::milliseconds(100), grpc::StatusCode::OK, true},
      {Fault::kDelay, std::chrono::milliseconds(4000), grpc::StatusCode::DEADLINE_EXCEEDED, true},
      {Fault::kDrop, {}, grpc::StatusCode::DEADLINE_EXCEEDED, false},
      {Fault::kRefuse, {}, grpc::StatusCode::UNAVAILABLE, false},
      {Fault::kCutMidCall, {}, grpc::StatusCode::UNAVAILABLE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(testing_server::FaultName(c.fault)) + " " +
                 std::to_string(c.delay.count()) + " ms");
    proxy.Set(c.fault, c.delay);
    StartClient();
    const size_t before = server.SetStageInfo.CallCount();
    EXPECT_EQ(Report(), c.status);
    EXPECT_EQ(server.SetStageInfo.CallCount() > before, c.serverCarriedItOut);
  }
  EXPECT_EQ(proxy.cutReplies(), 1);
}

// A fault switched off while the client keeps its channel: calls get through again within the
// channel's reconnect wait, which the facade keeps short (a player's Retry a moment later works).
TEST_F(FaultProxyTest, CallsGetThroughAgainOnceTheFaultIsSwitchedOff) {
  for (const Fault fault : {Fault::kRefuse, Fault::kDrop, Fault::kCutMidCall}) {
    SCOPED_TRACE(testing_server::FaultName(fault));
    proxy.Set(fault);
    EXPECT_NE(Report(), grpc::StatusCode::OK);
    proxy.Set(Fault::kNone);
    EXPECT_TRUE(testing_server::WaitUntilReachable(*api));
    EXPECT_EQ(Report(), grpc::StatusCode::OK);
  }
}

}  // namespace
}  // namespace prismdrop
