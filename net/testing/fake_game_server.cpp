// The in-process test servers: each service forwards its methods to the FakeMethod of the same
// name after noting the call.
#include "net/testing/fake_game_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace prismdrop {

namespace testing_server {

// Runs real gRPC servers inside the test process, on loopback ports chosen by the system. A call
// to FakeGameServer enters one of four service classes, which adds the method's name to the shared
// CallLog and lets the matching FakeMethod record the request and produce the answer. Handlers run
// on gRPC's threads, so the log and the recorded requests are guarded by mutexes, while replies
// and handlers are read without one and must be set before the call is made. SilentGameServer
// instead holds a GetUserInfo call until it is cancelled or the server is destroyed.
void CallLog::Add(const std::string& method) {
  std::lock_guard lock(mutex_);
  names_.push_back(method);
}

std::vector<std::string> CallLog::Names() const {
  std::lock_guard lock(mutex_);
  // The copy is made while the lock is held, so the caller can walk through it while further calls
  // arrive.
  return names_;
}

// Binds a socket to port 0 so that the system picks a free port, reads the number back and closes
// the socket. It never listens, so a connection attempt finds no server there.
std::string UnusedLoopbackAddress() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("test server: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // The socket API takes the address through its generic type.
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  // The order matters: bind makes the system assign the port, and getsockname then overwrites
  // address with it. Before that, sin_port is still 0.
  if (::bind(fd, generic, sizeof address) != 0 || ::getsockname(fd, generic, &length) != 0) {
    ::close(fd);
    throw std::runtime_error("test server: cannot bind 127.0.0.1");
  }
  ::close(fd);
  // The port is stored in network byte order. Without ntohs a little-endian machine would print
  // 9000 (0x2328) as 10275 (0x2823).
  return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// The server keeps only a pointer to the service, so the caller must keep the service alive until
// the server has shut down.
std::unique_ptr<grpc::Server> StartLoopbackServer(grpc::Service* service, int* port) {
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), port);
  builder.RegisterService(service);
  auto server = builder.BuildAndStart();
  // BuildAndStart fills in *port, so it can be tested only after that call; 0 means that no port
  // was bound.
  if (!server || *port == 0) throw std::runtime_error("test server: could not listen on 127.0.0.1");
  return server;
}

