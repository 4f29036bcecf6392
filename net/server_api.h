// ServerApi: the one object through which the game talks to the game server. It owns the channel
// and one stub per service, keeps the session token, fills every request from its arguments, the
// token and the session counters, and returns the reply. Every call blocks until the reply comes.
// A session the server no longer accepts (UNAUTHENTICATED) is renewed without the player: the
// facade signs in again once with the last sign-in that succeeded and retries the call once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/server_error.h"
#include "net/server_settings.h"
#include "proto/GameServer.grpc.pb.h"

namespace prismdrop {

class ServerApi {
 public:
  // The one facade of the process: set by the constructor, cleared by the destructor. The app
  // creates it at start and keeps it until the process ends, so it outlives every scene.
  static ServerApi* Instance;

  explicit ServerApi(ServerSettings settings = {});
  ~ServerApi();
  ServerApi(const ServerApi&) = delete;
  ServerApi& operator=(const ServerApi&) = delete;

  // Opens the channel to the endpoint (TLS when the settings ask for it, else plain text) and
  // the four stubs (echo, auth, game play, mission). Repeated calls do nothing.
  void Init();
  bool isInit() const { return isInit_; }
  // The sign-in that renews the session when the server refuses it. A start-up that plays
  // without the server sets it, so that the first call once the server is back signs in.
  void RenewWith(GameServerAuth::LoginRequest signIn) { signIn_ = std::move(signIn); }
  const std::string& url() const { return _url; }

  // Each call below sends its request once and returns the reply. A failed call (before Init,
  // server unreachable, deadline passed, error status) throws ServerError and changes nothing.
  // A call with the session token that is answered UNAUTHENTICATED signs in again silently (the
  // last successful Register or Login, as a Login) and is sent once more with the new token;
  // when that sign-in is refused too, the call throws ServerError UNAUTHENTICATED.
  ::Echo::EchoReply Echo(const std::string& msg);
  GameServerAuth::GameServerAuthReply Register(
      GameServerAuth::EAuthType authType, const std::string& account, const std::string& password,
      const std::string& facebookId, const std::string& googleId, const std::string& appleId);
  GameServerAuth::GameServerAuthReply Login(GameServerAuth::EAuthType authType,
                                            const std::string& userId, const std::string& account,
                                            const std::string& password,
                                            const std::string& facebookId,
                                            const std::string& googleId,
                                            const std::string& appleId);
  User::GetUserInfoReply GetUserInfo();
  User::GetUserRankListReply GetUserRankList();
  User::GetAchievementReply GetAchievement();
  User::SetStageInfoReply SetStageInfo(uint32_t stageNum, uint32_t score, uint32_t starCount);
  ::GameMission::GetMissionInfoReply GetMissionInfo();
  User::UpdateUserDataReply UpdateUserData();
  User::SetAchievementReply SetAchievement(int32_t achievementId, bool isDone);
  // Named after its reply; the server method is GetDailyReward.
  User::GetDailyRewardReply GetDailyRewardReply();
  ::GameMission::GetMissionRewardInviteFriendReply GetMissionRewardInviteFriend();
  ::GameMission::SetMissionInviteFriendProgressReply SetMissionInviteFriendProgress(
      const std::vector<std::string>& friendIdList);
  ::GameMission::GetMissionDailyViewAdsReply GetMissionDailyViewAds();
  ::GameMission::GetMissionDailyLoginRewardReply GetMissionDailyLoginReward();
  ::GameMission::GetMissionSevenDayLoginReply GetMissionSevenDayLogin();
  ::GameMission::GetMissionStarPassReply GetMissionStarPass();
  ::GameMission::GetMissionRewardStageReply GetMissionRewardStage();

  // Values of the economy record that the game does not track but always sends.
  static constexpr uint32_t kCoinB = 10;
  static constexpr uint32_t kItemD = 5;
  static constexpr uint32_t kItemE = 5;

 private:
  // Runs one blocking call through `method` of `stub`, with the deadline of the settings.
  template <class Stub, class Request, class Reply>
  Reply Call(const char* name, Stub* stub,
             grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*),
             const Request& request);
  // The same for the requests that carry only the session token.
  template <class Stub, class Request, class Reply>
  Reply CallWithToken(const char* name, Stub* stub,
                      grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*));
  // Sends `request` once through `method`, with the deadline of the settings.
  template <class Stub, class Request, class Reply>
  grpc::Status Send(Stub* stub,
                    grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*),
                    const Request& request, Reply* reply);
  // Signs in again with the remembered sign-in, after the server refused the session token.
  // True when a new token was taken; the detail of a failure goes to the log only.
  bool RenewSession(const char* name);
  // Remembers a sign-in that succeeded, as the Login that renews the session later.
  void RememberSignIn(GameServerAuth::LoginRequest request,
                      const GameServerAuth::GameServerAuthReply& reply);
  // Throws ServerError for a call made before Init.
  void RequireInit(const char* name) const;

  std::string _url;
  std::string _token;  // session token; never logged
  // The last sign-in that succeeded, kept in memory only (never logged, never stored): it
  // renews an expired session without the player.
  std::optional<GameServerAuth::LoginRequest> signIn_;
  std::chrono::milliseconds deadline_;
  bool tls_ = false;   // the channel speaks TLS
  std::string caPem_;  // the trusted CA for TLS; empty: the system's roots
  std::shared_ptr<grpc::Channel> _channel;
  std::unique_ptr<GameServer::EchoServices::Stub> _echoClient;
  std::unique_ptr<GameServer::GameAuthServices::Stub> _authClient;
  std::unique_ptr<GameServer::GamePlayServices::Stub> _gamePlayClient;
  std::unique_ptr<GameServer::MissionServices::Stub> _missionClient;
  bool isInit_ = false;
};

// The proto3 JSON text of a message (lower camel names, default fields left out), as the log
// lines of the facade show replies.
std::string MessageJson(const google::protobuf::Message& message);

}  // namespace prismdrop
