// The start screen, the offline retry timer and the level report on a real network: the real game
// server (in-process, on SQLite, with a clock the test moves) behind the tests' fault proxy on
// loopback, which answers nothing, refuses every connection or loses a reply after the server
// carried the call out. Each flow runs over the faults a phone meets for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "common/gam_state.h"
#include "engine/core/settings.h"
#include "net/backoff.h"
#include "net/server_api.h"
#include "net/testing/fault_proxy.h"
#include "net/testing/reachability.h"
#include "server/server_log.h"
#include "server/testing/server_harness.h"
#include "session/offline_session.h"
#include "session/offline_sync.h"
#include "session/pending_boost_uses.h"
#include "session/pending_stage_results.h"
#include "session/sign_in_sequence.h"
#include "session/testing/session_fixture.h"
#include "ui/notice.h"

namespace prismdrop {
namespace {

using prismdrop::server::testing::ScoreEarning;
using prismdrop::server::testing::TempDir;
using prismdrop::server::testing::TestServer;
using testing_server::Fault;
using testing_server::FaultName;
using testing_server::FaultProxy;

constexpr const char* kPlatformId = "5f0e1d2c3b4a59687766554433221100";
// Short enough that a server answering nothing fails a call soon, long enough for a sanitizer
// build on a busy machine.
constexpr std::chrono::milliseconds kDeadline{2000};
// The faults a server that is away shows: refused connections, or silence until the deadline.
constexpr Fault kOutages[] = {Fault::kRefuse, Fault::kDrop};

class NetworkFaultsTest : public StartScreenFixture {
 protected:
  void SetUp() override {
    StartScreenFixture::SetUp();
    server = std::make_unique<TestServer>("sqlite:" + serverDir.path() + "/server.sqlite");
    proxy = std::make_unique<FaultProxy>(server->endpoint());
    PlatformSignedIn(kPlatformId);
    NewStart();
  }
  void TearDown() override {
    StartScreenFixture::TearDown();
    proxy.reset();
    server.reset();
  }

  // A new start of the game: the session as a new process has it, a facade of its own towards
  // the proxy and a fresh start screen. The device keeps its settings.
  void NewStart() {
    GamState::Reset();
    GamState::BuildStateTable();
    OfflineSession::Reset();
    UseServerAt(proxy->endpoint(), kDeadline);
    MakeStartScreen();
  }
  // The first start of the game on this device, with the server reachable.
  void FirstSignIn() {
    ASSERT_TRUE(Press());
    ASSERT_EQ(ActiveOrPendingScene(), "game");
    ASSERT_FALSE(OfflineSession::active());
  }
  prismdrop::server::UserId Player() const {
    return std::stoll(engine::Settings::GetString(kUserIdKey, "0"));
  }
  // The server's best stars of `stage` for this device's player (0: no result).
  uint32_t ServerStars(uint32_t stage) const {
    for (const auto& record : server->store().ListStages(Player())) {
      if (record.stage == stage) return record.best_stars;
    }
    return 0;
  }
  // Two stripes bought from the starting gems, as the wallet buys them.
  void BuyTwoStripes() {
    for (int i = 0; i < 2; ++i) {
      GamState::G_Gems -= 15;
      ++GamState::Item_Stripes;
      ASSERT_TRUE(api->UpdateUserData().success());
    }
    OfflineSession::StoreRecord();  // as the wallet keeps the device's copy
    ASSERT_EQ(ServerStripes(), 2u);
  }
  uint32_t ServerStripes() const { return server->store().GetEconomy(Player()).item_b; }
  // Uses an owned stripe as the wallet does and waits for the answers.
  static void UseStripe() {
    --GamState::Item_Stripes;
    ReportBoostUse(BoostType::Stripes);
    AnswerCalls();
  }
  // A new start with the server back: the waiting stripe use is spent on the server, and the
  // session shows the server's record.
  void ExpectTheUseSpentOnceAtTheNextSignIn() {
    NewStart();
    proxy->Set(Fault::kNone);
    ASSERT_TRUE(Press());
    EXPECT_EQ(ServerStripes(), 1u);
    EXPECT_EQ(GamState::Item_Stripes, 1u);
    EXPECT_TRUE(LoadPendingBoostUses().empty());
  }
  // Reports a won level as the level-complete popup does and waits for the answers; false when
  // the result stays queued.
  static bool ReportWin(uint32_t stage, uint32_t stars) {
    GamState::setState(GamState::StateNumber("S_RESULT"));
    GamState::checkResult(stage, ScoreEarning(stage, stars), stars);
    AnswerCalls();
    return LoadPendingStageResults().empty();
  }

