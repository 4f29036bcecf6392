// Simulated players: one call in flight each, completions handled on a few threads.
#include "bench/server_load_client.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "server/config.h"
#include "server/shipped_levels.h"

// gRPC's call templates trip GCC's null-dereference analysis once inlined here (gRPC's headers).
#pragma GCC diagnostic ignored "-Wnull-dereference"

namespace prismdrop::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Above the three-star score of every shipped level.
constexpr uint32_t kWinningScore = 100'000'000;

// gRPC lets channels with the same target and arguments share one connection through a global
// pool; the local pool keeps them apart, so many players do not end up queued on a single HTTP/2
// connection.
std::shared_ptr<grpc::Channel> OwnChannel(const std::string& endpoint) {
  grpc::ChannelArguments arguments;
  arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);  // a connection per player
  return grpc::CreateCustomChannel(endpoint, grpc::InsecureChannelCredentials(), arguments);
}

class Run;

// One call in flight; the completion queue hands it back through Done.
class PendingCall {
 public:
  virtual ~PendingCall() = default;
  // Runs on the thread polling the queue. The object is gone when it returns, so the caller must
  // not touch it again.
  virtual void Done() = 0;
};

// The window and the samples shared by every player of a run.
struct Shared {
  std::atomic<bool> running{true};
  // True only between the end of the warm-up and the end of the window. Finished reads it as a
  // call ends, so a call begun in the warm-up but answered in the window counts with its full
  // latency.
  std::atomic<bool> measuring{false};
  // Players still running, not calls: each gives up its one when it finds running false.
  std::atomic<int> in_flight{0};
  std::atomic<uint64_t> errors{0};
  std::mutex mutex;
  std::vector<int64_t> samples_us;  // latencies answered inside the window
};

// A player has one call in flight and one queue, polled by one thread, so its own fields need no
// lock. Each completion leads through Finished to Next, which starts the following call. Change
// fields before Start, not after: the answer may be handled on the poller thread before Start
// returns.
class SimulatedPlayer {
 public:
  SimulatedPlayer(const std::string& endpoint, Scenario scenario, Player player,
                  grpc::CompletionQueue* queue, Shared* shared)
      : channel_(OwnChannel(endpoint)),
        echo_(::GameServer::EchoServices::NewStub(channel_)),
        auth_(::GameServer::GameAuthServices::NewStub(channel_)),
        play_(::GameServer::GamePlayServices::NewStub(channel_)),
        missions_(::GameServer::MissionServices::NewStub(channel_)),
        scenario_(scenario),
        player_(std::move(player)),
        queue_(queue),
        shared_(shared) {}

  // Starts the player's next call, or stops when the run is over.
  void Next();
  const Player& player() const { return player_; }
  // A sign-in answered: later calls use its token, as the game does (a player keeps only its
  // newest sessions, so the first token does not last a long run).
  void SignedIn(const GameServerAuth::GameServerAuthReply& reply) {
    // A refused sign-in leaves the old token in place.
    if (reply.success()) player_.token = reply.token();
  }
  // Sorts a call by its gRPC status alone: an OK status gives a latency sample, anything else an
  // error. Calls that end outside the window leave no trace in the results.
  void Finished(const grpc::Status& status, Clock::time_point start) {
    if (shared_->measuring) {
      if (status.ok()) {
        local_samples_.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
      } else {
        ++shared_->errors;
      }
    }
    if (shared_->running) {
      // Not a growing recursion: Next only starts an asynchronous call and returns to the poll
      // loop.
      Next();
    } else {
      Flush();
      // Comes last, because RunLoad takes zero to mean that no player will start another call, and
      // then shuts the queues down.
      --shared_->in_flight;
    }
  }

 private:
  // Reply and Request are deduced from the stub method passed in, so callers name just the method
  // and hand over a matching request.
  template <typename Reply, typename Request, typename Stub>
  void Start(Stub& stub,
             std::unique_ptr<grpc::ClientAsyncResponseReader<Reply>> (Stub::*prepare)(
                 grpc::ClientContext*, const Request&, grpc::CompletionQueue*),
             const Request& request);

