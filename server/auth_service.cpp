// Sign-up and sign-in: identity checks, password hashing and session tokens.
#include "server/auth_service.h"

#include <chrono>

#include "server/credentials.h"
#include "server/economy_rules.h"
#include "server/malformed_request_interceptor.h"
#include "server/request_checks.h"

namespace prismdrop::server {

namespace {

// Verified against when an account is unknown, so that an unknown account takes as long to
// refuse as a wrong password and sign-in timing does not reveal which accounts exist.
const std::string& DummyPasswordHash() {
  // Hashed once, on the first call. Initialisation of a function-local static is thread-safe, so
  // handlers running at the same time share one value.
  static const std::string hash = HashPassword("no such account, no such password");
  return hash;
}

// The fields of a sign-in type the request does not use must be empty.
std::string CheckUnusedEmpty(std::initializer_list<std::string_view> fields) {
  // One set field is enough to refuse the request; an empty result means the check passed, as with
  // the other checks here.
  for (std::string_view field : fields) {
    if (!field.empty()) return "a field of another sign-in type is set";
  }
  return {};
}

// Going over the limit is a gRPC error status, unlike refused credentials, which are answered with
// status OK and success false.
grpc::Status TooManyFromPeer(const char* what) {
  return grpc::Status(
      grpc::StatusCode::RESOURCE_EXHAUSTED,
      std::string("too many ") + what + " from this address, try again in a minute");
}

// The password is looked at only when the account name passes, so one reason at most comes back.
std::string CheckAccountFields(std::string_view account, std::string_view password) {
  std::string why = CheckAccountName(account);
  return why.empty() ? CheckPassword(password) : why;
}

// A handler of raw bytes around `run` for `method`: decodes the request as gRPC would (a payload
// that does not decode is answered as for every other method) and encodes the reply.
template <typename Request, typename Run>
WorkerCalls::Handler Decoding(const char* method, Run run) {
  // The closure keeps `run` by value because it is called long after Decoding returns. Of `method`
  // it keeps just the pointer, so the text must live as long as the handler; the constructor
  // passes string literals.
  return [method, run](const std::string& peer, grpc::ByteBuffer& bytes, grpc::ByteBuffer& out) {
    const auto start = std::chrono::steady_clock::now();
    Request request;
    if (!bytes.Valid() || !grpc::SerializationTraits<Request>::Deserialize(&bytes, &request).ok()) {
      return UndecodableRequest(method, std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
    }
    GameServerAuth::GameServerAuthReply reply;
    const grpc::Status status = run(peer, request, reply);
    bool own_buffer = false;
    // The reply is encoded for an OK status only; with an error `out` stays untouched and the
    // status is the whole answer.
    if (status.ok()) {
      grpc::SerializationTraits<GameServerAuth::GameServerAuthReply>::Serialize(reply, &out,
                                                                                &own_buffer);
    }
    return status;
  };
}

}  // namespace

// Sign-ins and registrations are counted by separate limiters, so one kind does not use up a
// peer's allowance for the other. The handlers added in the body capture `this`, so the service
// must stay alive and in place for as long as calls_ can run them.
AuthService::AuthService(const ServiceContext& context)
    : context_(context),
      sign_ins_(context.settings().sign_ins_per_minute),
      registrations_(context.settings().registrations_per_minute),
      calls_(kWorkerThreads, kMaxQueuedCalls) {
  // The text only names the method when a request cannot be decoded; which calls arrive is decided
  // by the Request function passed beside it, so the two must be changed together.
  Serve("/GameServer.GameAuthServices/Register", &AuthService::RequestRegister,
        &AuthService::AnswerRegister);
  Serve("/GameServer.GameAuthServices/Login", &AuthService::RequestLogin,
        &AuthService::AnswerLogin);
}

// Request is deduced from the parameter of `answer`, which ties the type that is decoded to the
// member that handles it. The queue is passed on twice because gRPC asks for one queue for the
// call's own events and one for the notice of a new call; here they are the same.
template <typename Request, typename Ask>
void AuthService::Serve(const char* method, Ask ask,
                        grpc::Status (AuthService::*answer)(const std::string&, const Request&,
                                                            GameServerAuth::GameServerAuthReply&)) {
  calls_.Add(
      [this, ask](grpc::ServerContext* call, grpc::ByteBuffer* request,
                  WorkerCalls::Responder* responder, grpc::ServerCompletionQueue* queue,
                  void* tag) { (this->*ask)(call, request, responder, queue, queue, tag); },
      Decoding<Request>(method, [this, answer](const std::string& peer, const Request& request,
                                               GameServerAuth::GameServerAuthReply& reply) {
        return (this->*answer)(peer, request, reply);
      }));
}

// Finds or creates the player for a sign-up. Every empty result comes with a reason in `why`; a
// failure of the server itself is thrown instead. Each branch checks all its fields before it
// reaches the store, so a malformed request creates nothing.
std::optional<UserId> AuthService::RegisteredUser(const GameServerAuth::RegisterRequest& request,
                                                  std::string& why) {
  // The display name is the server's own; a name sent along is checked and not used.
  if (why = CheckFreeText(request.name(), 64); !why.empty()) return std::nullopt;
  Store& store = context_.store();
  switch (request.authtype()) {
    case GameServerAuth::AUTH_TYPE_GOOGLE:
      why = CheckPlatformId(request.google_id());
      if (why.empty()) {
        why = CheckUnusedEmpty(
            {request.account(), request.password(), request.facebook_id(), request.apple_id()});
      }
      if (!why.empty()) return std::nullopt;
      // A known id answers its existing player: a reinstalled game gets its progress back.
      return store
          .CreateGoogleUser(context_.StoredPlatformId(request.google_id()), StartingEconomy(),
                            context_.Now())
          .user.id;
    case GameServerAuth::AUTH_TYPE_ACCOUNT: {
      why = CheckAccountFields(request.account(), request.password());
      if (why.empty()) {
        why = CheckUnusedEmpty({request.facebook_id(), request.google_id(), request.apple_id()});
      }
      if (!why.empty()) return std::nullopt;
      // Whether the name is taken is known only from CreateAccountUser below, so the hash is
      // computed for a taken name too, but not for fields that failed the checks.
      const std::string hash = HashPassword(request.password());
      // An empty hash must not reach the store as an account's password. It is no fault of the
      // request, hence an exception and not a refusal.
      if (hash.empty()) throw std::runtime_error("password hashing failed (out of memory)");
      auto user =
          store.CreateAccountUser(request.account(), hash, StartingEconomy(), context_.Now());
      if (!user) {
        why = "account name is taken";
        return std::nullopt;
      }
      return user->id;
    }
    // A request that leaves the type unset decodes as guest, the enum's zero value, and ends here.
    default:
      why = "sign-in type not offered";
      return std::nullopt;
  }
}

// Looks up an existing player and never creates one. The branches leave `user` empty when the
// credentials do not match, and the common end compares the claimed id and turns the record into
// its id.
std::optional<UserId> AuthService::LoggedInUser(const GameServerAuth::LoginRequest& request,
                                                std::string& why) {
  // The game sends no user id; one that is sent must be the signed-in player's.
  std::optional<UserId> claimed_id;
  // An empty text is the field's default and counts as no claim. A malformed id is refused before
  // the store is asked anything.
  if (!request.user_id().empty()) {
    claimed_id = ParseUserIdText(request.user_id());
    if (!claimed_id) {
      why = "user id is not a number";
      return std::nullopt;
    }
  }
  Store& store = context_.store();
  std::optional<User> user;
  switch (request.authtype()) {
    case GameServerAuth::AUTH_TYPE_GOOGLE:
      why = CheckPlatformId(request.google_id());
      if (why.empty()) {
        why = CheckUnusedEmpty(
            {request.account(), request.password(), request.facebook_id(), request.apple_id()});
      }
      if (!why.empty()) return std::nullopt;
      // The id has to pass through the same StoredPlatformId as at registration, or the lookup
      // would miss the stored player.
      user = store.FindUserByGoogleId(context_.StoredPlatformId(request.google_id()));
      if (!user) why = "unknown player";
      break;
    case GameServerAuth::AUTH_TYPE_ACCOUNT:
      why = CheckAccountFields(request.account(), request.password());
      if (why.empty()) {
        why = CheckUnusedEmpty({request.facebook_id(), request.google_id(), request.apple_id()});
      }
      if (!why.empty()) return std::nullopt;
      user = store.FindUserByAccount(request.account());
      // One verification runs whether or not the account was found. When it fails, `user` is
      // cleared and the text is the same for an unknown account and a wrong password.
      if (!VerifyPassword(user ? user->password_hash : DummyPasswordHash(), request.password())) {
        user.reset();
        why = "wrong account or password";
      }
      break;
    default:
      why = "sign-in type not offered";
      return std::nullopt;
  }
  // Compared only after the credentials were accepted: if they belong to player 12 and the request
  // claims 7, the sign-in is refused, though the credentials were right.
  if (user && claimed_id && *claimed_id != user->id) {
    why = "user id does not match";
    return std::nullopt;
  }
  if (!user) return std::nullopt;
  return user->id;
}

// Opens a session: the store gets only the token's hash, and the token itself goes out in the
// reply. The reply is filled after the store call, so an exception there leaves no token in it.
void AuthService::SignIn(UserId user, GameServerAuth::GameServerAuthReply& reply) {
  // The clock is read once, so the expiry and the day of the sign-in come from the same instant
  // even around midnight.
  const UnixMicros now = context_.Now();
  const std::string token = NewToken();
  const auto lifetime = context_.settings().token_lifetime;
  context_.store().SignIn(
      TokenHash(token), user,
      now + std::chrono::duration_cast<std::chrono::microseconds>(lifetime).count(),
      context_.Today(now));
  reply.set_success(true);
  reply.set_user_id(std::to_string(user));
  reply.set_token(token);
  // The lifetime's count in the setting's own unit, whereas the store above gets an absolute time
  // in microseconds.
  reply.set_expires_in(std::to_string(lifetime.count()));
}

grpc::Status AuthService::AnswerRegister(const std::string& peer,
                                         const GameServerAuth::RegisterRequest& request,
                                         GameServerAuth::GameServerAuthReply& reply) {
  return RunCall("GameAuthServices/Register", [&](CallScope& call) {
    // The limit comes first, so a refused peer costs neither a password hash nor a store access.
    if (!registrations_.Allow(peer)) return TooManyFromPeer("registrations");
    std::string why;
    if (auto user = RegisteredUser(request, why)) {
      // Set before SignIn, so the call is already tied to the player if SignIn throws.
      call.SetUser(*user);
      SignIn(*user, reply);
    } else {
      reply.set_success(false);
      call.Refuse(why);
    }
    return grpc::Status::OK;
  });
}

// Runs in the same order as AnswerRegister, with the sign-in limiter. Each accepted login calls
// SignIn and so gets a new token.
grpc::Status AuthService::AnswerLogin(const std::string& peer,
                                      const GameServerAuth::LoginRequest& request,
                                      GameServerAuth::GameServerAuthReply& reply) {
  return RunCall("GameAuthServices/Login", [&](CallScope& call) {
    if (!sign_ins_.Allow(peer)) return TooManyFromPeer("sign-ins");
    std::string why;
    if (auto user = LoggedInUser(request, why)) {
      call.SetUser(*user);
      SignIn(*user, reply);
    } else {
      reply.set_success(false);
      // The reason is handed to the call scope; the reply is given nothing but success false.
      call.Refuse(why);
    }
    return grpc::Status::OK;
  });
}

}  // namespace prismdrop::server
