// Text forms of the server call error.
#include "net/server_error.h"

#include <array>

namespace prismdrop {

// Turns gRPC status codes into text and into two yes-or-no answers about a failed call.
// Constructing a ServerError runs Describe, which takes the code's name from StatusCodeName, so
// what() holds the whole message from the start. IsUnreachable and MayHaveBeenApplied judge the
// bare code and overlap without matching, so neither answer can be derived from the other.
std::string StatusCodeName(grpc::StatusCode code) {
  // Indexed by the numeric code, 0 ... 16, as fixed by the gRPC protocol.
  static constexpr std::array<const char*, 17> kNames = {"OK",
                                                         "CANCELLED",
                                                         "UNKNOWN",
                                                         "INVALID_ARGUMENT",
                                                         "DEADLINE_EXCEEDED",
                                                         "NOT_FOUND",
                                                         "ALREADY_EXISTS",
                                                         "PERMISSION_DENIED",
                                                         "RESOURCE_EXHAUSTED",
                                                         "FAILED_PRECONDITION",
                                                         "ABORTED",
                                                         "OUT_OF_RANGE",
                                                         "UNIMPLEMENTED",
                                                         "INTERNAL",
                                                         "UNAVAILABLE",
                                                         "DATA_LOSS",
                                                         "UNAUTHENTICATED"};
  const int number = static_cast<int>(code);
  // Both bounds are checked because the enum can carry a number outside the table: 17 becomes
  // "CODE_17" and -1 becomes "CODE_-1".
  if (number >= 0 && number < static_cast<int>(kNames.size())) return kNames[number];
  return "CODE_" + std::to_string(number);
}

namespace {

// For GetUserInfo, UNAVAILABLE and the detail "no route" this gives "ServerApi.GetUserInfo failed:
// UNAVAILABLE (14): no route"; with an empty detail the text ends at the closing bracket.
std::string Describe(const std::string& call, grpc::StatusCode code, const std::string& detail) {
  std::string text = "ServerApi." + call + " failed: " + StatusCodeName(code) + " (" +
                     std::to_string(static_cast<int>(code)) + ")";
  if (!detail.empty()) text += ": " + detail;
  return text;
}

}  // namespace

// The base class is initialized before the members, so Describe reads call and detail before they
// are moved from.
ServerError::ServerError(std::string call, grpc::StatusCode code, std::string detail)
    : std::runtime_error(Describe(call, code, detail)),
      call_(std::move(call)),
      code_(code),
      detail_(std::move(detail)) {}

// RESOURCE_EXHAUSTED counts here but not in MayHaveBeenApplied, and INTERNAL the other way round.
// Unlisted codes, OK among them, give false.
bool IsUnreachable(grpc::StatusCode code) {
  switch (code) {
    case grpc::StatusCode::UNAVAILABLE:
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::CANCELLED:
    case grpc::StatusCode::UNKNOWN:
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
      return true;
    default:
      return false;
  }
}

bool MayHaveBeenApplied(grpc::StatusCode code) {
  switch (code) {
    case grpc::StatusCode::UNAVAILABLE:
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::CANCELLED:
    case grpc::StatusCode::UNKNOWN:
    case grpc::StatusCode::INTERNAL:
      return true;
    default:
      return false;
  }
}

}  // namespace prismdrop
