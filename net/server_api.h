// ServerApi: the one object through which the game talks to the game server. It owns the channel
// and one stub per service, keeps the session token, fills every request from its arguments, the
// token and the session counters, and returns the reply.
//
// Every call comes in two forms. The game's frame loop uses the asynchronous one (the last
// argument is what to do with the answer): the request is filled at once, the exchange with the
// server runs on the facade's worker thread, and the answer (with what the facade changes in the
// session) is handled on the frame thread during a later frame, so a slow server never stops the
// frames. Tools and tests may use the blocking form, which returns the reply or throws.
// Calls of both forms go to the server one after the other, in the order they were made.
//
// A session the server no longer accepts (UNAUTHENTICATED) is renewed without the player: the
// facade signs in again once with the last sign-in that succeeded and retries the call once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "net/call_worker.h"
#include "net/server_error.h"
#include "net/server_settings.h"
#include "proto/GameServer.grpc.pb.h"

namespace prismdrop {

// The answer of an asynchronous call: the reply, or the error the blocking form would throw.
template <class Reply>
struct CallResult {
  Reply reply;                       // empty when the call failed
  std::optional<ServerError> error;  // set when the call failed
  bool ok() const { return !error; }
};

// What an asynchronous call does with its answer; it runs on the frame thread.
template <class Reply>
using OnAnswer = std::function<void(const CallResult<Reply>&)>;

class ServerApi {
 public:
  // The one facade of the process: set by the constructor, cleared by the destructor. The app
  // creates it at start and keeps it until the process ends, so it outlives every scene.
  static ServerApi* Instance;

  explicit ServerApi(ServerSettings settings = {});
  // Cancels the call in flight and drops the answers not handled yet.
  ~ServerApi();
  ServerApi(const ServerApi&) = delete;
  ServerApi& operator=(const ServerApi&) = delete;

  // Opens the channel to the endpoint (TLS when the settings ask for it, else plain text) and
  // the four stubs (echo, auth, game play, mission). Repeated calls do nothing.
  void Init();
  bool isInit() const { return isInit_; }
  // The sign-in that renews the session when the server refuses it. A start-up that plays
  // without the server sets it, so that the first call once the server is back signs in.
  void RenewWith(GameServerAuth::LoginRequest signIn);
  const std::string& url() const { return _url; }

  // Handles the answers that have come, in the order the calls were made. The facade's frame
  // hook runs it once per frame, before the frame's updates.
  size_t DeliverAnswers() { return worker_->Deliver(); }
  // Asynchronous calls whose answer has not been handled yet.
  size_t callsInFlight() const { return worker_->pending(); }
  // Blocks until every asynchronous call (and every call their answers make) is answered and
  // handled. For tools, tests and the end of the process; never from the frame loop.
  void WaitForAnswers() { worker_->Drain(); }
  // In lockstep each frame first waits for the answers of the calls made before it, so a call
  // is always handled in the frame after the one that made it, whatever the server's speed: a
  // scripted run or a test replays the same frames. The game itself never waits.
  void lockstep(bool on) { lockstep_ = on; }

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
  // `changeId` (0: none) marks a change the device may send again (a queued result, a boost use,
  // a purchase), which the server applies once however often it is sent (SetStageInfo and
  // UpdateUserData).
  User::SetStageInfoReply SetStageInfo(uint32_t stageNum, uint32_t score, uint32_t starCount,
                                       uint64_t changeId = 0);
  ::GameMission::GetMissionInfoReply GetMissionInfo();
  User::UpdateUserDataReply UpdateUserData(uint64_t changeId = 0);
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