  // Samples stay with the player until the run ends, so the shared lock is taken once per player
  // and does not disturb the latencies being measured.
  void Flush() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->samples_us.insert(shared_->samples_us.end(), local_samples_.begin(),
                               local_samples_.end());
    local_samples_.clear();
  }

  void NextRead();
  void NextWrite();
  void NextPlay();
  void NextSignIn();

  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<::GameServer::EchoServices::Stub> echo_;
  std::unique_ptr<::GameServer::GameAuthServices::Stub> auth_;
  std::unique_ptr<::GameServer::GamePlayServices::Stub> play_;
  std::unique_ptr<::GameServer::MissionServices::Stub> missions_;
  Scenario scenario_;
  Player player_;
  grpc::CompletionQueue* queue_;
  Shared* shared_;
  // Next raises it before choosing a call, so the first call sees 1, not 0.
  uint64_t step_ = 0;
  // Counted apart from step_, since a play session writes on only 3 of its 16 steps and levels
  // picked by step_ would not come in order.
  uint64_t writes_ = 0;
  uint32_t score_ = 0;
  std::vector<int64_t> local_samples_;
};

// Holds everything gRPC reads or fills in during a call, so it must stay at one address until the
// completion arrives. It lives on the heap and deletes itself in Done.
template <typename Reply>
class UnaryCall final : public PendingCall {
 public:
  explicit UnaryCall(SimulatedPlayer* player) : player_(player), start_(Clock::now()) {
    // A call that hangs ends with an error after 30 seconds, which also bounds RunLoad's wait for
    // the last answers.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
  }
  void Done() override {
    SimulatedPlayer* player = player_;
    // Checked at compile time, because SignedIn accepts just this reply type. It has to run before
    // Finished, whose next call may already need the new token.
    if constexpr (std::is_same_v<Reply, GameServerAuth::GameServerAuthReply>) {
      if (status.ok()) player->SignedIn(reply);
    }
    // Copied out because the members die with the object on the delete below; from there on only
    // locals may be used.
    const grpc::Status result = status;
    const Clock::time_point start = start_;
    delete this;
    player->Finished(result, start);
  }

  grpc::ClientContext context;
  Reply reply;
  grpc::Status status;
  std::unique_ptr<grpc::ClientAsyncResponseReader<Reply>> reader;

 private:
  SimulatedPlayer* player_;
  Clock::time_point start_;
};

template <typename Reply, typename Request, typename Stub>
void SimulatedPlayer::Start(Stub& stub,
                            std::unique_ptr<grpc::ClientAsyncResponseReader<Reply>> (
                                Stub::*prepare)(grpc::ClientContext*, const Request&,
                                                grpc::CompletionQueue*),
                            const Request& request) {
  // Owned by no one here: Done frees it once the queue returns the tag.
  auto* call = new UnaryCall<Reply>(this);
  call->reader = (stub.*prepare)(&call->context, request, queue_);
  call->reader->StartCall();
  // The tag is converted to PendingCall* first, because the poller casts the void* back to exactly
  // that type. After this line the call may already be deleted.
  call->reader->Finish(&call->reply, &call->status, static_cast<PendingCall*>(call));
}

template <typename Request>
Request TokenRequest(const std::string& token) {
  Request request;
  request.set_token(token);
  return request;
}

void SimulatedPlayer::Next() {
  ++step_;
  switch (scenario_) {
    // Sends no token, so players that never registered can run this scenario.
    case Scenario::kEcho: {
      ::Echo::EchoRequest request;
      request.set_msg("hello world");
      Start(*echo_, &::GameServer::EchoServices::Stub::PrepareAsyncEcho, request);
      return;
    }
    case Scenario::kReads:
      return NextRead();
    case Scenario::kWrites:
      return NextWrite();
    case Scenario::kPlay:
      return NextPlay();
    case Scenario::kSignIn:
      return NextSignIn();
  }
}

void SimulatedPlayer::NextSignIn() {
  GameServerAuth::LoginRequest login;
  login.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
  login.set_google_id(player_.google_id);
  Start(*auth_, &::GameServer::GameAuthServices::Stub::PrepareAsyncLogin, login);
}

