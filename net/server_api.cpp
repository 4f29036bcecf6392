// The server client facade: request filling, the blocking and the asynchronous calls, the chained
// refreshes and the reply log lines. The session token never reaches a log line: only replies
// without it are logged.
#include "net/server_api.h"

#include <google/protobuf/util/json_util.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

#include "common/gam_state.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "net/game_messages.h"

namespace prismdrop {

// Wraps server calls as an Exchange, which holds a name, a function that does the blocking gRPC
// exchange and an apply step that takes the reply into the session. Run performs one on the
// calling thread and throws ServerError on failure; Start hands it to the CallWorker, and its
// callback gets a CallResult once the answer is delivered. Both apply a good reply before the
// caller gets it. Init has to come before either, since it makes the stubs. The token and the
// sign-in kept for renewing it are shared between threads under sessionMutex_.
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

// The channel's wait before it tries to connect again after a failure: first and longest, ms.
constexpr std::pair<int, int> kReconnectWaitMs{250, 2000};
// The longest a call that waits for the channel may take: the channel's longest wait before it
// connects again and a second for the call, so that a server that is gone is told soon.
constexpr std::chrono::milliseconds kChannelWaitDeadline{kReconnectWaitMs.second + 1000};

// Writes the whole message, so the apply steps of Register and Login, whose replies hold the
// session token, must not call it.
void LogReply(const char* label, const google::protobuf::Message& reply) {
  engine::Log(std::string(label) + MessageJson(reply));
}

// The session takes the economy counters of a reply that carries them at the top level.
template <class Reply>
void TakeCounters(const Reply& reply) {
  // Only the four counters are filled in. play_count stays at its default in this record, so what
  // reaches GamState::setRecord carries no play count from the server.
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

// What a claim's reply does: its log line, then the session takes the record it carries.
auto LogAndTakeClaim(const char* label) {
  // The closure keeps the pointer and not a copy of the text, so the label must outlive the call;
  // the string literals passed below do.
  return [label](const auto& reply) {
    LogReply(label, reply);
    TakeClaimRecord(reply);
  };
}

}  // namespace

ServerApi::ServerApi(ServerSettings settings)
    : _url(std::move(settings.endpoint)),
      deadline_(settings.deadline),
      tls_(settings.tls),
      caPem_(std::move(settings.caPem)),
      worker_(std::make_unique<CallWorker>()) {
  Instance = this;
  // Answers are delivered from this hook, so replies to started calls change the session here and
  // not on the worker thread. With lockstep_ the frame first waits for the work of every posted
  // call, which puts their answers in this frame however long the server takes; without it an
  // answer comes in a frame that finds its work ended.
  frameHook_ = engine::FrameLoop::AddHook(engine::FrameHook::AfterInput, [this] {
    if (lockstep_) worker_->AwaitAnswers();
    DeliverAnswers();
  });
}

// The order matters. With the hook gone no frame delivers an answer into a client being taken
// apart. Stop keeps the worker from going on through its queue, and the cancel ends the running
// exchange early; without it the join would last until the deadline, or as long as the server
// takes when there is none. Completions not delivered by then are dropped, so their callbacks do
// not run.
ServerApi::~ServerApi() {
  engine::FrameLoop::RemoveHook(frameHook_);
  worker_->Stop();  // no further exchange starts
  {
    std::lock_guard lock(inFlightMutex_);
    cancelling_ = true;  // an exchange about to start is cancelled as it starts
    for (grpc::ClientContext* context : inFlight_) context->TryCancel();
  }
  worker_.reset();  // joins the worker before the stubs go
  if (Instance == this) Instance = nullptr;
}

void ServerApi::Init() {
  // A second Init keeps the first channel and stubs. Making a channel does not connect yet, so a
  // server that cannot be reached shows up in the first call and not here.
  if (isInit_) return;
  std::shared_ptr<grpc::ChannelCredentials> credentials = grpc::InsecureChannelCredentials();
  if (tls_) {
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = caPem_;  // empty: the system's roots
    credentials = grpc::SslCredentials(options);
  }
  // gRPC waits longer after each failed connection, up to two minutes, and fails calls at once
  // meanwhile; a phone that is back on the network should reach the server within seconds.
  grpc::ChannelArguments arguments;
  arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, kReconnectWaitMs.first);
  arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, kReconnectWaitMs.second);
  _channel = grpc::CreateCustomChannel(_url, credentials, arguments);
  _echoClient = GameServer::EchoServices::NewStub(_channel);
  _authClient = GameServer::GameAuthServices::NewStub(_channel);
  _gamePlayClient = GameServer::GamePlayServices::NewStub(_channel);
  _missionClient = GameServer::MissionServices::NewStub(_channel);
  isInit_ = true;
}

