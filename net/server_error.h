// The error a failed server call raises: which facade call failed, the gRPC status code and the
// status detail text. It leaves the handler that made the call; the engine's handler boundary
// logs it and the game goes on.
#pragma once

#include <stdexcept>
#include <string>

#include <grpcpp/support/status.h>

namespace prismdrop {

class ServerError : public std::runtime_error {
 public:
  // `call` is the facade call's name ("GetUserInfo"); `detail` is the status detail as the
  // server or the transport gave it (often empty).
  ServerError(std::string call, grpc::StatusCode code, std::string detail);

  const std::string& call() const { return call_; }
  grpc::StatusCode code() const { return code_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string call_;
  grpc::StatusCode code_;
  std::string detail_;
};

// Upper-case name of a status code as gRPC writes it ("UNAVAILABLE"); "CODE_<n>" for a number
// outside the known range.
std::string StatusCodeName(grpc::StatusCode code);

// Whether a call failed for want of the server (unreachable, cut off, too slow, overloaded)
// rather than by its answer: the kind of failure that playing on without the server, or a
// retry later, can get over.
bool IsUnreachable(grpc::StatusCode code);

// Whether a call that failed with `code` may still have been carried out by the server: its
// request may have arrived while the reply was lost or came too late. A change sent with a change
// id can be sent again to learn which it was; any other failure is an answer of the server's that
// it did not carry the call out.
bool MayHaveBeenApplied(grpc::StatusCode code);

}  // namespace prismdrop
