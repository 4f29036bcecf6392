// An in-process game server for tests, built on the generated service bases and listening on
// 127.0.0.1 with a port of the system's choosing. Each method records the requests it receives
// and answers with a reply, an error status or a handler that the test sets.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <grpcpp/grpcpp.h>

#include "proto/GameServer.grpc.pb.h"

namespace prismdrop {

namespace testing_server {

// The calls the server has received, by method name, in arrival order.
class CallLog {
 public:
  void Add(const std::string& method);
  std::vector<std::string> Names() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
};

// One method of the fake server. Set `reply`, or `status` for a failing answer, or `handler` to
// compute the reply from the request, or `answer` to compute both the status and the reply.
template <class Request, class Reply>
class FakeMethod {
 public:
  Reply reply;
  grpc::Status status = grpc::Status::OK;
  std::function<void(const Request&, Reply*)> handler;
  std::function<grpc::Status(const Request&, Reply*)> answer;

  std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // The last request received; fails the test's expectation loudly when none came.
  Request LastRequest() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? Request() : requests_.back();
  }
  size_t CallCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

  grpc::Status Serve(const Request& request, Reply* out) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    if (!status.ok()) return status;
    if (answer) return answer(request, out);
    if (handler) {
      handler(request, out);
    } else {
      *out = reply;
    }
    return grpc::Status::OK;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

class FakeGameServer {
 public:
  // Starts listening at once; stops in the destructor.
  FakeGameServer();
  ~FakeGameServer();
  FakeGameServer(const FakeGameServer&) = delete;
  FakeGameServer& operator=(const FakeGameServer&) = delete;

  // "127.0.0.1:<port>".
  std::string address() const;
  // Method names in the order the calls arrived ("SetStageInfo", "GetMissionInfo", ...).
  std::vector<std::string> Calls() const { return calls_.Names(); }
  // Answers every UpdateUserData as the real server answers an accepted one: success and the
  // record as uploaded (the session takes the record of the reply).
  void AcceptUploads();

  FakeMethod<::Echo::EchoRequest, ::Echo::EchoReply> Echo;
  FakeMethod<GameServerAuth::RegisterRequest, GameServerAuth::GameServerAuthReply> Register;
  FakeMethod<GameServerAuth::LoginRequest, GameServerAuth::GameServerAuthReply> Login;
  FakeMethod<User::GetUserInfoReq, User::GetUserInfoReply> GetUserInfo;
  FakeMethod<User::SetStageInfoReq, User::SetStageInfoReply> SetStageInfo;
  FakeMethod<User::GetUserRankListReq, User::GetUserRankListReply> GetUserRankList;
  FakeMethod<User::GetAchievementReq, User::GetAchievementReply> GetAchievement;
  FakeMethod<User::UpdateUserDataReq, User::UpdateUserDataReply> UpdateUserData;
  FakeMethod<User::SetAchievementReq, User::SetAchievementReply> SetAchievement;
  FakeMethod<User::GetDailyRewardReq, User::GetDailyRewardReply> GetDailyReward;
  FakeMethod<::GameMission::GetMissionInfoReq, ::GameMission::GetMissionInfoReply> GetMissionInfo;
  FakeMethod<::GameMission::GetMissionRewardStageReq, ::GameMission::GetMissionRewardStageReply>
      GetMissionRewardStage;
  FakeMethod<::GameMission::GetMissionRewardInviteFriendReq,
             ::GameMission::GetMissionRewardInviteFriendReply>
      GetMissionRewardInviteFriend;
  FakeMethod<::GameMission::SetMissionInviteFriendProgressReq,
             ::GameMission::SetMissionInviteFriendProgressReply>
      SetMissionInviteFriendProgress;
  FakeMethod<::GameMission::GetMissionStarPassReq, ::GameMission::GetMissionStarPassReply>
      GetMissionStarPass;
  FakeMethod<::GameMission::GetMissionSevenDayLoginReq, ::GameMission::GetMissionSevenDayLoginReply>
      GetMissionSevenDayLogin;
  FakeMethod<::GameMission::GetMissionDailyLoginRewardReq,
             ::GameMission::GetMissionDailyLoginRewardReply>
      GetMissionDailyLoginReward;
  FakeMethod<::GameMission::GetMissionDailyViewAdsReq, ::GameMission::GetMissionDailyViewAdsReply>
      GetMissionDailyViewAds;

 private:
  class EchoImpl;
  class AuthImpl;
  class GamePlayImpl;
  class MissionImpl;

  CallLog calls_;
  std::unique_ptr<EchoImpl> echo_;
  std::unique_ptr<AuthImpl> auth_;
  std::unique_ptr<GamePlayImpl> gamePlay_;
  std::unique_ptr<MissionImpl> mission_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

// A server that accepts every call and answers none until it is destroyed: the case of a game
// server that hangs.
class SilentGameServer {
 public:
  SilentGameServer();
  ~SilentGameServer();
  std::string address() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

// "127.0.0.1:<port>" of a port that nothing listens on (taken from the system, then released).
std::string UnusedLoopbackAddress();

// Starts `service` alone on 127.0.0.1 with a chosen port; `port` receives it.
std::unique_ptr<grpc::Server> StartLoopbackServer(grpc::Service* service, int* port);

}  // namespace testing_server

}  // namespace prismdrop
