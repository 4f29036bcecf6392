// The server as a process: SIGKILL in the middle of a load loses no answered call, SIGTERM
// drains and closes cleanly, and two processes on one PostgreSQL database act as one server.
#include <signal.h>
#include <sys/wait.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "server/mission_rules.h"
#include "server/testing/backends.h"
#include "server/testing/server_process.h"

namespace prismdrop::server::testing {
namespace {

using Play = ::GameServer::GamePlayServices::Stub;

std::string Register(const std::string& endpoint, const std::string& google_id);

// A stage result a load thread sent: its player sends level 1 with an ever better score, so each
// answered call is a durable write that a later one only raises.
struct Sent {
  size_t player;
  uint32_t score;
};

// Players, one per thread, that send stage results until stopped, remembering each call
// answered OK.
class StageLoad {
 public:
  StageLoad(const std::string& endpoint, const std::string& google_id, int threads) {
    for (int t = 0; t < threads; ++t) {
      tokens_.push_back(Register(endpoint, google_id + "-" + std::to_string(t)));
    }
    for (int t = 0; t < threads; ++t) {
      workers_.emplace_back([this, endpoint, t] {
        const auto player = static_cast<size_t>(t);
        auto stub = ::GameServer::GamePlayServices::NewStub(LoopbackChannel(endpoint));
        for (uint32_t i = 0; i < 1000 && !stop_; ++i) {
          ::User::SetStageInfoReq request;
          request.set_token(tokens_[player]);
          request.set_stage_num(1);
          request.set_score(ScoreEarning(1, 1) + i);
          request.set_star_count(1);
          grpc::Status status;
          const auto reply = Invoke(*stub, &Play::SetStageInfo, request, &status);
          if (!status.ok()) {
            ++failed_;
            if (failed_ > 50) return;  // the server is gone
            continue;
          }
          EXPECT_TRUE(reply.success());
          std::lock_guard<std::mutex> lock(mutex_);
          answered_.push_back({player, request.score()});
        }
      });
    }
  }
  ~StageLoad() { Stop(); }

  const std::vector<std::string>& tokens() const { return tokens_; }