  // The asynchronous forms. A call that fails (also one made before Init) answers with its
  // error on a later frame; nothing of the facade or the session changes then. A call whose
  // reply the facade chains refreshes to (SetStageInfo, GetMissionStarPass,
  // GetMissionRewardStage) answers after those refreshes, or with the first refresh's error.
  void Echo(const std::string& msg, OnAnswer<::Echo::EchoReply> onAnswer);
  void Register(GameServerAuth::EAuthType authType, const std::string& account,
                const std::string& password, const std::string& facebookId,
                const std::string& googleId, const std::string& appleId,
                OnAnswer<GameServerAuth::GameServerAuthReply> onAnswer);
  void Login(GameServerAuth::EAuthType authType, const std::string& userId,
             const std::string& account, const std::string& password, const std::string& facebookId,
             const std::string& googleId, const std::string& appleId,
             OnAnswer<GameServerAuth::GameServerAuthReply> onAnswer);
  void GetUserInfo(OnAnswer<User::GetUserInfoReply> onAnswer);
  void GetUserRankList(OnAnswer<User::GetUserRankListReply> onAnswer);
  void SetStageInfo(uint32_t stageNum, uint32_t score, uint32_t starCount,
                    OnAnswer<User::SetStageInfoReply> onAnswer);
  // The same with the change id of a queued result.
  void SetStageInfo(uint32_t stageNum, uint32_t score, uint32_t starCount, uint64_t changeId,
                    OnAnswer<User::SetStageInfoReply> onAnswer);
  void GetMissionInfo(OnAnswer<::GameMission::GetMissionInfoReply> onAnswer);
  void UpdateUserData(OnAnswer<User::UpdateUserDataReply> onAnswer);
  // Uploads `record` (its play count, gems and the three boost counts) instead of the session's
  // counters, with the change id `changeId`: a purchase proposes the record it would make, and
  // the session takes the server's record from the reply, so nothing is delivered before the
  // server accepted it. Sent again with the same id, it is applied once.
  void UpdateUserData(const User::GameInfo& record, uint64_t changeId,
                      OnAnswer<User::UpdateUserDataReply> onAnswer);
  // The same upload sent again after a failure that may have left the channel reconnecting (a
  // connection cut under a call): instead of failing at once on a connection that is still
  // going away, it waits for the channel to connect, at most 3 s with the call (or the
  // settings' deadline, when that is shorter).
  void ResendUserData(const User::GameInfo& record, uint64_t changeId,
                      OnAnswer<User::UpdateUserDataReply> onAnswer);
  // The session's record with a change id (a queued boost use).
  void UpdateUserData(uint64_t changeId, OnAnswer<User::UpdateUserDataReply> onAnswer);
  void GetDailyRewardReply(OnAnswer<User::GetDailyRewardReply> onAnswer);
  void GetMissionDailyLoginReward(
      OnAnswer<::GameMission::GetMissionDailyLoginRewardReply> onAnswer);
  void GetMissionSevenDayLogin(OnAnswer<::GameMission::GetMissionSevenDayLoginReply> onAnswer);
  void GetMissionStarPass(OnAnswer<::GameMission::GetMissionStarPassReply> onAnswer);
  void GetMissionRewardStage(OnAnswer<::GameMission::GetMissionRewardStageReply> onAnswer);

  // The economy record the session holds, as UpdateUserData sends it.
  static User::GameInfo SessionRecord();

  // Values of the economy record that the game does not track but always sends.
  static constexpr uint32_t kCoinB = 10;
  static constexpr uint32_t kItemD = 5;
  static constexpr uint32_t kItemE = 5;

