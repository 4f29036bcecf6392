// The server client facade: request filling, blocking calls, the chained refreshes and the reply
// log lines. The session token never reaches a log line: only replies without it are logged.
#include "net/server_api.h"

#include <google/protobuf/util/json_util.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

#include "common/gam_state.h"
#include "engine/core/log.h"
#include "net/game_messages.h"

namespace prismdrop {

ServerApi* ServerApi::Instance = nullptr;
std::optional<::GameMission::GetMissionInfoReply> GameMessages::GameMission;

std::string MessageJson(const google::protobuf::Message& message) {
  std::string json;
  google::protobuf::util::JsonPrintOptions options;  // defaults: lower camel, defaults left out
  if (!google::protobuf::util::MessageToJsonString(message, &json, options).ok()) {
    return "<" + message.GetTypeName() + " without JSON form>";
  }
  return json;
}

namespace {

void LogReply(const char* label, const google::protobuf::Message& reply) {
  engine::Log(std::string(label) + MessageJson(reply));
}

// The session takes the economy counters of a reply that carries them at the top level.
template <class Reply>
void TakeCounters(const Reply& reply) {
  User::GameInfo info;
  info.set_coin_a(reply.coin_a());
  info.set_item_a(reply.item_a());
  info.set_item_b(reply.item_b());
  info.set_item_c(reply.item_c());
  GamState::setRecord(info);
}

// The session takes the record a claim reply carries, whatever `success` says: a refused claim
// answers the stored record too. A reply without one leaves the session as it is.
template <class Reply>
void TakeClaimRecord(const Reply& reply) {
  if (reply.has_game_info()) GamState::setRecord(reply.game_info());
}

}  // namespace

ServerApi::ServerApi(ServerSettings settings)
    : _url(std::move(settings.endpoint)),
      deadline_(settings.deadline),
      tls_(settings.tls),
      caPem_(std::move(settings.caPem)) {
  Instance = this;
}

ServerApi::~ServerApi() {
  if (Instance == this) Instance = nullptr;
}

void ServerApi::Init() {
  if (isInit_) return;
  std::shared_ptr<grpc::ChannelCredentials> credentials = grpc::InsecureChannelCredentials();
  if (tls_) {
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = caPem_;  // empty: the system's roots
    credentials = grpc::SslCredentials(options);
  }
  _channel = grpc::CreateChannel(_url, credentials);
  _echoClient = GameServer::EchoServices::NewStub(_channel);
  _authClient = GameServer::GameAuthServices::NewStub(_channel);
  _gamePlayClient = GameServer::GamePlayServices::NewStub(_channel);
  _missionClient = GameServer::MissionServices::NewStub(_channel);
  isInit_ = true;
}

void ServerApi::RequireInit(const char* name) const {
  if (!isInit_) {
    throw ServerError(name, grpc::StatusCode::FAILED_PRECONDITION,
                      "ServerApi.Init must run before the first server call");
  }
}

template <class Stub, class Request, class Reply>
grpc::Status ServerApi::Send(Stub* stub,
                             grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&,
                                                          Reply*),
                             const Request& request, Reply* reply) {
  grpc::ClientContext context;
  if (deadline_.count() > 0) context.set_deadline(std::chrono::system_clock::now() + deadline_);
  return (stub->*method)(&context, request, reply);
}

template <class Stub, class Request, class Reply>
Reply ServerApi::Call(const char* name, Stub* stub,
                      grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*),
                      const Request& request) {
  RequireInit(name);
  Reply reply;
  grpc::Status status = Send(stub, method, request, &reply);
  if constexpr (requires(Request r) { r.set_token(std::string()); }) {
    if (status.error_code() == grpc::StatusCode::UNAUTHENTICATED && RenewSession(name)) {
      Request renewed = request;
      renewed.set_token(_token);
      reply.Clear();
      status = Send(stub, method, renewed, &reply);
    }
  }
  if (!status.ok()) throw ServerError(name, status.error_code(), status.error_message());
  return reply;
}

bool ServerApi::RenewSession(const char* name) {
  if (!signIn_) return false;
  engine::Log("SESSION: the server refused the session for ", name, "; signing in again");
  GameServerAuth::GameServerAuthReply reply;
  const grpc::Status status =
      Send(_authClient.get(), &GameServer::GameAuthServices::Stub::Login, *signIn_, &reply);
  if (!status.ok() || !reply.success()) {
    engine::LogWarning("SESSION: signing in again failed: ",
                       status.ok() ? "refused" : StatusCodeName(status.error_code()), " ",
                       status.error_message());
    return false;
  }
  _token = reply.token();
  return true;
}