void ServerApi::RenewWith(GameServerAuth::LoginRequest signIn) {
  std::lock_guard lock(sessionMutex_);
  signIn_ = std::move(signIn);
}

// Gives a copy taken under the lock, because RenewSession may replace _token on the worker thread
// while another thread prepares a request.
std::string ServerApi::Token() const {
  std::lock_guard lock(sessionMutex_);
  return _token;
}

// Run throws this error and Start delivers it. Before Init the stubs are null, and a call prepared
// then has already captured the null pointer, so both ask here before its exchange can run.
std::optional<ServerError> ServerApi::InitError(const char* name) const {
  if (isInit_) return std::nullopt;
  return ServerError(name, grpc::StatusCode::FAILED_PRECONDITION,
                     "ServerApi.Init must run before the first server call");
}

// Does one blocking exchange. Its context lives on this stack frame and is listed in inFlight_
// while the call runs, which is how the destructor reaches an exchange on the worker thread to
// cancel it.
template <class Stub, class Request, class Reply>
grpc::Status ServerApi::Send(Stub* stub,
                             grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&,
                                                          Reply*),
                             const Request& request, Reply* reply, ChannelWait wait) {
  grpc::ClientContext context;
  const bool waits = wait == ChannelWait::kUntilConnected;
  auto deadline = deadline_;
  // A waiting call needs a limit even when the settings give none, or it would hang for as long as
  // the server is gone. With deadline_ at 10 s or at 0 (none) it gets 3 s; with deadline_ at 1 s
  // it keeps the shorter 1 s.
  if (waits && (deadline.count() <= 0 || deadline > kChannelWaitDeadline)) {
    deadline = kChannelWaitDeadline;
  }
  // gRPC takes a point in time, so it is worked out anew for each Send. A call that has to renew
  // the session makes up to three of them, itself, Login and itself again, and each has its own
  // full deadline.
  if (deadline.count() > 0) context.set_deadline(std::chrono::system_clock::now() + deadline);
  // Without this flag gRPC fails a call at once while the channel is between connection tries;
  // with it the call waits until the channel connects or the deadline passes.
  context.set_wait_for_ready(waits);
  {
    std::lock_guard lock(inFlightMutex_);
    // Listing the context and reading cancelling_ under one lock leaves no gap: either the
    // destructor finds the context in the list, or the flag is already set here. Split in two, an
    // exchange could start uncancelled and hold up the join.
    inFlight_.push_back(&context);
    if (cancelling_) context.TryCancel();
  }
  const grpc::Status status = (stub->*method)(&context, request, reply);
  // The context must leave the list before it is destroyed at the end of this function, as the
  // destructor calls TryCancel on what the list holds.
  std::lock_guard lock(inFlightMutex_);
  std::erase(inFlight_, &context);
  return status;
}