  TempDir serverDir;
  std::unique_ptr<TestServer> server;
  std::unique_ptr<FaultProxy> proxy;
};

// The outages, one run of the fixture each.
class OutageTest : public NetworkFaultsTest, public ::testing::WithParamInterface<Fault> {};

INSTANTIATE_TEST_SUITE_P(Outages, OutageTest, ::testing::ValuesIn(kOutages),
                         [](const auto& test) { return std::string(FaultName(test.param)); });

TEST_P(OutageTest, AFirstSignInWithNoServerSaysSoAndRetryWorksOnceItIsUp) {
  proxy->Set(GetParam());
  EXPECT_TRUE(Press());
  EXPECT_EQ(Notice::CurrentText(), kCantReachServerNotice);
  EXPECT_EQ(Label(), "Retry");
  EXPECT_EQ(engine::Settings::GetString(kUserIdKey), "");
  EXPECT_NE(ActiveOrPendingScene(), "game");

  proxy->Set(Fault::kNone);
  ASSERT_TRUE(testing_server::WaitUntilReachable(*api));
  ASSERT_TRUE(Press());
  EXPECT_NE(engine::Settings::GetString(kUserIdKey), "");
  EXPECT_EQ(ActiveOrPendingScene(), "game");
  EXPECT_EQ(GamState::G_Gems, server->store().GetEconomy(Player()).coin_a);
}

// After a first sign-in the game plays with the server away from the start; a level won then is
// on the server once a later start reaches it.
TEST_P(OutageTest, PlayWithTheServerDownFromTheStartAndTheResultArrivesLater) {
  FirstSignIn();
  const uint32_t gems = GamState::G_Gems;
  NewStart();
  proxy->Set(GetParam());
  ASSERT_TRUE(Press());
  EXPECT_TRUE(OfflineSession::active());
  EXPECT_EQ(ActiveOrPendingScene(), "game");
  EXPECT_EQ(GamState::G_Gems, gems) << "the stored record";
  EXPECT_FALSE(ReportWin(1, 2));
  EXPECT_EQ(ServerStars(1), 0u);

  NewStart();
  proxy->Set(Fault::kNone);
  ASSERT_TRUE(Press());
  EXPECT_FALSE(OfflineSession::active());
  EXPECT_EQ(ServerStars(1), 2u);
  EXPECT_TRUE(LoadPendingStageResults().empty());
}

// The server's call log lines, while the object lives.
class ServerCallLines {
 public:
  ServerCallLines() {
    prismdrop::server::ServerLog::SetLevel(prismdrop::server::LogLevel::kInfo);
    prismdrop::server::ServerLog::SetSink([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~ServerCallLines() {
    prismdrop::server::ServerLog::SetSink({});
    prismdrop::server::ServerLog::SetLevel(prismdrop::server::LogLevel::kWarn);
  }
  // Lines that contain every one of `parts`.
  int Count(std::initializer_list<const char*> parts) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) {
      return std::all_of(parts.begin(), parts.end(),
                         [&](const char* part) { return line.find(part) != std::string::npos; });
    }));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A boost used with the server away from the start is spent on the server at the next sign-in
// that reaches it, and the session shows the server's record with it spent.
TEST_P(OutageTest, ABoostUsedOfflineIsSpentOnTheServerAtTheNextSignIn) {
  FirstSignIn();
  BuyTwoStripes();
  NewStart();
  proxy->Set(GetParam());
  ASSERT_TRUE(Press());
  ASSERT_TRUE(OfflineSession::active());
  ASSERT_EQ(GamState::Item_Stripes, 2u) << "the stored record";
  UseStripe();
  EXPECT_EQ(GamState::Item_Stripes, 1u);
  EXPECT_EQ(ServerStripes(), 2u);
  ASSERT_EQ(LoadPendingBoostUses().size(), 1u);

  ExpectTheUseSpentOnceAtTheNextSignIn();
}

// The server carried the use out but its reply never arrived: sent again with its id at the
// next sign-in, it is answered as applied and the second stripe stays.
TEST_F(NetworkFaultsTest, ABoostUseWhoseReplyWasLostIsSpentOnce) {
  const ServerCallLines calls;
  FirstSignIn();
  BuyTwoStripes();
  proxy->Set(Fault::kCutMidCall);
  UseStripe();
  EXPECT_EQ(proxy->cutReplies(), 1);
  EXPECT_EQ(ServerStripes(), 1u) << "carried out before the reply was lost";
  ASSERT_EQ(LoadPendingBoostUses().size(), 1u);

  ExpectTheUseSpentOnceAtTheNextSignIn();
  EXPECT_EQ(calls.Count({"UpdateUserData", "change=repeated"}), 1);
}

// While the game plays offline the retry timer tries the server again: a try while it is still
// away keeps what waits on the device; the first due try once it is back signs in and sends the
// boost use and the level result, each once, and the session shows the server's record. The
// timer then rests.
TEST_F(NetworkFaultsTest, TheRetryTimerSendsWhatWaitedOfflineOnceTheServerIsBack) {
  const ServerCallLines calls;
  FirstSignIn();
  BuyTwoStripes();
  NewStart();
  proxy->Set(Fault::kRefuse);
  ASSERT_TRUE(Press());
  ASSERT_TRUE(OfflineSession::active());
  UseStripe();
  ASSERT_FALSE(ReportWin(1, 2));
  ASSERT_EQ(LoadPendingBoostUses().size(), 1u);

  OfflineSync timer(Backoff([] { return 0.0; }));  // no jitter: the waits are 1 s, 2 s, ...
  const auto tickAt = [&](double now) {
    timer.Tick(*api, now);
    AnswerCalls();
  };
  tickAt(0.0);
  tickAt(1.0);  // refused
  EXPECT_TRUE(OfflineSession::active());
  EXPECT_EQ(LoadPendingBoostUses().size(), 1u);
  EXPECT_EQ(ServerStripes(), 2u);
  tickAt(1.5);
  ASSERT_EQ(timer.nextTry(), 3.5);

  proxy->Set(Fault::kNone);
  ASSERT_TRUE(testing_server::WaitUntilReachable(*api));
  tickAt(3.5);
  EXPECT_FALSE(OfflineSession::active());
  EXPECT_EQ(ServerStripes(), 1u);
  EXPECT_EQ(GamState::Item_Stripes, 1u);
  EXPECT_EQ(GamState::G_Gems, server->store().GetEconomy(Player()).coin_a);
  EXPECT_TRUE(LoadPendingBoostUses().empty());
  EXPECT_EQ(ServerStars(1), 2u);
  EXPECT_TRUE(LoadPendingStageResults().empty());

  const int logins = calls.Count({"GameAuthServices/Login"});
  tickAt(3.5 + Backoff::kLongestSeconds);
  EXPECT_FALSE(timer.nextTry());
  EXPECT_EQ(calls.Count({"GameAuthServices/Login"}), logins) << "online: nothing is tried";
  EXPECT_EQ(ServerStripes(), 1u);
}

// The server carried the report out but its reply never arrived: the result stays queued and is
// sent again at the next sign-in, where the server answers it as the change it already has.
TEST_F(NetworkFaultsTest, ALevelWhoseReplyWasLostIsOnTheServerOnce) {
  const ServerCallLines calls;
  FirstSignIn();
  proxy->Set(Fault::kCutMidCall);
  EXPECT_FALSE(ReportWin(1, 3));
  EXPECT_EQ(proxy->cutReplies(), 1);
  EXPECT_EQ(ServerStars(1), 3u) << "carried out before the reply was lost";
  ASSERT_EQ(LoadPendingStageResults().size(), 1u);

  NewStart();
  proxy->Set(Fault::kNone);
  ASSERT_TRUE(Press());
  EXPECT_TRUE(LoadPendingStageResults().empty());
  EXPECT_EQ(ServerStars(1), 3u);
  EXPECT_EQ(server->store().GetProgress(Player()).stages_cleared, 1u);
  EXPECT_EQ(calls.Count({"SetStageInfo", "status=OK"}), 2);
  EXPECT_EQ(calls.Count({"SetStageInfo", "change=repeated"}), 1) << "applied once, answered twice";
}

// A session the server no longer accepts (expired) is renewed on the call that met it: the
// report reaches the server and the player is told nothing.
TEST_F(NetworkFaultsTest, AnExpiredSessionRenewsWithoutThePlayerNoticing) {
  FirstSignIn();
  ASSERT_EQ(Notice::CurrentText(), "");
  server->Advance(31LL * prismdrop::server::testing::kDayMicros);  // past the token lifetime
  EXPECT_TRUE(ReportWin(1, 1));
  EXPECT_EQ(ServerStars(1), 1u);
  EXPECT_EQ(Notice::CurrentText(), "");
  EXPECT_TRUE(log.Contains("signing in again"));
}

}  // namespace
}  // namespace prismdrop