void SimulatedPlayer::NextRead() {
  using Play = ::GameServer::GamePlayServices::Stub;
  // Alternates the two reads by parity; step 1 is odd, so a run opens with the rank list.
  if (step_ % 2 == 0) {
    Start(*play_, &Play::PrepareAsyncGetUserInfo,
          TokenRequest<::User::GetUserInfoReq>(player_.token));
  } else {
    Start(*play_, &Play::PrepareAsyncGetUserRankList,
          TokenRequest<::User::GetUserRankListReq>(player_.token));
  }
}

// The levels the server accepts results for: the game's own, in order from level 1.
uint32_t ShippedLevelCount() {
  // Loaded once, by whichever thread asks first; any other thread arriving meanwhile waits for the
  // static to be initialised.
  static const uint32_t count = server::LoadShippedLevels(server::DefaultLevelsFolder()).count();
  return count;
}

void SimulatedPlayer::NextWrite() {
  ::User::SetStageInfoReq request;
  request.set_token(player_.token);
  // Levels in order (each opens the next), with a score past every star threshold that is always
  // a better one: every call is an accepted, durable write.
  request.set_stage_num(static_cast<uint32_t>(1 + writes_++ % ShippedLevelCount()));
  request.set_score(kWinningScore + ++score_);
  // Cycles through 1 to 3: step 4 sends 2, step 8 sends 3, step 12 sends 1.
  request.set_star_count(static_cast<uint32_t>(1 + step_ % 3));
  Start(*play_, &::GameServer::GamePlayServices::Stub::PrepareAsyncSetStageInfo, request);
}

void SimulatedPlayer::NextPlay() {
  using Play = ::GameServer::GamePlayServices::Stub;
  using Missions = ::GameServer::MissionServices::Stub;
  // One session: sign in and load, then three levels each reported with their refreshes and a
  // boost purchase upload, then a daily-reward claim.
  switch (step_ % 16) {
    // First reached at step 16, since steps start at 1; until then the player uses the token it
    // was given at the start of the run.
    case 0:
      return NextSignIn();
    case 1:
      return Start(*play_, &Play::PrepareAsyncGetUserInfo,
                   TokenRequest<::User::GetUserInfoReq>(player_.token));
    case 2:
    case 6:
    case 10:
    case 14:
      return Start(*missions_, &Missions::PrepareAsyncGetMissionInfo,
                   TokenRequest<GameMission::GetMissionInfoReq>(player_.token));
    case 3:
    case 7:
    case 11:
      return Start(*play_, &Play::PrepareAsyncGetUserRankList,
                   TokenRequest<::User::GetUserRankListReq>(player_.token));
    case 4:
    case 8:
    case 12: {
      return NextWrite();
    }
    case 5:
    case 9:
    case 13: {
      // The game's upload after using a boost: counts unchanged or lower, never higher.
      ::User::UpdateUserDataReq upload;
      upload.set_token(player_.token);
      upload.set_coin_a(0);
      upload.set_coin_b(10);
      upload.set_item_d(5);
      upload.set_item_e(5);
      return Start(*play_, &Play::PrepareAsyncUpdateUserData, upload);
    }
    // Only remainder 15 lands here, the last step of a session.
    default:
      return Start(*missions_, &Missions::PrepareAsyncGetMissionDailyLoginReward,
                   TokenRequest<GameMission::GetMissionDailyLoginRewardReq>(player_.token));
  }
}

// Takes the sample at the rounded-down rank and turns microseconds into milliseconds: for 200
// samples and 0.99, 0.99 * 199 = 197.01, so index 197. It reorders the caller's samples, which
// does not matter to a later call because each one partitions them afresh. No samples give 0.
double Percentile(std::vector<int64_t>& samples, double fraction) {
  if (samples.empty()) return 0;
  const auto index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index),
                   samples.end());
  return static_cast<double>(samples[index]) / 1000.0;
}

}  // namespace

