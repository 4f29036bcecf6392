// Rewrites the status of calls whose request could not be decoded.
#include "server/malformed_request_interceptor.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "server/server_log.h"

namespace prismdrop::server {

namespace {

// The decoder's failures: a payload that is not the request type, or no payload at all. Our
// handlers never answer INTERNAL with either text.
bool IsDecodeFailure(const grpc::Status& status) {
  return status.error_code() == grpc::StatusCode::INTERNAL &&
         (status.error_message().empty() || status.error_message() == "No payload");
}

class MalformedRequestInterceptor final : public grpc::experimental::Interceptor {
 public:
  explicit MalformedRequestInterceptor(const char* method)
      : method_(method != nullptr ? method : "?"), start_(std::chrono::steady_clock::now()) {}

  void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override {
    using grpc::experimental::InterceptionHookPoints;
    if (methods->QueryInterceptionHookPoint(InterceptionHookPoints::PRE_SEND_STATUS)) {
      const grpc::Status status = methods->GetSendStatus();
      if (IsDecodeFailure(status)) {
        methods->ModifySendStatus(UndecodableRequest(
            method_,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                .count()));
      }
    }
    methods->Proceed();
  }

 private:
  std::string method_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

grpc::Status UndecodableRequest(const std::string& method, double ms) {
  char timing[32];
  std::snprintf(timing, sizeof timing, "%.2f", ms);
  // The path is "/Service/Method"; log it without the package like the handlers do.
  std::string logged = method;
  if (auto dot = logged.find('.'); dot != std::string::npos) logged = logged.substr(dot + 1);
  LogInfo("call", logged + " user=- status=INVALID_ARGUMENT ms=" + timing +
                      " refused=\"request does not decode\"");
  return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT,
                      "request is not a valid message for " + method);
}

grpc::experimental::Interceptor* MalformedRequestInterceptorFactory::CreateServerInterceptor(
    grpc::experimental::ServerRpcInfo* info) {
  return new MalformedRequestInterceptor(info->method());
}

}  // namespace prismdrop::server