void ServerApi::RememberSignIn(GameServerAuth::LoginRequest request,
                               const GameServerAuth::GameServerAuthReply& reply) {
  if (!reply.success()) return;
  _token = reply.token();
  if (!reply.user_id().empty()) request.set_user_id(reply.user_id());
  signIn_ = std::move(request);
}

template <class Stub, class Request, class Reply>
Reply ServerApi::CallWithToken(const char* name, Stub* stub,
                               grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&,
                                                            Reply*)) {
  Request request;
  request.set_token(_token);
  return Call(name, stub, method, request);
}

// ---- Echo and sign-in ---------------------------------------------------------------------

::Echo::EchoReply ServerApi::Echo(const std::string& msg) {
  ::Echo::EchoRequest request;
  request.set_msg(msg);
  return Call("Echo", _echoClient.get(), &GameServer::EchoServices::Stub::Echo, request);
}

GameServerAuth::GameServerAuthReply ServerApi::Register(
    GameServerAuth::EAuthType authType, const std::string& account, const std::string& password,
    const std::string& facebookId, const std::string& googleId, const std::string& appleId) {
  GameServerAuth::RegisterRequest request;
  request.set_authtype(authType);
  request.set_account(account);
  request.set_password(password);
  request.set_facebook_id(facebookId);
  request.set_google_id(googleId);
  request.set_apple_id(appleId);
  request.set_name("");
  auto reply =
      Call("Register", _authClient.get(), &GameServer::GameAuthServices::Stub::Register, request);
  GameServerAuth::LoginRequest login;
  login.set_authtype(authType);
  login.set_account(account);
  login.set_password(password);
  login.set_facebook_id(facebookId);
  login.set_google_id(googleId);
  login.set_apple_id(appleId);
  RememberSignIn(std::move(login), reply);
  return reply;
}

GameServerAuth::GameServerAuthReply ServerApi::Login(
    GameServerAuth::EAuthType authType, const std::string& userId, const std::string& account,
    const std::string& password, const std::string& facebookId, const std::string& googleId,
    const std::string& appleId) {
  GameServerAuth::LoginRequest request;
  request.set_authtype(authType);
  request.set_user_id(userId);
  request.set_account(account);
  request.set_password(password);
  request.set_facebook_id(facebookId);
  request.set_google_id(googleId);
  request.set_apple_id(appleId);
  auto reply =
      Call("Login", _authClient.get(), &GameServer::GameAuthServices::Stub::Login, request);
  RememberSignIn(request, reply);
  return reply;
}

// ---- Player record ------------------------------------------------------------------------

User::GetUserInfoReply ServerApi::GetUserInfo() {
  auto reply = CallWithToken("GetUserInfo", _gamePlayClient.get(),
                             &GameServer::GamePlayServices::Stub::GetUserInfo);
  LogReply("GetUserInfoReply: ", reply);
  if (reply.success() && reply.data().has_info_data())
    GamState::setRecord(reply.data().info_data());
  return reply;
}

User::GetUserRankListReply ServerApi::GetUserRankList() {
  auto reply = CallWithToken("GetUserRankList", _gamePlayClient.get(),
                             &GameServer::GamePlayServices::Stub::GetUserRankList);
  GamState::setRankData(reply);
  LogReply("GetUserRankListReply: ", reply);
  return reply;
}

User::GetAchievementReply ServerApi::GetAchievement() {
  return CallWithToken("GetAchievement", _gamePlayClient.get(),
                       &GameServer::GamePlayServices::Stub::GetAchievement);
}

User::SetStageInfoReply ServerApi::SetStageInfo(uint32_t stageNum, uint32_t score,
                                                uint32_t starCount) {
  User::SetStageInfoReq request;
  request.set_token(_token);
  request.set_stage_num(stageNum);
  request.set_score(score);
  request.set_star_count(starCount);
  auto reply = Call("SetStageInfo", _gamePlayClient.get(),
                    &GameServer::GamePlayServices::Stub::SetStageInfo, request);
  LogReply("SetStageInfoReply: ", reply);
  if (reply.success()) {
    GetMissionInfo();
    GetUserRankList();
  }
  return reply;
}