  size_t answered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_.size();
  }
  void WaitForAnswers(size_t count) {
    while (answered() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<Sent> Stop() {
    stop_ = true;
    for (auto& worker : workers_) {
      if (worker.joinable()) worker.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> failed_{0};
  std::mutex mutex_;
  std::vector<Sent> answered_;
  std::vector<std::string> tokens_;
  std::vector<std::thread> workers_;
};

std::string Register(const std::string& endpoint, const std::string& google_id) {
  auto auth = ::GameServer::GameAuthServices::NewStub(LoopbackChannel(endpoint));
  GameServerAuth::RegisterRequest request;
  request.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
  request.set_google_id(google_id);
  const auto reply = Invoke(*auth, &::GameServer::GameAuthServices::Stub::Register, request);
  EXPECT_TRUE(reply.success());
  return reply.token();
}

// Every answered result is kept: its player's best score is at least the score sent.
void ExpectAllStored(const std::string& endpoint, const std::vector<std::string>& tokens,
                     const std::vector<Sent>& answered) {
  auto play = ::GameServer::GamePlayServices::NewStub(LoopbackChannel(endpoint));
  std::vector<uint32_t> best;
  for (const std::string& token : tokens) {
    const auto info = Invoke(*play, &Play::GetUserInfo, WithToken<::User::GetUserInfoReq>(token));
    ASSERT_TRUE(info.success());
    best.push_back(info.data().stagelist_size() == 1 ? info.data().stagelist(0).score() : 0);
  }
  for (const Sent& sent : answered) {
    ASSERT_GE(best.at(sent.player), sent.score)
        << "an answered result of player " << sent.player << " was lost";
  }
}

std::vector<std::string> LogQuietly(const std::string& storage) {
  return {"--storage", storage, "--log-level", "warn"};
}

TEST(ServerProcessTest, SigkillInTheMiddleOfALoadLosesNoAnsweredCall) {
  BackendStorage storage(kSqlite);
  auto server =
      std::make_unique<ServerProcess>(PRISMDROP_SERVER_BINARY, LogQuietly(storage.address()));
  StageLoad load(server->endpoint(), "g-crash", 8);
  load.WaitForAnswers(300);
  server->Signal(SIGKILL);
  const int status = server->Wait();
  EXPECT_TRUE(WIFSIGNALED(status));
  const std::vector<Sent> answered = load.Stop();
  ASSERT_GE(answered.size(), 300u);

  server = std::make_unique<ServerProcess>(PRISMDROP_SERVER_BINARY, LogQuietly(storage.address()));
  ExpectAllStored(server->endpoint(), load.tokens(), answered);
}

TEST(ServerProcessTest, SigtermFinishesCallsInFlightAndStopsCleanly) {
  BackendStorage storage(kSqlite);
  ServerProcess server(PRISMDROP_SERVER_BINARY, {"--storage", storage.address()});
  StageLoad load(server.endpoint(), "g-drain", 8);
  load.WaitForAnswers(200);
  server.Signal(SIGTERM);
  const int status = server.Wait();
  const std::vector<Sent> answered = load.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.Log();
  const std::string log = server.Log();
  EXPECT_NE(log.find("shutting down on SIGTERM"), std::string::npos) << log;
  EXPECT_NE(log.find("server: stopped"), std::string::npos) << log;
  // The log lines of calls never carry a token.
  for (const std::string& token : load.tokens()) EXPECT_EQ(log.find(token), std::string::npos);

  ServerProcess again(PRISMDROP_SERVER_BINARY, LogQuietly(storage.address()));
  ExpectAllStored(again.endpoint(), load.tokens(), answered);
}

// A TCP connection to `port` that sends nothing; -1 when connect fails.
int IdleConnection(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool EchoAnswersWithin(const std::shared_ptr<grpc::Channel>& channel,
                       std::chrono::milliseconds patience) {
  auto echo = ::GameServer::EchoServices::NewStub(channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + patience);
  ::Echo::EchoRequest request;
  ::Echo::EchoReply reply;
  return echo->Echo(&context, request, &reply).ok();
}

TEST(ServerProcessTest, ElevenHundredIdleConnectionsLeaveThePlayersServed) {
  // The usual soft limit of 1,024 files would run out at about 1,013 connections; the server
  // raises it to the hard limit, and caps the connections it keeps below that.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_max < 2400) GTEST_SKIP() << "the hard open-file limit is below 2,400";
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  BackendStorage storage(kSqlite);
  const std::vector<std::string> shell = {"-c",
                                          "ulimit -Sn 1024 && exec \"$0\" \"$@\"",
                                          PRISMDROP_SERVER_BINARY,
                                          "--storage",
                                          storage.address(),
                                          "--log-level",
                                          "warn",
                                          "--max-connections",
                                          "1000"};
  ServerProcess server("/bin/sh", shell);
  EXPECT_NE(server.Log().find("raised from 1024"), std::string::npos) << server.Log();
  EXPECT_NE(server.Log().find("at most 1000 connections"), std::string::npos) << server.Log();
  const auto player = LoopbackChannel(server.endpoint());
  ASSERT_TRUE(EchoAnswersWithin(player, std::chrono::seconds(10)));

  std::vector<int> idle;
  for (int i = 0; i < 1100; ++i) {
    const int fd = IdleConnection(server.port());
    if (fd >= 0) idle.push_back(fd);
  }
  EXPECT_GE(idle.size(), 1000u);
  EXPECT_TRUE(EchoAnswersWithin(player, std::chrono::seconds(1)))
      << "the connected player is answered within a second";
  for (int fd : idle) close(fd);

  // Once they are gone, new connections are accepted again: the server sees them close and
  // stops counting them (within its pruning period), so this asks for at most ten seconds.
  bool accepted = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!accepted && std::chrono::steady_clock::now() < give_up) {
    accepted = EchoAnswersWithin(LoopbackChannel(server.endpoint()), std::chrono::seconds(1));
    if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(accepted);
}

TEST(ServerProcessTest, TwoProcessesOnOnePostgresqlActAsOneServer) {
  BackendStorage storage(kPostgresql);
  // Processes sharing a database share the key of its platform id hashes.
  TempDir secret;
  std::vector<std::string> args = LogQuietly(storage.address());
  args.insert(args.end(), {"--secret-file", secret.path() + "/server.secret"});
  ServerProcess first(PRISMDROP_SERVER_BINARY, args);
  ServerProcess second(PRISMDROP_SERVER_BINARY, args);

  // A token issued by one process is accepted by the other.
  const std::string token = Register(first.endpoint(), "g-shared");
  auto play = ::GameServer::GamePlayServices::NewStub(LoopbackChannel(second.endpoint()));
  const auto info = Invoke(*play, &Play::GetUserInfo, WithToken<::User::GetUserInfoReq>(token));
  EXPECT_TRUE(info.success());
  const uint32_t gems = info.data().info_data().coin_a();

  // A claim raced through both processes pays once.
  std::atomic<int> successes{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < 16; ++i) {
    racers.emplace_back([&, i] {
      auto missions = ::GameServer::MissionServices::NewStub(
          LoopbackChannel(i % 2 == 0 ? first.endpoint() : second.endpoint()));
      const auto reply =
          Invoke(*missions, &::GameServer::MissionServices::Stub::GetMissionDailyLoginReward,
                 WithToken<GameMission::GetMissionDailyLoginRewardReq>(token));
      if (reply.success()) ++successes;
    });
  }
  for (auto& racer : racers) racer.join();
  EXPECT_EQ(successes.load(), 1);
  const auto after = Invoke(*play, &Play::GetUserInfo, WithToken<::User::GetUserInfoReq>(token));
  EXPECT_EQ(after.data().info_data().coin_a(),
            gems + static_cast<uint32_t>(MissionSteps(MissionKind::kDailyLogin)[0].reward));
}

}  // namespace
}  // namespace prismdrop::server::testing
