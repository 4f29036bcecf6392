// What every service handler shares: the store, the settings, the clock, and the bookkeeping of
// one call (its log line, the user it acts for, turning failures into gRPC statuses).
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "economy/shop_catalogue.h"
#include "proto/User.pb.h"
#include "server/calendar_day.h"
#include "server/shipped_levels.h"
#include "server/storage/store.h"

namespace prismdrop::server {

struct ServiceSettings {
  std::chrono::seconds token_lifetime{30 * 24 * 3600};
  uint32_t ranking_size = 5;
  TimeZone zone = TimeZone::Fixed(0);  // decides the calendar day of daily missions
  std::string platform_id_key;         // key of the stored platform id hashes (32 bytes)
  int sign_ins_per_minute = 0;         // per peer address; 0 = no limit
  int registrations_per_minute = 0;    // per peer address; 0 = no limit
  ShopCatalogue catalogue;             // the prices purchases are judged by
  ShippedLevels levels;                // the stages results may be reported for
};

// Microseconds since the Unix epoch, UTC. Tests install a fixed clock.
using Clock = std::function<UnixMicros()>;
UnixMicros SystemNow();

class ServiceContext {
 public:
  ServiceContext(Store& store, ServiceSettings settings, Clock clock = SystemNow)
      : store_(store), settings_(std::move(settings)), clock_(std::move(clock)) {}

  Store& store() const { return store_; }
  const ServiceSettings& settings() const { return settings_; }
  UnixMicros Now() const { return clock_(); }
  // The calendar day of `now` in the configured zone.
  DayNumber Today(UnixMicros now) const;
  // The stored form of a platform player id (a Google id): its keyed hash.
  std::string StoredPlatformId(std::string_view id) const;

 private:
  Store& store_;
  ServiceSettings settings_;
  Clock clock_;
};

// One call in flight. Writes one log line when it ends: method, user id, status, milliseconds,
// and why a request was refused. Never holds a token, a password or a platform id.
class CallScope {
 public:
  explicit CallScope(const char* method);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  void SetUser(UserId user) { user_ = user; }
  // Marks an answer with `success` false; `why` is a fixed text of ours, never request data.
  // Counted on the metrics page by method and reason.
  void Refuse(std::string_view why);
  // Marks an answer to a change whose id was applied before: nothing was done again.
  void Repeated() { repeated_ = true; }
  void Finish(const grpc::Status& status) { status_ = status; }

 private:
  const char* method_;
  std::chrono::steady_clock::time_point start_;
  UserId user_ = 0;
  std::string refused_;
  bool repeated_ = false;
  grpc::Status status_;
};

// Runs a handler body: a StoreError the store may recover from becomes UNAVAILABLE, one that
// retrying cannot mend (corruption, a read-only database, a full disk) INTERNAL naming it, a
// busy password check RESOURCE_EXHAUSTED, and any other exception INTERNAL, each with a log
// line; the body's own status passes through.
grpc::Status FailedCall(CallScope& call, const std::exception_ptr& failure);

template <typename Body>
grpc::Status RunCall(const char* method, Body&& body) {
  CallScope call(method);
  grpc::Status status;
  try {
    status = body(call);
  } catch (...) {
    status = FailedCall(call, std::current_exception());
  }
  call.Finish(status);
  return status;
}

// Finds the session of `token`: UNAUTHENTICATED when the token is missing, malformed, unknown or
// expired; otherwise sets `user` and records it in the call.
grpc::Status Authenticate(const ServiceContext& context, std::string_view token, CallScope& call,
                          UserId& user);

// "OK", "UNAUTHENTICATED" ... for the log.
const char* StatusCodeName(grpc::StatusCode code);

// The wire's economy record; play_count is the server's star total.
::User::GameInfo ToGameInfo(const Economy& economy, uint32_t star_total);

}  // namespace prismdrop::server