User::UpdateUserDataReply ServerApi::UpdateUserData() {
  User::UpdateUserDataReq request;
  request.set_token(_token);
  request.set_play_count(GamState::PlayStar);
  request.set_coin_a(GamState::G_Gems);
  request.set_coin_b(kCoinB);
  request.set_item_a(GamState::Item_ColorfulBomb);
  request.set_item_b(GamState::Item_Stripes);
  request.set_item_c(GamState::Item_Packages);
  request.set_item_d(kItemD);
  request.set_item_e(kItemE);
  auto reply = Call("UpdateUserData", _gamePlayClient.get(),
                    &GameServer::GamePlayServices::Stub::UpdateUserData, request);
  LogReply("UpdateUserDataReply: ", reply);
  // Accepted or refused, the reply carries the server's record, and the session takes it: the
  // next upload is read as a change from exactly this record.
  TakeCounters(reply);
  return reply;
}

User::SetAchievementReply ServerApi::SetAchievement(int32_t achievementId, bool isDone) {
  User::SetAchievementReq request;
  request.set_token(_token);
  request.set_achievement_id(achievementId);
  request.set_is_done(isDone);
  return Call("SetAchievement", _gamePlayClient.get(),
              &GameServer::GamePlayServices::Stub::SetAchievement, request);
}

User::GetDailyRewardReply ServerApi::GetDailyRewardReply() {
  auto reply = CallWithToken("GetDailyRewardReply", _gamePlayClient.get(),
                             &GameServer::GamePlayServices::Stub::GetDailyReward);
  LogReply("GetDailyRewardReply: ", reply);
  if (reply.success()) TakeCounters(reply);
  return reply;
}

// ---- Missions -----------------------------------------------------------------------------

::GameMission::GetMissionInfoReply ServerApi::GetMissionInfo() {
  auto reply = CallWithToken("GetMissionInfo", _missionClient.get(),
                             &GameServer::MissionServices::Stub::GetMissionInfo);
  GameMessages::GameMission = reply;
  LogReply("GetMissionInfo: ", reply);
  return reply;
}

::GameMission::GetMissionRewardInviteFriendReply ServerApi::GetMissionRewardInviteFriend() {
  auto reply = CallWithToken("GetMissionRewardInviteFriend", _missionClient.get(),
                             &GameServer::MissionServices::Stub::GetMissionRewardInviteFriend);
  TakeClaimRecord(reply);
  return reply;
}

::GameMission::SetMissionInviteFriendProgressReply ServerApi::SetMissionInviteFriendProgress(
    const std::vector<std::string>& friendIdList) {
  ::GameMission::SetMissionInviteFriendProgressReq request;
  request.set_token(_token);
  for (const auto& id : friendIdList) request.add_friend_id_list(id);
  return Call("SetMissionInviteFriendProgress", _missionClient.get(),
              &GameServer::MissionServices::Stub::SetMissionInviteFriendProgress, request);
}

::GameMission::GetMissionDailyViewAdsReply ServerApi::GetMissionDailyViewAds() {
  auto reply = CallWithToken("GetMissionDailyViewAds", _missionClient.get(),
                             &GameServer::MissionServices::Stub::GetMissionDailyViewAds);
  TakeClaimRecord(reply);
  return reply;
}

::GameMission::GetMissionDailyLoginRewardReply ServerApi::GetMissionDailyLoginReward() {
  auto reply = CallWithToken("GetMissionDailyLoginReward", _missionClient.get(),
                             &GameServer::MissionServices::Stub::GetMissionDailyLoginReward);
  LogReply("GetMissionDailyLoginRewardReply: ", reply);
  TakeClaimRecord(reply);
  return reply;
}

::GameMission::GetMissionSevenDayLoginReply ServerApi::GetMissionSevenDayLogin() {
  auto reply = CallWithToken("GetMissionSevenDayLogin", _missionClient.get(),
                             &GameServer::MissionServices::Stub::GetMissionSevenDayLogin);
  LogReply("GetMissionSevenDayLoginReply: ", reply);
  TakeClaimRecord(reply);
  return reply;
}

::GameMission::GetMissionStarPassReply ServerApi::GetMissionStarPass() {
  auto reply = CallWithToken("GetMissionStarPass", _missionClient.get(),
                             &GameServer::MissionServices::Stub::GetMissionStarPass);
  LogReply("GetMissionStarPass: ", reply);
  TakeClaimRecord(reply);  // the reward is in the session before anything else can upload
  if (reply.success()) GetMissionInfo();
  return reply;
}

::GameMission::GetMissionRewardStageReply ServerApi::GetMissionRewardStage() {
  auto reply = CallWithToken("GetMissionRewardStage", _missionClient.get(),
                             &GameServer::MissionServices::Stub::GetMissionRewardStage);
  LogReply("GetMissionRewardStage: ", reply);
  TakeClaimRecord(reply);
  if (reply.success()) GetMissionInfo();
  return reply;
}

}  // namespace prismdrop
