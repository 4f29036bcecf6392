// Turns gRPC's answer to a request payload that does not decode (INTERNAL with no text, before
// any handler runs) into INVALID_ARGUMENT naming the method, and logs the call like the others.
#pragma once

#include <grpcpp/support/server_interceptor.h>

#include <string>

namespace prismdrop::server {

// The answer to a request that does not decode as `method`'s ("/package.Service/Method"), logged
// as a call that took `ms`; for handlers that decode their requests themselves.
grpc::Status UndecodableRequest(const std::string& method, double ms);

class MalformedRequestInterceptorFactory final
    : public grpc::experimental::ServerInterceptorFactoryInterface {
 public:
  grpc::experimental::Interceptor* CreateServerInterceptor(
      grpc::experimental::ServerRpcInfo* info) override;
};

}  // namespace prismdrop::server