 private:
  // One call, ready to go: `exchange` talks to the server (on whichever thread runs it; it
  // touches nothing of the session) and `apply` is what the reply changes in the facade and the
  // session (on the frame thread, only after a successful exchange).
  // Whether a call fails at once while the channel has no connection, or waits for one (within
  // a deadline of its own, kChannelWaitDeadline, when the settings' is longer).
  enum class ChannelWait { kFailFast, kUntilConnected };
  template <class Reply>
  struct Exchange {
    const char* name;
    std::function<grpc::Status(Reply*)> exchange;
    std::function<void(const Reply&)> apply;
  };
  // Prepares the exchange of `request` through `method` of `stub`, with the session renewal.
  template <class Stub, class Request, class Reply>
  Exchange<Reply> Prepare(const char* name, Stub* stub,
                          grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&,
                                                       Reply*),
                          Request request,
                          std::type_identity_t<std::function<void(const Reply&)>> apply = {},
                          ChannelWait wait = ChannelWait::kFailFast);
  // The same for the requests that carry only the session token.
  template <class Stub, class Request, class Reply>
  Exchange<Reply> PrepareWithToken(
      const char* name, Stub* stub,
      grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*),
      std::type_identity_t<std::function<void(const Reply&)>> apply = {});
  // Runs a prepared call on this thread and returns its reply, or throws ServerError.
  template <class Reply>
  Reply Run(const Exchange<Reply>& call);
  // Runs a prepared call on the worker; its answer goes to `onAnswer` on a later frame.
  template <class Reply>
  void Start(Exchange<Reply> call, std::type_identity_t<OnAnswer<Reply>> onAnswer);
  // Starts `call`; a successful reply is answered after the refreshes of AnswerAfterRefresh.
  template <class Reply>
  void StartThenRefresh(Exchange<Reply> call, bool ranking,
                        std::type_identity_t<OnAnswer<Reply>> onAnswer);
  // Answers `result` once the mission record (then the ranking, with `ranking`) is fetched
  // again, or with the error of the refresh that failed.
  template <class Reply>
  void AnswerAfterRefresh(const CallResult<Reply>& result, bool ranking,
                          std::type_identity_t<OnAnswer<Reply>> onAnswer);
  // Sends `request` once through `method`, with the deadline of the settings (or the shorter one
  // of a call that waits for the channel).
  template <class Stub, class Request, class Reply>
  grpc::Status Send(Stub* stub,
                    grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*),
                    const Request& request, Reply* reply,
                    ChannelWait wait = ChannelWait::kFailFast);
  // Signs in again with the remembered sign-in, after the server refused the session token.
  // True when a new token was taken; the detail of a failure goes to the log only.
  bool RenewSession(const char* name);
  // Remembers a sign-in that succeeded, as the Login that renews the session later.
  void RememberSignIn(GameServerAuth::LoginRequest request,
                      const GameServerAuth::GameServerAuthReply& reply);
  // The error of a call made before Init; nullopt after Init.
  std::optional<ServerError> InitError(const char* name) const;
  std::string Token() const;

  Exchange<GameServerAuth::GameServerAuthReply> RegisterCall(
      GameServerAuth::EAuthType authType, const std::string& account, const std::string& password,
      const std::string& facebookId, const std::string& googleId, const std::string& appleId);
  Exchange<GameServerAuth::GameServerAuthReply> LoginCall(GameServerAuth::LoginRequest request);
  Exchange<User::SetStageInfoReply> SetStageInfoCall(uint32_t stageNum, uint32_t score,
                                                     uint32_t starCount, uint64_t changeId);
  Exchange<User::UpdateUserDataReply> UpdateUserDataCall(const User::GameInfo& record,
                                                         uint64_t changeId = 0,
                                                         ChannelWait wait = ChannelWait::kFailFast);
  Exchange<User::GetUserInfoReply> GetUserInfoCall();
  Exchange<User::GetUserRankListReply> GetUserRankListCall();
  Exchange<::GameMission::GetMissionInfoReply> GetMissionInfoCall();
  Exchange<User::GetDailyRewardReply> GetDailyRewardCall();
  Exchange<::GameMission::GetMissionDailyLoginRewardReply> GetMissionDailyLoginRewardCall();
  Exchange<::GameMission::GetMissionSevenDayLoginReply> GetMissionSevenDayLoginCall();
  Exchange<::GameMission::GetMissionStarPassReply> GetMissionStarPassCall();
  Exchange<::GameMission::GetMissionRewardStageReply> GetMissionRewardStageCall();

  std::string _url;
  // The session token and the remembered sign-in are read and renewed by the worker too.
  mutable std::mutex sessionMutex_;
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
  // The contexts of the exchanges in flight, so that the destructor can cancel them.
  std::mutex inFlightMutex_;
  std::vector<grpc::ClientContext*> inFlight_;
  bool cancelling_ = false;  // the facade goes: every exchange is cancelled
  std::unique_ptr<CallWorker> worker_;
  int frameHook_ = 0;  // delivers the answers each frame
  bool lockstep_ = false;
};

// The proto3 JSON text of a message (lower camel names, default fields left out), as the log
// lines of the facade show replies.
std::string MessageJson(const google::protobuf::Message& message);

}  // namespace prismdrop