// Sends nothing yet: it packs the request, stub and method into a closure that Run calls on its
// own thread and Start on the worker. The closure holds a plain this, which the worker can use
// because the destructor joins it before the stubs go. std::type_identity_t keeps apply out of
// deduction, so Reply comes from the method pointer and a lambda can be passed.
template <class Stub, class Request, class Reply>
ServerApi::Exchange<Reply> ServerApi::Prepare(
    const char* name, Stub* stub,
    grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*), Request request,
    std::type_identity_t<std::function<void(const Reply&)>> apply, ChannelWait wait) {
  auto exchange = [this, name, stub, method, request = std::move(request), wait](Reply* reply) {
    grpc::Status status = Send(stub, method, request, reply, wait);
    // Decided when compiling: a request type without set_token skips the renewal, and its
    // UNAUTHENTICATED status goes back as it is.
    if constexpr (requires(Request r) { r.set_token(std::string()); }) {
      // One repeat at most: the status of the second Send is returned even if it is
      // UNAUTHENTICATED again. The token was copied in when the call was prepared, so a call
      // queued before a renewal still carries the old one and comes through here if the server
      // refuses it.
      if (status.error_code() == grpc::StatusCode::UNAUTHENTICATED && RenewSession(name)) {
        // The copy differs in its token only; a change_id in the request stays the same, so the
        // server gets the repeat under the same number.
        Request renewed = request;
        renewed.set_token(Token());
        reply->Clear();
        status = Send(stub, method, renewed, reply, wait);
      }
    }
    return status;
  };
  return {name, std::move(exchange), std::move(apply)};
}

template <class Stub, class Request, class Reply>
ServerApi::Exchange<Reply> ServerApi::PrepareWithToken(
    const char* name, Stub* stub,
    grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*),
    std::type_identity_t<std::function<void(const Reply&)>> apply) {
  Request request;
  request.set_token(Token());
  return Prepare(name, stub, method, std::move(request), std::move(apply));
}

// Goes past the worker: it does not wait for calls already posted and may reach the server before
// them. The calling thread blocks for the whole exchange, including a renewal, and the apply step
// changes the session on that same thread.
template <class Reply>
Reply ServerApi::Run(const Exchange<Reply>& call) {
  if (auto error = InitError(call.name)) throw *error;
  Reply reply;
  const grpc::Status status = call.exchange(&reply);
  if (!status.ok()) throw ServerError(call.name, status.error_code(), status.error_message());
  if (call.apply) call.apply(reply);
  return reply;
}

template <class Reply>
void ServerApi::Start(Exchange<Reply> call, std::type_identity_t<OnAnswer<Reply>> onAnswer) {
  struct Answer {
    grpc::Status status;
    CallResult<Reply> result;
  };
  // Shared by the work, which fills it on the worker thread, and the completion, which reads it
  // later. It needs no lock of its own: the completion runs only after the work has ended and has
  // been handed over under CallWorker's mutex.
  auto answer = std::make_shared<Answer>();
  std::function<void()> work;
  // Without Init the job is posted all the same, with empty work. The error then reaches onAnswer
  // through the usual delivery, so onAnswer is not called from inside Start and answers keep their
  // posting order.
  if (auto error = InitError(call.name)) {
    answer->result.error = *error;
  } else {
    work = [answer, exchange = std::move(call.exchange)] {
      answer->status = exchange(&answer->result.reply);
    };
  }
  auto complete = [answer, name = call.name, apply = std::move(call.apply),
                   onAnswer = std::move(onAnswer)] {
    CallResult<Reply>& result = answer->result;
    if (!result.error && !answer->status.ok()) {
      result.error = ServerError(name, answer->status.error_code(), answer->status.error_message());
      result.reply.Clear();
    }
    if (result.ok() && apply) apply(result.reply);
    if (onAnswer) onAnswer(result);
  };
  worker_->Post(std::move(work), std::move(complete));
}

template <class Reply>
void ServerApi::StartThenRefresh(Exchange<Reply> call, bool ranking,
                                 std::type_identity_t<OnAnswer<Reply>> onAnswer) {
  // A failed or refused call is answered at once. After a success the answer is held back until
  // the refresh has ended; when that went well, onAnswer finds the new mission record and, with
  // ranking set, the new ranking in place.
  Start(std::move(call), [this, ranking, onAnswer](const CallResult<Reply>& result) {
    if (result.ok() && result.reply.success()) return AnswerAfterRefresh(result, ranking, onAnswer);
    if (onAnswer) onAnswer(result);
  });
}