const char* ScenarioName(Scenario scenario) {
  switch (scenario) {
    case Scenario::kEcho:
      return "echo";
    case Scenario::kReads:
      return "reads (GetUserInfo, GetUserRankList)";
    case Scenario::kWrites:
      return "durable writes (SetStageInfo)";
    case Scenario::kPlay:
      return "play sessions (all kinds)";
    case Scenario::kSignIn:
      return "platform sign-ins (Login)";
  }
  return "?";
}

// Starts every player, lets them warm up, opens the window, then drains the calls still out before
// reading the samples. The players are updated in place with their newest tokens.
LoadResult RunLoad(const std::string& endpoint, Scenario scenario, std::vector<Player>& players,
                   std::chrono::milliseconds warmup, std::chrono::milliseconds measure,
                   int threads) {
  Shared shared;
  std::vector<std::unique_ptr<grpc::CompletionQueue>> queues;
  for (int t = 0; t < threads; ++t) queues.push_back(std::make_unique<grpc::CompletionQueue>());
  std::vector<std::unique_ptr<SimulatedPlayer>> simulated;
  for (size_t i = 0; i < players.size(); ++i) {
    // Players are dealt out in turn: 64 players on 4 threads make 16 per queue.
    simulated.push_back(std::make_unique<SimulatedPlayer>(
        endpoint, scenario, players[i], queues[i % queues.size()].get(), &shared));
  }
  std::vector<std::thread> pollers;
  for (auto& queue : queues) {
    // One thread per queue. The loop ends when the queue is shut down and empty; ok needs no
    // check, as it is true for a client's Finish and the outcome is in the status.
    pollers.emplace_back([q = queue.get()] {
      void* tag = nullptr;
      bool ok = false;
      while (q->Next(&tag, &ok)) static_cast<PendingCall*>(tag)->Done();
    });
  }
  shared.in_flight = static_cast<int>(simulated.size());
  for (auto& player : simulated) player->Next();
  std::this_thread::sleep_for(warmup);
  shared.measuring = true;
  const auto start = Clock::now();
  std::this_thread::sleep_for(measure);
  // Closed before running is cleared, so the window sees full load and the calls drained
  // afterwards are not counted.
  shared.measuring = false;
  const auto end = Clock::now();
  shared.running = false;
  while (shared.in_flight > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Safe to order only after the wait above: gRPC allows no new call on a queue that is shut down.
  for (auto& queue : queues) queue->Shutdown();
  // Once the threads are joined, the samples can be read without the mutex.
  for (auto& poller : pollers) poller.join();
  // Sign-ins may have replaced tokens, and the caller can pass the same players to another run.
  for (size_t i = 0; i < players.size(); ++i) players[i] = simulated[i]->player();

  LoadResult result;
  // The measured time, not the requested one, because a sleep can overrun.
  result.seconds = std::chrono::duration<double>(end - start).count();
  result.calls = shared.samples_us.size();
  result.errors = shared.errors;
  result.p50_ms = Percentile(shared.samples_us, 0.50);
  result.p99_ms = Percentile(shared.samples_us, 0.99);
  return result;
}

// Registers players one after another with blocking calls over a single channel; the first failure
// throws and the players gathered so far are dropped.
std::vector<Player> RegisterPlayers(const std::string& endpoint, const std::string& prefix,
                                    int count) {
  auto auth = ::GameServer::GameAuthServices::NewStub(OwnChannel(endpoint));
  std::vector<Player> players;
  for (int i = 0; i < count; ++i) {
    GameServerAuth::RegisterRequest request;
    request.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
    request.set_google_id(prefix + "-" + std::to_string(i));
    GameServerAuth::GameServerAuthReply reply;
    // A new one for each call, since gRPC does not let a ClientContext be reused.
    grpc::ClientContext context;
    const grpc::Status status = auth->Register(&context, request, &reply);
    if (!status.ok() || !reply.success()) {
      throw std::runtime_error("registering a load player failed: " + status.error_message());
    }
    players.push_back({request.google_id(), reply.token()});
  }
  return players;
}

}  // namespace prismdrop::bench
