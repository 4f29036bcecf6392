// Call bookkeeping, failure mapping and session checks shared by the services.
#include "server/service_context.h"

#include <cstdio>

#include "server/credentials.h"
#include "server/metrics.h"
#include "server/server_log.h"

namespace prismdrop::server {

// Supplies what request handlers share: the time and calendar day, the stored form of platform
// ids, the session check and the record of one call. A CallScope notes its start, gathers user,
// refusal and status while the handler runs, and reports them to metrics and log when destroyed.
// FailedCall turns an exception into a status; Finish must hand the final status to the scope
// before it ends, or the call is reported as OK.
UnixMicros SystemNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

DayNumber ServiceContext::Today(UnixMicros now) const {
  // Rounds down on both sides of the epoch; plain division rounds towards zero and would put -1
  // microsecond in second 0 instead of -1.
  const int64_t seconds = now >= 0 ? now / 1000000 : -((-now + 999999) / 1000000);
  return static_cast<DayNumber>(settings_.zone.DayNumber(seconds));
}

// Lookups match only while the key stays the same: under another key the same id hashes
// differently.
std::string ServiceContext::StoredPlatformId(std::string_view id) const {
  return PlatformIdHash(settings_.platform_id_key, id);
}

namespace {
const char* StatusName(grpc::StatusCode code) {
  switch (code) {
    case grpc::StatusCode::OK:
      return "OK";
    case grpc::StatusCode::CANCELLED:
      return "CANCELLED";
    case grpc::StatusCode::INVALID_ARGUMENT:
      return "INVALID_ARGUMENT";
    case grpc::StatusCode::DEADLINE_EXCEEDED:
      return "DEADLINE_EXCEEDED";
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
      return "RESOURCE_EXHAUSTED";
    case grpc::StatusCode::INTERNAL:
      return "INTERNAL";
    case grpc::StatusCode::UNAVAILABLE:
      return "UNAVAILABLE";
    case grpc::StatusCode::UNAUTHENTICATED:
      return "UNAUTHENTICATED";
    default:
      return "ERROR";
  }
}
}  // namespace

const char* StatusCodeName(grpc::StatusCode code) {
  return StatusName(code);
}

// Keeps the pointer, not a copy, so the method name must outlive the scope. The steady clock keeps
// wall clock changes out of the duration.
CallScope::CallScope(const char* method)
    : method_(method), start_(std::chrono::steady_clock::now()) {}

void CallScope::Refuse(std::string_view why) {
  refused_ = why;
  CountRefusal(method_, why);
}

CallScope::~CallScope() {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  // Counted before the log level check, so metrics do not depend on logging. They take seconds:
  // 12.5 ms is passed as 0.0125.
  CountCall(method_, status_.error_code(), ms / 1000);
  if (!ServerLog::Enabled(LogLevel::kInfo)) return;
  char timing[32];
  std::snprintf(timing, sizeof timing, "%.2f", ms);
  std::string line = std::string(method_) + " user=";
  // User id 0 means no session was established, as after a failed Authenticate.
  line += user_ != 0 ? std::to_string(user_) : "-";
  line += " status=";
  line += StatusName(status_.error_code());
  line += " ms=";
  line += timing;
  if (!refused_.empty()) line += " refused=\"" + refused_ + "\"";
  if (repeated_) line += " change=repeated";
  LogInfo("call", line);
}

// `failure` must hold an exception. It is rethrown to be sorted by type, and handlers are tried in
// order, so the specific ones stand before std::exception.
grpc::Status FailedCall(CallScope& call, const std::exception_ptr& failure) {
  (void)call;
  try {
    std::rethrow_exception(failure);
  } catch (const StoreError& error) {
    if (error.fault() == StoreFault::kUnavailable) {
      LogError("storage", error.what());
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "storage is unavailable, try again");
    }
    // Retrying cannot mend these: the operator must, so the log line says which it is.
    const std::string cause = StoreFaultName(error.fault());
    LogError("storage", "storage fault (" + cause + "), needs the operator: " + error.what());
    // The client learns only the fault's name; the error text stays in the log.
    return grpc::Status(grpc::StatusCode::INTERNAL, "storage fault: " + cause);
  } catch (const PasswordChecksBusy& busy) {
    return grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, busy.what());
  } catch (const std::exception& error) {
    LogError("server", error.what());
  } catch (...) {
    LogError("server", "unknown failure");
  }
  return grpc::Status(grpc::StatusCode::INTERNAL, "internal server error");
}

// Leaves `user` and the call untouched unless it returns OK. The cheap shape checks come first, so
// an empty or malformed token costs no store lookup.
grpc::Status Authenticate(const ServiceContext& context, std::string_view token, CallScope& call,
                          UserId& user) {
  if (token.empty()) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "no session token");
  if (!IsWellFormedToken(token)) {
    return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "malformed session token");
  }
  // The store is searched by the token's hash, never the token itself.
  auto found = context.store().FindSession(TokenHash(token), context.Now());
  if (!found) {
    return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "unknown or expired session token");
  }
  user = *found;
  call.SetUser(user);
  return grpc::Status::OK;
}

::User::GameInfo ToGameInfo(const Economy& economy, uint32_t star_total) {
  ::User::GameInfo info;
  info.set_play_count(star_total);
  info.set_coin_a(economy.coin_a);
  info.set_coin_b(economy.coin_b);
  info.set_item_a(economy.item_a);
  info.set_item_b(economy.item_b);
  info.set_item_c(economy.item_c);
  info.set_item_d(economy.item_d);
  info.set_item_e(economy.item_e);
  return info;
}

}  // namespace prismdrop::server