template <class Reply>
void ServerApi::AnswerAfterRefresh(const CallResult<Reply>& result, bool ranking,
                                   std::type_identity_t<OnAnswer<Reply>> onAnswer) {
  // A failed refresh takes the place of the result. If SetStageInfo is accepted but GetMissionInfo
  // then fails, onAnswer gets that error and an empty reply, though the first call itself
  // succeeded.
  auto answer = [result, onAnswer](const std::optional<ServerError>& refreshError) {
    if (!onAnswer) return;
    if (!refreshError) return onAnswer(result);
    CallResult<Reply> failed;
    failed.error = refreshError;
    onAnswer(failed);
  };
  // Prepared only now, so it carries a token renewed in the meantime. It joins the end of the
  // worker's queue, behind calls already posted.
  Start(GetMissionInfoCall(), [this, ranking, answer](const auto& missions) {
    if (!missions.ok() || !ranking) return answer(missions.error);
    Start(GetUserRankListCall(), [answer](const auto& rankList) { answer(rankList.error); });
  });
}

bool ServerApi::RenewSession(const char* name) {
  std::optional<GameServerAuth::LoginRequest> signIn;
  {
    std::lock_guard lock(sessionMutex_);
    // Copied so that the lock is free during the Login exchange; holding it would block Token on
    // other threads until the server answers.
    signIn = signIn_;
  }
  if (!signIn) return false;
  engine::Log("SESSION: the server refused the session for ", name, "; signing in again");
  GameServerAuth::GameServerAuthReply reply;
  // Uses Send directly, without an apply step or a second renewal, so nothing of the reply but its
  // token reaches the session.
  const grpc::Status status =
      Send(_authClient.get(), &GameServer::GameAuthServices::Stub::Login, *signIn, &reply);
  if (!status.ok() || !reply.success()) {
    engine::LogWarning("SESSION: signing in again failed: ",
                       status.ok() ? "refused" : StatusCodeName(status.error_code()), " ",
                       status.error_message());
    return false;
  }
  std::lock_guard lock(sessionMutex_);
  _token = reply.token();
  return true;
}

void ServerApi::RememberSignIn(GameServerAuth::LoginRequest request,
                               const GameServerAuth::GameServerAuthReply& reply) {
  if (!reply.success()) return;
  // The request made from a Register has no user id yet, so the one in the reply is filled in and
  // later renewals name that user. An empty id in the reply keeps what the request already had.
  if (!reply.user_id().empty()) request.set_user_id(reply.user_id());
  std::lock_guard lock(sessionMutex_);
  _token = reply.token();
  signIn_ = std::move(request);
}

// A snapshot of GamState, taken on the caller's thread when an upload is prepared: an upload that
// waits in the queue sends these counters even if the game changes them meanwhile.
User::GameInfo ServerApi::SessionRecord() {
  User::GameInfo record;
  record.set_play_count(GamState::PlayStar);
  record.set_coin_a(GamState::G_Gems);
  record.set_item_a(GamState::Item_ColorfulBomb);
  record.set_item_b(GamState::Item_Stripes);
  record.set_item_c(GamState::Item_Packages);
  return record;
}

// ---- Echo and sign-in ---------------------------------------------------------------------

::Echo::EchoReply ServerApi::Echo(const std::string& msg) {
  ::Echo::EchoRequest request;
  request.set_msg(msg);
  return Run(Prepare("Echo", _echoClient.get(), &GameServer::EchoServices::Stub::Echo, request));
}

void ServerApi::Echo(const std::string& msg, OnAnswer<::Echo::EchoReply> onAnswer) {
  ::Echo::EchoRequest request;
  request.set_msg(msg);
  Start(Prepare("Echo", _echoClient.get(), &GameServer::EchoServices::Stub::Echo, request),
        std::move(onAnswer));
}

ServerApi::Exchange<GameServerAuth::GameServerAuthReply> ServerApi::RegisterCall(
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
  // Kept as the equivalent Login, which renews the session later.
  GameServerAuth::LoginRequest login;
  login.set_authtype(authType);
  login.set_account(account);
  login.set_password(password);
  login.set_facebook_id(facebookId);
  login.set_google_id(googleId);
  login.set_apple_id(appleId);
  return Prepare("Register", _authClient.get(), &GameServer::GameAuthServices::Stub::Register,
                 request, [this, login](const auto& reply) { RememberSignIn(login, reply); });
}

