// The echo method: the reply carries the request's text back.
#include "server/echo_service.h"

#include "server/service_context.h"

namespace prismdrop::server {

grpc::Status EchoService::Echo(grpc::ServerContext*, const ::Echo::EchoRequest* request,
                               ::Echo::EchoReply* reply) {
  return RunCall("EchoServices/Echo", [&](CallScope&) {
    reply->set_success(true);
    reply->set_msg(request->msg());
    return grpc::Status::OK;
  });
}

}  // namespace prismdrop::server