// Forwards one method: note it, then let the fake answer.
#define PRISMDROP_FAKE_METHOD(Method, Request, Reply)                                        \
  grpc::Status Method(grpc::ServerContext*, const Request* request, Reply* reply) override { \
    owner_.calls_.Add(#Method);                                                              \
    return owner_.Method.Serve(*request, reply);                                             \
  }

// The nested classes may use the owner's private calls_. For Echo the macro expands to an override
// that logs "Echo" and then calls owner_.Echo.Serve, so the name given to the macro must match
// both the generated method and the FakeMethod member. Logging comes first, so a test that has its
// answer also finds the call in Calls().
class FakeGameServer::EchoImpl final : public GameServer::EchoServices::Service {
 public:
  explicit EchoImpl(FakeGameServer& owner) : owner_(owner) {}
  PRISMDROP_FAKE_METHOD(Echo, ::Echo::EchoRequest, ::Echo::EchoReply)

 private:
  FakeGameServer& owner_;
};

// Register and Login have different request types but share one reply type, and each still has its
// own FakeMethod with its own recorded requests.
class FakeGameServer::AuthImpl final : public GameServer::GameAuthServices::Service {
 public:
  explicit AuthImpl(FakeGameServer& owner) : owner_(owner) {}
  PRISMDROP_FAKE_METHOD(Register, GameServerAuth::RegisterRequest,
                        GameServerAuth::GameServerAuthReply)
  PRISMDROP_FAKE_METHOD(Login, GameServerAuth::LoginRequest, GameServerAuth::GameServerAuthReply)

 private:
  FakeGameServer& owner_;
};

class FakeGameServer::GamePlayImpl final : public GameServer::GamePlayServices::Service {
 public:
  explicit GamePlayImpl(FakeGameServer& owner) : owner_(owner) {}
  PRISMDROP_FAKE_METHOD(GetUserInfo, User::GetUserInfoReq, User::GetUserInfoReply)
  PRISMDROP_FAKE_METHOD(SetStageInfo, User::SetStageInfoReq, User::SetStageInfoReply)
  PRISMDROP_FAKE_METHOD(GetUserRankList, User::GetUserRankListReq, User::GetUserRankListReply)
  PRISMDROP_FAKE_METHOD(GetAchievement, User::GetAchievementReq, User::GetAchievementReply)
  PRISMDROP_FAKE_METHOD(UpdateUserData, User::UpdateUserDataReq, User::UpdateUserDataReply)
  PRISMDROP_FAKE_METHOD(SetAchievement, User::SetAchievementReq, User::SetAchievementReply)
  PRISMDROP_FAKE_METHOD(GetDailyReward, User::GetDailyRewardReq, User::GetDailyRewardReply)

 private:
  FakeGameServer& owner_;
};

// A method of the service that is not listed here would fall through to the generated base, which
// answers UNIMPLEMENTED and leaves no entry in the log.
class FakeGameServer::MissionImpl final : public GameServer::MissionServices::Service {
 public:
  explicit MissionImpl(FakeGameServer& owner) : owner_(owner) {}
  PRISMDROP_FAKE_METHOD(GetMissionInfo, ::GameMission::GetMissionInfoReq,
                        ::GameMission::GetMissionInfoReply)
  PRISMDROP_FAKE_METHOD(GetMissionRewardStage, ::GameMission::GetMissionRewardStageReq,
                        ::GameMission::GetMissionRewardStageReply)
  PRISMDROP_FAKE_METHOD(GetMissionRewardInviteFriend,
                        ::GameMission::GetMissionRewardInviteFriendReq,
                        ::GameMission::GetMissionRewardInviteFriendReply)
  PRISMDROP_FAKE_METHOD(SetMissionInviteFriendProgress,
                        ::GameMission::SetMissionInviteFriendProgressReq,
                        ::GameMission::SetMissionInviteFriendProgressReply)
  PRISMDROP_FAKE_METHOD(GetMissionStarPass, ::GameMission::GetMissionStarPassReq,
                        ::GameMission::GetMissionStarPassReply)
  PRISMDROP_FAKE_METHOD(GetMissionSevenDayLogin, ::GameMission::GetMissionSevenDayLoginReq,
                        ::GameMission::GetMissionSevenDayLoginReply)
  PRISMDROP_FAKE_METHOD(GetMissionDailyLoginReward, ::GameMission::GetMissionDailyLoginRewardReq,
                        ::GameMission::GetMissionDailyLoginRewardReply)
  PRISMDROP_FAKE_METHOD(GetMissionDailyViewAds, ::GameMission::GetMissionDailyViewAdsReq,
                        ::GameMission::GetMissionDailyViewAdsReply)

 private:
  FakeGameServer& owner_;
};

#undef PRISMDROP_FAKE_METHOD

void FakeGameServer::AcceptUploads() {
  // Replaces a handler set earlier and makes the member's fixed reply unused. A failing status or
  // an answer function still takes precedence, because Serve looks at those first.
  UpdateUserData.handler = [](const User::UpdateUserDataReq& request,
                              User::UpdateUserDataReply* reply) {
    reply->set_success(true);
    // Only these four fields are echoed; an upload with coin_a 50 gets coin_a 50 back, and other
    // reply fields keep their defaults.
    reply->set_coin_a(request.coin_a());
    reply->set_item_a(request.item_a());
    reply->set_item_b(request.item_b());
    reply->set_item_c(request.item_c());
  };
}

// The services are created in the initializer list because the builder below takes raw pointers to
// them. Passing *this is fine at this point, as their constructors only store the reference.
FakeGameServer::FakeGameServer()
    : echo_(std::make_unique<EchoImpl>(*this)),
      auth_(std::make_unique<AuthImpl>(*this)),
      gamePlay_(std::make_unique<GamePlayImpl>(*this)),
      mission_(std::make_unique<MissionImpl>(*this)) {
  grpc::ServerBuilder builder;
  // All four services share this one port, so a client needs a single address. port_ is written
  // during BuildAndStart.
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
  builder.RegisterService(echo_.get());
  builder.RegisterService(auth_.get());
  builder.RegisterService(gamePlay_.get());
  builder.RegisterService(mission_.get());
  server_ = builder.BuildAndStart();
  if (!server_ || port_ == 0) {
    throw std::runtime_error("test server: could not listen on 127.0.0.1");
  }
}

FakeGameServer::~FakeGameServer() {
  // Waits for running handlers to finish while the services, the log and the FakeMethods they use
  // still exist; the members are destroyed only after this body.
  server_->Shutdown();
}

std::string FakeGameServer::address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

// ---- The silent server --------------------------------------------------------------------

class SilentGameServer::Impl final : public GameServer::GamePlayServices::Service {
 public:
  // Only this method is held. Other methods of the service get the generated base's UNIMPLEMENTED
  // answer at once.
  grpc::Status GetUserInfo(grpc::ServerContext* context, const User::GetUserInfoReq*,
                           User::GetUserInfoReply*) override {
    std::unique_lock lock(mutex_);
    // Wakes when the server closes or the caller gives up; never answers before.
    while (!released_ && !context->IsCancelled()) {
      // Release notifies the condition, but a cancelled call does not, so the wait ends every 10
      // ms to look at IsCancelled again. Waiting also gives up the mutex, which Release needs.
      released_changed_.wait_for(lock, std::chrono::milliseconds(10));
    }
    return grpc::Status(grpc::StatusCode::CANCELLED, "silent server closed");
  }

  // The flag changes under the mutex, so a handler cannot test it, miss the notification and wait
  // on regardless. It is never reset, so later calls return at once too.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

SilentGameServer::SilentGameServer() : impl_(std::make_unique<Impl>()) {
  server_ = StartLoopbackServer(impl_.get(), &port_);
}

SilentGameServer::~SilentGameServer() {
  // Release must come before Shutdown, which waits for running handlers: a held call from a client
  // without a deadline would otherwise block it forever.
  impl_->Release();
  server_->Shutdown();
}

std::string SilentGameServer::address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

}  // namespace testing_server

}  // namespace prismdrop