ServerApi::Exchange<GameServerAuth::GameServerAuthReply> ServerApi::LoginCall(
    GameServerAuth::LoginRequest request) {
  return Prepare("Login", _authClient.get(), &GameServer::GameAuthServices::Stub::Login, request,
                 [this, request](const auto& reply) { RememberSignIn(request, reply); });
}

namespace {

// Both Login forms build their request here. The six strings have the same type, so two swapped
// arguments still compile; userId comes first, and Register has no such parameter.
GameServerAuth::LoginRequest LoginRequestOf(GameServerAuth::EAuthType authType,
                                            const std::string& userId, const std::string& account,
                                            const std::string& password,
                                            const std::string& facebookId,
                                            const std::string& googleId,
                                            const std::string& appleId) {
  GameServerAuth::LoginRequest request;
  request.set_authtype(authType);
  request.set_user_id(userId);
  request.set_account(account);
  request.set_password(password);
  request.set_facebook_id(facebookId);
  request.set_google_id(googleId);
  request.set_apple_id(appleId);
  return request;
}

}  // namespace

GameServerAuth::GameServerAuthReply ServerApi::Register(
    GameServerAuth::EAuthType authType, const std::string& account, const std::string& password,
    const std::string& facebookId, const std::string& googleId, const std::string& appleId) {
  return Run(RegisterCall(authType, account, password, facebookId, googleId, appleId));
}

void ServerApi::Register(GameServerAuth::EAuthType authType, const std::string& account,
                         const std::string& password, const std::string& facebookId,
                         const std::string& googleId, const std::string& appleId,
                         OnAnswer<GameServerAuth::GameServerAuthReply> onAnswer) {
  Start(RegisterCall(authType, account, password, facebookId, googleId, appleId),
        std::move(onAnswer));
}

GameServerAuth::GameServerAuthReply ServerApi::Login(
    GameServerAuth::EAuthType authType, const std::string& userId, const std::string& account,
    const std::string& password, const std::string& facebookId, const std::string& googleId,
    const std::string& appleId) {
  return Run(LoginCall(
      LoginRequestOf(authType, userId, account, password, facebookId, googleId, appleId)));
}

void ServerApi::Login(GameServerAuth::EAuthType authType, const std::string& userId,
                      const std::string& account, const std::string& password,
                      const std::string& facebookId, const std::string& googleId,
                      const std::string& appleId,
                      OnAnswer<GameServerAuth::GameServerAuthReply> onAnswer) {
  Start(
      LoginCall(LoginRequestOf(authType, userId, account, password, facebookId, googleId, appleId)),
      std::move(onAnswer));
}

// ---- Player record ------------------------------------------------------------------------

ServerApi::Exchange<User::GetUserInfoReply> ServerApi::GetUserInfoCall() {
  return PrepareWithToken("GetUserInfo", _gamePlayClient.get(),
                          &GameServer::GamePlayServices::Stub::GetUserInfo, [](const auto& reply) {
                            LogReply("GetUserInfoReply: ", reply);
                            // With info_data absent, protobuf would hand out a default record, and
                            // the session would be given zeros as its counters.
                            if (reply.success() && reply.data().has_info_data())
                              GamState::setRecord(reply.data().info_data());
                          });
}

User::GetUserInfoReply ServerApi::GetUserInfo() {
  return Run(GetUserInfoCall());
}

void ServerApi::GetUserInfo(OnAnswer<User::GetUserInfoReply> onAnswer) {
  Start(GetUserInfoCall(), std::move(onAnswer));
}

ServerApi::Exchange<User::GetUserRankListReply> ServerApi::GetUserRankListCall() {
  return PrepareWithToken("GetUserRankList", _gamePlayClient.get(),
                          &GameServer::GamePlayServices::Stub::GetUserRankList,
                          [](const auto& reply) {
                            GamState::setRankData(reply);
                            LogReply("GetUserRankListReply: ", reply);
                          });
}

User::GetUserRankListReply ServerApi::GetUserRankList() {
  return Run(GetUserRankListCall());
}

void ServerApi::GetUserRankList(OnAnswer<User::GetUserRankListReply> onAnswer) {
  Start(GetUserRankListCall(), std::move(onAnswer));
}

User::GetAchievementReply ServerApi::GetAchievement() {
  return Run(PrepareWithToken<GameServer::GamePlayServices::Stub, User::GetAchievementReq,
                              User::GetAchievementReply>(
      "GetAchievement", _gamePlayClient.get(),
      &GameServer::GamePlayServices::Stub::GetAchievement));
}

ServerApi::Exchange<User::SetStageInfoReply> ServerApi::SetStageInfoCall(uint32_t stageNum,
                                                                         uint32_t score,
                                                                         uint32_t starCount,
                                                                         uint64_t changeId) {
  User::SetStageInfoReq request;
  request.set_token(Token());
  request.set_change_id(changeId);
  request.set_stage_num(stageNum);
  request.set_score(score);
  request.set_star_count(starCount);
  return Prepare("SetStageInfo", _gamePlayClient.get(),
                 &GameServer::GamePlayServices::Stub::SetStageInfo, request,
                 [](const auto& reply) { LogReply("SetStageInfoReply: ", reply); });
}

User::SetStageInfoReply ServerApi::SetStageInfo(uint32_t stageNum, uint32_t score,
                                                uint32_t starCount, uint64_t changeId) {
  auto reply = Run(SetStageInfoCall(stageNum, score, starCount, changeId));
  // Each refresh stores its reply through its own apply step, so the return values can be dropped.
  // Either may throw, and the caller then gets no reply even though the stage result was accepted.
  if (reply.success()) {
    GetMissionInfo();
    GetUserRankList();
  }
  return reply;
}

void ServerApi::SetStageInfo(uint32_t stageNum, uint32_t score, uint32_t starCount,
                             OnAnswer<User::SetStageInfoReply> onAnswer) {
  SetStageInfo(stageNum, score, starCount, 0, std::move(onAnswer));
}

void ServerApi::SetStageInfo(uint32_t stageNum, uint32_t score, uint32_t starCount,
                             uint64_t changeId, OnAnswer<User::SetStageInfoReply> onAnswer) {
  StartThenRefresh(SetStageInfoCall(stageNum, score, starCount, changeId), true,
                   std::move(onAnswer));
}

ServerApi::Exchange<User::UpdateUserDataReply> ServerApi::UpdateUserDataCall(
    const User::GameInfo& record, uint64_t changeId, ChannelWait wait) {
  User::UpdateUserDataReq request;
  request.set_token(Token());
  request.set_change_id(changeId);
  request.set_play_count(record.play_count());
  request.set_coin_a(record.coin_a());
  // coin_b, item_d and item_e go out as constants whatever the record holds, and TakeCounters does
  // not read them back. Only coin_a and item_a to item_c travel both ways.
  request.set_coin_b(kCoinB);
  request.set_item_a(record.item_a());
  request.set_item_b(record.item_b());
  request.set_item_c(record.item_c());
  request.set_item_d(kItemD);
  request.set_item_e(kItemE);
  return Prepare(
      "UpdateUserData", _gamePlayClient.get(), &GameServer::GamePlayServices::Stub::UpdateUserData,
      request,
      [](const auto& reply) {
        LogReply("UpdateUserDataReply: ", reply);
        // Accepted or refused, the reply carries the server's record, and the session
        // takes it: the next upload is read as a change from exactly this record.
        TakeCounters(reply);
      },
      wait);
}

User::UpdateUserDataReply ServerApi::UpdateUserData(uint64_t changeId) {
  return Run(UpdateUserDataCall(SessionRecord(), changeId));
}

void ServerApi::UpdateUserData(OnAnswer<User::UpdateUserDataReply> onAnswer) {
  Start(UpdateUserDataCall(SessionRecord()), std::move(onAnswer));
}

void ServerApi::UpdateUserData(const User::GameInfo& record, uint64_t changeId,
                               OnAnswer<User::UpdateUserDataReply> onAnswer) {
  Start(UpdateUserDataCall(record, changeId), std::move(onAnswer));
}

void ServerApi::ResendUserData(const User::GameInfo& record, uint64_t changeId,
                               OnAnswer<User::UpdateUserDataReply> onAnswer) {
  // Waits up to 3 s for the channel instead of failing at once while it reconnects. The worker
  // runs one call at a time, so calls posted after this one wait behind it.
  Start(UpdateUserDataCall(record, changeId, ChannelWait::kUntilConnected), std::move(onAnswer));
}

void ServerApi::UpdateUserData(uint64_t changeId, OnAnswer<User::UpdateUserDataReply> onAnswer) {
  Start(UpdateUserDataCall(SessionRecord(), changeId), std::move(onAnswer));
}

User::SetAchievementReply ServerApi::SetAchievement(int32_t achievementId, bool isDone) {
  User::SetAchievementReq request;
  request.set_token(Token());
  request.set_achievement_id(achievementId);
  request.set_is_done(isDone);
  return Run(Prepare("SetAchievement", _gamePlayClient.get(),
                     &GameServer::GamePlayServices::Stub::SetAchievement, request));
}

ServerApi::Exchange<User::GetDailyRewardReply> ServerApi::GetDailyRewardCall() {
  return PrepareWithToken("GetDailyRewardReply", _gamePlayClient.get(),
                          &GameServer::GamePlayServices::Stub::GetDailyReward,
                          [](const auto& reply) {
                            LogReply("GetDailyRewardReply: ", reply);
                            // Unlike the answer to an upload, a refused reward does not touch the
                            // counters.
                            if (reply.success()) TakeCounters(reply);
                          });
}

User::GetDailyRewardReply ServerApi::GetDailyRewardReply() {
  return Run(GetDailyRewardCall());
}

void ServerApi::GetDailyRewardReply(OnAnswer<User::GetDailyRewardReply> onAnswer) {
  Start(GetDailyRewardCall(), std::move(onAnswer));
}

// ---- Missions -----------------------------------------------------------------------------

ServerApi::Exchange<::GameMission::GetMissionInfoReply> ServerApi::GetMissionInfoCall() {
  return PrepareWithToken("GetMissionInfo", _missionClient.get(),
                          &GameServer::MissionServices::Stub::GetMissionInfo,
                          [](const auto& reply) {
                            // Replaces the whole cached record. The refreshes after a stage or a
                            // claim come through this step too, so readers of GameMission see
                            // their result without a call of their own.
                            GameMessages::GameMission = reply;
                            LogReply("GetMissionInfo: ", reply);
                          });
}

::GameMission::GetMissionInfoReply ServerApi::GetMissionInfo() {
  return Run(GetMissionInfoCall());
}

void ServerApi::GetMissionInfo(OnAnswer<::GameMission::GetMissionInfoReply> onAnswer) {
  Start(GetMissionInfoCall(), std::move(onAnswer));
}

::GameMission::GetMissionRewardInviteFriendReply ServerApi::GetMissionRewardInviteFriend() {
  return Run(PrepareWithToken<GameServer::MissionServices::Stub,
                              ::GameMission::GetMissionRewardInviteFriendReq,
                              ::GameMission::GetMissionRewardInviteFriendReply>(
      "GetMissionRewardInviteFriend", _missionClient.get(),
      &GameServer::MissionServices::Stub::GetMissionRewardInviteFriend,
      [](const auto& reply) { TakeClaimRecord(reply); }));
}

::GameMission::SetMissionInviteFriendProgressReply ServerApi::SetMissionInviteFriendProgress(
    const std::vector<std::string>& friendIdList) {
  ::GameMission::SetMissionInviteFriendProgressReq request;
  request.set_token(Token());
  for (const auto& id : friendIdList) request.add_friend_id_list(id);
  return Run(Prepare("SetMissionInviteFriendProgress", _missionClient.get(),
                     &GameServer::MissionServices::Stub::SetMissionInviteFriendProgress, request));
}

::GameMission::GetMissionDailyViewAdsReply ServerApi::GetMissionDailyViewAds() {
  return Run(
      PrepareWithToken<GameServer::MissionServices::Stub, ::GameMission::GetMissionDailyViewAdsReq,
                       ::GameMission::GetMissionDailyViewAdsReply>(
          "GetMissionDailyViewAds", _missionClient.get(),
          &GameServer::MissionServices::Stub::GetMissionDailyViewAds,
          [](const auto& reply) { TakeClaimRecord(reply); }));
}

ServerApi::Exchange<::GameMission::GetMissionDailyLoginRewardReply>
ServerApi::GetMissionDailyLoginRewardCall() {
  // Neither form fetches the missions afterwards, so GameMessages::GameMission keeps its earlier
  // state until the next GetMissionInfo.
  return PrepareWithToken("GetMissionDailyLoginReward", _missionClient.get(),
                          &GameServer::MissionServices::Stub::GetMissionDailyLoginReward,
                          LogAndTakeClaim("GetMissionDailyLoginRewardReply: "));
}

::GameMission::GetMissionDailyLoginRewardReply ServerApi::GetMissionDailyLoginReward() {
  return Run(GetMissionDailyLoginRewardCall());
}

void ServerApi::GetMissionDailyLoginReward(
    OnAnswer<::GameMission::GetMissionDailyLoginRewardReply> onAnswer) {
  Start(GetMissionDailyLoginRewardCall(), std::move(onAnswer));
}

ServerApi::Exchange<::GameMission::GetMissionSevenDayLoginReply>
ServerApi::GetMissionSevenDayLoginCall() {
  return PrepareWithToken("GetMissionSevenDayLogin", _missionClient.get(),
                          &GameServer::MissionServices::Stub::GetMissionSevenDayLogin,
                          LogAndTakeClaim("GetMissionSevenDayLoginReply: "));
}

::GameMission::GetMissionSevenDayLoginReply ServerApi::GetMissionSevenDayLogin() {
  return Run(GetMissionSevenDayLoginCall());
}

void ServerApi::GetMissionSevenDayLogin(
    OnAnswer<::GameMission::GetMissionSevenDayLoginReply> onAnswer) {
  Start(GetMissionSevenDayLoginCall(), std::move(onAnswer));
}

// The claims below take the reward into the session before anything else can upload, and on
// success fetch the mission record again.
ServerApi::Exchange<::GameMission::GetMissionStarPassReply> ServerApi::GetMissionStarPassCall() {
  return PrepareWithToken("GetMissionStarPass", _missionClient.get(),
                          &GameServer::MissionServices::Stub::GetMissionStarPass,
                          LogAndTakeClaim("GetMissionStarPass: "));
}

::GameMission::GetMissionStarPassReply ServerApi::GetMissionStarPass() {
  auto reply = Run(GetMissionStarPassCall());
  // Run has already applied the claim's record, so the session holds it even if this refresh
  // throws and the caller gets no reply.
  if (reply.success()) GetMissionInfo();
  return reply;
}

void ServerApi::GetMissionStarPass(OnAnswer<::GameMission::GetMissionStarPassReply> onAnswer) {
  StartThenRefresh(GetMissionStarPassCall(), false, std::move(onAnswer));
}

ServerApi::Exchange<::GameMission::GetMissionRewardStageReply>
ServerApi::GetMissionRewardStageCall() {
  return PrepareWithToken("GetMissionRewardStage", _missionClient.get(),
                          &GameServer::MissionServices::Stub::GetMissionRewardStage,
                          LogAndTakeClaim("GetMissionRewardStage: "));
}

::GameMission::GetMissionRewardStageReply ServerApi::GetMissionRewardStage() {
  auto reply = Run(GetMissionRewardStageCall());
  if (reply.success()) GetMissionInfo();
  return reply;
}

void ServerApi::GetMissionRewardStage(
    OnAnswer<::GameMission::GetMissionRewardStageReply> onAnswer) {
  // onAnswer comes after the missions have been fetched again, without the ranking, or at once
  // when the claim fails or is refused.
  StartThenRefresh(GetMissionRewardStageCall(), false, std::move(onAnswer));
}

}  // namespace prismdrop
